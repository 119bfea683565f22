/*
 * Runs GameApp::initGameData against a save store that each test prepares, then reads the keys
 * back to see which ones a launch writes, repairs, resets or leaves alone. Values stay in the
 * store between calls within one test, so several launches can follow each other. Some tests drop
 * the store instance before reading, so that a value the launch changed but did not flush fails
 * the check. The last test leaves GameApp out and covers the amount shortcuts that read and write
 * the same string keys.
 */
#include <climits>

#include "Core/Amount.h"
#include "Core/GameApp.h"
#include "engine/base/log.h"
#include "gameapp_fixture.h"

namespace {

class SaveDataTest : public CoreFixture {
protected:
    // The integer reads default to -1 and the item read to true, so a missing key fails instead of
    // passing as a reset one. Levels restart at 1 while counts restart at 0, and fecundity is
    // stored as a six-decimal string unlike the whole-number counts.
    void expectFreshEconomy() {
        EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", -1), 0);
        EXPECT_EQ(store()->getStringForKey("current_count"), "0");
        EXPECT_EQ(store()->getStringForKey("total_count"), "0");
        EXPECT_EQ(store()->getStringForKey("fecundity"), "0.000000");
        EXPECT_EQ(store()->getStringForKey("highest_count"), "0");
        EXPECT_EQ(store()->getStringForKey("tap_count"), "0");
        for (int c = 1; c <= 12; ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(store()->getIntegerForKey(engine::format("class%02d_count", c), -1), 0);
            EXPECT_EQ(store()->getIntegerForKey(engine::format("class%02d_level", c), -1), 1);
            EXPECT_TRUE(store()->hasKey(engine::format("class%02d_item", c)));
            EXPECT_FALSE(store()->getBoolForKey(engine::format("class%02d_item", c), true));
        }
    }

    // One object serves all launches of a test; a second launch is another initGameData call on
    // it.
    GameApp app;
};

TEST_F(SaveDataTest, FirstLaunchWritesTheDefaultsAndResetsTheEconomy) {
    app.initGameData();
    engine::UserDefault::destroyInstance();  // only flushed values survive
    EXPECT_EQ(store()->getIntegerForKey("game_start_time", 0), kNewYear);
    EXPECT_EQ(store()->getIntegerForKey("reincarnation_cnt", 0), 8);
    EXPECT_EQ(store()->getIntegerForKey("defense_max", 0), 10);
    expectFreshEconomy();
}

TEST_F(SaveDataTest, GameStartTimeIsWrittenOnce) {
    app.initGameData();
    // The clock has to move between the launches, otherwise a rewritten start time would equal the
    // first one and go unnoticed.
    engine::Clock::advance(5000);
    app.initGameData();
    EXPECT_EQ(store()->getIntegerForKey("game_start_time", 0), kNewYear);
}

TEST_F(SaveDataTest, ClassesInPlayFollowTheReincarnations) {
    // The result is 8 plus the reincarnations, capped at 12: 3 gives 11, while 50 gives 12. A
    // negative number also gives 12, so -1 does not come out as 7.
    const std::pair<int, int> cases[] = {{0, 8}, {1, 9}, {2, 10}, {3, 11}, {4, 12}, {50, 12}, {-1, 12}};
    for (const auto& c : cases) {
        store()->setIntegerForKey("reincarnation", c.first);
        app.initGameData();
        EXPECT_EQ(store()->getIntegerForKey("reincarnation_cnt", 0), c.second) << c.first;
    }
}

TEST_F(SaveDataTest, RaisedDefenceLimitHoldsOnlyUntilTheNextLaunch) {
    app.initGameData();
    // 12 lies above the limit of 10 that a launch writes, so reading 10 afterwards shows that the
    // stored limit was overwritten.
    store()->setIntegerForKey("defense_max", 12);
    restart();
    app.initGameData();
    EXPECT_EQ(store()->getIntegerForKey("defense_max", 0), 10);
}

TEST_F(SaveDataTest, TheLaunchRepairsADefenceCountOutsideItsRange) {
    // Counts are clamped to 0..10: 11 becomes 10 and -3 becomes 0, while 10, 4 and 0 come through
    // unchanged.
    struct Case {
        int stored;
        int repaired;
    } cases[] = {{INT_MAX, 10}, {1000000, 10}, {11, 10}, {-3, 0}, {INT_MIN, 0}, {10, 10}, {4, 4}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store()->setIntegerForKey("defense_count", c.stored);
        // The bad value is flushed first, so if the launch repaired it in memory without flushing,
        // the reread after destroyInstance would bring the bad value back.
        store()->flush();
        app.initGameData();
        engine::UserDefault::destroyInstance();
        EXPECT_EQ(store()->getIntegerForKey("defense_count", -1), c.repaired);
    }
    // A save without the key gets none.
    store()->deleteValueForKey("defense_count");
    store()->flush();
    app.initGameData();
    EXPECT_FALSE(store()->hasKey("defense_count"));
}

TEST_F(SaveDataTest, UnfinishedTutorialResetsOnlyTheEconomy) {
    // Since tutorial_end is not set, progress 6 counts as unfinished and goes back to 0 with the
    // economy.
    store()->setIntegerForKey("tutorial_progress", 6);
    store()->setStringForKey("current_count", "5000.250000");
    store()->setStringForKey("fecundity", "12.500000");
    store()->setIntegerForKey("class03_count", 4);
    store()->setIntegerForKey("class03_level", 3);
    store()->setBoolForKey("class03_item", true);
    // This key and the three after the class values are outside the economy and must survive the
    // reset.
    store()->setStringForKey("tap_fecundity_count", "77");
    store()->setIntegerForKey("kakin-IAP-category_id-point", 25);
    store()->setIntegerForKey("raid_count", 2);
    store()->setBoolForKey("tab_batch_shop", true);
    app.initGameData();
    expectFreshEconomy();
    EXPECT_EQ(store()->getStringForKey("tap_fecundity_count"), "77");
    EXPECT_EQ(store()->getIntegerForKey("kakin-IAP-category_id-point", 0), 25);
    EXPECT_EQ(store()->getIntegerForKey("raid_count", 0), 2);
    EXPECT_TRUE(store()->getBoolForKey("tab_batch_shop", false));
}

TEST_F(SaveDataTest, FinishedTutorialLeavesTheEconomyAlone) {
    store()->setBoolForKey("tutorial_end", true);
    store()->setIntegerForKey("tutorial_progress", 9);
    store()->setStringForKey("current_count", "5000.250000");
    store()->setStringForKey("fecundity", "12.500000");
    store()->setIntegerForKey("class03_count", 4);
    app.initGameData();
    EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", 0), 9);
    EXPECT_EQ(store()->getStringForKey("current_count"), "5000.250000");
    EXPECT_EQ(store()->getStringForKey("fecundity"), "12.500000");
    EXPECT_EQ(store()->getIntegerForKey("class03_count", 0), 4);
    // The absent key shows that a finished tutorial also keeps the launch from filling in economy
    // defaults.
    EXPECT_FALSE(store()->hasKey("class01_level"));
}

TEST_F(SaveDataTest, AmountShortcutsReadMissingKeysAsZero) {
    EXPECT_EQ(amount::getInteger("current_count"), 0);
    EXPECT_EQ(amount::getNumber("current_count"), 0.0);
    // An empty string is a separate case from a missing key, and both must read as zero.
    store()->setStringForKey("current_count", "");
    EXPECT_EQ(amount::getInteger("current_count"), 0);
    EXPECT_EQ(amount::getNumber("current_count"), 0.0);
    amount::setNumber("current_count", 1234.5);
    EXPECT_EQ(store()->getStringForKey("current_count"), "1234.500000");
    // The integer read drops the fraction: the stored "1234.500000" gives 1234.
    EXPECT_EQ(amount::getInteger("current_count"), 1234);
    EXPECT_EQ(amount::getNumber("current_count"), 1234.5);
    amount::setInteger("total_count", 123);
    EXPECT_EQ(store()->getStringForKey("total_count"), "123");
}

}  // namespace
