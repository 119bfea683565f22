// Raids on the home screen: the mould fades in on the square, walks,
// attacks (a tenth of the love each time) up to the attacks left, and can
// be tapped away or stopped by a defence item. The boss that takes the
// device's place when every class has evolved, and the way to the ending.
//
// Every raid timer is this layer's own: it ends with the screen, and the
// stored "raid_schedule" / "raid_schedule_time" carry the delay to the next
// screen. Callbacks hold the mould weakly: it may be gone by then.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Common/VideoDialog.h"
#include "Common/VideoDialogCreator.h"
#include "Core/Amount.h"
#include "Core/CounterStore.h"
#include "Core/FxNode.h"
#include "Core/GameApp.h"
#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "Native/AdManager.h"
#include "Native/AdPivot.h"
#include "Scenario/Ending.h"
#include "Scenes/MainScene.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/user_default.h"
#include "engine/nodes/animate.h"
#include "engine/nodes/animation_cache.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/transition.h"
#include "engine/ui/layout.h"

namespace {

using TouchType = engine::ui::Widget::TouchEventType;

// Above the loss label's 1000, so the floating number passes behind a mould where the two overlap.
constexpr int kMouldZ = 1500;
constexpr int kLossLabelZ = 1000;
// Base for depth on the square: z is this value minus y, so something standing lower on the screen
// is drawn in front.
constexpr int kSquareDepth = 350;
// A raid attack takes this share of the love, the single-precision 0.1.
constexpr float kAttackShare = 0.1f;

uint32_t draw() { return engine::Random::next(); }

// The current time in seconds, held within int because "raid_schedule" is stored as one. A time
// beyond the range gives the nearest limit instead of a wrapped value.
int nowSeconds() {
    const int64_t now = engine::Clock::now();
    if (now > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (now < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(now);
}

int clampToInt(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// A life gauge filling along x, full, centred in its frame.
engine::Ref<engine::ProgressTimer> lifeGauge(engine::Node* frame) {
    // The change rate of (1, 0) lets the bar shrink in width only, and the midpoint at x = 0 keeps
    // its left end fixed, so lost life disappears from the right.
    engine::Ref<engine::ProgressTimer> gauge =
        engine::ProgressTimer::create(engine::Sprite::createWithSpriteFrameName("lifegauge.png"));
    gauge->setName("lifeGauge");
    gauge->setType(engine::ProgressTimer::Type::BAR);
    gauge->setBarChangeRate(engine::Vec2(1, 0));
    gauge->setMidpoint(engine::Vec2(0, 0));
    gauge->setPercentage(100);
    gauge->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Size size = frame->getContentSize();
    gauge->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    frame->addChild(gauge);
    return gauge;
}

// Gives an action a tag inside the expression that builds it, so that stopActionByTag can later
// end it without touching the mould's other actions.
engine::Ref<engine::Action> tagged(engine::Ref<engine::Action> action, int tag) {
    action->setTag(tag);
    return action;
}

}  // namespace

// Returns the mould picture that is still on the square, even one whose raid is over and which is
// fading out. mould_ in contrast is cleared as soon as the mould stops taking part in a raid.
engine::Sprite* MainScene::mouldOnSquare() const {
    // Held, not looked up by tag: after thousands of taps a walker's tag
    // reaches the mould's.
    engine::Sprite* mould = mouldShown_.get();
    engine::ui::Widget* square = imgSquare.get();
    return mould && square && mould->getParent() == square ? mould : nullptr;
}

// True while the mould on screen belongs to the raid in the store: a raid is on, it has the number
// noted when the mould was made, and the app has not gone to the background since. The tap and
// walk callbacks ask this first, so an old mould cannot take love or count as beaten.
bool MainScene::mouldRaidLive() const {
    return store->getBoolForKey("raid_now", false) &&
           store->getIntegerForKey("raid_count", 0) == mouldRaid_ &&
           GameApp::backgroundEntries() == mouldBackgrounds_;
}

// Retires a mould whose raid no longer matches the store, without touching the stored raid values.
// The pending walk is cancelled and mould_ cleared first, so later callbacks find no mould to act
// on.
void MainScene::dropStaleMould() {
    unschedule(&MainScene::moveEnemyAnimation);
    engine::Sprite* mould = mould_.get();
    mould_ = nullptr;
    // The picture needs 1.5 seconds to fade, and its button must not take taps in that time.
    if (engine::ui::Button* button = mouldButton_.get()) button->setEnabled(false);
    if (!mould) return;
    engine::log("dropStaleMould: its raid has ended");
    mould->stopAllActions();
    if (auto* cloud = dynamic_cast<Fx::FxNode*>(mouldEffect_.get())) cloud->stopParticle();
    // No raid runs: its music and the home tab's badge go with it. A raid
    // that the time away left running keeps both for its own mould.
    if (!store->getBoolForKey("raid_now", false)) {
        hideBatch(1);
        Sounds::playBgm(1, true);
    }
    mould->runAction(engine::Sequence::create({engine::FadeOut::create(1.5f), engine::RemoveSelf::create()}));
}

// The one place where the raid timer is started, so at most one raid start is pending on this
// layer. Callers write the matching "raid_schedule" values themselves.
void MainScene::armHomeRaidTimer(float seconds) {
    // A pending timer would otherwise keep its old remaining delay.
    unschedule(&MainScene::addEnemyAnimation);
    scheduleOnce(&MainScene::addEnemyAnimation, seconds);
}

void MainScene::armNextRaid(float seconds) { armHomeRaidTimer(seconds); }

void MainScene::armRaidAtSetUp() {
    // A stored schedule of 0 means that no raid was ever planned: start with a full interval and
    // note when it began.
    if (store->getIntegerForKey("raid_schedule", 0) == 0) {
        armHomeRaidTimer(kRaidInterval);
        store->setIntegerForKey("raid_schedule", nowSeconds());
        store->setIntegerForKey("raid_schedule_time", kRaidInterval);
        store->flush();
        engine::log("初回！敵襲撃まで:%d秒", kRaidInterval);
    } else if (!store->getBoolForKey("raid_now", false)) {
        // The remaining delay, re-based on now; zero or less fires at once.
        const int64_t due = static_cast<int64_t>(store->getIntegerForKey("raid_schedule", 0)) +
                            store->getIntegerForKey("raid_schedule_time", 0);
        // Planned at 1000 with 300 seconds to wait and now at 1120, the raid is due at 1300 and
        // 180 seconds remain. Storing 1120 and 180 keeps the due time at 1300, so changing screens
        // does not prolong the wait.
        const int delay = clampToInt(due - engine::Clock::now());
        armHomeRaidTimer(static_cast<float>(delay));
        store->setIntegerForKey("raid_schedule", nowSeconds());
        store->setIntegerForKey("raid_schedule_time", delay);
        store->flush();
        engine::log("敵襲撃まで:%d秒", delay);
    } else {
        // A raid was on when the last screen ended: bring its mould back at once. raid_now is set,
        // so the call resumes that raid instead of counting a new one.
        addEnemyAnimation(0);
        engine::log("敵襲撃中");
    }
}

// Puts a mould on the square, either for a new raid or for one still running, told apart by the
// stored "raid_now". A new raid gets its number, attacks and start time in the store first; the
// mould is then built the same way for both.
void MainScene::addEnemyAnimation(float) {
    // Leaves before anything is stored, so no raid counts as started while a conversation is
    // playing.
    if (isScenarioPlaying) {
        engine::log("会話中なので、止めます");
        return;
    }
    engine::ui::Widget* square = imgSquare.get();
    if (!square) return;
    // A raid is on now; its end arms the next one.
    unschedule(&MainScene::addEnemyAnimation);

    // Must be read before the block below sets the flag to true.
    const bool resumed = store->getBoolForKey("raid_now", false);
    if (engine::Sprite* present = mouldOnSquare()) {
        // One mould at a time: a resumed raid goes on with the one walking
        // here; a new raid replaces one still fading out.
        if (resumed && present->isVisible() && mould_.get() == present && mouldRaidLive()) {
            engine::log("addEnemyAnimation: the mould is already on the square");
            return;
        }
        // Also takes a mould whose raid has gone stale, so the resumed raid gets a fresh one with
        // its own raid number and background count.
        square->removeChild(present);
    }

    float fadeIn = 0;
    if (!resumed) {
        Sounds::playBgm(4, true);
        addBatch(1);
        // The badge shows on this footer only; later screens do not restore it.
        store->setBoolForKey("tab_batch_home", false);
        store->setBoolForKey("raid_now", true);
        const int raid = common::saturatingAdd(store->getIntegerForKey("raid_count", 0), 1);
        store->setIntegerForKey("raid_count", raid);
        // Five attacks for a new raid. A resumed raid skips this block and goes on with the
        // attacks it had left.
        store->setIntegerForKey("raid_attack", 5);
        // One entry per raid, keyed by its number: the third raid writes "raid_datetime_03".
        store->setStringForKey(engine::format("raid_datetime_%02d", raid), getDateTimeString());
        store->flush();
        fadeIn = 1.0f;
    }

    engine::Ref<engine::Sprite> mould = engine::Sprite::createWithSpriteFrameName("enemy00.png");
    mould->setName("mould");
    mould->setAnchorPoint(engine::Vec2(0, 0));
    // x falls between 50 and 449 and y between 0 and 249, the same area in which
    // moveEnemyAnimation picks its targets.
    const int x = static_cast<int>(draw() % 400) + 50;
    const int y = static_cast<int>(draw() % 250);
    mould->setPosition(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
    // A mould further down looks nearer and is larger: y = 0 gives a scale of 1.2, y = 150 gives
    // 1.0 and y = 249 about 0.87.
    mould->setScale(static_cast<float>((150 - y) * 0.0013333333 + 1));
    const engine::Size size = mould->getContentSize();

    engine::Ref<engine::Sprite> frame = engine::Sprite::createWithSpriteFrameName("lifegauge_waku.png");
    frame->setName("mouldGaugeFrame");
    frame->setAnchorPoint(engine::Vec2(0.5f, 0));
    frame->setPosition(engine::Vec2(size.width * 0.5f, size.height + 10));
    mould->addChild(frame);
    // The gauge starts full for a resumed raid too; taps made before the change of screen are not
    // carried over.
    enemyGauge = lifeGauge(frame);

    engine::Ref<engine::ui::Button> button = engine::ui::Button::create(
        "enemy00.png", "enemy00.png", "enemy00.png", engine::ui::TextureResType::PLIST);
    button->setName("mouldButton");
    button->setAnchorPoint(engine::Vec2(0, 0));
    // The button has the mould's own picture but is fully transparent: it gives the tap area,
    // while the sprite beneath it shows the walk and the attack.
    button->setOpacity(0);
    // The listener belongs to the button, so a counted reference in it would keep the button alive
    // for good. The plain pointer holds while the listener runs, because the button is calling it.
    engine::ui::Button* raw = button.get();
    button->addTouchEventListener(
        [this, raw](engine::RefCounted*, TouchType type) { enemyTouchEvent(raw, type); });
    mould->addChild(button);
    mouldButton_ = button;

    square->addChild(mould, kMouldZ, kMouldTag);
    mould_ = mould;
    // Noted after the raid number was raised above; mouldRaidLive compares both notes with the
    // present values.
    mouldRaid_ = store->getIntegerForKey("raid_count", 0);
    mouldBackgrounds_ = GameApp::backgroundEntries();
    mouldShown_ = mould;
    // Only a new raid fades in; a resumed mould is there at once.
    if (fadeIn > 0) {
        mould->setOpacity(0);
        mould->runAction(engine::FadeIn::create(fadeIn));
    }
    // Clears a walk left over from an earlier mould, so this one stands for its full three seconds
    // before it sets off.
    unschedule(&MainScene::moveEnemyAnimation);
    scheduleOnce(&MainScene::moveEnemyAnimation, 3.0f);
}

// Each tap takes a share of the gauge, and the tap that empties it ends the raid as beaten and may
// bring a video offer.
void MainScene::enemyTouchEvent(engine::ui::Button* button, TouchType type) {
    if (type != TouchType::ENDED) return;
    if (!mouldRaidLive()) {
        dropStaleMould();
        return;
    }
    Sounds::playSE(20);
    engine::ProgressTimer* gauge = enemyGauge.get();
    if (!gauge) return;
    // The more classes getReleaseClass reports, the smaller the share: 1 gives 100 / 3 = 33, which
    // takes four taps as 1 percent is left after three, and 3 gives 20, which takes five.
    const int share = 100 / (getReleaseClass() + 2);
    gauge->setPercentage(gauge->getPercentage() - static_cast<float>(share));
    if (gauge->getPercentage() <= 0)
        __enemyBeatoff(button, mould_.get(), beatoff_pattern::beaten_by_taps, true);
}

// One leg of the walk: pick a random target, go there and let enemyArrived decide what happens.
// After an attack enemyAttackEnd schedules the next leg, so walk and attack alternate until the
// raid ends.
void MainScene::moveEnemyAnimation(float) {
    engine::Sprite* mould = mould_.get();
    // A mould that is gone, replaced or hidden after a defeat must not start walking.
    if (!mould || mould != mouldOnSquare() || !mould->isVisible()) return;
    if (!mouldRaidLive()) {
        dropStaleMould();
        return;
    }
    // The step animation loops without end and carries a tag, so enemyArrived can stop it there.
    // Without the animation the mould still glides to its target.
    if (engine::Animation* walk = animations ? animations->getAnimation("enemy_walk") : nullptr)
        mould->runAction(
            tagged(engine::RepeatForever::create(engine::Animate::create(walk)), kWalkActionTag).get());

    const float x = static_cast<float>(draw() % 400 + 50);
    const float y = static_cast<float>(draw() % 250);
    // The mould's picture faces the other way from the girls'.
    mould->setFlippedX(!(x > mould->getPositionX()));
    // Between 4.0 and 8.9 seconds, whatever the distance, so a short way is walked more slowly.
    const float seconds = static_cast<float>(draw() % 50 + 40) / 10.0f;
    mould->runAction(engine::Sequence::create({
        engine::MoveTo::create(seconds, engine::Vec2(x, y)),
        engine::CallFunc::create([this] { enemyArrived(); }),
    }));
}

// At the target the mould attacks if no defence item is left; otherwise one item is used up and
// the raid ends as beaten, without a loss.
void MainScene::enemyArrived() {
    engine::Sprite* mould = mould_.get();
    if (!mould) return;
    if (!mouldRaidLive()) {
        dropStaleMould();
        return;
    }
    mould->stopActionByTag(kWalkActionTag);
    const int defence = store->getIntegerForKey("defense_count", 0);

    if (defence < 1) {
        if (engine::Ref<Fx::FxNode> cloud = Fx::FxNodeCreator::createKabiNode()) {
            const engine::Size size = mould->getContentSize();
            cloud->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
            mould->addChild(cloud);
            cloud->startParticle();
            // Kept so that enemyAttackEnd, or dropStaleMould if the raid ends in between, can stop
            // the particles.
            mouldEffect_ = cloud;
        }
        // The attack is counted when it begins and written out at once, so leaving the screen
        // during the animation does not give the mould that attack again.
        store->setIntegerForKey("raid_attack",
                                common::saturatingAdd(store->getIntegerForKey("raid_attack", 5), -1));
        store->flush();
        Sounds::playSE(20);
        engine::Ref<engine::FiniteTimeAction> attack;
        // The attack picture plays twice. If the animation is missing, a delay of zero takes its
        // place, so enemyAttackEnd still runs and the raid does not stall.
        if (engine::Animation* anim = animations ? animations->getAnimation("enemy_attack") : nullptr)
            attack = engine::Repeat::create(engine::Animate::create(anim), 2);
        else
            attack = engine::DelayTime::create(0);
        mould->runAction(tagged(engine::Sequence::create({
                                    attack.get(),
                                    engine::CallFunc::create([this] { enemyAttackEnd(); }),
                                }),
                                kWalkActionTag)
                             .get());
        return;
    }

    // A defence item: the icon shown first (the highest one) is used up.
    if (engine::Sprite* bar = defenseBar.get()) {
        for (const auto& child : bar->getChildren()) {
            if (child->getName() != "defenseIcon") continue;
            // Renamed while it fades, so that another arrival within those 1.5 seconds takes the
            // next icon and not this one.
            child->setName("defenseIconUsed");
            if (engine::Ref<Fx::FxNode> flash = Fx::FxNodeCreator::createItemUseNode()) {
                const engine::Size size = child->getContentSize();
                flash->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
                child->addChild(flash);
                flash->startParticle();
            }
            child->runAction(
                engine::Sequence::create({engine::FadeOut::create(1.5f), engine::RemoveSelf::create()}));
            break;
        }
    }
    engine::log("残%dコ", defence - 1);
    // No button was tapped and no video is offered for a defence by item.
    __enemyBeatoff(nullptr, mould, beatoff_pattern::stopped_by_item, false);
    // The count was at least 1 to get here, so it cannot fall below zero.
    store->setIntegerForKey("defense_count", defence - 1);
    store->flush();
    enemyUseItem();
}

// Takes the love for one finished attack, shows the loss, and then either sends the mould on its
// next walk or ends the raid.
void MainScene::enemyAttackEnd() {
    engine::Sprite* mould = mould_.get();
    if (!mould) return;
    if (!mouldRaidLive()) {
        dropStaleMould();
        return;
    }
    mould->stopActionByTag(kWalkActionTag);
    if (auto* cloud = dynamic_cast<Fx::FxNode*>(mouldEffect_.get())) cloud->stopParticle();

    // Never a negative or non-finite loss, whatever the stored amount says.
    double loss = amount::getNumber("current_count") * static_cast<double>(kAttackShare);
    // A damaged amount thus costs nothing, and the raid carries on as usual.
    if (!std::isfinite(loss) || loss < 0) loss = 0;
    // Values near the top of the 64-bit range are capped before the cast, which would be undefined
    // beyond it. Otherwise the fraction is dropped: from 1234 love the loss is about 123.4 and 123
    // is taken.
    const int64_t whole = loss >= 9.2e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(loss);
    subtractCurrentCount(whole);

    const int raid = store->getIntegerForKey("raid_count", 0);
    const std::string lostKey = engine::format("raid_lost_count_%02d", raid);
    // The loss is added with its fraction to the total of all raids and to the entry of this raid,
    // so the sums can run slightly ahead of the whole amounts taken.
    amount::setNumber("raid_lost_total_count", amount::getNumber("raid_lost_total_count") + loss);
    amount::setNumber(lostKey, amount::getNumber(lostKey) + loss);
    store->flush();

    if (engine::ui::Widget* square = imgSquare.get()) {
        const std::string unit = engine::lookup(settings, {"common", "unit"}).asString();
        const engine::Size size = mould->getContentSize();
        // Starts at the middle of the mould's upper edge and rises 150 units while it fades. It
        // hangs on the square, not on the mould, so it stays when the mould walks on or leaves.
        engine::Ref<engine::Label> label =
            makeLabel("-" + numberFormat(whole, unit), 40, {0.5f, 0.5f},
                      {mould->getPositionX() + size.width * 0.5f, mould->getPositionY() + size.height},
                      engine::TextHAlignment::CENTER, engine::Color3B(255, 50, 70));
        if (label) {
            label->setName("lossLabel");
            square->addChild(label, kLossLabelZ, kLossLabelTag);
            // Each label removes itself: a look-up by tag could take a newer one.
            label->runAction(engine::Sequence::create({
                engine::Spawn::create(
                    {engine::FadeOut::create(3.0f), engine::MoveBy::create(3.0f, engine::Vec2(0, 150))}),
                engine::RemoveSelf::create(),
            }));
        }
    }

    // A new raid starts with 5 and each attack has already taken one, so the fifth attack finds 0
    // here and falls through to the end of the raid.
    if (store->getIntegerForKey("raid_attack", 5) >= 1) {
        scheduleOnce(&MainScene::moveEnemyAnimation, 0.5f);
        return;
    }

    // The last attack: the mould leaves.
    mould->stopAllActions();
    armHomeRaidTimer(kRaidInterval);
    store->setBoolForKey("raid_now", false);
    hideBatch(1);
    // The same start and interval as the timer just armed, so that armRaidAtSetUp on the next
    // screen can work out what is left of it.
    store->setIntegerForKey("raid_schedule", nowSeconds());
    store->setIntegerForKey("raid_schedule_time", kRaidInterval);
    store->setIntegerForKey(engine::format("beat_off_pattern_%02d", raid),
                            beatoff_pattern::gone_after_attacks);
    store->flush();
    // The raid is over: taps during the fade no longer count.
    if (engine::ui::Button* button = mouldButton_.get()) button->setEnabled(false);
    // Cleared here, while mouldShown_ still leads to the fading picture, so a new raid can remove
    // it if it comes early.
    mould_ = nullptr;
    mould->runAction(engine::Sequence::create({
        engine::FadeOut::create(1.5f),
        engine::CallFunc::create([] { Sounds::playBgm(1, true); }),
        engine::RemoveSelf::create(),
    }));
}

// Ends a raid in the player's favour, by taps or by a defence item. It arms and stores the next
// raid, records how this one ended, and leaves the picture and the music to enemyDeathAnimation.
void MainScene::__enemyBeatoff(engine::ui::Button* button, engine::Sprite* mould,
                               beatoff_pattern::type pattern, bool offerVideo) {
    armHomeRaidTimer(kRaidInterval);
    if (button) button->setEnabled(false);
    // No walk may start on a beaten mould.
    unschedule(&MainScene::moveEnemyAnimation);
    if (mould) {
        mould->stopAllActions();
        // Hidden but not yet removed: enemyDeathAnimation reads its place, scale and direction for
        // the death picture.
        mould->setVisible(false);
    }

    store->setIntegerForKey("beat_off_count",
                            common::saturatingAdd(store->getIntegerForKey("beat_off_count", 0), 1));
    store->setBoolForKey("raid_now", false);
    hideBatch(1);
    store->setIntegerForKey("raid_attack", 5);
    store->setIntegerForKey("raid_schedule", nowSeconds());
    store->setIntegerForKey("raid_schedule_time", kRaidInterval);
    // Keyed by the number of the raid just ended, next to its start time and its loss.
    store->setIntegerForKey(engine::format("beat_off_pattern_%02d", store->getIntegerForKey("raid_count", 0)),
                            pattern);
    store->flush();
    // Comes after the flush, so the result is stored before the animation or a video offer begins.
    enemyDeathAnimation(offerVideo);
}

// Lets a death picture fade out in the mould's place, may offer a video, and brings the normal
// music back. Music and offer do not depend on the picture, so they also run when no mould is on
// the square.
void MainScene::enemyDeathAnimation(bool offerVideo) {
    engine::ui::Widget* square = imgSquare.get();
    engine::Sprite* mould = mouldOnSquare();
    if (square && mould) {
        engine::Ref<engine::ui::Layout> holder = engine::ui::Layout::create();
        holder->setName("mouldDeath");
        holder->setAnchorPoint(engine::Vec2(0, 0));
        // Position, scale and direction are copied, so the death picture covers the spot where the
        // mould stood.
        holder->setPosition(mould->getPosition());
        holder->setScale(mould->getScaleX(), mould->getScaleY());
        engine::Ref<engine::Sprite> picture = engine::Sprite::createWithSpriteFrameName("enemy_death00.png");
        picture->setName("mouldDeathPicture");
        picture->setAnchorPoint(engine::Vec2(0, 0));
        picture->setFlippedX(mould->isFlippedX());
        holder->addChild(picture);
        square->addChild(holder, mould->getLocalZOrder(), kMouldDeathTag);
        // Held weakly, because a new raid may remove the hidden mould before the fade is over.
        engine::Weak<engine::Sprite> dead(mould);
        if (mould_.get() == mould) mould_ = nullptr;
        holder->runAction(engine::Sequence::create({
            engine::FadeOut::create(1.5f),
            engine::CallFunc::create([dead] {
                if (engine::Sprite* gone = dead.get()) gone->removeFromParent();
            }),
            engine::RemoveSelf::create(),
        }));
    }

    if (offerVideo) {
        const uint32_t r = draw();
        // The drawn chance and an available video must both hold, otherwise no offer appears.
        if (videoOfferDrawn(r, AdPivot::getFrequency("5", 0)) && Ads::AdManager::canShowVideoAd()) {
            // Runs on the layer itself, so the offer is dropped if the screen ends first.
            runAction(engine::Sequence::create({
                engine::DelayTime::create(0.1f),
                engine::CallFunc::create([] {
                    if (engine::Ref<VideoDialog> offer = VideoDialogCreator::createLayer()) offer->show();
                }),
            }));
        }
    }
    Sounds::playBgm(1, true);
}

// Turns a random number into a yes or no at the given percentage: with 30, remainders 0 to 29 say
// yes and 30 to 99 say no. From 100 on it is yes for every draw.
bool MainScene::videoOfferDrawn(uint32_t r, int frequency) {
    // No plan for the video: never; a frequency of 0 means 60 %.
    if (frequency == AdPivot::kMissing) return false;
    if (frequency == 0) frequency = 60;
    return static_cast<int>(r % 100) < frequency;
}

// Swaps the device for the boss: tapping is switched off, the device is hidden, and a body with
// gauge, button and fire takes its place.
void MainScene::showBossChara() {
    engine::ui::Widget* square = imgSquare.get();
    engine::Sprite* device = deviceImage.get();
    if (engine::ui::Button* button = tapButton.get()) button->setEnabled(false);
    if (device) device->setVisible(false);
    if (!square) return;

    // The boss wears the picture of the device level reached so far, so it looks like the device
    // it replaces.
    const std::string face = deviceFrameName(store->getIntegerForKey("fecundity_level", 1));
    engine::Ref<engine::Sprite> body = engine::Sprite::createWithSpriteFrameName("mein_upitem00.png");
    body->setName("boss");
    body->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    if (device) body->setPosition(device->getPosition());
    const engine::Size size = body->getContentSize();

    engine::Ref<engine::Sprite> frame = engine::Sprite::createWithSpriteFrameName("lifegauge_waku.png");
    frame->setName("bossGaugeFrame");
    frame->setAnchorPoint(engine::Vec2(0, 0));
    frame->setPosition(engine::Vec2(size.width * 0.5f, size.height + 10));
    body->addChild(frame);
    bossGauge = lifeGauge(frame);

    engine::Ref<engine::ui::Button> button =
        engine::ui::Button::create(face, face, face, engine::ui::TextureResType::PLIST);
    button->setName("bossButton");
    button->setAnchorPoint(engine::Vec2(0, 0));
    // The button is visible here, unlike the mould's: it is the boss's face and its tap area in
    // one.
    button->addTouchEventListener([this](engine::RefCounted*, TouchType type) { bossTouchEvent(type); });
    body->addChild(button);
    bossButton_ = button;

    if (engine::Ref<Fx::FxNode> fire = Fx::FxNodeCreator::createFireNode()) {
        fire->setAnchorPoint(engine::Vec2(0, 0));
        fire->setPosition(engine::Vec2(390, 0));
        // The fire hangs on the button; bossTouchEvent later fades both and waits for the fire
        // before the ending starts.
        button->addChild(fire);
        fire->startParticle();
        bossFire_ = fire;
    }

    // Depth by height on the square: a boss at y = 100 gets a z of 250.
    square->addChild(body, kSquareDepth - static_cast<int>(body->getPositionY()), kBossTag);
}

void MainScene::bossTouchEvent(TouchType type) {
    engine::log("btnBoss->addTouchEventListener");
    if (type != TouchType::ENDED) return;
    Sounds::playSE(20);
    engine::ProgressTimer* gauge = bossGauge.get();
    if (!gauge) return;
    // Each tap takes 5 percent, so a full gauge is empty at the twentieth tap.
    gauge->setPercentage(gauge->getPercentage() - 5);
    if (gauge->getPercentage() > 0) return;

    // From the fall to the ending's hand-over a tab would cancel the ending.
    for (int tab = 1; tab <= 5; ++tab)
        if (engine::ui::Button* tabButtonAt = tabButton(tab)) tabButtonAt->setEnabled(false);
    engine::ui::Button* button = bossButton_.get();
    auto* fire = dynamic_cast<Fx::FxNode*>(bossFire_.get());
    if (button) {
        // With the gauge empty, one more tap would start the ending a second time.
        button->setEnabled(false);
        button->runAction(engine::FadeTo::create(0.5f, 0));
    }
    if (!fire) {
        // Without the fire the wait is 0.6 seconds, as long as the fade of 0.5 and the pause of
        // 0.1 in the sequence below.
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.6f), engine::CallFunc::create([this] { startEnding(); })}));
        return;
    }
    fire->stopParticle();
    fire->runAction(engine::Sequence::create({
        engine::FadeTo::create(0.5f, 0),
        engine::DelayTime::create(0.1f),
        engine::CallFunc::create([this] { startEnding(); }),
    }));
}

// Chooses the ending and replaces the home scene with a fade to black of 1.5 seconds. If no scene
// could be made, the home screen stays.
void MainScene::startEnding() {
    engine::log("エンディングへ");
    // The true ending after the fight with all twelve classes in play.
    const int type = store->getIntegerForKey("reincarnation_cnt", 0) == 12 ? 2 : 1;
    // The new scene's constructor reads the scene id.
    GameManager::getInstance()->sceneId = scene_id::cutscene;
    engine::Ref<engine::Scene> ending = Scenario::Ending::createScene(type, true);
    if (!ending) return;
    engine::Director::getInstance()->replaceScene(
        engine::TransitionFade::create(1.5f, ending, engine::Color3B::BLACK));
}
