// The square: girls walking about, one more with every tap, walking off
// when the square is crowded; daydreaming girls floating up; the depth
// timer that sorts the figures by height and picks up the return from the
// background.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Core/GameManager.h"
#include "Scenes/MainScene.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/user_default.h"
#include "engine/nodes/animate.h"
#include "engine/nodes/animation_cache.h"
#include "engine/scene/action.h"
#include "engine/ui/scroll_view.h"

namespace {

// Classes 1 to 12 exist; a larger stored count reads as 12.
constexpr int kClasses = 12;

// Figures lower on the square are drawn in front and larger.
constexpr int kSquareDepth = 350;

uint32_t draw() { return engine::Random::next(); }

// Gives 1.2 at y 0 and 1.0 at y 150. Above 150 the factor is negative, so a figure higher up
// shrinks below its natural size.
float walkerScale(int y) { return static_cast<float>((150 - y) * 0.0013333333 + 1); }

// Children of the parent whose tags lie in [first, last], in tag order.
std::vector<engine::Ref<engine::Node>> taggedRange(engine::Node* parent, int first, int last) {
    // Collects references into a separate list, so callers walk a snapshot while they change the
    // order or scale of the children. The stable sort keeps child order among equal tags, since
    // tags need not be unique.
    std::vector<std::pair<int, engine::Ref<engine::Node>>> found;
    if (!parent || last < first) return {};
    for (const auto& child : parent->getChildren())
        if (child->getTag() >= first && child->getTag() <= last) found.emplace_back(child->getTag(), child);
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<engine::Ref<engine::Node>> nodes;
    nodes.reserve(found.size());
    for (auto& entry : found) nodes.push_back(std::move(entry.second));
    return nodes;
}

int truncated(float v) { return static_cast<int>(v); }

// The walker with that tag; other children may carry the same tag.
engine::Node* walkerWithTag(engine::Node* square, int tag) {
    // Both tag and name have to match, which is why the functions that create walkers set the name
    // before the first look-up. Null means the walker has gone, and callers then simply stop.
    if (!square) return nullptr;
    for (const auto& child : square->getChildren())
        if (child->getTag() == tag && child->getName() == "walker") return child.get();
    return nullptr;
}

}  // namespace

// Picks a class at random among those with at least one girl, by redrawing until it hits one. On
// false both outputs stay untouched, so callers must check the result before using them. Classes
// with many girls are no likelier than classes with one.
bool MainScene::chooseWalkerClass(int& classNo, int& pictureLevel) {
    const int classes = std::min(store->getIntegerForKey("reincarnation_cnt", 0), kClasses);
    // Also catches a negative stored count, and keeps the modulo below from dividing by zero.
    if (classes < 1) return false;
    // Summed in 64 bits, since twelve int counts can exceed an int. A sum of at least 1 proves
    // that some count is positive, which the redraw loop relies on to finish.
    int64_t owned = 0;
    for (int i = 1; i <= classes; ++i)
        owned += store->getIntegerForKey(engine::format("class%02d_count", i), 0);
    if (owned < 1) return false;
    // Some class in 1..classes has a girl, so the draw ends.
    int c = 0;
    do {
        c = static_cast<int>(draw() % static_cast<uint32_t>(classes)) + 1;
    } while (store->getIntegerForKey(engine::format("class%02d_count", c), 0) < 1);
    classNo = c;
    // Walkers have two picture sets: a stored level of 1 or less uses set 1, and a level of 2, 5
    // or 9 uses set 2.
    pictureLevel = store->getIntegerForKey(engine::format("class%02d_level", c), 1) <= 1 ? 1 : 2;
    return true;
}

void MainScene::runWalkAnimation(engine::Node* walker, int classNo, int pictureLevel) {
    if (!walker || !animations) return;
    engine::Animation* walk =
        animations->getAnimation(engine::format("class%02d_lv%02d_walk", classNo, pictureLevel));
    if (!walk) return;
    engine::Ref<engine::RepeatForever> loop = engine::RepeatForever::create(engine::Animate::create(walk));
    // The tag lets afterWalk stop the stepping loop by itself, apart from the movement running on
    // the same node.
    loop->setTag(kWalkActionTag);
    walker->runAction(loop);
}

// Restarts both counters and fills the square. walkerCount starts at 1 and so stays one above the
// number of walkers being counted, which afterWalk subtracts again. walkerTag holds the next
// unused offset, so the first walker gets kWalkerTagBase + 1.
void MainScene::showSquareAnimation() {
    GameManager* game = GameManager::getInstance();
    game->walkerCount = 1;
    game->walkerTag = 1;
    engine::ui::Widget* square = imgSquare.get();
    if (!square) return;

    const int starting = store->getBoolForKey("boss_battle", false) ? 2 : 2 * getReleaseClass();
    for (int k = 0; k < starting; ++k) {
        int classNo = 0, level = 0;
        // A failed choice skips this figure and leaves both counters as they are.
        if (!chooseWalkerClass(classNo, level)) continue;
        engine::Ref<engine::Sprite> walker = engine::Sprite::createWithSpriteFrameName(
            engine::format("%02dchara_lv%02da.png", classNo, level));
        walker->setName("walker");
        walker->setAnchorPoint(engine::Vec2(0, 0));
        // x falls in -40 to 539 and y in 0 to 149, the same ranges moveSquareAnimation uses for
        // its targets.
        const int x = static_cast<int>(draw() % 580) - 40;
        const int y = static_cast<int>(draw() % 150);
        walker->setPosition(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
        const int tag = kWalkerTagBase + game->walkerTag;
        ++game->walkerTag;
        // A walker at y 0 gets order 350 and one at y 149 gets 201, so the lower one is drawn in
        // front. It must be a child of the square before moveSquareAnimation runs, because that
        // finds it by tag.
        square->addChild(walker, kSquareDepth - y, tag);
        walker->setScale(walkerScale(y));
        moveSquareAnimation(classNo, tag, level);
        ++game->walkerCount;
    }
}

// Adds one walker at the device and sends it off at once. It does nothing when the square, the
// button or the device is absent, or when no class has a girl.
void MainScene::addSquareAnimation() {
    engine::ui::Widget* square = imgSquare.get();
    engine::ui::Button* button = tapButton.get();
    engine::Sprite* device = deviceImage.get();
    if (!square || !button || !device) return;
    int classNo = 0, level = 0;
    if (!chooseWalkerClass(classNo, level)) return;

    engine::Ref<engine::Sprite> walker =
        engine::Sprite::createWithSpriteFrameName(engine::format("%02dchara_lv%02da.png", classNo, level));
    walker->setName("walker");
    walker->setAnchorPoint(engine::Vec2(0, 0));
    // A provisional size: updateZorder sets the scale from the height on its next run.
    walker->setScale(1);
    // The foot of the device picture.
    const engine::Vec2 door = button->getPosition();
    const int x = truncated(door.x + 450);
    // With the button at y 600 and a device 200 high, this gives 600 - 230 - 100 = 270. The walker
    // then starts at order 80, and updateZorder scales it to 0.84.
    const int y = truncated(door.y - 230 - device->getContentSize().height * 0.5f);
    engine::log(" ------ posX[%d] posY[%d] ------ ", x, y);
    walker->setPosition(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
    GameManager* game = GameManager::getInstance();
    const int tag = kWalkerTagBase + game->walkerTag;
    ++game->walkerTag;
    square->addChild(walker, kSquareDepth - y, tag);
    moveSquareAnimation(classNo, tag, level);
    ++game->walkerCount;
}

// Starts one leg of the endless round: walk to a random spot, rest in afterWalk, then walk again
// or leave. Steps are linked by tag and not by pointer, so when a walker has been removed in
// between, the look-up fails and its round ends.
void MainScene::moveSquareAnimation(int classNo, int tag, int pictureLevel) {
    engine::ui::Widget* square = imgSquare.get();
    engine::Node* walker = walkerWithTag(square, tag);
    if (!walker) return;
    runWalkAnimation(walker, classNo, pictureLevel);

    const float x = static_cast<float>(static_cast<int>(draw() % 580) - 40);
    const float y = static_cast<float>(draw() % 150);
    // Mirrors the picture when the target lies to the right; an equal x leaves it unmirrored.
    walker->setFlippedX(x > walker->getPositionX());
    // Takes 3.0 to 7.9 seconds whatever the distance, so short legs look slow and long ones fast.
    const float seconds = static_cast<float>(draw() % 50 + 30) / 10.0f;
    walker->runAction(engine::Sequence::create({
        engine::MoveTo::create(seconds, engine::Vec2(x, y)),
        engine::CallFunc::create(
            [this, classNo, tag, pictureLevel] { afterWalk(classNo, tag, pictureLevel); }),
    }));
}

void MainScene::afterWalk(int classNo, int tag, int pictureLevel) {
    engine::ui::Widget* square = imgSquare.get();
    engine::Node* walker = walkerWithTag(square, tag);
    if (!walker) return;
    // Without this the figure would step on the spot during the rest, and the next leg would start
    // a second loop beside the first.
    walker->stopActionByTag(kWalkActionTag);

    // The pause runs on the layer, so the walker can be sent off afterwards.
    const float pause = static_cast<float>(draw() % 50) / 10.0f;
    runAction(engine::Sequence::create({
        engine::DelayTime::create(pause),
        engine::CallFunc::create([this, classNo, tag, pictureLevel] {
            // Read when the rest is over, so walkers added or sent off meanwhile count. If
            // getReleaseClass() gives 1, the limit is 5: with six walkers walkerCount is 7, 5 < 6
            // holds and this one leaves; with five it stays.
            const int limit = store->getBoolForKey("boss_battle", false) ? 2 : 3 * getReleaseClass() + 2;
            if (limit < GameManager::getInstance()->walkerCount - 1)
                moveOutSquareAnimation(classNo, tag, pictureLevel);
            else
                moveSquareAnimation(classNo, tag, pictureLevel);
        }),
    }));
}

// Sends the walker past the left or right edge and removes it there. No afterWalk follows this
// move, so the walker's round ends here.
void MainScene::moveOutSquareAnimation(int classNo, int tag, int pictureLevel) {
    engine::ui::Widget* square = imgSquare.get();
    engine::Node* walker = walkerWithTag(square, tag);
    if (!walker) return;
    runWalkAnimation(walker, classNo, pictureLevel);

    const float x = draw() % 2 == 0 ? -100.f : 740.f;
    const float y = static_cast<float>(draw() % 150);
    walker->setFlippedX(x > walker->getPositionX());
    const float seconds = static_cast<float>(draw() % 50 + 30) / 10.0f;
    walker->runAction(engine::Sequence::create({
        engine::MoveTo::create(seconds, engine::Vec2(x, y)),
        engine::RemoveSelf::create(),
    }));
    // Counted out as it sets off and not when it is removed; otherwise others finishing their rest
    // during those seconds would still see a crowded square and leave too. walkerTag is not
    // lowered, so a new walker cannot get the tag of one still on the square.
    --GameManager::getInstance()->walkerCount;
}

void MainScene::updateZorder(float) {
    // Girls that the page layout puts on the class rows.
    const int classes = std::min(store->getIntegerForKey("reincarnation_cnt", 0), kClasses);
    for (int i = 1; i <= classes; ++i) {
        const int girls = store->getIntegerForKey(engine::format("class%02d_count", i), 0);
        if (girls <= 0) continue;
        engine::ui::Widget* row = classRow(i);
        // Girls on a row carry tags from 6001: five girls give 6001 to 6005. The cap keeps the
        // addition from overflowing for a huge stored count.
        const int last = girls > INT32_MAX - 6001 ? INT32_MAX : 6000 + girls;
        for (const auto& child : taggedRange(row, 6001, last)) {
            const int y = truncated(child->getPositionY());
            // The rows have their own formula: a girl at y 50 gets order 100 and scale 0.8.
            child->setLocalZOrder(150 - y);
            child->setScale(static_cast<float>(y * (-0.004) + 1));
        }
    }

    // The walkers.
    if (engine::ui::Widget* square = imgSquare.get()) {
        // walkerTag is the next unused offset, so the range reaches one tag past the last walker,
        // and the name check below sorts out whatever else it meets.
        const int walkers = GameManager::getInstance()->walkerTag;
        for (const auto& child : taggedRange(square, kWalkerTagBase + 1, kWalkerTagBase + walkers)) {
            // Walker tags run on past other children's tags (the mould's 9000).
            if (child->getName() != "walker") continue;
            const int y = truncated(child->getPositionY());
            child->setLocalZOrder(kSquareDepth - y);
            child->setScale(walkerScale(y));
        }
    }

    // Back from the background. The raid that ran then has ended: its mould
    // goes, and a raid the time away left running gets a mould of its own.
    if (!store->getBoolForKey("will_enter_foreground", false)) return;
    if (mould_.get() && !mouldRaidLive()) dropStaleMould();
    if (store->getBoolForKey("raid_now", false)) {
        addEnemyAnimation(0);
        store->setBoolForKey("will_enter_foreground", false);
        store->flush();
        engine::log("復帰！敵襲撃中");
        return;
    }
    // A raid timer already pending keeps its remaining delay.
    scheduleOnce(&MainScene::addEnemyAnimation, static_cast<float>(kRaidInterval));
    store->setIntegerForKey("raid_schedule", static_cast<int>(engine::Clock::now()));
    store->setIntegerForKey("raid_schedule_time", kRaidInterval);
    store->flush();
    store->setBoolForKey("will_enter_foreground", false);
    store->flush();
    engine::log("復帰！敵襲撃まで:%d秒", kRaidInterval);
}

// Lets one daydreaming girl float up. The class is drawn from all classes in play without looking
// at its count, and a class below level 3 shows nothing this time instead of being redrawn.
void MainScene::addCharaMousouAnimation(float) {
    engine::ui::Widget* square = imgSquare.get();
    const int classes = std::min(store->getIntegerForKey("reincarnation_cnt", 0), kClasses);
    // No class in play: nothing to draw from.
    if (!square || classes < 1) return;
    const int classNo = static_cast<int>(draw() % static_cast<uint32_t>(classes)) + 1;
    const int level = store->getIntegerForKey(engine::format("class%02d_level", classNo), 1);
    if (level < 3) return;

    engine::Ref<engine::Sprite> figure =
        engine::Sprite::createWithSpriteFrameName(engine::format("%02dchara_lv%02d.png", classNo, level));
    figure->setName("daydream");
    figure->setAnchorPoint(engine::Vec2(0.5f, 0));
    // Starts at nothing and grows to full size in the first second of the sequence below.
    figure->setScale(0);

    const int x = static_cast<int>(draw() % 600) + 50;
    const int d = static_cast<int>(draw() % 30) + 10;
    const int y0 = static_cast<int>(draw() % 20);
    const int e = static_cast<int>(draw() % 30);
    engine::log(" 妄想の人たち出力 ----- posRandX[%d] posRandY[%d] ----- ", x, y0);

    engine::Ref<engine::Sprite> bubble = engine::Sprite::createWithSpriteFrameName("mousou_maru.png");
    bubble->setName("daydreamBubble");
    bubble->setAnchorPoint(engine::Vec2(1, 1));
    bubble->setPosition(engine::Vec2(figure->getContentSize().width * 0.5f, 0));
    // The bubble hangs from the figure's middle and is mirrored unless the figure starts at x 500
    // or beyond.
    bubble->setFlippedX(x < 500);
    figure->addChild(bubble);

    auto at = [](int px, int py) { return engine::Vec2(static_cast<float>(px), static_cast<float>(py)); };
    figure->setPosition(at(x, y0 + 200));
    square->addChild(figure, kSquareDepth);
    // Sways left, right and left while rising, for 4.25 seconds in all. With x 300, d 20, y0 10
    // and e 15 it goes from (300, 210) to (280, 325), (320, 525) and (280, 625), fading out on the
    // last stretch.
    figure->runAction(engine::Sequence::create({
        engine::Spawn::create({engine::FadeTo::create(1.0f, 255), engine::ScaleTo::create(1.0f, 1.0f),
                               engine::MoveTo::create(1.25f, at(x - d, e + 310))}),
        engine::MoveTo::create(2.0f, at(x + d, e + 510)),
        engine::Spawn::create(
            {engine::MoveTo::create(1.0f, at(x - d, e + 610)), engine::FadeTo::create(1.0f, 0)}),
        engine::RemoveSelf::create(),
    }));
}
