// Raids and the boss on the home screen: arming, the mould's arrival, walks
// and attacks, the records, taps and defence items that end a raid, and the
// boss that leads to the ending.
#include <functional>
#include <string>

#include "Common/VideoDialog.h"
#include "Core/Amount.h"
#include "Core/FxNode.h"
#include "Core/GameApp.h"
#include "Native/AdPivot.h"
#include "Native/Json.h"
#include "Scenario/Ending.h"
#include "engine/base/log.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/progress_timer.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/transition.h"
#include "home_fixture.h"

namespace {

// Drives the home screen frame by frame through raids and the boss fight, and checks the store,
// the nodes on the square, the sounds and the log. Tests write their keys to the store before the
// screen is built, because its set-up reads them there, and then step the director. Stepping moves
// timers and actions but not the wall clock, so stamps written after many seconds of frames still
// equal kCommonEpoch. Tests that loop over cases share one store, so each case puts back the keys
// the one before has changed.
constexpr double kFrame = 1.0 / 60;

class HomeRaidTest : public HomeFixture {
protected:
    // Not owned: the running scene holds the layer. Each start() replaces the pointer, and it
    // dangles once its scene has been left and freed.
    MainScene* home = nullptr;

    // Void because an ASSERT_ macro expands to a plain return. Everything a test wants set-up to
    // see must be in the store before this call.
    void start() {
        home = runHome();
        ASSERT_NE(home, nullptr);
        ASSERT_NE(home->imgSquare.get(), nullptr);
    }
    // A raid due now: it starts at the first step after set-up.
    void startWithRaidDue() {
        // Stamp plus delay gives the due time: 100 s ago with a delay of 100 s leaves nothing to
        // wait, so the single frame below is enough to bring the raid on.
        store()->setIntegerForKey("raid_schedule", static_cast<int>(kCommonEpoch) - 100);
        store()->setIntegerForKey("raid_schedule_time", 100);
        store()->flush();
        start();
        director()->step(1.0f / 60);
    }
    engine::Sprite* mould() const {
        return dynamic_cast<engine::Sprite*>(squareChild(home, MainScene::kMouldTag));
    }
    // Null when there is no mould or its child is not a button, so callers check the result before
    // tapping.
    engine::ui::Button* mouldButton() const {
        engine::Sprite* m = mould();
        return m ? dynamic_cast<engine::ui::Button*>(m->getChildByName("mouldButton")) : nullptr;
    }
    // Steps frame by frame until the condition holds or the limit passes;
    // the seconds it took (more than the limit when it never held).
    static double runUntil(const std::function<bool()>& done, double limit) {
        // Time is summed from whole frames and the condition is tested before each step: one that
        // already holds gives 0. After a timeout the result is over limit + 1, which fails the
        // callers' range checks. As the condition runs once per frame, it may also keep counts of
        // its own.
        double t = 0;
        while (!done()) {
            if (t > limit) return t + 1;
            director()->step(1.0f / 60);
            t += kFrame;
        }
        return t;
    }
    // Matches any part of a path, over all music noted so far. Call clearSounds() first where only
    // new music should count.
    static bool played(const std::string& fragment) {
        for (const std::string& path : musicPlayed())
            if (path.find(fragment) != std::string::npos) return true;
        return false;
    }
    // The badges on the home tab.
    size_t badges() const {
        // Counts by name, so other children of the tab would not be taken for badges. Without a
        // tab button the answer is 0.
        size_t n = 0;
        if (engine::ui::Button* tab = home->btnHome.get())
            for (const auto& child : tab->getChildren())
                if (child->getName() == "batch") ++n;
        return n;
    }
    // How the numbered raid ended; 0 when nothing is recorded. The tests below expect 1 when the
    // mould leaves by itself or the app goes to the background, 2 for a defence item and 3 for
    // taps. The number is padded to two digits, so raid 1 reads beat_off_pattern_01.
    static int pattern(int raid) {
        return store()->getIntegerForKey(engine::format("beat_off_pattern_%02d", raid), 0);
    }
};

// Set-up stamps the current time and stores what is left of the delay. Armed 80 s ago with 100 s,
// 20 s remain; armed 250 s ago, the stored value is -150, kept negative, and the raid comes at
// once. With nothing armed the delay is the full 100 s.
TEST_F(HomeRaidTest, ArmingAtSetUpKeepsTheRemainingDelay) {
    struct Case {
        const char* what;
        int schedule, scheduleTime;
        int storedTime;
        double due;
    } cases[] = {
        {"never armed", 0, 0, 100, 100},
        {"left 30 s before, back 10 s later", static_cast<int>(kCommonEpoch) - 80, 100, 20, 20},
        {"overdue", static_cast<int>(kCommonEpoch) - 250, 100, -150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store()->setBoolForKey("raid_now", false);
        store()->setIntegerForKey("raid_schedule", c.schedule);
        store()->setIntegerForKey("raid_schedule_time", c.scheduleTime);
        store()->flush();
        start();
        EXPECT_EQ(store()->getIntegerForKey("raid_schedule", 0), kCommonEpoch);
        EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time", 0), c.storedTime);
        if (c.due > 0) {
            // The two runs bracket the due time: for 100 s the mould must be absent at 99.9 s and
            // present at 100.05 s.
            run(c.due - 0.1);
            EXPECT_EQ(mould(), nullptr);
        }
        run(0.15);
        EXPECT_NE(mould(), nullptr);
    }
}

TEST_F(HomeRaidTest, NoRaidTimerBeforeTheTutorialEndsOrDuringTheBossFight) {
    struct Case {
        const char* what;
        bool tutorialEnd, boss, possible;
    } cases[] = {{"tutorial", false, false, false},
                 {"boss", true, true, false},
                 {"prestige offered", true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store()->setBoolForKey("tutorial_end", c.tutorialEnd);
        store()->setIntegerForKey("tutorial_progress", 7);
        store()->setBoolForKey("boss_battle", c.boss);
        store()->setBoolForKey("reincarnation_possible", c.possible);
        store()->setIntegerForKey("raid_schedule", 0);
        store()->flush();
        start();
        // The default of -1 tells a stored 0 from a missing key: set-up must leave the stamp as it
        // was.
        EXPECT_EQ(store()->getIntegerForKey("raid_schedule", -1), 0);
        // One second more than the full 100 s delay, so a timer armed in spite of the zero stamp
        // would show its mould.
        run(101);
        EXPECT_EQ(mould(), nullptr);
    }
}

// The count is raised before the record is written, so a stored 6 makes this raid 7 and its date
// goes under raid_datetime_07. The attacks are refilled from 0 to 5.
TEST_F(HomeRaidTest, NewRaidWritesItsRecordAndBadgeAndFadesIn) {
    store()->setIntegerForKey("raid_count", 6);
    store()->setIntegerForKey("raid_attack", 0);
    store()->flush();
    clearSounds();
    startWithRaidDue();
    engine::Sprite* m = mould();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(store()->getBoolForKey("raid_now", false));
    EXPECT_EQ(store()->getIntegerForKey("raid_count", 0), 7);
    EXPECT_EQ(store()->getIntegerForKey("raid_attack", 0), 5);
    EXPECT_EQ(text("raid_datetime_07"), Common::getDateTimeString());
    EXPECT_TRUE(played("bgm_4"));
    // The badge shows on this footer, but is not kept for later screens.
    EXPECT_EQ(home->btnHome.get()->getChildrenCount(), 1u);
    // Read with a default of true, so only a false that was really written passes.
    EXPECT_FALSE(store()->getBoolForKey("tab_batch_home", true));

    EXPECT_EQ(m->getLocalZOrder(), 1500);
    const float x = m->getPositionX(), y = m->getPositionY();
    EXPECT_TRUE(x >= 50 && x <= 449 && y >= 0 && y <= 249) << x << "," << y;
    // The mould shrinks with height, y being cut to a whole number first: scale 1 at y = 150,
    // about 1.2 at y = 0 and about 0.87 at y = 249.
    EXPECT_EQ(m->getScaleX(), static_cast<float>((150 - static_cast<int>(y)) * 0.0013333333 + 1));
    ASSERT_NE(home->enemyGauge.get(), nullptr);
    EXPECT_EQ(home->enemyGauge.get()->getPercentage(), 100);
    EXPECT_LT(m->getOpacity(), 20);
    run(1.0);
    EXPECT_EQ(m->getOpacity(), 255);

    // The first walk starts 3.0 s after it was shown.
    const double walk = runUntil([&] { return m->getPosition() != engine::Vec2(x, y); }, 5);
    // The measured wait starts only after the fade, so the second run above and the one frame of
    // startWithRaidDue are added back before comparing with 3.0 s.
    EXPECT_NEAR(walk + 1.0 + kFrame, 3.0, 2.5 * kFrame);
}

// With raid_now set, set-up continues the stored raid: count, attacks left and schedule stay as
// they are, no date is written for a raid 4 and the raid music is not started anew. Only start()
// is called, so the mould must be there without waiting for a timer.
TEST_F(HomeRaidTest, ResumedRaidShowsTheMouldAtOnceAndWritesNoNewRecord) {
    store()->setBoolForKey("raid_now", true);
    store()->setIntegerForKey("raid_count", 3);
    store()->setIntegerForKey("raid_attack", 2);
    store()->setIntegerForKey("raid_schedule", static_cast<int>(kCommonEpoch) - 40);
    store()->setIntegerForKey("raid_schedule_time", 100);
    store()->flush();
    clearSounds();
    start();
    engine::Sprite* m = mould();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getOpacity(), 255);
    EXPECT_EQ(store()->getIntegerForKey("raid_count", 0), 3);
    EXPECT_EQ(text("raid_datetime_04"), "(unset)");
    EXPECT_FALSE(played("bgm_4"));
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule", 0), kCommonEpoch - 40);

    // Two attacks left: two more, then the raid ends with pattern 1.
    int labels = 0;
    int lastCount = 0;
    runUntil(
        [&] {
            // Adds up rises only, so two attacks give 2 whether the first label is still there (0,
            // 1, 2) or has gone before the second comes (0, 1, 0, 1). The count is taken before
            // the end of the raid is tested, so a label of the last frame is included.
            const int n = squareChildren(home, MainScene::kLossLabelTag);
            if (n > lastCount) labels += n - lastCount;
            lastCount = n;
            return !store()->getBoolForKey("raid_now", true);
        },
        40);
    EXPECT_EQ(labels, 2);
    EXPECT_EQ(pattern(3), 1);
}

// Follows the cycle of a raid left alone: 3 s of waiting, then five times a walk of 4.0 to 8.9 s
// and an attack of 2 s, with 0.5 s between an attack and the next walk. raid_attack drops on
// arrival, before the loss is taken, and the loss label marks the end of the attack.
TEST_F(HomeRaidTest, WalksAttacksAndRecordsOfAWholeRaid) {
    store()->setStringForKey("current_count", "1000");
    store()->flush();
    startWithRaidDue();
    // Holds the mould by reference, since the square lets go of it at the end of the raid.
    engine::Ref<engine::Sprite> m(mould());
    ASSERT_TRUE(m);

    // The first attack: a tenth of 1000 in single precision, recorded untruncated.
    double walkStart = runUntil([&] { return m->getNumberOfRunningActions() >= 2; }, 4);
    EXPECT_NEAR(walkStart, 3.0, 2 * kFrame);
    for (int attack = 1; attack <= 5; ++attack) {
        SCOPED_TRACE(attack);
        const double walk =
            runUntil([&] { return store()->getIntegerForKey("raid_attack", 5) == 5 - attack; }, 10);
        EXPECT_GE(walk, 4.0 - kFrame);
        EXPECT_LE(walk, 8.9 + 2 * kFrame);
        engine::Node* cloud = m->getChildByName("kabiParticle");
        ASSERT_NE(cloud, nullptr);
        const int before = squareChildren(home, MainScene::kLossLabelTag);
        const double attackTime =
            runUntil([&] { return squareChildren(home, MainScene::kLossLabelTag) > before; }, 3);
        EXPECT_NEAR(attackTime, 2.0, 2 * kFrame);
        if (attack == 1) {
            EXPECT_EQ(amount::getNumber("current_count"), 900);
            // As a float, 0.1 is about 0.10000000149, so a tenth of 1000 comes to 100.00000149 and
            // prints with six decimals as 100.000001. The payment drops the fraction and takes
            // 100.
            EXPECT_EQ(text("raid_lost_total_count"), "100.000001");
            EXPECT_EQ(text("raid_lost_count_01"), "100.000001");
            auto* label = dynamic_cast<engine::Label*>(squareChild(home, MainScene::kLossLabelTag));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getString(), "-100ラブ");
        }
        // The fifth attack ends the raid, so there is no further walk to wait for.
        if (attack == 5) break;
        // The next walk 0.5 s after the attack.
        const double pause = runUntil([&] { return m->getNumberOfRunningActions() >= 2; }, 1);
        EXPECT_NEAR(pause, 0.5, 2 * kFrame);
    }

    // 1000 -> 900 -> 810 -> 729 -> 657 -> 592 (payments truncated).
    EXPECT_EQ(amount::getNumber("current_count"), 592);
    // The record adds the untruncated losses, 100 + 90 + 81 + 72.9 + 65.7 = 409.6, while only 408
    // was really paid. The two totals are meant to differ.
    EXPECT_EQ(text("raid_lost_total_count").substr(0, 6), "409.60");
    EXPECT_EQ(pattern(1), 1);
    EXPECT_FALSE(store()->getBoolForKey("raid_now", true));
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule", 0), kCommonEpoch);
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time", 0), 100);
    EXPECT_EQ(home->btnHome.get()->getChildrenCount(), 0u);

    // Taps during the 1.5 s fade no longer count: the raid is over.
    clearSounds();
    ASSERT_NE(mouldButton(), nullptr);
    for (int i = 0; i < 20; ++i) tap(mouldButton());
    EXPECT_EQ(pattern(1), 1);
    EXPECT_EQ(store()->getIntegerForKey("beat_off_count", 0), 0);

    run(1.55);
    EXPECT_EQ(mould(), nullptr);
    EXPECT_TRUE(played("bgm_1"));

    // The next raid exactly 100 s after the end.
    run(100 - 1.55 - 0.1);
    // The delay counts from the end of the raid, not from the removal of the mould: with the 1.55
    // s already run this stands at 99.9 s, and the next run passes 100 s.
    EXPECT_EQ(mould(), nullptr);
    run(0.15);
    EXPECT_NE(mould(), nullptr);
    EXPECT_EQ(store()->getIntegerForKey("raid_count", 0), 2);
}

// Going to the background ends the raid on the square; the return neither
// lets its mould attack or be beaten nor adds its losses to a raid that the
// time away settled.
TEST_F(HomeRaidTest, TheMouldOfARaidEndedByTheBackgroundMakesNoAttackOrRecordAfterTheReturn) {
    struct Case {
        const char* what;
        // A value of 0 or more is added to the first notice time, so 100 returns 100 s after it. A
        // negative one gives the time away as a hundredth of its size: -14000 means 140 s.
        int sinceSlot;  // seconds after raid slot 1 at the return; < 0: before it
        bool raidAfter;
    } cases[] = {{"short absence", -14000, false}, {"raid 2 running at the return", 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store()->setStringForKey("current_count", "1000");
        store()->setIntegerForKey("raid_count", 0);
        store()->flush();
        startWithRaidDue();
        // The reference keeps the old mould alive after the square drops it, so its parent can
        // still be asked for and its address cannot be reused by the new mould.
        engine::Ref<engine::Sprite> stale(mould());
        ASSERT_TRUE(stale);
        run(4);  // walking to its first stop
        ASSERT_EQ(store()->getIntegerForKey("raid_count", 0), 1);
        ASSERT_EQ(badges(), 1u);

        GameApp app;
        app.applicationDidEnterBackground();
        const int slot1 = store()->getIntegerForKey("raid_notice_time_01", 0);
        engine::Clock::advance(c.sinceSlot < 0 ? -c.sinceSlot / 100 : slot1 + c.sinceSlot);
        app.applicationWillEnterForeground();
        // Losses and attacks left as the return settled them. Raid 2 must go on from here, so
        // later the loss has to be higher and the attacks left fewer.
        const std::string lostAfterReturn = text("raid_lost_count_02");
        const int attacksAfterReturn = store()->getIntegerForKey("raid_attack", 5);

        // Taps on the old mould before the first frame: no beat-off.
        for (int i = 0; i < 5 && stale->getParent(); ++i) tapAt(engine::ui::worldCenterOf(mouldButton()));
        run(20);
        EXPECT_EQ(store()->getIntegerForKey("beat_off_count", 0), 0);
        EXPECT_EQ(pattern(1), 1);  // the mould left when the app went away
        EXPECT_EQ(text("raid_lost_count_01"), "(unset)");
        EXPECT_EQ(stale->getParent(), nullptr);
        if (!c.raidAfter) {
            EXPECT_EQ(mould(), nullptr);
            EXPECT_EQ(text("raid_lost_total_count"), "(unset)");
            EXPECT_FALSE(store()->getBoolForKey("raid_now", true));
            // The badge went with the raid.
            EXPECT_EQ(badges(), 0u);
            EXPECT_FALSE(store()->getBoolForKey("tab_batch_home", true));
        } else {
            EXPECT_EQ(badges(), 1u) << "the raid of the time away shows it";
            // The raid of the time away goes on with a mould of its own and
            // only its own attacks.
            ASSERT_NE(mould(), nullptr);
            EXPECT_NE(mould(), stale.get());
            EXPECT_EQ(store()->getIntegerForKey("raid_count", 0), 2);
            EXPECT_LT(store()->getIntegerForKey("raid_attack", 5), attacksAfterReturn);
            EXPECT_GT(amount::getNumber("raid_lost_count_02"), amount::readNumber(lostAfterReturn));
        }
        // The clock was moved forward and must go back, since startWithRaidDue reckons from
        // kCommonEpoch. The next case also starts at raid 1 again, so records left under these
        // keys would be taken for its own.
        engine::Clock::setFixed(kCommonEpoch);
        store()->setBoolForKey("raid_now", false);
        store()->deleteValueForKey("raid_lost_count_02");
        store()->deleteValueForKey("beat_off_pattern_01");
        store()->flush();
    }
}

// The attack runs its course and shows its label, but the loss is 0. A negative amount is kept,
// while text that is no number is read as 0. The total is still rewritten, which turns the stored
// 7 into 7.000000.
TEST_F(HomeRaidTest, AnAttackOnABrokenOrNegativeAmountTakesNothing) {
    struct Case {
        const char* stored;
        double after;
    } cases[] = {{"-50", -50}, {"nan", 0}, {"abc", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store()->setStringForKey("current_count", c.stored);
        store()->setStringForKey("raid_lost_total_count", "7");
        store()->setBoolForKey("raid_now", false);
        store()->setIntegerForKey("raid_count", 0);
        store()->flush();
        startWithRaidDue();
        // 15 s covers the longest way to a first loss: 3.0 s of waiting, 8.9 s of walking and 2.0
        // s of attack make 13.9 s.
        runUntil([] { return squareChildren(homeLayer(), MainScene::kLossLabelTag) > 0; }, 15);
        EXPECT_EQ(amount::getNumber("current_count"), c.after);
        EXPECT_EQ(text("raid_lost_total_count"), "7.000000");
        EXPECT_EQ(text("raid_lost_count_01"), "0.000000");
    }
}

TEST_F(HomeRaidTest, TapsToBeatTheMouldByClassesOwned) {
    struct Case {
        int owned, taps;
    } cases[] = {{0, 2}, {1, 4}, {8, 10}, {12, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owned);
        store()->setIntegerForKey("reincarnation_cnt", c.owned > 8 ? c.owned : 8);
        ownClasses(c.owned);
        store()->setIntegerForKey("raid_count", 0);
        store()->setIntegerForKey("beat_off_count", 0);
        store()->setBoolForKey("raid_now", false);
        store()->flush();
        startWithRaidDue();
        engine::ui::Button* button = mouldButton();
        ASSERT_NE(button, nullptr);
        engine::Ref<engine::Sprite> m(mould());
        clearSounds();
        // One tap short of the defeat: each of these plays effect 20 once, and the gauge must
        // still be above zero with the raid going on.
        for (int i = 1; i < c.taps; ++i) tap(button);
        EXPECT_EQ(effectCount(20), c.taps - 1);
        EXPECT_GT(home->enemyGauge.get()->getPercentage(), 0);
        EXPECT_TRUE(store()->getBoolForKey("raid_now", false));

        tap(button);
        EXPECT_EQ(pattern(1), 3);
        EXPECT_EQ(store()->getIntegerForKey("beat_off_count", 0), 1);
        EXPECT_FALSE(store()->getBoolForKey("raid_now", true));
        // The defeat refills the attacks to 5. A later attack would lower the number, so finding 5
        // again after ten more seconds shows that none took place.
        EXPECT_EQ(store()->getIntegerForKey("raid_attack", 0), 5);
        EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time", 0), 100);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_FALSE(m->isVisible());
        EXPECT_NE(squareChild(home, MainScene::kMouldDeathTag), nullptr);
        EXPECT_TRUE(played("bgm_1"));

        // No walk or attack after the defeat; both pictures go after 1.5 s.
        run(1.55);
        EXPECT_EQ(mould(), nullptr);
        EXPECT_EQ(squareChild(home, MainScene::kMouldDeathTag), nullptr);
        run(10);
        EXPECT_EQ(store()->getIntegerForKey("raid_attack", 0), 5);
        EXPECT_EQ(squareChildren(home, MainScene::kLossLabelTag), 0);
    }
}

// The draw is the remainder of r by 100, compared with the frequency: 1000029 leaves 29, which is
// below 30. A frequency of 0 counts as 60, so 59 passes and 60 does not. A negative one never
// offers, which needs a signed comparison, because -5 turned unsigned would be above every
// remainder.
TEST_F(HomeRaidTest, VideoOfferByTheAdPlansFrequency) {
    struct Case {
        uint32_t r;
        int frequency;
        bool offer;
    } cases[] = {{59, 0, true},  {60, 0, false},  {99, 100, true},     {0, -99, false},
                 {29, 30, true}, {30, 30, false}, {1000029, 30, true}, {0, -5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(MainScene::videoOfferDrawn(c.r, c.frequency), c.offer) << c.r << " at " << c.frequency;

    // A tap defeat asks the ad dispatcher when the plan allows; without a
    // plan, or when a defence item ends the raid, it never does.
    struct Plan {
        const char* what;
        const char* json;
        bool asked;
    } plans[] = {{"always", R"({"5": [{"ad_network_id": "5", "frequency": "100"}]})", true},
                 {"no video plan", "{}", false}};
    for (const Plan& p : plans) {
        SCOPED_TRACE(p.what);
        std::string err;
        AdPivot::clearPlan();
        AdPivot::setJsonData(Json::parse(p.json, err));
        store()->setBoolForKey("raid_now", false);
        store()->flush();
        startWithRaidDue();
        engine::ui::Button* button = mouldButton();
        ASSERT_NE(button, nullptr);
        // Capture starts once the mould stands, so the log holds only what the defeat causes. Two
        // taps are enough here because no classes are owned.
        engine::LogCapture logs;
        tap(button);
        tap(button);
        ASSERT_FALSE(store()->getBoolForKey("raid_now", true));
        EXPECT_EQ(logs.contains("AdManager::canShowVideoAd"), p.asked);
        // No video can be shown here (no Java side): no dialog.
        run(0.2);
        for (const auto& child : director()->getRunningScene()->getChildren())
            EXPECT_EQ(dynamic_cast<VideoDialog*>(child.get()), nullptr);
    }
    AdPivot::clearPlan();
}

// An item is spent when the mould arrives, in place of the attack: no loss is recorded, yet the
// raid counts as beaten off, with pattern 2. The item used is the first child of the bar, and both
// children are held by reference because one of them is removed.
TEST_F(HomeRaidTest, DefenceItemStopsTheRaidAtTheFirstStopWithoutLoss) {
    store()->setIntegerForKey("defense_max", 10);  // as every launch writes it
    store()->setIntegerForKey("defense_count", 2);
    store()->setStringForKey("current_count", "1000");
    store()->flush();
    startWithRaidDue();
    engine::Sprite* bar = home->defenseBar.get();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->getChildrenCount(), 2u);
    engine::Ref<engine::Node> first(bar->getChildren()[0].get());
    engine::Ref<engine::Node> second(bar->getChildren()[1].get());
    EXPECT_GT(first->getPositionX(), second->getPositionX());  // the rightmost

    std::string err;
    AdPivot::clearPlan();
    // A frequency of 100 lets every draw pass, so a missing log line below shows that this way of
    // ending a raid does not ask, not that the draw failed.
    AdPivot::setJsonData(Json::parse(R"({"5": [{"ad_network_id": "5", "frequency": "100"}]})", err));
    engine::LogCapture logs;
    const double arrival = runUntil([] { return store()->getIntegerForKey("defense_count", 2) == 1; }, 13);
    AdPivot::clearPlan();
    EXPECT_LE(arrival, 3.0 + 8.9 + 3 * kFrame);
    EXPECT_EQ(amount::getNumber("current_count"), 1000);
    EXPECT_EQ(pattern(1), 2);
    EXPECT_EQ(store()->getIntegerForKey("beat_off_count", 0), 1);
    EXPECT_EQ(store()->getIntegerForKey("raid_attack", 0), 5);
    EXPECT_FALSE(store()->getBoolForKey("raid_now", true));
    EXPECT_NE(first->getChildByName("itemUseParticle"), nullptr);
    EXPECT_EQ(text("raid_lost_count_01"), "(unset)");
    EXPECT_FALSE(logs.contains("AdManager::canShowVideoAd"));

    run(0.5);
    EXPECT_EQ(home->defenseBanner.get()->getScaleY(), 1.0f);
    run(1.05);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(second->getParent(), bar);
    EXPECT_EQ(mould(), nullptr);
}

// Tags do not identify the mould once a walker has the same one. The test takes its reference
// before adding the walker and then compares pointers; the screen has to move, tap and remove the
// right node as well.
TEST_F(HomeRaidTest, AWalkerNumberedLikeTheMouldLeavesTheMouldAlone) {
    ownClasses(1);
    startWithRaidDue();
    engine::Ref<engine::Sprite> m(mould());
    ASSERT_TRUE(m);
    // Three thousand taps on: the next walker's tag is the mould's.
    game()->walkerTag = MainScene::kMouldTag - MainScene::kWalkerTagBase;
    home->addSquareAnimation();
    ASSERT_EQ(squareChildren(home, MainScene::kMouldTag), 2);

    run(3.1);
    // The mould keeps its fixed depth of 1500, while the walker's follows its height as 350 - y. A
    // mix-up of the two would show in either number.
    EXPECT_EQ(m->getLocalZOrder(), 1500);
    EXPECT_GE(m->getNumberOfRunningActions(), 2u);  // its first walk
    for (const auto& child : home->imgSquare.get()->getChildren())
        if (child->getTag() == MainScene::kMouldTag && child.get() != m.get()) {
            EXPECT_NEAR(child->getLocalZOrder(), 350 - static_cast<int>(child->getPositionY()), 5);
            EXPECT_GE(child->getNumberOfRunningActions(), 1u);
        }
    // Tapped away, the mould goes; the walker stays.
    for (int i = 0; i < 4; ++i) tap(m->getChildByName("mouldButton"));
    // With one class owned, the four taps above beat the mould, and 1.6 s outlasts the 1.5 s after
    // which it is removed.
    run(1.6);
    EXPECT_EQ(m->getParent(), nullptr);
    EXPECT_EQ(squareChildren(home, MainScene::kMouldTag), 1);
}

TEST_F(HomeRaidTest, ScenarioPlayingSkipsTheRaidWithoutRearming) {
    store()->setIntegerForKey("raid_count", 2);
    store()->setIntegerForKey("raid_schedule", static_cast<int>(kCommonEpoch) - 95);
    store()->setIntegerForKey("raid_schedule_time", 100);
    store()->flush();
    start();
    // Set by hand, so no scenario closes here and nothing arms the raid again. The 5 s left run
    // out during the talk, the raid is dropped, and clearing the flag does not bring it back.
    home->isScenarioPlaying = true;
    engine::LogCapture logs;
    run(5.1);
    EXPECT_TRUE(logs.contains("会話中なので、止めます"));
    EXPECT_EQ(mould(), nullptr);
    EXPECT_EQ(store()->getIntegerForKey("raid_count", 0), 2);
    EXPECT_FALSE(store()->getBoolForKey("raid_now", false));
    home->isScenarioPlaying = false;
    run(150);
    EXPECT_EQ(mould(), nullptr);
}

// The in-scene scenario closing on the home screen arms the home screen's
// own raid, never the invisible tab raid.
class HomeScenarioRaidTest : public HomeRaidTest {
protected:
    void skipScenario() {
        ASSERT_NE(home->getChildByTag(Common::node_tag::scenario_layer), nullptr);
        engine::ui::Widget* box = home->imgTextBox.get();
        ASSERT_NE(box, nullptr);
        tap(box->getChildByTag(Common::node_tag::skip_button));
        stepMicros(300000);  // the closing fade
        ASSERT_EQ(home->getChildByTag(Common::node_tag::scenario_layer), nullptr);
    }
    // The raid comes exactly 100 s after the close, as a new one.
    void expectHomeRaidAfterExactly100s() {
        EXPECT_FALSE(home->isScenarioPlaying);
        // Two timers could bring a raid: Common::addEnemy, and MainScene::addEnemyAnimation, which
        // puts the mould on the square. Only the second may be armed, now and after the raid has
        // come.
        EXPECT_FALSE(home->isScheduled(&Common::addEnemy));
        EXPECT_TRUE(home->isScheduled(&MainScene::addEnemyAnimation));
        EXPECT_EQ(store()->getIntegerForKey("raid_schedule", 0), static_cast<int>(kCommonEpoch));
        EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time", 0), 100);
        const int raids = store()->getIntegerForKey("raid_count", 0);
        // Whole microseconds keep the limit exact: nothing may happen at 99.999999 s, and the last
        // microsecond must bring the raid.
        stepMicros(100000000 - 1);
        EXPECT_EQ(mould(), nullptr);
        EXPECT_FALSE(store()->getBoolForKey("raid_now", false));
        stepMicros(1);
        ASSERT_NE(mould(), nullptr);
        EXPECT_LT(mould()->getOpacity(), 255);  // a new raid fades in
        EXPECT_EQ(store()->getIntegerForKey("raid_count", 0), raids + 1);
        EXPECT_FALSE(home->isScheduled(&Common::addEnemy));
    }
};

TEST_F(HomeScenarioRaidTest, TheTutorialsLastSceneArmsTheHomeRaid) {
    store()->setBoolForKey("tutorial_end", false);
    store()->setIntegerForKey("tutorial_progress", 6);
    store()->flush();
    start();
    // One confirmation for each tutorial step from 6 to 8, with time before it for the button to
    // appear and after it for the next step. The last one ends the tutorial and opens the scene.
    for (int step = 6; step <= 8; ++step) {
        SCOPED_TRACE(step);
        run(0.1);
        ASSERT_NE(home->btnOk.get(), nullptr);
        tap(home->btnOk.get());
        run(0.55);
    }
    ASSERT_TRUE(store()->getBoolForKey("tutorial_end", false));
    EXPECT_TRUE(home->isScenarioPlaying);
    skipScenario();
    expectHomeRaidAfterExactly100s();
}

TEST_F(HomeScenarioRaidTest, AScenePlayedOverAPendingRaidRearmsItAt100s) {
    store()->setIntegerForKey("raid_schedule", static_cast<int>(kCommonEpoch) - 70);
    store()->setIntegerForKey("raid_schedule_time", 100);
    store()->flush();
    start();
    // 30 s of the delay are left, and the run of 40 s goes past them while the scene plays.
    // Closing the scene then gives a full 100 s, not the overdue raid.
    home->scenarioStart(1, 2);
    // The raid due at 30 s holds while the scene plays.
    run(40);
    EXPECT_EQ(mould(), nullptr);
    EXPECT_FALSE(store()->getBoolForKey("raid_now", false));
    skipScenario();
    expectHomeRaidAfterExactly100s();
}

// Each tap takes 5 percent from the gauge, so 19 taps leave 5 and the twentieth empties it. The
// classes reached choose the ending: 8 give ending 1 and 12 give ending 2.
TEST_F(HomeRaidTest, BossTakesTheDevicesPlaceAndFallsOnTheTwentiethTap) {
    struct Case {
        int classes;
        int ending;
    } cases[] = {{8, 1}, {12, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classes);
        store()->setBoolForKey("boss_battle", true);
        store()->setIntegerForKey("reincarnation_cnt", c.classes);
        store()->setIntegerForKey("fecundity_level", 3);
        store()->flush();
        start();
        engine::Node* boss = squareChild(home, MainScene::kBossTag);
        ASSERT_NE(boss, nullptr);
        EXPECT_FALSE(home->tapButton.get()->isEnabled());
        EXPECT_FALSE(home->deviceImage.get()->isVisible());
        EXPECT_EQ(boss->getPosition(), home->deviceImage.get()->getPosition());
        EXPECT_EQ(boss->getLocalZOrder(), 350 - static_cast<int>(boss->getPositionY()));
        auto* button = dynamic_cast<engine::ui::Button*>(boss->getChildByName("bossButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getNormalTextureName(), "mein_upitem03.png");
        auto* fire = dynamic_cast<Fx::FxNode*>(button->getChildByName("fireParticle"));
        ASSERT_NE(fire, nullptr);
        // Gives the emitters time to put out particles. The effect may hold several systems, so
        // their counts are added up.
        run(0.25);
        int burning = 0;
        for (const auto& child : fire->getChildren())
            if (auto* p = dynamic_cast<engine::ParticleSystem*>(child.get()))
                burning += p->getParticleCount();
        EXPECT_GT(burning, 0);

        engine::LogCapture logs;
        for (int i = 0; i < 19; ++i) tap(button);
        EXPECT_FLOAT_EQ(home->bossGauge.get()->getPercentage(), 5);
        EXPECT_TRUE(button->isEnabled());
        tap(button);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(home->bossGauge.get()->getPercentage(), 0);
        // The footer is inert until the ending takes over: a tab can't cancel it.
        for (int tab = 1; tab <= 5; ++tab) {
            engine::ui::Button* tabButton = home->tabButton(tab);
            if (!tabButton) continue;
            EXPECT_FALSE(tabButton->isEnabled()) << tab;
            tapAt(engine::ui::worldCenterOf(tabButton));
        }
        // Brackets the delay between the defeat and the ending: not yet after 0.5 s, but begun by
        // 0.65 s.
        run(0.5);
        EXPECT_FALSE(logs.contains("エンディングへ"));
        run(0.15);
        EXPECT_TRUE(logs.contains("エンディングへ"));

        // The ending replaces the home screen through a 1.5 s fade via black.
        EXPECT_EQ(game()->sceneId, Common::scene_id::cutscene);
        director()->step(1.0f / 60);
        auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 1.5f);
        // MainScene is a layer, so the scene being faded out is its parent.
        EXPECT_EQ(fade->getOutScene(), home->getParent());
        Scenario::Ending* ending = nullptr;
        for (const auto& child : fade->getInScene()->getChildren())
            if (auto* layer = dynamic_cast<Scenario::Ending*>(child.get())) ending = layer;
        ASSERT_NE(ending, nullptr);
        EXPECT_EQ(ending->endingType, c.ending);
        EXPECT_TRUE(ending->fromGame);
        // A weak reference does not keep the screen alive, so it reads null only if the screen was
        // really freed once the fade was over. The raw pointer is cleared after that, as it points
        // to nothing any more.
        engine::Weak<MainScene> left(home);
        run(1.6);
        EXPECT_EQ(left.get(), nullptr);
        home = nullptr;
        // What the ending's end may have recorded is not the next case's.
        store()->setBoolForKey("reincarnation_possible", false);
        store()->setBoolForKey("show_TrueEnding", false);
        // This flag lives in the running game and not in the store, so it needs a reset of its
        // own.
        game()->normalEndingSeen = false;
    }
}

}  // namespace
