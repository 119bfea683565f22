// Raids on the class, shop, records and story tabs.
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>

#include "Core/Amount.h"
#include "common_fixture.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/animation_cache.h"

namespace {

// Checks the life of a raid: arming its timer, the start, the chain of attacks, the end by a
// defence item or after the fifth attack, and the arming of the next. The state lives in the store
// under raid_now, raid_attack, raid_count, raid_schedule and raid_schedule_time, so a new scene
// can take up a raid or a wait where the last one left it. Tests seed these keys, usually before
// runScene because building a tab reads them, then step time in frames of 0.05 s until the state
// changes. The waits between attacks vary, so ranges are checked there instead of exact moments.
const char* const kRecordPosts[] = {"updateAttackStatus", "updateLostStatus"};

class RaidTest : public CommonFixture {
protected:
    void SetUp() override {
        CommonFixture::SetUp();
        // Without this flag a tab arms no raid unless the true ending was seen, so it has to be
        // stored before a test builds its scene.
        store()->setBoolForKey("tutorial_end", true);
        // An entry in posts_ is made by the first post of that name, so an empty map means that
        // neither was posted. Looking a name up with [] adds an entry as well.
        for (const char* name : kRecordPosts)
            center()->addObserver(
                this, [this, name](engine::RefCounted*) { ++posts_[name]; }, name);
    }
    void TearDown() override {
        // The observers call back into this object, so they are taken off before the base class
        // tears down.
        center()->removeAllObservers(this);
        CommonFixture::TearDown();
    }
    // A tab whose raid is due `delay` seconds from now.
    TestLayer* tabWithRaidIn(int sceneId, int delay) {
        // The moment of a raid is the sum of the two keys, here the present second plus the delay.
        store()->setIntegerForKey("raid_schedule", static_cast<int>(engine::Clock::now()));
        store()->setIntegerForKey("raid_schedule_time", delay);
        return runScene(sceneId);
    }
    // Steps 0.05 s at a time until the condition holds; the seconds it took,
    // or -1 after `limit` seconds.
    static double runUntil(const std::function<bool()>& done, double limit) {
        // The condition is tested after a step, never before the first one, so the smallest result
        // is 0.05. A limit of 4 allows 80 steps, and a condition first met on step 60 gives 3 s.
        for (int i = 1; i <= static_cast<int>(limit * 20); ++i) {
            stepMicros(50000);
            if (done()) return i * 0.05;
        }
        return -1;
    }
    static bool raidNow() { return store()->getBoolForKey("raid_now", false); }
    // A missing key reads as the full 5, so waiting for 4 cannot succeed on an absent value.
    static int attacksLeft() { return store()->getIntegerForKey("raid_attack", 5); }
    static std::string text(const char* key) { return store()->getStringForKey(key); }
    std::map<std::string, int> posts_;
};

// ---- arming ----

TEST_F(RaidTest, ArmingKeepsTheRaidsMomentAcrossScenes) {
    engine::Clock::setFixed(1050);
    store()->setIntegerForKey("raid_schedule", 1000);
    store()->setIntegerForKey("raid_schedule_time", 100);
    engine::LogCapture log;
    TestLayer* layer = runScene(Common::scene_id::chara);
    // Due at 1000 + 100 = 1100 with the clock at 1050, so 50 s are left. The keys are rewritten as
    // 1050 and 50, whose sum is still 1100, and changing tabs does not put the raid off.
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule", 0), 1050);
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time", 0), 50);
    EXPECT_TRUE(log.contains("敵襲撃まで:50秒"));
    EXPECT_TRUE(layer->isScheduled(&Common::addEnemy));
    const double started = runUntil(raidNow, 60);
    // One frame either way is allowed around the 50 s.
    EXPECT_GE(started, 49.95);
    EXPECT_LE(started, 50.05);

    // A raid time already past starts the raid at the next frame.
    store()->setBoolForKey("raid_now", false);
    engine::Clock::setFixed(5000);
    store()->setIntegerForKey("raid_schedule", 1000);
    store()->setIntegerForKey("raid_schedule_time", 100);
    runScene(Common::scene_id::shop);
    // The remaining time is stored as it comes out, 1100 - 5000 = -3900, without being raised to
    // zero.
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time", 0), -3900);
    EXPECT_EQ(runUntil(raidNow, 1), 0.05);
}

TEST_F(RaidTest, ATabArmsANeverArmedRaidAt100Seconds) {
    // The tutorial's end on a tab before any home screen armed the raid.
    engine::Clock::setFixed(1767225716);
    // Two zeros stand for a raid that was never armed. Taken as a plain sum they would mean a
    // moment long past, and the raid would start at the next frame instead of after 100 s.
    store()->setIntegerForKey("raid_schedule", 0);
    store()->setIntegerForKey("raid_schedule_time", 0);
    engine::LogCapture log;
    TestLayer* layer = runScene(Common::scene_id::chara);
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule", 0), 1767225716);
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time", 0), 100);
    EXPECT_TRUE(log.contains("初回！敵襲撃まで:100秒"));
    EXPECT_TRUE(layer->isScheduled(&Common::addEnemy));
    const double started = runUntil(raidNow, 110);
    EXPECT_GE(started, 99.95);
    EXPECT_LE(started, 100.05);
}

TEST_F(RaidTest, OnlyTheFourTabsArmAndOnlyThroughTheGate) {
    // The rows follow one rule: the scene is 2 to 5, and either the true ending was seen or the
    // tutorial has ended with no boss battle on. In the last row the true ending alone is enough,
    // with the tutorial flag still false.
    struct Case {
        int sceneId;
        bool tutorialEnd, bossBattle, trueEnding, arms;
    };
    for (const Case& c :
         {Case{2, true, false, false, true}, Case{3, true, false, false, true},
          Case{4, true, false, false, true}, Case{5, true, false, false, true},
          Case{1, true, false, false, false}, Case{0, true, false, false, false},
          Case{6, true, false, false, false},
          // Not before the tutorial ends; the boss stops raids unless the true ending was seen.
          Case{2, false, false, false, false}, Case{2, true, true, false, false},
          Case{2, true, true, true, true}, Case{2, false, false, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.sceneId << c.tutorialEnd << c.bossBattle << c.trueEnding);
        store()->setBoolForKey("tutorial_end", c.tutorialEnd);
        store()->setBoolForKey("boss_battle", c.bossBattle);
        store()->setBoolForKey("show_TrueEnding", c.trueEnding);
        // The start lies one second back, so arming is visible in the stored time: it becomes 99,
        // while a scene that does not arm leaves the 100.
        store()->setIntegerForKey("raid_schedule", static_cast<int>(engine::Clock::now()) - 1);
        store()->setIntegerForKey("raid_schedule_time", 100);
        TestLayer* layer = runScene(c.sceneId);
        EXPECT_EQ(layer->isScheduled(&Common::addEnemy), c.arms);
        EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time", 0), c.arms ? 99 : 100);
    }
}

TEST_F(RaidTest, TheGateStopsADueRaidAndFurtherAttacks) {
    for (const char* key : {"boss_battle", "reincarnation_possible"}) {
        SCOPED_TRACE(key);
        // The 100 s keep the scene's own timer out of the way during the waits below, so addEnemy
        // and moveEnemy run when the test calls them.
        TestLayer* layer = tabWithRaidIn(Common::scene_id::shop, 100);
        // Set after the scene was built and armed, so the gate has to be read again when the raid
        // or the attack comes due.
        store()->setBoolForKey(key, true);
        layer->addEnemy(0);
        EXPECT_FALSE(raidNow());
        store()->setBoolForKey("raid_now", true);
        layer->moveEnemy(0);
        // Longer than the longest wait between attacks, 10.4 s, so an attack that got past the
        // gate would have happened.
        run(12);
        EXPECT_EQ(attacksLeft(), 5);
        store()->setBoolForKey("show_TrueEnding", true);  // the true ending opens it again
        layer->moveEnemy(0);
        runUntil([] { return attacksLeft() == 4; }, 10);
        EXPECT_EQ(attacksLeft(), 4);
        // Everything is put back, or the second key would start with the gate held open and a raid
        // running.
        store()->setBoolForKey("show_TrueEnding", false);
        store()->setBoolForKey(key, false);
        store()->setBoolForKey("raid_now", false);
        store()->setIntegerForKey("raid_attack", 5);
    }
}

// ---- a raid ----

TEST_F(RaidTest, ARaidStartsRecordsItselfAndAttacksFiveTimes) {
    store()->setIntegerForKey("raid_count", 99);
    store()->setStringForKey("current_count", "1000");
    store()->setStringForKey("raid_lost_total_count", "10");
    // The start is recorded as local time, so the zone is fixed to make the text the same on every
    // machine; tzset() makes the C library read the variable.
    setenv("TZ", "UTC", 1);
    tzset();
    TestLayer* layer = tabWithRaidIn(Common::scene_id::record, 3);
    // Cleared after the scene is built, so the tune found below was started by the raid and not by
    // the tab.
    clearSounds();
    const double started = runUntil(raidNow, 4);
    ASSERT_GT(started, 0);
    EXPECT_EQ(store()->getIntegerForKey("raid_count", 0), 100);
    EXPECT_EQ(text("raid_datetime_100"), "01/01 00:00");  // three digits past 99
    EXPECT_EQ(attacksLeft(), 5);
    EXPECT_TRUE(store()->getBoolForKey("tab_batch_home", false));
    // Stops the test here, because back() on an empty list is undefined.
    ASSERT_FALSE(musicPlayed().empty());
    EXPECT_NE(musicPlayed().back().find("bgm_4"), std::string::npos);
    EXPECT_EQ(posts_["updateAttackStatus"], 1);

    // The first attack 10.0 to 14.9 s after the start; the loss untruncated
    // with the single-precision tenth: 1000 x 0.1f = 100.0000015.
    const double first = runUntil([] { return attacksLeft() == 4; }, 16);
    EXPECT_GE(first, 10.0);
    EXPECT_LE(first, 14.95);
    // The count drops by the whole part of the loss, 1000 - 100 = 900, while the records keep the
    // fraction: 10 + 100.0000015 is written as 110.000001.
    EXPECT_EQ(text("current_count"), "900.000000");
    EXPECT_EQ(text("raid_lost_count_100"), "100.000001");
    EXPECT_EQ(text("raid_lost_total_count"), "110.000001");
    EXPECT_EQ(posts_["updateLostStatus"], 1);

    // Four more, each 5.5 to 10.4 s after the one before; the fifth ends it.
    // Each record is read back from its six-digit text before the next loss.
    double current = 900, lost = amount::readNumber(text("raid_lost_count_100"));
    for (int left = 3; left >= 0; --left) {
        const double gap = runUntil([left] { return attacksLeft() == left; }, 11);
        EXPECT_GE(gap, 5.5);
        EXPECT_LE(gap, 10.45);
        // Repeats the sums of the remaining attacks. The count goes 900, 810, 729, 657, 592: at
        // 729 the loss is 72.9 and 72 is taken off. The record gets the full loss and is rounded
        // to six decimals each time, so 100.000001 + 90.0000013 becomes 190.000002.
        const double loss = current * static_cast<double>(0.1f);
        current -= static_cast<double>(static_cast<long long>(loss));
        lost = amount::readNumber(amount::fromDouble(lost + loss));
    }
    EXPECT_EQ(text("current_count"), amount::fromDouble(current));
    EXPECT_EQ(text("raid_lost_count_100"), amount::fromDouble(lost));
    EXPECT_FALSE(raidNow());
    EXPECT_EQ(store()->getIntegerForKey("beat_off_pattern_100", 0),
              Common::beatoff_pattern::gone_after_attacks);
    // The end of a raid arms the next one by writing the present second and 100.
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule", 0), static_cast<int>(engine::Clock::now()));
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time", 0), 100);
    EXPECT_FALSE(store()->getBoolForKey("tab_batch_home", true));
    EXPECT_NE(musicPlayed().back().find("bgm_1"), std::string::npos);
    // One post for each of the five attacks.
    EXPECT_EQ(posts_["updateLostStatus"], 5);

    // The next raid exactly 100 s later.
    EXPECT_EQ(runUntil(raidNow, 101), 100.0);
    EXPECT_EQ(store()->getIntegerForKey("raid_count", 0), 101);
    // The zone belongs to the whole process, so it is dropped again for the tests that follow.
    unsetenv("TZ");
    tzset();
    (void)layer;
}

TEST_F(RaidTest, ADefenceItemStopsTheRaidAtItsNextAttack) {
    store()->setIntegerForKey("defense_count", 2);
    store()->setStringForKey("current_count", "1000");
    TestLayer* layer = tabWithRaidIn(Common::scene_id::record, 1);
    runUntil(raidNow, 2);
    // Read after the start, which raises the count; the keys of this raid's records are built from
    // the new number.
    const int n = store()->getIntegerForKey("raid_count", 0);
    runUntil([] { return !raidNow(); }, 16);
    EXPECT_EQ(store()->getIntegerForKey(engine::format("beat_off_pattern_%02d", n), 0),
              Common::beatoff_pattern::stopped_by_item);
    EXPECT_EQ(store()->getIntegerForKey("defense_count", 0), 1);
    EXPECT_EQ(amount::getNumber("current_count"), 1000);
    // The stopped attack takes nothing from the count and is not used up either, so the raid ends
    // with all 5 left.
    EXPECT_EQ(attacksLeft(), 5);
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time", 0), 100);
    // The post is sent even though nothing was lost.
    EXPECT_EQ(posts_["updateLostStatus"], 1);
    EXPECT_NE(musicPlayed().back().find("bgm_1"), std::string::npos);

    // The banner opens, its text slides in and out, and it closes: 7.2 s.
    engine::LayerColor* banner = layer->defenseBanner.get();
    engine::Label* label = layer->defenseBannerLabel.get();
    // The text waits at 700, rests at 200 and leaves at -300. The steps below add up, so their
    // order matters: open at 0.45 s, text in the middle at 2.5 s, out at 6.5 s, closed at 7.2 s.
    EXPECT_EQ(label->getPosition(), engine::Vec2(700, 12));
    stepMicros(450000);
    EXPECT_EQ(banner->getScaleY(), 1.f);
    stepMicros(2050000);
    EXPECT_EQ(label->getPosition(), engine::Vec2(200, 12));
    stepMicros(4000000);
    EXPECT_EQ(label->getPosition(), engine::Vec2(-300, 12));
    stepMicros(700000);
    EXPECT_EQ(banner->getScaleY(), 0.f);
}

TEST_F(RaidTest, NoPostsOffTheRecordsScreen) {
    store()->setStringForKey("current_count", "1000");
    tabWithRaidIn(Common::scene_id::story, 1);
    // 1 s until the start plus at most 14.9 s until the first attack fit in the 17 s.
    runUntil([] { return attacksLeft() == 4; }, 17);
    EXPECT_EQ(attacksLeft(), 4);
    EXPECT_TRUE(posts_.empty());
}

TEST_F(RaidTest, ANewTabResumesARunningRaidWithTheAttacksLeft) {
    store()->setBoolForKey("raid_now", true);
    store()->setIntegerForKey("raid_attack", 2);
    store()->setIntegerForKey("raid_count", 4);
    store()->setStringForKey("current_count", "100");
    engine::LogCapture log;
    TestLayer* layer = runScene(Common::scene_id::shop);
    EXPECT_TRUE(log.contains("敵襲撃中"));
    // A running raid needs no start timer; the tab goes straight to the wait for the next attack.
    EXPECT_FALSE(layer->isScheduled(&Common::addEnemy));
    const double first = runUntil([] { return attacksLeft() == 1; }, 11);
    // The resumed raid uses the wait between attacks, from 5.5 s, and not the longer one of at
    // least 10 s that follows a start.
    EXPECT_GE(first, 5.5);
    EXPECT_LE(first, 10.45);
    runUntil([] { return !raidNow(); }, 11);
    EXPECT_EQ(attacksLeft(), 0);
    EXPECT_EQ(store()->getIntegerForKey("beat_off_pattern_04", 0),
              Common::beatoff_pattern::gone_after_attacks);
    // Still 4: resuming is not a new raid, so the result above goes to the record of raid 4.
    EXPECT_EQ(store()->getIntegerForKey("raid_count", 0), 4);
}

TEST_F(RaidTest, NegativeOrNanAmountsLoseNothing) {
    for (const char* amount : {"-500", "nan"}) {
        SCOPED_TRACE(amount);
        store()->setBoolForKey("raid_now", true);
        store()->setIntegerForKey("raid_attack", 5);
        store()->setStringForKey("current_count", amount);
        store()->setStringForKey("raid_lost_total_count", "7");
        runScene(Common::scene_id::shop);
        // The attack still happens and is counted, from 5 to 4; it just takes nothing.
        runUntil([] { return attacksLeft() == 4; }, 11);
        // The total is written back unchanged in value, now with six decimals. NaN compares false
        // with every number, so a test for less than zero would not catch it by itself.
        EXPECT_EQ(text("raid_lost_total_count"), "7.000000");
    }
}

// ---- timers belong to the scene ----

TEST_F(RaidTest, NoRaidAndNoAttackAfterTheSceneIsGone) {
    tabWithRaidIn(Common::scene_id::chara, 10);
    run(5);
    runScene(Common::scene_id::cutscene);
    // 5 s were left when the scene changed, and 20 s go well past that moment.
    run(20);
    EXPECT_FALSE(raidNow());

    // A pending attack wait ends with its scene too.
    store()->setStringForKey("current_count", "1000");
    TestLayer* layer = tabWithRaidIn(Common::scene_id::chara, 1);
    runUntil(raidNow, 2);
    // The first attack comes 10.0 s after the start at the earliest, so after 6 s it is still
    // pending. The 20 s run on the next scene covers the rest of the longest wait.
    run(6);
    EXPECT_EQ(attacksLeft(), 5);
    (void)layer;
    runScene(Common::scene_id::cutscene);
    run(20);
    EXPECT_EQ(attacksLeft(), 5);
    EXPECT_EQ(amount::getNumber("current_count"), 1000);
}

TEST_F(RaidTest, ARaidDroppedMeanwhileMakesNoAttack) {
    store()->setStringForKey("current_count", "1000");
    tabWithRaidIn(Common::scene_id::chara, 1);
    runUntil(raidNow, 2);
    store()->setBoolForKey("raid_now", false);  // as going to the background leaves it
    // Long enough for the pending wait of at most 14.9 s to run out, so the attack has to notice
    // that the raid is gone.
    run(20);
    EXPECT_EQ(attacksLeft(), 5);
    EXPECT_EQ(amount::getNumber("current_count"), 1000);
}

// ---- return from the background (the production tick) ----

TEST_F(RaidTest, BackFromTheBackgroundWrites100SecondsAndKeepsThePendingTimer) {
    TestLayer* layer = tabWithRaidIn(Common::scene_id::shop, 30);
    run(10);
    // The app went away and came back; no raid was resumed.
    engine::Clock::advance(500);
    // Zeroed so that the present second found below must have been written by the tick.
    store()->setIntegerForKey("raid_schedule", 0);
    store()->setBoolForKey("will_enter_foreground", true);
    stepMicros(50000);
    EXPECT_FALSE(store()->getBoolForKey("will_enter_foreground", true));
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule", 0), static_cast<int>(engine::Clock::now()));
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time", 0), 100);
    // The timer pending since the scene was built keeps its moment, 20 s on.
    const double started = runUntil(raidNow, 101);
    // Of the 30 s, 10 were run and one more frame went to the tick, which leaves about 19.95. The
    // new 100 s in the store do not move a timer already running.
    EXPECT_GE(started, 19.9);
    EXPECT_LE(started, 20.0);
    (void)layer;
}

TEST_F(RaidTest, BackFromTheBackgroundWithNothingPendingArmsAt100Seconds) {
    TestLayer* layer = tabWithRaidIn(Common::scene_id::shop, 30);
    // Takes away the timer set while the scene was built, so the tick has to arm one itself.
    layer->unschedule(&Common::addEnemy);
    store()->setBoolForKey("will_enter_foreground", true);
    stepMicros(50000);
    const double started = runUntil(raidNow, 101);
    // The step that handled the flag may already count towards the 100 s, hence the margin below.
    EXPECT_GE(started, 99.9);
    EXPECT_LE(started, 100.0);
}

TEST_F(RaidTest, BackFromTheBackgroundDuringARaidRunsOneAttackChain) {
    store()->setBoolForKey("raid_now", true);
    store()->setIntegerForKey("raid_attack", 5);
    // Stored before the scene is built, so that the first tick and the constructor both try to
    // resume the same raid.
    store()->setBoolForKey("will_enter_foreground", true);
    store()->setStringForKey("current_count", "1000");
    // The tick resumes at once and the constructor 0.5 s later: one chain.
    runScene(Common::scene_id::record);
    // A single chain cannot make a second attack before 5.5 + 5.5 = 11 s, so with 10.5 s run,
    // fewer than 4 left would mean two chains.
    run(10.5);
    EXPECT_TRUE(store()->getBoolForKey("tab_batch_home", false));
    EXPECT_EQ(attacksLeft(), 4);
    runUntil([] { return !raidNow(); }, 60);
    EXPECT_EQ(attacksLeft(), 0);
    // Gives a leftover chain time to strike again; it would show as a count below 0 or a sixth
    // post.
    run(20);
    EXPECT_EQ(attacksLeft(), 0);
    EXPECT_EQ(posts_["updateLostStatus"], 5);
}

TEST_F(RaidTest, ADueRaidTimerDoesNotRestartARunningRaid) {
    TestLayer* layer = tabWithRaidIn(Common::scene_id::shop, 100);
    // Set after the scene was built, so the tab armed a timer and started no attacks; the direct
    // call below plays the part of that timer coming due.
    store()->setBoolForKey("raid_now", true);
    store()->setIntegerForKey("raid_count", 3);
    store()->setIntegerForKey("raid_attack", 2);
    layer->addEnemy(0);
    EXPECT_EQ(store()->getIntegerForKey("raid_count", 0), 3);
    EXPECT_EQ(attacksLeft(), 2);
    // The raid keeps its number and its attacks left, and the call still sets the next attack
    // going.
    runUntil([] { return attacksLeft() == 1; }, 11);
    EXPECT_EQ(attacksLeft(), 1);
}

// ---- helpers ----

TEST_F(RaidTest, WalkAnimations) {
    engine::AnimationCache* cache = engine::AnimationCache::getInstance();
    // The cache is shared by the whole process, so it is emptied to make sure the animations found
    // below were made by this scene.
    cache->removeAllAnimations();
    store()->setIntegerForKey("class01_level", 3);
    store()->setIntegerForKey("class02_level", 1000000000);  // corrupt: stops at the last picture
    runScene(Common::scene_id::home);
    // Level 3 needs the walks of levels 1 to 3 and not the fourth. The huge level of class 2 ends
    // at 4, and class 12, given no level in this test, still gets its first.
    for (int level = 1; level <= 3; ++level)
        EXPECT_TRUE(cache->hasAnimation(engine::format("class01_lv%02d_walk", level))) << level;
    EXPECT_FALSE(cache->hasAnimation("class01_lv04_walk"));
    EXPECT_TRUE(cache->hasAnimation("class02_lv04_walk"));
    EXPECT_FALSE(cache->hasAnimation("class02_lv05_walk"));
    EXPECT_TRUE(cache->hasAnimation("class12_lv01_walk"));
    for (const char* name : {"class01_lv02_walk", "enemy_walk", "enemy_attack"}) {
        SCOPED_TRACE(name);
        engine::Animation* animation = cache->getAnimation(name);
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->getFrames().size(), 2u);
        EXPECT_EQ(animation->getDelayPerUnit(), 0.5f);
        EXPECT_TRUE(animation->getRestoreOriginalFrame());
    }
    // A walk already registered is kept; the mould's are made anew.
    engine::Animation* walk = cache->getAnimation("class01_lv01_walk");
    engine::Animation* enemy = cache->getAnimation("enemy_walk");
    // Holds the old animation alive. Otherwise a new one could be created at the freed address,
    // and the comparison of pointers below would mean nothing.
    engine::Ref<engine::Animation> keepEnemy(enemy);
    runScene(Common::scene_id::chara);
    EXPECT_EQ(cache->getAnimation("class01_lv01_walk"), walk);
    EXPECT_NE(cache->getAnimation("enemy_walk"), enemy);
}

TEST_F(RaidTest, DateTimeIsLocalMonthDayHourMinute) {
    // In this notation the offset is what has to be added to local time to get UTC, so -9 means
    // nine hours ahead.
    setenv("TZ", "JST-9", 1);
    tzset();
    // The time is 4 January, 05:07:59 UTC. Nine hours later it is 14:07, and the 59 seconds are
    // dropped, not rounded up.
    engine::Clock::setFixed(kCommonEpoch + 3 * 86400 + 5 * 3600 + 7 * 60 + 59);
    EXPECT_EQ(Common::getDateTimeString(), "01/04 14:07");
    unsetenv("TZ");
    tzset();
}

}  // namespace
