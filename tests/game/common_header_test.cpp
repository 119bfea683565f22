// Construction of the base layer, the header and the production tick.
#include <string>
#include <vector>

#include "common_fixture.h"
#include "engine/base/log.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/layer.h"

namespace {

// Tests put amounts and flags in the store, start a scene, advance the clock by ticks and then
// compare the store, labels and notifications. The amounts are decimal strings, which the tick
// writes back with six decimals, so an untouched "1000" can be told from a rewritten
// "1000.000000".
class HeaderTest : public CommonFixture {
protected:
    // Starts a tab scene with the amounts set first.
    TestLayer* tabScene(int sceneId, const std::string& current = "0", const std::string& fecundity = "0") {
        // Both go in before runScene because the header takes its first texts from the store while
        // the layer is being built.
        store()->setStringForKey("current_count", current);
        store()->setStringForKey("fecundity", fecundity);
        return runScene(sceneId);
    }
    static engine::Node* layoutOf(TestLayer* layer) { return layer->layoutHeader.get(); }
    // The labels hang under layoutHeader, not under the header's root. The result is null when the
    // tag is absent or is not a label, so tests assert it before use.
    static engine::Label* amountLabel(TestLayer* layer) {
        return dynamic_cast<engine::Label*>(layoutOf(layer)->getChildByTag(Common::node_tag::amount_label));
    }
    static engine::Label* productionLabel(TestLayer* layer) {
        return dynamic_cast<engine::Label*>(
            layoutOf(layer)->getChildByTag(Common::node_tag::production_label));
    }
    // 50000 microseconds is exactly one production tick of 0.05 s.
    static void oneTick() { stepMicros(50000); }
};

// ---- construction ----

TEST_F(HeaderTest, OnlyTabScenesGetTheHeaderEveryOneGetsTheBanner) {
    // 0 and 6 are the nearest ids outside the tab range, so they catch a bound that is off by one
    // on either side.
    for (int id : {0, 1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(id);
        TestLayer* layer = runScene(id);
        const bool tab = id >= 1 && id <= 5;
        EXPECT_EQ(layer->getChildByTag(Common::node_tag::header) != nullptr, tab);
        EXPECT_EQ(static_cast<bool>(layer->header), tab);
        EXPECT_EQ(layer->commonSheet != nullptr, tab);
        EXPECT_EQ(layer->classDialogSheets[11] != nullptr, tab);

        engine::Node* banner = layer->getChildByTag(Common::node_tag::defense_banner);
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner, layer->defenseBanner.get());
        EXPECT_EQ(banner->getLocalZOrder(), 1500);
        // The banner is in the scene from the start but squashed flat, so it takes up no visible
        // height until something scales it up.
        EXPECT_EQ(banner->getScaleY(), 0.f);
        EXPECT_EQ(banner->getPosition(), engine::Vec2(0, director()->getWinSize().height - 200));
        EXPECT_EQ(banner->getContentSize(), engine::Size(640, 50));
        EXPECT_EQ(banner->getOpacity(), 180);
        ASSERT_TRUE(layer->defenseBannerLabel);
        EXPECT_EQ(layer->defenseBannerLabel->getString(), "カビ防止剤を使用しました！");
    }
}

TEST_F(HeaderTest, MusicRuleAndTheLaunchMark) {
    struct Case {
        int bgm;
        bool raid;
        bool startsMusic;
    };
    for (const Case& c :
         {Case{0, false, true}, Case{4, false, true}, Case{4, true, false}, Case{1, false, false}}) {
        // Gives each case its own number in a failure message: bgm 4 without a raid is 40, with
        // one it is 41.
        SCOPED_TRACE(c.bgm * 10 + c.raid);
        store()->setIntegerForKey("play_bgm_id", c.bgm);
        store()->setBoolForKey("raid_now", c.raid);
        // Drops the calls recorded by earlier cases; otherwise their music would count for a case
        // that must start none.
        clearSounds();
        runScene(Common::scene_id::launch);
        const std::vector<std::string> music = musicPlayed();
        EXPECT_EQ(!music.empty(), c.startsMusic);
        if (!music.empty()) {
            EXPECT_NE(music.back().find("bgm_1.mp3"), std::string::npos);
        }
    }
    store()->setBoolForKey("did_finish_launching", true);
    // Puts true into the saved copy first. The false read back after the reload can then only come
    // from a write that the launch scene flushed itself.
    store()->flush();
    runScene(Common::scene_id::launch);
    engine::UserDefault::destroyInstance();  // flushed, not only in memory
    EXPECT_FALSE(store()->getBoolForKey("did_finish_launching", true));
}

TEST_F(HeaderTest, ObserversGoWithTheScene) {
    TestLayer* layer = runScene(Common::scene_id::shop);
    int calls = 0;
    center()->addObserver(
        layer, [&](engine::RefCounted*) { ++calls; }, "getBoost");
    ASSERT_TRUE(center()->hasObserver(layer, "getBoost"));
    // Kept as a bare address, because the next runScene frees the layer. It serves only as a
    // lookup key and must not be dereferenced.
    void* old = layer;
    runScene(Common::scene_id::chara);
    EXPECT_FALSE(center()->hasObserver(old, "getBoost"));
    // Posting as well as asking hasObserver shows that the callback is really gone; it would
    // otherwise run on behalf of a dead layer.
    center()->post("getBoost");
    EXPECT_EQ(calls, 0);
}

// ---- the header ----

TEST_F(HeaderTest, HeaderShowsAmountRateAndButtons) {
    // The values show how the texts are cut: 1234.999999 reads 1,234 and not 1,235, as the
    // fraction is dropped, while the rate 12.34 keeps one decimal.
    TestLayer* layer = tabScene(Common::scene_id::chara, "1234.999999", "12.34");
    engine::Node* root = layer->getChildByTag(Common::node_tag::header);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getLocalZOrder(), 10);
    EXPECT_EQ(root->getAnchorPoint(), engine::Vec2(0, 1));
    // With the anchor at its top left corner, the header hangs from the window's upper edge
    // whatever the window's height.
    EXPECT_EQ(root->getPositionY(), director()->getWinSize().height);
    ASSERT_NE(amountLabel(layer), nullptr);
    EXPECT_EQ(amountLabel(layer)->getString(), "1,234ラブ");
    EXPECT_EQ(amountLabel(layer)->getLocalZOrder(), 5);
    ASSERT_NE(productionLabel(layer), nullptr);
    EXPECT_EQ(productionLabel(layer)->getString(), "12.3ラブ/秒");
    // Size 20 on the 40-point bitmap font.
    EXPECT_EQ(productionLabel(layer)->getScaleX(), 0.5f);
    const engine::Size size = root->getContentSize();
    EXPECT_EQ(productionLabel(layer)->getPosition(),
              engine::Vec2(size.width * 0.5f, size.height * 0.5f - 25));
    EXPECT_EQ(amountLabel(layer)->getPosition(), engine::Vec2(size.width * 0.5f, size.height * 0.5f + 10));
    ASSERT_TRUE(layer->btnFl);
    ASSERT_TRUE(layer->btnApp);
    EXPECT_TRUE(layer->btnFl->isVisible());
    EXPECT_TRUE(layer->btnApp->isVisible());
}

// q is letters / 4 and r is letters % 4. For 7 letters q is 1 and r is 3: 2.4 + 2.4 + 0.3 = 5.1,
// times 28 is 142.8, cut to 142, halved to 71. The product is cut before the integer halving, so 3
// letters give 67.2, then 67, then 33.
TEST_F(HeaderTest, LoveIconOffsets) {
    struct Case {
        int letters, offset;
    };
    // w = (q x 2.4 + r x 0.8) + q x 0.3, k = (int)(float(w) x 28f), offset k / 2.
    for (const Case& c : {Case{0, 0}, Case{1, 11}, Case{2, 22}, Case{3, 33}, Case{4, 37}, Case{5, 49},
                          Case{7, 71}, Case{8, 75}, Case{12, 113}, Case{13, 124}, Case{16, 151}}) {
        EXPECT_EQ(Common::loveIconOffset(c.letters), c.offset) << c.letters << " letters";
    }
}

TEST_F(HeaderTest, LoveIconSitsBesideTheAmount) {
    TestLayer* layer = tabScene(Common::scene_id::chara, "12345");
    engine::Label* label = amountLabel(layer);
    ASSERT_NE(label, nullptr);
    // The length counts the comma and the two letters of the unit, not just the digits. The offset
    // of 75 below belongs to these 8 letters.
    ASSERT_EQ(label->getStringLength(), 8);  // "12,345ラブ"
    engine::Node* icon = layoutOf(layer)->getChildByTag(Common::node_tag::love_icon);
    ASSERT_NE(icon, nullptr);
    const float width = layer->header->getContentSize().width;
    EXPECT_EQ(icon->getPositionX(), width / 2 - 75);
    EXPECT_EQ(icon->getPositionY(), label->getContentSize().height);
    // The anchor is the lower right corner, so the icon grows to the left, away from the amount,
    // and its right edge stays at the computed x.
    EXPECT_EQ(icon->getAnchorPoint(), engine::Vec2(1, 0));
    // Re-placed by the tick from the new text.
    store()->setStringForKey("current_count", "1234567");
    oneTick();
    EXPECT_EQ(label->getString(), "1,234,567ラブ");
    // Nine characters of number and two of unit make 11, so q is 2 and r is 3: 7.8 times 28 is
    // 218.4, cut to 218, and the icon moves to 109 left of the middle.
    EXPECT_EQ(icon->getPositionX(), width / 2 - Common::loveIconOffset(11));
}

// ---- the tick ----

TEST_F(HeaderTest, OneTickAddsATwentiethOfTheRate) {
    tabScene(Common::scene_id::shop, "1000", "20");
    // Read after the scene has started, so that flushes made while building it do not count. The
    // tick must then flush exactly once.
    const int64_t flushes = store()->flushCount();
    oneTick();
    EXPECT_EQ(store()->getStringForKey("current_count"), "1001.000000");
    // The lifetime total had no value and starts from zero. It takes in only what was produced, 20
    // / 20 = 1, and not the 1000 already held.
    EXPECT_EQ(store()->getStringForKey("total_count"), "1.000000");
    EXPECT_EQ(store()->getStringForKey("highest_count"), "1001.000000");
    EXPECT_EQ(store()->flushCount(), flushes + 1);
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(store()->getStringForKey("current_count"), "1001.000000");
}

TEST_F(HeaderTest, ADamagedRateMakesNothingAndShowsZero) {
    // Negative or unreadable: the amounts stay, the lifetime total never falls.
    for (const char* rate : {"-20", "-0.000001", "nan", "-inf", "1e999", "-1e300"}) {
        SCOPED_TRACE(rate);
        store()->setStringForKey("total_count", "1000");
        TestLayer* layer = tabScene(Common::scene_id::shop, "1000", rate);
        ASSERT_NE(productionLabel(layer), nullptr);
        EXPECT_EQ(productionLabel(layer)->getString(), "0.0ラブ/秒");
        // 10 s is 200 ticks, so a rate of -20 taken at face value would have removed 200 from both
        // amounts.
        run(10.0);
        // The six decimals show that the tick still ran and wrote the amount; only the production
        // was taken as zero.
        EXPECT_EQ(store()->getStringForKey("current_count"), "1000.000000");
        EXPECT_EQ(store()->getStringForKey("total_count"), "1000.000000");
        EXPECT_EQ(productionLabel(layer)->getString(), "0.0ラブ/秒");
    }
}

TEST_F(HeaderTest, TickRunsEveryFiftyMilliseconds) {
    tabScene(Common::scene_id::shop, "0", "20");
    run(1.0);
    // 20 ticks of 1 each. A single tick too many or too few would show as 21 or 19.
    EXPECT_EQ(store()->getStringForKey("current_count"), "20.000000");
}

TEST_F(HeaderTest, HighestOnlyWhenStrictlyGreater) {
    store()->setStringForKey("highest_count", "1000");
    TestLayer* layer = tabScene(Common::scene_id::shop, "1000", "0");
    oneTick();
    // The missing decimals are the proof: a write by the tick would have left "1000.000000".
    EXPECT_EQ(store()->getStringForKey("highest_count"), "1000");  // equal: not written
    EXPECT_EQ(store()->getStringForKey("current_count"), "1000.000000");
    // Raised behind the layer's back. The rate is 0, so the next tick finds a greater amount
    // without producing anything and has to record it as the highest.
    store()->setStringForKey("current_count", "1234.999999");
    oneTick();
    EXPECT_EQ(store()->getStringForKey("highest_count"), "1234.999999");
    EXPECT_EQ(amountLabel(layer)->getString(), "1,234ラブ");
}

TEST_F(HeaderTest, StatusPostsOnlyOnTheRecordsScreen) {
    int status = 0, highest = 0;
    // Only the address of this local is used, as the observer's identity. The callbacks hold
    // references to locals too, so they must be removed before the test returns.
    int owner = 0;
    center()->addObserver(
        &owner, [&](engine::RefCounted*) { ++status; }, "updateStatus");
    center()->addObserver(
        &owner, [&](engine::RefCounted*) { ++highest; }, "updateHighestStatus");
    // The records screen, 4, comes last so that it is still running for the check after the loop.
    for (int id : {1, 2, 3, 5, 4}) {
        SCOPED_TRACE(id);
        status = highest = 0;
        // Back to zero for each screen, so that the tick's 1 always beats the highest and only the
        // screen decides whether the posts go out.
        store()->setStringForKey("highest_count", "0");
        tabScene(id, "0", "20");
        oneTick();
        EXPECT_EQ(status, id == 4 ? 1 : 0);
        EXPECT_EQ(highest, id == 4 ? 1 : 0);
    }
    // Not above the highest: only the status.
    status = highest = 0;
    store()->setStringForKey("highest_count", "1000000");
    oneTick();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(highest, 0);
    center()->removeAllObservers(&owner);
}

TEST_F(HeaderTest, BoostColoursAndPulsesTheRate) {
    store()->setIntegerForKey("is_boost", 1);
    store()->setIntegerForKey("boost_time", 600);  // still running after the 2 s below
    TestLayer* layer = tabScene(Common::scene_id::shop, "0", "10");
    engine::Label* label = productionLabel(layer);
    engine::LogCapture log;
    oneTick();
    EXPECT_EQ(label->getColor(), engine::Color3B(255, 248, 0));
    EXPECT_TRUE(layer->isScheduled(&Common::fecundityLabelScalAnimation));
    // The tick above already used 0.05 s. The first tick starts the pulse timer, which then fires
    // every 0.5 s, so the pulse after 1.55 s would come at 2.05 s, outside this window.
    run(2.0 - 0.05);  // about 2 s since the first tick: pulses at 0.55, 1.05 and 1.55 s
    int pulses = 0;
    // Each pulse logs this exact line once, so counting equal lines counts pulses.
    for (const std::string& line : log.lines()) pulses += line == "fontSIZE:20";
    EXPECT_EQ(pulses, 3);
}

// The target depends on the size the label has when the pulse begins. On platform 1 the scales are
// 20 / 40 = 0.5 and 23 / 40 = 0.575 of the 40-point font; platform 2 swings between 1.0 and 1.2.
TEST_F(HeaderTest, PulseSwingsBetweenTwoSizes) {
    struct Case {
        int platform;
        float from, to;
    };
    for (const Case& c :
         {Case{1, 0.5f, 0.575f}, Case{1, 0.575f, 0.5f}, Case{2, 1.0f, 1.2f}, Case{2, 1.2f, 1.0f}}) {
        SCOPED_TRACE(c.from);
        game()->platform = c.platform;
        TestLayer* layer = tabScene(Common::scene_id::shop);
        engine::Label* label = productionLabel(layer);
        label->setScale(c.from);
        // Called directly instead of waiting for the timer, so that one swing can be looked at
        // alone; 0.4 s is enough for it to end.
        layer->fecundityLabelScalAnimation(0);
        stepMicros(400000);
        EXPECT_EQ(label->getScaleX(), c.to);
    }
}

TEST_F(HeaderTest, BoostEndReturnsTheLabelToItsSizeAndWhite) {
    struct Case {
        int platform;
        float size;
    };
    // 0.625 on platform 1, not the 0.5 the label was made with.
    for (const Case& c : {Case{1, 0.625f}, Case{2, 1.0f}}) {
        SCOPED_TRACE(c.platform);
        game()->platform = c.platform;
        store()->setIntegerForKey("is_boost", 2);
        TestLayer* layer = tabScene(Common::scene_id::record, "0", "10");
        engine::Label* label = productionLabel(layer);
        // Long enough for the boost to colour the label and start pulsing, so that there is
        // something to undo.
        run(1.0);
        store()->setIntegerForKey("is_boost", 0);
        run(1.0);
        // The timer has to be gone too: another pulse would change the size again after the label
        // was put back.
        EXPECT_FALSE(layer->isScheduled(&Common::fecundityLabelScalAnimation));
        // The 0.625 corresponds to 25 points on the 40-point font, so a label that has been
        // through a boost stays larger than a new one.
        EXPECT_EQ(label->getScaleX(), c.size);
        EXPECT_EQ(label->getColor(), engine::Color3B::WHITE);
    }
}

TEST_F(HeaderTest, ForegroundReArmsTheRaidOnTheOtherTabs) {
    for (int id : {2, 3, 4, 5}) {
        SCOPED_TRACE(id);
        store()->setBoolForKey("will_enter_foreground", true);
        store()->setBoolForKey("raid_now", false);
        store()->setIntegerForKey("raid_schedule", 0);
        store()->setIntegerForKey("raid_schedule_time", 0);
        // The clock stands still at a different second for each screen, so a stamp left by the
        // previous round cannot pass for a new one.
        engine::Clock::setFixed(kCommonEpoch + id);
        tabScene(id);
        engine::LogCapture log;
        oneTick();
        EXPECT_EQ(store()->getIntegerForKey("raid_schedule"), kCommonEpoch + id);
        EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time"), 100);
        EXPECT_FALSE(store()->getBoolForKey("will_enter_foreground", true));
        EXPECT_TRUE(log.contains("復帰！敵襲撃まで:100秒"));
    }
    engine::UserDefault::destroyInstance();
    EXPECT_FALSE(store()->getBoolForKey("will_enter_foreground", true));
}

TEST_F(HeaderTest, ForegroundDuringARaidBadgesTheHomeTab) {
    store()->setBoolForKey("will_enter_foreground", true);
    store()->setBoolForKey("raid_now", true);
    // A marker value: if the return armed a new raid although one is running, the current time
    // would replace it.
    store()->setIntegerForKey("raid_schedule", 77);
    TestLayer* layer = tabScene(Common::scene_id::shop);
    // runScene alone builds no footer, and without the home button there would be nothing to carry
    // the badge.
    layer->createTabBar(Common::scene_id::shop);
    engine::LogCapture log;
    oneTick();
    EXPECT_TRUE(store()->getBoolForKey("tab_batch_home"));
    EXPECT_EQ(layer->btnHome->getChildrenCount(), 1u);
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule"), 77);
    EXPECT_FALSE(store()->getBoolForKey("will_enter_foreground", true));
    EXPECT_TRUE(log.contains("復帰！敵襲撃中!"));
}

TEST_F(HeaderTest, AReturnWithNoRaidTakesTheDroppedRaidsBadgeAway) {
    // The raid's badge, on the home tab and kept for later screens; the
    // background dropped the raid. A badge for a due boss is no raid's.
    for (bool boss : {false, true}) {
        SCOPED_TRACE(boss ? "boss due" : "no boss");
        // createTabBar restores the badge from this key, which is how the home button comes to
        // have one child before the tick.
        store()->setBoolForKey("tab_batch_home", true);
        store()->setBoolForKey("boss_battle", boss);
        store()->setBoolForKey("will_enter_foreground", true);
        store()->setBoolForKey("raid_now", false);
        TestLayer* layer = tabScene(Common::scene_id::chara);
        layer->createTabBar(Common::scene_id::chara);
        ASSERT_EQ(layer->btnHome->getChildrenCount(), 1u);
        oneTick();
        EXPECT_EQ(layer->btnHome->getChildrenCount(), boss ? 1u : 0u);
        engine::UserDefault::destroyInstance();
        // The default is the opposite of the expected value, so a missing key fails in both
        // rounds: with no boss false must have been stored, with a boss due true must have
        // survived.
        EXPECT_EQ(store()->getBoolForKey("tab_batch_home", !boss), boss);
    }
}

TEST_F(HeaderTest, AStoryHoldsTheForegroundReArmUntilItCloses) {
    store()->setBoolForKey("will_enter_foreground", true);
    store()->setBoolForKey("raid_now", false);
    store()->setIntegerForKey("raid_schedule", 0);
    engine::Clock::setFixed(kCommonEpoch);
    TestLayer* layer = tabScene(Common::scene_id::chara);
    layer->isScenarioPlaying = true;
    oneTick();
    EXPECT_FALSE(layer->isScheduled(&Common::addEnemy)) << "no raid armed under the story";
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule"), 0);
    // The mark has to outlive the held tick, since it is what tells a later tick that a return is
    // still to be handled.
    EXPECT_TRUE(store()->getBoolForKey("will_enter_foreground"));

    layer->isScenarioPlaying = false;
    // No new return to the foreground is needed: the first tick after the story finds the mark,
    // arms the raid and clears the mark.
    oneTick();
    EXPECT_TRUE(layer->isScheduled(&Common::addEnemy));
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time"), 100);
    EXPECT_FALSE(store()->getBoolForKey("will_enter_foreground", true));
}

TEST_F(HeaderTest, TheHomeScreenKeepsTheForegroundMark) {
    store()->setBoolForKey("will_enter_foreground", true);
    tabScene(Common::scene_id::home);
    // Ten ticks go by, and unlike on the other tabs none of them uses up the mark.
    run(0.5);
    EXPECT_TRUE(store()->getBoolForKey("will_enter_foreground"));
}

}  // namespace

namespace {

TEST_F(HeaderTest, JavaReportsAreRelayedAsNotifications) {
    int share = 0, video = 0, owner = 0;
    center()->addObserver(
        &owner, [&](engine::RefCounted*) { ++share; }, "startShareBoost");
    center()->addObserver(
        &owner, [&](engine::RefCounted*) { ++video; }, "sim_main_menu_prepare_Ad");
    // No scene is run here, so the relay must work without a layer. Checking both counters after
    // the first call shows that each report posts its own notification only.
    Common::postShareCallBack();
    EXPECT_EQ(share, 1);
    EXPECT_EQ(video, 0);
    Common::postVideoNotification();
    EXPECT_EQ(video, 1);
    center()->removeAllObservers(&owner);
}

}  // namespace
