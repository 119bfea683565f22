// The home square: walking girls, the crowd limit, depth by height,
// daydreams and the depth timer's return from the background.
#include <cmath>
#include <string>

#include "engine/base/clock.h"
#include "engine/nodes/sprite.h"
#include "home_fixture.h"

namespace {

// The test classes share one home pointer, which start() fills. The other helpers read it without
// a check, so start() has to run first in a test that uses them.
class HomeSquareTest : public HomeFixture {
protected:
    // Not owned here. A further start() in the same test points it at the newly built screen, so
    // nodes taken from the earlier one must not be used after that.
    MainScene* home = nullptr;

    // The ASSERT macros return from the function they stand in, which is why this helper has to be
    // void. The square is checked here because the tests go straight to its children.
    void start() {
        home = runHome();
        ASSERT_NE(home, nullptr);
        ASSERT_NE(home->imgSquare.get(), nullptr);
    }
    void tapDevice() {
        tapAt(engine::ui::worldCenterOf(home->tapButton.get()));
        director()->step(1.0f / 60);  // the walker comes with the pressed device
    }
    // Figures are recognised by node name among the direct children of the square, so walkers,
    // which share that parent, are not counted.
    int daydreams() const {
        int n = 0;
        for (const auto& child : home->imgSquare.get()->getChildren())
            if (child->getName() == "daydream") ++n;
        return n;
    }
    // The scale falls as y rises: 1.2 at y = 0, 1.0 at y = 150, and about 1.2133 at y = -10. The
    // sum is done in double and narrowed once at the end. The tests compare with EXPECT_EQ, so the
    // last bit counts and the expression must keep this form.
    static float expectedScale(int y) { return static_cast<float>((150 - y) * 0.0013333333 + 1); }
};

// Two walkers are expected for each class, so three classes give 6 and eight give 16. The special
// states override that: with the boss and the true ending set, three classes give 2 walkers, and
// without the true ending none. During the tutorial, step 3 still has an empty square while step 4
// has its two.
TEST_F(HomeSquareTest, StartingWalkersByClassesReleased) {
    struct Case {
        const char* what;
        int owned;
        bool tutorialEnd;
        int progress;
        bool boss, trueEnding;
        int walkers;
    } cases[] = {
        {"nothing owned", 0, true, 0, false, false, 0},
        {"one class", 1, true, 0, false, false, 2},
        {"three classes", 3, true, 0, false, false, 6},
        {"eight classes", 8, true, 0, false, false, 16},
        {"tutorial step 4", 1, false, 4, false, false, 2},
        {"tutorial step 3", 1, false, 3, false, false, 0},
        {"boss after the true ending", 3, true, 0, true, true, 2},
        {"boss before the true ending", 3, true, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ownClasses(c.owned);
        store()->setBoolForKey("tutorial_end", c.tutorialEnd);
        store()->setIntegerForKey("tutorial_progress", c.progress);
        store()->setBoolForKey("boss_battle", c.boss);
        // The table's one trueEnding value goes into both keys, so the two are tested only when
        // they agree.
        store()->setBoolForKey("reincarnation_possible", c.trueEnding);
        store()->setBoolForKey("show_TrueEnding", c.trueEnding);
        store()->flush();
        // Both counters start at a wrong value, so the checks below pass only if building the
        // screen resets them instead of counting on from an earlier screen.
        game()->walkerCount = 99;
        game()->walkerTag = 99;
        start();
        const auto found = walkers(home);
        ASSERT_EQ(static_cast<int>(found.size()), c.walkers);
        // Rows without walkers end here, so the counter values are left unchecked for them.
        if (c.walkers == 0) continue;
        // Both counters stand one above the number of walkers: after six walkers each reads 7. The
        // tests therefore subtract 1 from walkerCount to get the crowd.
        EXPECT_EQ(game()->walkerTag, c.walkers + 1);
        EXPECT_EQ(game()->walkerCount, c.walkers + 1);
        for (int i = 0; i < c.walkers; ++i) {
            // Tags run on from 6001 in order of creation, so six walkers hold 6001 to 6006.
            engine::Node* walker = squareChild(home, 6001 + i);
            ASSERT_NE(walker, nullptr);
            const float x = walker->getPositionX(), y = walker->getPositionY();
            EXPECT_TRUE(x >= -40 && x <= 539 && y >= 0 && y <= 149) << x << "," << y;
            // Drawing order is 350 less the whole part of the height: 350 at y = 0 and 201 at y =
            // 149. A lower walker so gets the higher order and covers those behind it.
            EXPECT_EQ(walker->getLocalZOrder(), 350 - static_cast<int>(y));
            EXPECT_EQ(walker->getScaleX(), expectedScale(static_cast<int>(y)));
        }
    }
}

// The limit for three classes is 3 * 3 + 2 = 11. The test starts with 6 walkers and adds 1 + 5 by
// tapping, which makes 12, one more than may stay.
TEST_F(HomeSquareTest, TapsAddWalkersAndTheCrowdThinsToThreePerClassPlusTwo) {
    ownClasses(3);
    start();
    ASSERT_EQ(walkers(home).size(), 6u);

    engine::ui::Button* button = home->tapButton.get();
    engine::Sprite* device = home->deviceImage.get();
    tapDevice();
    // The six starting walkers used tags 6001 to 6006, so the first one added by a tap is 6007.
    engine::Node* tapped = squareChild(home, 6007);
    ASSERT_NE(tapped, nullptr);
    // At the foot of the device, full size.
    const int x = static_cast<int>(button->getPositionX() + 450);
    // The device picture sits at the button's position plus (450, -230), and half its height
    // further down is its foot. Both coordinates are cut to whole numbers, and the same y then
    // gives the drawing order.
    const int y = static_cast<int>(button->getPositionY() - 230 - device->getContentSize().height * 0.5f);
    EXPECT_NEAR(tapped->getPositionX(), x, 1.0f);  // it has begun to walk
    EXPECT_NEAR(tapped->getPositionY(), y, 1.0f);
    EXPECT_EQ(tapped->getLocalZOrder(), 350 - y);

    for (int i = 0; i < 5; ++i) tapDevice();
    EXPECT_EQ(walkers(home).size(), 12u);
    // Twelve walkers plus the one that the counter runs ahead by.
    EXPECT_EQ(game()->walkerCount, 13);

    // Walkers leave at the end of their pauses until 11 remain, never fewer.
    for (int s = 0; s < 30; ++s) {
        // Checking after each second, and not only at the end, catches a crowd that drops below 11
        // for a while and fills up again.
        run(1);
        ASSERT_GE(game()->walkerCount - 1, 11);
    }
    EXPECT_EQ(game()->walkerCount - 1, 11);
    // The counter falls before the leaving walker's node is gone from the square, so the nodes can
    // be counted only after this extra time.
    run(10);  // the last to leave has walked off
    EXPECT_EQ(walkers(home).size(), 11u);
}

// With no class owned, a tap must still be counted although it brings no walker. Pictures are
// tried at levels 1, 2 and 4: level 4 still uses the level 2 picture.
TEST_F(HomeSquareTest, NoGirlNoWalkerAndPictureLevelByClassLevel) {
    ownClasses(0);
    start();
    tapDevice();
    EXPECT_TRUE(walkers(home).empty());
    EXPECT_EQ(text("tap_count"), "1");

    struct Case {
        int level;
        const char* frame;
    } cases[] = {{1, "01chara_lv01a.png"}, {2, "01chara_lv02a.png"}, {4, "01chara_lv02a.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ownClasses(1, c.level);
        start();
        const auto found = walkers(home);
        ASSERT_EQ(found.size(), 2u);
        for (engine::Node* walker : found) {
            auto* sprite = dynamic_cast<engine::Sprite*>(walker);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->getSpriteFrameName(), c.frame);
        }
    }
}

// Two walkers are placed by hand to check order and scale at known heights, then one is moved
// below the other to see the depth timer pick up the change.
TEST_F(HomeSquareTest, LowerWalkersAreDrawnInFrontAndLargerWithinATenthOfASecond) {
    ownClasses(1);
    start();
    engine::Node* a = squareChild(home, 6001);
    engine::Node* b = squareChild(home, 6002);
    ASSERT_TRUE(a && b);
    // Walking is done by actions, which would move the girls off the heights set below. Stopping
    // them leaves the depth timer running, as the later checks need.
    a->stopAllActions();
    b->stopAllActions();
    a->setPosition(engine::Vec2(100, 0));
    b->setPosition(engine::Vec2(200, 140));

    // The first run is 0.4 s after set-up.
    run(0.35);
    // This makes 0.45 s in all, just past the timer's first run.
    run(0.1);
    EXPECT_EQ(a->getLocalZOrder(), 350);
    EXPECT_EQ(a->getScaleX(), 1.2f);
    EXPECT_EQ(b->getLocalZOrder(), 210);

    // b walks below a: in front within 0.1 s.
    b->setPosition(engine::Vec2(200, -10.5f));
    run(0.1);
    EXPECT_EQ(b->getLocalZOrder(), 360);
    EXPECT_EQ(b->getScaleX(), expectedScale(-10));
    // A changed order number is not enough, because drawing follows the sequence of the child
    // list. Both indexes start at 0, so the comparison also fails if b is not found.
    const auto& children = home->imgSquare.get()->getChildren();
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].get() == a) ia = i;
        if (children[i].get() == b) ib = i;
    }
    EXPECT_LT(ia, ib);
}

// Figures appear at 1.5, 3.0 and 4.5 s. The runs stop just before and just after these times, at
// 1.45, 1.55, 3.05 and 5.8 s.
TEST_F(HomeSquareTest, DaydreamsOfLevelThreeAndFourEveryOneAndAHalfSeconds) {
    for (int i = 1; i <= 8; ++i) store()->setIntegerForKey(engine::format("class%02d_level", i), 3);
    store()->flush();
    start();
    run(1.45);
    EXPECT_EQ(daydreams(), 0);
    run(0.1);
    ASSERT_EQ(daydreams(), 1);
    engine::Node* figure = nullptr;
    for (const auto& child : home->imgSquare.get()->getChildren())
        if (child->getName() == "daydream") figure = child.get();
    auto* sprite = dynamic_cast<engine::Sprite*>(figure);
    ASSERT_NE(sprite, nullptr);
    // Only the end of the frame name is compared, which leaves open which of the eight classes is
    // shown.
    EXPECT_NE(sprite->getSpriteFrameName().find("chara_lv03.png"), std::string::npos);
    EXPECT_EQ(figure->getLocalZOrder(), 350);
    ASSERT_NE(figure->getChildByName("daydreamBubble"), nullptr);
    // The reference keeps the figure alive after the square drops it, so that its parent can still
    // be read below.
    engine::Ref<engine::Node> held(figure);
    run(1.5);
    EXPECT_EQ(daydreams(), 2);
    // Each lasts 4.25 s: at 5.8 s the first (from 1.5 s) is gone, the next two are out.
    run(2.75);
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_EQ(daydreams(), 2);
}

// Each row has one reason for no figure, with the other conditions left favourable; the last has
// level 4 throughout but no class in play. Six seconds are enough: a figure lasts 4.25 s, so those
// due at 3.0 and 4.5 s would still be on the square when it is counted.
TEST_F(HomeSquareTest, NoDaydreamBelowLevelThreeDuringTheBossOrWithoutClasses) {
    struct Case {
        const char* what;
        int level, classes;
        bool boss, possible, trueEnding;
    } cases[] = {
        {"levels 1 and 2", 2, 8, false, false, false},
        {"boss fight", 4, 8, true, false, false},
        {"prestige offered", 4, 8, false, true, false},
        {"no class in play", 4, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 1; i <= 12; ++i)
            store()->setIntegerForKey(engine::format("class%02d_level", i), c.level);
        store()->setIntegerForKey("reincarnation_cnt", c.classes);
        store()->setBoolForKey("boss_battle", c.boss);
        store()->setBoolForKey("reincarnation_possible", c.possible);
        store()->setBoolForKey("show_TrueEnding", c.trueEnding);
        store()->flush();
        start();
        run(6);
        EXPECT_EQ(daydreams(), 0);
    }
}

// The return writes a schedule of 100 s; a raid timer already pending keeps
// its remaining delay (a timer scheduled again only changes its interval).
TEST_F(HomeSquareTest, ReturnFromTheBackgroundArmsTheRaidAt100sAndKeepsAPendingTimer) {
    // In the first row the pending timer has 29 s left at the return. The 0.1 s run and 28.6 s
    // more leave 0.3 s, which the final 0.4 s covers. In the second row a new 100 s timer starts
    // at the return: 99.7 s falls short of it and 0.4 s more passes it.
    struct Case {
        const char* what;
        bool boss;      // no timer is armed at set-up during the boss fight
        double before;  // seconds after the return without a raid
    } cases[] = {{"pending raid 29 s away", false, 28.6}, {"boss fight, nothing pending", true, 99.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store()->setBoolForKey("boss_battle", c.boss);
        // A raid 30 s away when the screen is built.
        store()->setIntegerForKey("raid_schedule", static_cast<int>(kCommonEpoch) - 70);
        store()->setIntegerForKey("raid_schedule_time", 100);
        store()->setBoolForKey("raid_now", false);
        store()->setBoolForKey("will_enter_foreground", false);
        store()->flush();
        start();
        run(1);

        // The clock jumps far past the time the raid was due, yet the pending timer still needs
        // its remaining seconds, because it counts stepped time and not the clock.
        engine::Clock::setFixed(kCommonEpoch + 500);
        store()->setBoolForKey("will_enter_foreground", true);
        store()->flush();
        run(0.1);
        // The default is true, so a missing key fails as well: the flag has to be written back as
        // false.
        EXPECT_FALSE(store()->getBoolForKey("will_enter_foreground", true));
        EXPECT_EQ(store()->getIntegerForKey("raid_schedule", 0), kCommonEpoch + 500);
        EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time", 0), 100);

        run(c.before);
        EXPECT_EQ(squareChild(home, MainScene::kMouldTag), nullptr);
        EXPECT_FALSE(store()->getBoolForKey("raid_now", false));
        run(0.4);
        EXPECT_NE(squareChild(home, MainScene::kMouldTag), nullptr);
        EXPECT_TRUE(store()->getBoolForKey("raid_now", false));
        // Later rows work out their schedule from kCommonEpoch. Without this reset the raid would
        // already be overdue when their screen is built.
        engine::Clock::setFixed(kCommonEpoch);
    }
}

// Resuming must not count as a new raid. The number stays at 4, and nothing is recorded under the
// key for raid 5.
TEST_F(HomeSquareTest, ReturnFromTheBackgroundResumesARunningRaidWithOneMould) {
    start();
    // The screen has to be up and running before the flag is set, so that the return is handled by
    // the live screen and not by its set-up.
    run(0.5);
    // The time away resumed a raid: the mould shows at once, without a fade.
    store()->setBoolForKey("raid_now", true);
    store()->setIntegerForKey("raid_count", 4);
    store()->setBoolForKey("will_enter_foreground", true);
    store()->flush();
    run(0.1);
    EXPECT_FALSE(store()->getBoolForKey("will_enter_foreground", true));
    engine::Node* mould = squareChild(home, MainScene::kMouldTag);
    ASSERT_NE(mould, nullptr);
    EXPECT_EQ(mould->getOpacity(), 255);
    EXPECT_EQ(store()->getIntegerForKey("raid_count", 0), 4);
    EXPECT_EQ(text("raid_datetime_05"), "(unset)");

    // Again, with the mould on the square: it goes on, no second one.
    store()->setBoolForKey("will_enter_foreground", true);
    store()->flush();
    run(0.1);
    EXPECT_EQ(squareChildren(home, MainScene::kMouldTag), 1);
    // The same pointer as before shows that the mould was kept, not removed and replaced by
    // another single one.
    EXPECT_EQ(squareChild(home, MainScene::kMouldTag), mould);
}

}  // namespace
