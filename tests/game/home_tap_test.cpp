// Tapping the device on the home screen.
#include <string>

#include "Core/Amount.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/ui/scroll_view.h"
#include "home_fixture.h"

namespace {

// Follows one tap on the device from the touch to what it changes: the saved amounts, the class
// tab's badge, the tutorial, the pressed picture, the rising label and the scroll position. Each
// test saves its starting values, flushes them and calls start(), then sends either a whole tap or
// the single phases of a touch. Results are read from the store as text and from the nodes under
// the shared home pointer. A tap does its counting when the finger goes down, which is why some
// tests look at the store before it is lifted.
class HomeTapTest : public HomeFixture {
protected:
    MainScene* home = nullptr;

    void start() {
        home = runHome();
        ASSERT_NE(home, nullptr);
        ASSERT_NE(home->tapButton.get(), nullptr);
    }
    // Read at the moment of use, because the button lies in the scroll view and its place on the
    // screen moves with the container.
    engine::Vec2 deviceCentre() const { return engine::ui::worldCenterOf(home->tapButton.get()); }
    // No frame is stepped here, so a test that needs the pressed picture has to step the director
    // itself.
    void tapDevice() { tapAt(deviceCentre()); }
    // Taps once; how often effect 26 played.
    int effectCountAfterTap() {
        // Without this the count would include effects from building the screen or from an earlier
        // tap.
        clearSounds();
        tapDevice();
        return effectCount(26);
    }
    // The labels hang on the device picture and share one tag, so several can be out at once and
    // have to be counted one by one.
    int tapLabels() const {
        int n = 0;
        for (const auto& child : home->deviceImage.get()->getChildren())
            if (child->getTag() == MainScene::kTapLabelTag) ++n;
        return n;
    }
};

TEST_F(HomeTapTest, TapAddsTheDeviceValueToWholeAmountsWithOneFlush) {
    store()->setIntegerForKey("fecundity_level", 4);  // production.4.value "10"
    store()->flush();
    start();
    EXPECT_EQ(effectCountAfterTap(), 1);

    // Effects off: their handle keys flush on their own.
    game()->setSeEnable(false);
    // The fraction is dropped from the sum: 1234.567890 + 10 is stored as 1244, and 2000.5 + 10 as
    // 2010. The tap count goes up by one, not by the device's value.
    store()->setStringForKey("current_count", "1234.567890");
    store()->setStringForKey("tap_fecundity_count", "5");
    store()->setStringForKey("total_count", "2000.500000");
    store()->setStringForKey("tap_count", "7");
    store()->flush();
    // Taken after the test's own flush, so the difference below belongs to the tap.
    const int64_t flushes = store()->flushCount();
    touch(engine::TouchPhase::Began, deviceCentre());
    // Four amounts change but are written out together. The check stands before the finger is
    // lifted, which shows that the touch going down does the work.
    EXPECT_EQ(store()->flushCount(), flushes + 1);
    EXPECT_EQ(text("current_count"), "1244");
    EXPECT_EQ(text("tap_fecundity_count"), "15");
    EXPECT_EQ(text("total_count"), "2010");
    EXPECT_EQ(text("tap_count"), "8");
    // Lifting the finger counts nothing more.
    touch(engine::TouchPhase::Ended, deviceCentre());
    EXPECT_EQ(text("tap_count"), "8");
    EXPECT_EQ(store()->flushCount(), flushes + 1);
}

// The badge comes when the new count is equal to an unlock count, not whenever it is above one: 99
// becomes 100 and brings it, while 100 becomes 101 and does not.
TEST_F(HomeTapTest, ClassTabBadgeOnlyOnTheTapThatReachesAnUnlockCount) {
    // production.2/3/4.unlock are 100, 500 and 2000.
    struct Case {
        const char* before;
        bool badge;
    } cases[] = {{"98", false}, {"99", true}, {"100", false}, {"499", true}, {"1999", true}, {"2000", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        store()->setStringForKey("tap_count", c.before);
        store()->setBoolForKey("tab_batch_class", false);
        store()->flush();
        start();
        // The button may have children of its own, so the badge is found as one more than before
        // the tap.
        const size_t badgesBefore = home->btnChara.get()->getChildrenCount();
        tapDevice();
        EXPECT_EQ(store()->getBoolForKey("tab_batch_class", false), c.badge);
        EXPECT_EQ(home->btnChara.get()->getChildrenCount(), badgesBefore + (c.badge ? 1 : 0));
    }
}

// From level 5 the numbers begin again at 01 with "_a" added, so level 6 uses 02_a. The pressed
// name has one more "a" before the ending in both series.
TEST_F(HomeTapTest, DeviceFrameNamesByLevel) {
    struct Case {
        int level;
        const char* normal;
        const char* pressed;
    } cases[] = {{1, "mein_upitem01.png", "mein_upitem01a.png"},
                 {4, "mein_upitem04.png", "mein_upitem04a.png"},
                 {5, "mein_upitem01_a.png", "mein_upitem01_aa.png"},
                 {6, "mein_upitem02_a.png", "mein_upitem02_aa.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(MainScene::deviceFrameName(c.level), c.normal);
        EXPECT_EQ(MainScene::pressedDeviceFrameName(c.level), c.pressed);
    }

    // The pressed look lasts 0.2 s.
    store()->setIntegerForKey("fecundity_level", 6);
    store()->flush();
    start();
    engine::Sprite* device = home->deviceImage.get();
    EXPECT_EQ(device->getSpriteFrameName(), "mein_upitem02_a.png");
    tapDevice();
    // The pressed picture is looked for one frame after the touch. That frame and the 0.2 s below
    // together outlast it.
    director()->step(1.0f / 60);
    EXPECT_EQ(device->getSpriteFrameName(), "mein_upitem02_aa.png");
    run(0.2);
    EXPECT_EQ(device->getSpriteFrameName(), "mein_upitem02_a.png");
}

// While a prestige is possible without the true ending, the picture is 00 whatever the level, here
// 7. With the true ending the level decides again, so 6 gives 02_a.
TEST_F(HomeTapTest, DevicePictureAfterTheEnding) {
    struct Case {
        bool possible, trueEnding;
        int level;
        const char* frame;
    } cases[] = {{false, false, 4, "mein_upitem04.png"},
                 {false, false, 5, "mein_upitem01_a.png"},
                 {true, false, 7, "mein_upitem00.png"},
                 {true, true, 6, "mein_upitem02_a.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        store()->setBoolForKey("reincarnation_possible", c.possible);
        store()->setBoolForKey("show_TrueEnding", c.trueEnding);
        store()->setIntegerForKey("fecundity_level", c.level);
        store()->flush();
        start();
        EXPECT_EQ(home->deviceImage.get()->getSpriteFrameName(), c.frame);
    }
}

// Taps count from tutorial step 3 on and not during the boss battle. A possible prestige stops
// them unless the true ending has been shown, and the boss stops them even then.
TEST_F(HomeTapTest, WhenTapsCount) {
    struct Case {
        const char* what;
        bool tutorialEnd;
        int progress;
        bool boss, possible, trueEnding;
        bool counts;
    } cases[] = {
        {"tutorial step 2", false, 2, false, false, false, false},
        {"tutorial step 3", false, 3, false, false, false, true},
        {"boss battle", true, 0, true, false, false, false},
        {"after the ending", true, 0, false, true, false, false},
        {"true ending", true, 0, false, true, true, true},
        // The boss takes the device's place.
        {"boss after the true ending", true, 0, true, true, true, false},
        {"plain game", true, 0, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store()->setBoolForKey("tutorial_end", c.tutorialEnd);
        store()->setIntegerForKey("tutorial_progress", c.progress);
        store()->setBoolForKey("boss_battle", c.boss);
        store()->setBoolForKey("reincarnation_possible", c.possible);
        store()->setBoolForKey("show_TrueEnding", c.trueEnding);
        // Put back to 0 for each row, since a tap counted in an earlier row would otherwise carry
        // over.
        store()->setStringForKey("tap_count", "0");
        store()->flush();
        start();
        tapDevice();
        EXPECT_EQ(text("tap_count"), c.counts ? "1" : "0");
    }
}

TEST_F(HomeTapTest, FifteenthTutorialTapMovesToStepFourAndRemovesThePointer) {
    store()->setBoolForKey("tutorial_end", false);
    store()->setIntegerForKey("tutorial_progress", 3);
    store()->setStringForKey("tap_count", "13");
    store()->flush();
    start();
    // A plain sprite with tag 1500 plays the pointer, which shows that the tap finds and removes
    // it by tag. The test's own reference keeps it valid after that.
    engine::Ref<engine::Sprite> pointer = engine::Sprite::create();
    home->imgSquare.get()->addChild(pointer, 1500, 1500);

    tapDevice();  // the 14th
    EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", 0), 3);
    EXPECT_NE(home->imgSquare.get()->getChildByTag(1500), nullptr);
    // Tag 2005 is the dialog's, and nothing may open at the 14th tap.
    EXPECT_EQ(home->getChildByTag(2005), nullptr);
    tapDevice();  // the 15th
    EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", 0), 4);
    EXPECT_EQ(home->imgSquare.get()->getChildByTag(1500), nullptr);
    // Tutorial step 4 opens; no later tap opens another.
    ASSERT_NE(home->getChildByTag(2005), nullptr);
    EXPECT_EQ(home->getChildByTag(2005), home->dialog.get());
    auto* words = dynamic_cast<engine::Label*>(home->imgDialog.get()->getChildByName("tutorialText"));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->getString(), engine::lookup(home->settings, {"tutorial", "dialog_text4"}).asString());
    // The open dialog is taken away first, so that one opened by the 16th tap would be noticed.
    home->removeChildByTag(2005, true);
    tapDevice();  // the 16th
    EXPECT_EQ(text("tap_count"), "16");
    EXPECT_EQ(home->getChildByTag(2005), nullptr);

    // The 15th tap after the tutorial is an ordinary one.
    store()->setBoolForKey("tutorial_end", true);
    store()->setIntegerForKey("tutorial_progress", 0);
    store()->setStringForKey("tap_count", "14");
    store()->flush();
    start();
    tapDevice();
    EXPECT_EQ(text("tap_count"), "15");
    EXPECT_EQ(home->getChildByTag(2005), nullptr);
    // The default of -1 tells a missing key from a progress that has stayed at 0.
    EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", -1), 0);
}

TEST_F(HomeTapTest, RisingLabelsRemoveThemselvesAfterHalfASecond) {
    store()->setIntegerForKey("fecundity_level", 8);  // "200"
    store()->flush();
    start();
    tapDevice();
    ASSERT_EQ(tapLabels(), 1);
    auto* label =
        dynamic_cast<engine::Label*>(home->deviceImage.get()->getChildByTag(MainScene::kTapLabelTag));
    ASSERT_NE(label, nullptr);
    // The label shows the device's value for one tap with a plus sign, not the new total.
    EXPECT_EQ(label->getString(), "+200");
    EXPECT_EQ(label->getPositionY(), 150);

    run(0.1);
    // The second label starts 0.1 s after the first, so they go one after the other: at 0.5 s the
    // first is gone and the second is 0.4 s old, and at 0.6 s none is left.
    tapDevice();
    EXPECT_EQ(tapLabels(), 2);
    run(0.4);  // the first has risen by 80
    EXPECT_EQ(tapLabels(), 1);
    run(0.1);
    EXPECT_EQ(tapLabels(), 0);
}

TEST_F(HomeTapTest, DownwardSwipeScrollsToTheTopAndStillCounts) {
    start();
    engine::ui::ScrollView* scroll = home->scrollMain.get();
    ASSERT_NE(scroll, nullptr);
    // The container's y at which its top edge meets the top of the view. With a view of 900 and a
    // container of 1500 it is -600, and adding 40 sets the page 40 points away from the top.
    const float top = scroll->getContentSize().height - scroll->getInnerContainerSize().height;
    scroll->setInnerContainerPosition(engine::Vec2(0, top + 40));

    const engine::Vec2 p = deviceCentre();
    touch(engine::TouchPhase::Began, p);
    touch(engine::TouchPhase::Moved, p - engine::Vec2(0, 11));
    touch(engine::TouchPhase::Ended, p - engine::Vec2(0, 11));
    // The finger had already counted when it went down, so the swipe that follows takes nothing
    // back.
    EXPECT_EQ(text("tap_count"), "1");
    EXPECT_TRUE(scroll->isAutoScrolling());
    run(0.5);
    EXPECT_EQ(scroll->getInnerContainerPosition().y, top);
    // The mark has to be cleared once the swipe is over, or it would still be set for the next
    // touch.
    EXPECT_FALSE(home->isSwiping);

    // Without a move there is no swipe, whatever the distance.
    scroll->setInnerContainerPosition(engine::Vec2(0, top + 40));
    const engine::Vec2 q = deviceCentre();
    touch(engine::TouchPhase::Began, q);
    // No Moved phase is sent, so although the finger lifts 100 points lower, the page stays 40
    // points from the top.
    touch(engine::TouchPhase::Ended, q - engine::Vec2(0, 100));
    EXPECT_FALSE(scroll->isAutoScrolling());
    EXPECT_EQ(scroll->getInnerContainerPosition().y, top + 40);
}

}  // namespace
