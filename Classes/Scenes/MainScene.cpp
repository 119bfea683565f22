// The home screen's creation, set-up, entry and touch handlers.
#include "Scenes/MainScene.h"

#include <algorithm>

#include "Common/LineDialog.h"
#include "Common/LineDialogCreator.h"
#include "Core/FindNode.h"
#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "Native/GoogleAnalytics.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/scroll_view.h"

namespace {

using find_node::childButton;

using TouchType = engine::ui::Widget::TouchEventType;

// The footer's home tab builds this scene through Common's registry.
const bool registered = [] {
    // Runs while static objects are initialised, so the factory is in place before any scene is
    // built. The constant matters only for this side effect; createScene mentions it to mark it as
    // used.
    Common::setSceneFactory(Common::scene_id::home, &MainScene::createScene);
    return true;
}();

// The page was laid out for a window 1136 points high.
float heightFit() { return 1136.0f - engine::Director::getInstance()->getWinSize().height; }

}  // namespace

engine::Ref<engine::Scene> MainScene::createScene() {
    (void)registered;
    engine::Ref<engine::Scene> scene = engine::Scene::create();
    engine::Ref<MainScene> layer = create();
    // When the layer cannot be created the caller still gets a scene, just an empty one.
    if (layer) scene->addChild(layer);
    return scene;
}

engine::Ref<MainScene> MainScene::create() { return engine::createNode<MainScene>(); }

std::string MainScene::dataText(std::initializer_list<std::string> path) const {
    return engine::lookup(settings, path).asString();
}

void MainScene::removeTagged(engine::Node* parent, int tag) {
    if (!parent) return;
    if (engine::Node* child = parent->getChildByTag(tag)) parent->removeChild(child);
}

// The numbering starts again after level 4: level 3 gives mein_upitem03.png, level 6 gives
// mein_upitem02_a.png.
std::string MainScene::deviceFrameName(int level) {
    if (level <= 4) return engine::format("mein_upitem%02d.png", level);
    return engine::format("mein_upitem%02d_a.png", level - 4);
}

// Splits at level 4 as deviceFrameName does, with another "a" at the end: level 3 gives
// mein_upitem03a.png, level 6 gives mein_upitem02_aa.png. The two methods must change together.
std::string MainScene::pressedDeviceFrameName(int level) {
    if (level <= 4) return engine::format("mein_upitem%02da.png", level);
    return engine::format("mein_upitem%02d_aa.png", level - 4);
}

// Builds the screen from the outside in, each step needing the node found before it: page, scroll
// view, square, door, device. When one is absent it logs and returns true, so the screen still
// opens with its tab bar, without the parts that follow.
bool MainScene::init() {
    if (!engine::Layer::init()) return false;

    createTabBar(scene_id::home);

    // The page: one variant per prestige count, the last from the fourth on.
    const int variant = std::clamp(store->getIntegerForKey("reincarnation", 0), 0, 4) + 1;
    // No prestige gives Main1.json, two give Main3.json, and four or more give Main5.json. The
    // clamp also keeps a negative stored count on the first page.
    const std::string pageFile = engine::format("cocostudio/Main%d.json", variant);
    engine::log("jsonFileName:%s", pageFile.c_str());
    engine::Ref<engine::ui::Widget> page =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonFile(pageFile);
    homePage = page;
    positionFillDefference(page);
    addChild(page, z_order::page, node_tag::home_page);

    // In a window 960 high the fit is 176. The inner container grows by that much and the square
    // moves up by the same amount, so it keeps its distance from the top of the content. A window
    // higher than 1136 gives a negative fit and shrinks both.
    const float fit = heightFit();
    engine::Node* bg = page->getChildByName("bg");
    engine::ui::ScrollView* scroll =
        bg ? dynamic_cast<engine::ui::ScrollView*>(bg->getChildByName("scrollMain")) : nullptr;
    scrollMain = scroll;
    if (!scroll) {
        engine::log("%s: no bg/scrollMain", pageFile.c_str());
        return true;
    }
    const engine::Size inner = scroll->getInnerContainerSize();
    scroll->setInnerContainerSize(engine::Size(inner.width, inner.height + fit));

    // The scroll view looks in its inner container: not a plain child look-up.
    engine::ui::Widget* square = dynamic_cast<engine::ui::Widget*>(scroll->getChildByName("imgSquare"));
    imgSquare = square;
    if (!square) {
        engine::log("%s: no imgSquare", pageFile.c_str());
        return true;
    }
    square->setPositionY(square->getPositionY() + fit);

    // Stays hidden until the transition is over; onEnterTransitionDidFinish decides by the
    // tutorial step whether it appears.
    if (auto* sticker = childButton(square, "btnRanking")) {
        btnRanking = sticker;
        sticker->setPositionY(sticker->getPositionY() + 30);
        sticker->setPositionX(90);
        sticker->setVisible(false);
        sticker->setLocalZOrder(1501);
    }

    // The device: btnDoor only places it.
    engine::Node* door = square->getChildByName("btnDoor");
    if (!door) {
        engine::log("%s: no btnDoor", pageFile.c_str());
        return true;
    }
    // Invisible, but not removed: its position, anchor, depth and tag are still read for the nodes
    // created below.
    door->setVisible(false);
    const engine::Vec2 doorPosition = door->getPosition();

    engine::Ref<engine::Sprite> tapHolder = engine::Sprite::createWithSpriteFrameName("home_tap.png");
    tapHolder->setName("homeTap");
    tapHolder->setAnchorPoint(door->getAnchorPoint());
    tapHolder->setPosition(doorPosition);
    engine::Ref<engine::ui::Button> button =
        engine::ui::Button::create("home_tap.png", "", "", engine::ui::TextureResType::PLIST);
    button->setName("tapButton");
    button->setAnchorPoint(engine::Vec2(-0.05f, 0.85f));
    button->setPosition(doorPosition);
    tapHolder->addChild(button);
    square->addChild(tapHolder, z_order::overlay);
    // The button has no listener yet. onEnterTransitionDidFinish adds it, so touches during the
    // scene change do not count as taps.
    tapButton = button;

    // The defence items owned, overlapping by 12 points, highest first.
    engine::Ref<engine::Sprite> bar = engine::Sprite::create("ccbResources/spacer.png");
    bar->setName("defenseBar");
    bar->setAnchorPoint(engine::Vec2(1, 0.5f));
    bar->setPosition(engine::Vec2(0, square->getContentSize().height * 0.5f - 30));
    square->addChild(bar, door->getLocalZOrder());
    defenseBar = bar;
    // No more icons than may be owned, whatever the stored count says.
    const int iconLimit = std::max(store->getIntegerForKey("defense_max", 0), 0);
    // With 5 stored and a maximum of 3, icons 3, 2 and 1 are made; at 60 points wide they stand at
    // 144, 96 and 48. Counting down means the lower ones are added later and drawn over their
    // neighbours. A count of zero or less makes none.
    for (int i = std::min(store->getIntegerForKey("defense_count", 0), iconLimit); i >= 1; --i) {
        engine::Ref<engine::Sprite> icon = engine::Sprite::createWithSpriteFrameName("kabi_item.png");
        icon->setName("defenseIcon");
        icon->setAnchorPoint(engine::Vec2(0.8f, 0.5f));
        icon->setPosition(engine::Vec2(static_cast<float>(i) * (icon->getContentSize().width - 12), 0));
        bar->addChild(icon);
    }

    // The device picture follows the production level and the prestige state.
    const int level = store->getIntegerForKey("fecundity_level", 1);
    std::string frame;
    // Ordinary play shows the picture of the level. While a prestige is possible, the fixed
    // mein_upitem00.png is used until the true ending has been shown; after that level 6 gives
    // mein_upitem02_a.png.
    if (!store->getBoolForKey("reincarnation_possible", false))
        frame = deviceFrameName(level);
    else if (!store->getBoolForKey("show_TrueEnding", false))
        frame = "mein_upitem00.png";
    else
        frame = engine::format("mein_upitem%02d_a.png", level - 4);
    engine::Ref<engine::Sprite> device = engine::Sprite::createWithSpriteFrameName(frame);
    device->setName("deviceImage");
    device->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    device->setPosition(engine::Vec2(doorPosition.x + 450, doorPosition.y - 230));
    square->addChild(device, door->getLocalZOrder(), door->getTag());
    deviceImage = device;

    setClassBtnEvent();

    const bool trueEnding = store->getBoolForKey("show_TrueEnding", false);
    const bool boss = store->getBoolForKey("boss_battle", false);
    const bool prestigeOffered = store->getBoolForKey("reincarnation_possible", false);
    const bool tutorialEnd = store->getBoolForKey("tutorial_end", false);
    // Ordinary play means neither a boss fight nor a prestige on offer. Walking girls already
    // appear at tutorial step 4, raids only once the tutorial is over; having seen the true ending
    // allows both in any case.
    const bool playing = !boss && !prestigeOffered;
    if (trueEnding || (playing && (tutorialEnd || store->getIntegerForKey("tutorial_progress", 0) == 4)))
        showSquareAnimation();
    if (trueEnding || (playing && tutorialEnd)) armRaidAtSetUp();
    // The boss takes precedence and leaves out the daydreams, even after the true ending. With a
    // prestige on offer and no true ending yet, neither is started.
    if (boss)
        showBossChara();
    else if (trueEnding || !prestigeOffered)
        schedule(&MainScene::addCharaMousouAnimation, 1.5f);
    return true;
}

// What must wait for the end of the scene change happens here: the tutorial dialogs, the sticker
// and the touch listeners of the widgets that init created.
void MainScene::onEnterTransitionDidFinish() {
    Common::onEnterTransitionDidFinish();

    const bool tutorialEnd = store->getBoolForKey("tutorial_end", false);
    const int progress = store->getIntegerForKey("tutorial_progress", 0);
    bool showSticker = true;
    if (!tutorialEnd && progress == 0) {
        // A new game starts with 150 love.
        store->setStringForKey("current_count", "150");
        store->setStringForKey("total_count", "150");
        // Moving the step on to 1 and flushing before the dialog opens makes this a one-time gift:
        // entering the screen again no longer matches step 0 and leaves the love alone.
        store->setIntegerForKey("tutorial_progress", 1);
        store->flush();
        createTutorialDialog(1);
        showSticker = false;
    } else if (!tutorialEnd && progress == 6) {
        createTutorialDialog(6);
        showSticker = false;
    } else if (!tutorialEnd && progress == 8) {
        // Step 8 opens no dialog here, but still keeps the sticker out of sight.
        showSticker = false;
    }

    engine::ui::Button* sticker = btnRanking.get();
    if (sticker) {
        if (showSticker) sticker->setVisible(true);
        sticker->addTouchEventListener(
            [this](engine::RefCounted* sender, TouchType type) { stickerTouchEvent(sender, type); });
    }
    if (engine::ui::Button* button = tapButton.get())
        button->addTouchEventListener(
            [this](engine::RefCounted* sender, TouchType type) { deviceTouchEvent(sender, type); });

    // Back from the normal ending played after the boss fight: the invitation to the prestige.
    GameManager* game = GameManager::getInstance();
    if (game->normalEndingSeen) {
        createTutorialDialog(10);
        // Cleared at once, so the invitation appears a single time per ending and not on each
        // later visit.
        game->normalEndingSeen = false;
        ext::GoogleAnalytics::trackEvent("RESULT", "END", "エンディング", 0);
    }
}

// Handles two things on one button: the tap itself, counted when the finger goes down, and a
// swipe, judged when it is lifted. During the tutorial both are ignored before step 3.
void MainScene::deviceTouchEvent(engine::RefCounted*, TouchType type) {
    if (!store->getBoolForKey("tutorial_end", false) && store->getIntegerForKey("tutorial_progress", 0) < 3)
        return;
    switch (type) {
        // After the true ending a tap counts in any state; before it, a boss fight or a prestige
        // on offer stops the counting.
        case TouchType::BEGAN:
            // The finger going down counts, also for a touch that becomes a swipe.
            if (store->getBoolForKey("show_TrueEnding", false) ||
                (!store->getBoolForKey("boss_battle", false) &&
                 !store->getBoolForKey("reincarnation_possible", false)))
                __areaTap();
            break;
        case TouchType::MOVED:
            isSwiping = true;
            break;
        case TouchType::ENDED:
        // A cancelled touch is treated like a finished one, so the swipe flag does not stay set
        // for the next touch.
        case TouchType::CANCELED: {
            engine::ui::Button* button = tapButton.get();
            engine::ui::ScrollView* scroll = scrollMain.get();
            if (!button) return;
            // Positive when the finger moved down, as y grows upwards. From 500 to 450 gives 50,
            // above 10, and the page scrolls to its top within half a second; from 500 to 600
            // gives -100, which is only logged. Values from -80 to 10 do nothing.
            const float swipe = button->getTouchBeganPosition().y - button->getTouchEndPosition().y;
            const float height = scroll ? scroll->getInnerContainerSize().height : 0.f;
            const float minY = scroll ? scroll->getContentSize().height - height : 0.f;
            const float current = scroll ? scroll->getInnerContainerPosition().y : 0.f;
            const float percent = scroll ? scroll->getScrolledPercentVertical() : 0.f;
            engine::log(" ----- swipeY[%f] minY[%f] h[%f] current[%f] per[%f] per[%f] ------", swipe, minY,
                        height, current, percent, height > 0 ? swipe / height * 100.f : 0.f);
            // A touch that never moved ends here; its tap was already counted at BEGAN.
            if (!isSwiping) return;
            isSwiping = false;
            if (swipe < -80) {
                engine::log(" ----- した ------");
            } else if (swipe > 10) {
                engine::log(" ----- うえ ------");
                if (scroll) scroll->scrollToPercentVertical(0, 0.5f, true);
            }
            break;
        }
    }
}

void MainScene::stickerTouchEvent(engine::RefCounted*, TouchType type) {
    // Tested before the sound, so a touch that the tutorial holds back stays silent.
    if (type != TouchType::ENDED || tutorialHoldsDialogs()) return;
    Sounds::playSE(21);
    // The creator may return nothing; the dialog is shown only when there is one.
    if (engine::Ref<LineDialog> promotion = LineDialogCreator::createLayer()) promotion->show();
}
