// The home screen's set-up and entry, and the footer's home tab.
#include <climits>
#include <string>

#include "Common/LineDialog.h"
#include "Core/Amount.h"
#include "Core/GameApp.h"
#include "engine/base/log.h"
#include "engine/nodes/armature.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/gl_view.h"
#include "engine/ui/scroll_view.h"
#include "home_fixture.h"

namespace {

// The two helpers search in different places: tutorial dialogs are children of the home layer,
// while the sticker's dialog is a child of the running scene.
class HomeScreenTest : public HomeFixture {
protected:
    // The step of the open tutorial dialog on the layer (by its text, or
    // the ending's picture for step 10); 0 when none is open.
    static int tutorialStepShown(MainScene* home) {
        // The value stays 0 if a dialog has no panel, no label or a text that matches no step. If
        // two steps had the same text, the higher number would be returned.
        int found = 0;
        for (const auto& child : home->getChildren()) {
            if (child->getTag() != Common::node_tag::dialog) continue;
            engine::Node* panel = child->getChildByName("imgDialog");
            if (!panel) continue;
            // The ending's dialog is told by its picture and returns at once, before a text is
            // looked for.
            if (panel->getChildByName("edClear")) return 10;
            auto* label = dynamic_cast<engine::Label*>(panel->getChildByName("tutorialText"));
            // The wording comes from the screen's own settings, so the test repeats none of it and
            // keeps working when a text is changed. The label is tested in the loop condition
            // because the cast gives null when the panel has no such label.
            for (int step = 1; label && step <= 9; ++step)
                if (label->getString() ==
                    engine::lookup(home->settings, {"tutorial", "dialog_text" + std::to_string(step)})
                        .asString())
                    found = step;
        }
        return found;
    }
    static LineDialog* stickerDialog() {
        for (const auto& child : director()->getRunningScene()->getChildren())
            if (auto* dialog = dynamic_cast<LineDialog*>(child.get())) return dialog;
        return nullptr;
    }
};

// Starting from the shop's tab bar makes the tap a real change of scene, which building the home
// screen directly would not test.
TEST_F(HomeScreenTest, HomeTabFromAnotherTabBuildsTheHomeScene) {
    runScene(Common::scene_id::shop)->createTabBar(Common::scene_id::shop);
    ASSERT_TRUE(engine::ui::tapNodeByPath("btnHome"));
    EXPECT_EQ(game()->sceneId, 1);
    // The scene number changes with the tap, but the new scene becomes the running one only with
    // the next frame. A step of zero length brings that about without letting timers advance.
    director()->step(0);
    MainScene* home = homeLayer();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getChildByTag(1001), home->homePage.get());
}

// Each pair is the prestige count and the expected page. The page is the count plus 1, held at 5:
// count 3 gives Main4, and counts 4 and 7 both give Main5.
TEST_F(HomeScreenTest, PageVariantByPrestigeCount) {
    const int cases[][2] = {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {7, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        store()->setIntegerForKey("reincarnation", c[0]);
        store()->flush();
        MainScene* home = runHome();
        ASSERT_NE(home->homePage.get(), nullptr);
        EXPECT_EQ(home->homePage.get()->getName(), engine::format("Main%d", c[1]));
        // These nodes are looked up again in each page variant, so a variant that lacks one fails
        // here.
        EXPECT_NE(home->scrollMain.get(), nullptr);
        EXPECT_NE(home->imgSquare.get(), nullptr);
    }
}

TEST_F(HomeScreenTest, VerticalFitOfAShorterWindow) {
    MainScene* tall = runHome();
    // The measures are copied as plain numbers because the second runHome() below builds another
    // screen, after which nodes of this one must not be read.
    const float innerTall = tall->scrollMain.get()->getInnerContainerSize().height;
    const float squareTall = tall->imgSquare.get()->getPositionY();
    const float rowTall = find("imgClass01")->getPositionY();

    engine::Ref<engine::GLView> view = engine::GLView::create("test");
    // Frame and design size are equal, so EXACT_FIT scales nothing and the 176 points below come
    // from the layout alone.
    view->setFrameSize(640, 960);
    view->setDesignResolutionSize(640, 960, engine::ResolutionPolicy::EXACT_FIT);
    director()->setOpenGLView(view);
    ASSERT_EQ(director()->getWinSize().height, 960);
    MainScene* short_ = runHome();
    // The scroll content grows by 176, and the square and the class row move up by the same
    // amount. Positions count from the bottom, so this keeps their distance from the top of the
    // content.
    EXPECT_EQ(short_->scrollMain.get()->getInnerContainerSize().height, innerTall + 176);
    EXPECT_EQ(short_->imgSquare.get()->getPositionY(), squareTall + 176);
    EXPECT_EQ(find("imgClass01")->getPositionY(), rowTall + 176);
}

TEST_F(HomeScreenTest, DeviceStickerAndDefenceBar) {
    store()->setIntegerForKey("defense_max", 10);  // as every launch writes it
    store()->setIntegerForKey("defense_count", 3);
    store()->flush();
    MainScene* home = runHome();
    // The door is an invisible marker in the layout. The button takes its position and the device
    // picture takes its position and tag, so moving the door moves both.
    engine::Node* door = home->imgSquare.get()->getChildByName("btnDoor");
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->isVisible());
    engine::ui::Button* button = home->tapButton.get();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getPosition(), door->getPosition());
    // The anchor lies outside the button: its left edge is 5 percent of its width to the right of
    // the position, and 15 percent of its height reaches above it.
    EXPECT_EQ(button->getAnchorPoint(), engine::Vec2(-0.05f, 0.85f));
    EXPECT_EQ(button->getParent()->getLocalZOrder(), 1500);
    EXPECT_EQ(home->deviceImage.get()->getPosition(), door->getPosition() + engine::Vec2(450, -230));
    EXPECT_EQ(home->deviceImage.get()->getTag(), door->getTag());

    engine::ui::Button* sticker = home->btnRanking.get();
    ASSERT_NE(sticker, nullptr);
    EXPECT_TRUE(sticker->isVisible());
    EXPECT_EQ(sticker->getPositionX(), 90);
    EXPECT_EQ(sticker->getLocalZOrder(), 1501);

    // Three icons overlapping by 12 points, the highest first.
    engine::Sprite* bar = home->defenseBar.get();
    ASSERT_EQ(bar->getChildrenCount(), 3u);
    const float w = bar->getChildren()[0]->getContentSize().width;
    // The first child is the one furthest right. With icons 50 wide the step is 38, and the three
    // stand at 114, 76 and 38.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bar->getChildren()[k]->getPositionX(), (3 - k) * (w - 12)) << k;

    // With no items left the bar itself must still exist, only without icons.
    store()->setIntegerForKey("defense_count", 0);
    store()->flush();
    EXPECT_EQ(runHome()->defenseBar.get()->getChildrenCount(), 0u);
}

// Counts far beyond anything the game writes: the launch repairs what it
// can, every other reader bounds them, and the home screen works.
TEST_F(HomeScreenTest, ASaveWithHugeCountsLaunchesToAWorkingHomeScreen) {
    store()->setBoolForKey("show_prologue", true);
    for (const char* key : {"defense_count", "raid_count", "beat_off_count", "beat_off_item_count",
                            "reincarnation", "fecundity_level", "raid_attack"})
        store()->setIntegerForKey(key, INT_MAX);
    // Count and level of all twelve classes go to the top of the int range, where adding even 1
    // would overflow.
    for (int i = 1; i <= 12; ++i) {
        store()->setIntegerForKey(engine::format("class%02d_count", i), INT_MAX);
        store()->setIntegerForKey(engine::format("class%02d_level", i), INT_MAX);
    }
    // A raid due at once.
    store()->setIntegerForKey("raid_schedule", static_cast<int>(kCommonEpoch) - 100);
    store()->setIntegerForKey("raid_schedule_time", 100);
    store()->flush();

    // The real launch is used here instead of runHome(), because the repair of the saved values is
    // part of it.
    GameApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    run(6);  // the splash and the loading scene
    MainScene* home = homeLayer();
    ASSERT_NE(home, nullptr);
    // The saved count is cut down to defense_max, which the launch sets to 10. One icon is built
    // per item, so the bar depends on this bound.
    EXPECT_EQ(store()->getIntegerForKey("defense_count", 0), 10);
    ASSERT_NE(home->defenseBar.get(), nullptr);
    EXPECT_LE(home->defenseBar.get()->getChildrenCount(), 10u);

    tapAt(engine::ui::worldCenterOf(home->tapButton.get()));
    // The save held no taps, so exactly 1 shows that the huge values elsewhere did not leak into
    // the tap counter.
    EXPECT_EQ(amount::getInteger("tap_count"), 1);

    // The raid that came is numbered at the counter's limit; a defence item stops it.
    run(12);
    // Both counters must stay at the limit and not wrap to a negative number. Since they cannot
    // show that a raid took place, the defence count does: it goes from 10 to 9.
    EXPECT_EQ(store()->getIntegerForKey("raid_count", 0), INT_MAX);
    EXPECT_EQ(store()->getIntegerForKey("beat_off_count", 0), INT_MAX);
    EXPECT_EQ(store()->getIntegerForKey("defense_count", 0), 9);
}

// Merely entering the screen at progress 0 gives the starting love and moves the tutorial on to
// step 1. Both love totals are saved as strings, so they are compared as text.
TEST_F(HomeScreenTest, NewGameStartsWith150LoveAndTheStickerHidden) {
    store()->setBoolForKey("tutorial_end", false);
    store()->setIntegerForKey("tutorial_progress", 0);
    store()->flush();
    MainScene* home = runHome();
    EXPECT_EQ(store()->getStringForKey("current_count", ""), "150");
    EXPECT_EQ(store()->getStringForKey("total_count", ""), "150");
    EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", 0), 1);
    EXPECT_FALSE(home->btnRanking.get()->isVisible());

    // Each pair is the tutorial step and whether the sticker shows. It is hidden at 6 and 8 but
    // visible at 3 and 5, so visibility does not simply switch over once as the tutorial advances.
    const int stickerHidden[][2] = {{6, 0}, {8, 0}, {3, 1}, {5, 1}};
    for (const auto& c : stickerHidden) {
        store()->setIntegerForKey("tutorial_progress", c[0]);
        store()->flush();
        EXPECT_EQ(runHome()->btnRanking.get()->isVisible(), c[1] == 1) << "step " << c[0];
    }
}

// A step of 0 means that no dialog may be open. Entering at step 6 shows its dialog again, while
// entering at 3, 5 or 8 shows none.
TEST_F(HomeScreenTest, TutorialDialogsOnEntry) {
    struct Case {
        const char* what;
        bool tutorialEnd;
        int progress;
        bool endingSeen;
        int step;
    } cases[] = {
        {"new game", false, 0, false, 1},
        {"back from the first level-up", false, 6, false, 6},
        {"gift given", false, 8, false, 0},
        {"first release done", false, 3, false, 0},
        {"class screen guided", false, 5, false, 0},
        {"tutorial over", true, 0, false, 0},
        {"back from the normal ending", true, 0, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store()->setBoolForKey("tutorial_end", c.tutorialEnd);
        store()->setIntegerForKey("tutorial_progress", c.progress);
        store()->flush();
        // This flag lives in the shared game state, not in the save. Entry has to clear it, or the
        // ending's dialog would return on the next visit.
        game()->normalEndingSeen = c.endingSeen;
        // The capture must exist before the screen is built, since the event is logged during
        // entry. A new one for each row keeps earlier lines out of the check.
        engine::LogCapture logs;
        MainScene* home = runHome();
        EXPECT_EQ(tutorialStepShown(home), c.step);
        if (c.step != 0) {
            EXPECT_EQ(home->getChildByTag(Common::node_tag::dialog), home->dialog.get());
        }
        EXPECT_FALSE(game()->normalEndingSeen);
        EXPECT_EQ(logs.contains("trackEvent"), c.endingSeen);
    }
    // The first dialog points at itself; the ending's invitation comes once.
    store()->setBoolForKey("tutorial_end", false);
    store()->setIntegerForKey("tutorial_progress", 0);
    store()->flush();
    MainScene* home = runHome();
    engine::Node* arrow = home->dialog.get()->getChildByTag(Common::node_tag::arrow);
    ASSERT_NE(dynamic_cast<engine::Armature*>(arrow), nullptr);
    EXPECT_EQ(arrow->getLocalZOrder(), 1500);
    store()->setBoolForKey("tutorial_end", true);
    store()->flush();
    // The last table row used up the ending flag, so with the tutorial over a plain entry shows
    // nothing.
    EXPECT_EQ(tutorialStepShown(runHome()), 0);
}

// Follows the first two dialogs through their OK button. Progress must already be 2 right after
// the second tap, before the arrow has had time to appear.
TEST_F(HomeScreenTest, NewGameTutorialLeadsToTheReleaseButton) {
    store()->setBoolForKey("tutorial_end", false);
    store()->setIntegerForKey("tutorial_progress", 0);
    store()->flush();
    MainScene* home = runHome();
    run(0.1);
    tap(home->btnOk.get());
    run(0.6);
    EXPECT_EQ(tutorialStepShown(home), 2);
    tap(home->btnOk.get());
    EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", 0), 2);
    run(0.2);
    // Step 2's arrow on the square (the class dialog's is the class rows' test).
    engine::Node* arrow = home->imgSquare.get()->getChildByTag(Common::node_tag::arrow);
    // From here the arrow hangs on the square, not on the dialog as in step 1, so its position is
    // in the square's coordinates.
    ASSERT_NE(dynamic_cast<engine::Armature*>(arrow), nullptr);
    EXPECT_EQ(arrow->getPosition(), engine::Vec2(588, -15));
    EXPECT_EQ(arrow->getRotation(), 180);
}

TEST_F(HomeScreenTest, StickerButtonOpensThePromotionOverTheScreen) {
    MainScene* home = runHome();
    engine::ui::Button* sticker = home->btnRanking.get();
    ASSERT_NE(sticker, nullptr);
    ASSERT_TRUE(sticker->isVisible());
    // Sounds made while the screen was built are dropped, so the count of effect 21 below covers
    // this one tap.
    clearSounds();
    tap(sticker);
    LineDialog* promotion = stickerDialog();
    ASSERT_NE(promotion, nullptr);
    EXPECT_EQ(effectCount(21), 1);

    // The screen below takes no touch while it is up.
    store()->setStringForKey("tap_count", "0");
    store()->flush();
    tap(home->tapButton.get());
    EXPECT_EQ(text("tap_count"), "0");

    engine::Node* close = promotion->findByName("btnClose");
    ASSERT_NE(close, nullptr);
    tap(close);
    // The closed dialog is looked for only after a further frame, so that its removal can take
    // effect.
    director()->step(0);
    EXPECT_EQ(stickerDialog(), nullptr);
    tap(home->tapButton.get());
    // Exactly 1 shows that touches reach the screen again and that the tap made under the dialog
    // was dropped, not kept for later.
    EXPECT_EQ(text("tap_count"), "1");

    // Each tap builds a new one.
    tap(sticker);
    EXPECT_NE(stickerDialog(), nullptr);
}

}  // namespace
