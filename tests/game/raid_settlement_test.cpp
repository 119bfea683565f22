#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Amount.h"
#include "Core/GameApp.h"
#include "engine/base/log.h"
#include "gameapp_fixture.h"

namespace {

// 50 per second at a tenth, with the single-precision 0.1.
constexpr double kPerSecondAt50 = 50.0 * static_cast<double>(0.1f);

class RaidSettlementTest : public CoreFixture {
protected:
    // The raid dates below put this moment at 09:00 on 01/01: slot 1 is 14400 s, or four hours,
    // later and is recorded as 13:00.
    static constexpr int64_t kBackground = kNewYear;

    // Slot e falls due at 14400 + (e - 1) * 7500 s after the background.
    static int slot(int e) { return 14400 + (e - 1) * 7500; }

    // Table tests call this again for each row to start from a fresh save. Otherwise sums such as
    // raid_lost_total_count would carry over from row to row.
    void SetUp() override {
        CoreFixture::SetUp();
        writeAbsence();
    }

    // The save as the background handler left it.
    void writeAbsence() {
        // The slot times are stored as offsets from this moment, not as dates, so moving the
        // background time moves the raids with it.
        store()->setIntegerForKey("background_time", static_cast<int>(kBackground));
        for (int e = 1; e <= 12; ++e)
            store()->setIntegerForKey(engine::format("raid_notice_time_%02d", e), slot(e));
        store()->setStringForKey("current_count", "10000");
        store()->setStringForKey("total_count", "20000");
        store()->setStringForKey("fecundity", "0.000000");
        store()->flush();
    }

    // The order matters: the clock must be fixed before the pass reads it, and the store is
    // dropped after the pass so that later reads reload the file. A negative argument puts the
    // present before the background time.
    void settleAfter(int64_t seconds) {
        engine::Clock::setFixed(kBackground + seconds);
        app.setRaidData();
        engine::UserDefault::destroyInstance();  // what was flushed is what counts
    }

    double number(const char* key) { return amount::readNumber(store()->getStringForKey(key)); }
    int integer(const char* key, int def = 0) { return store()->getIntegerForKey(key, def); }

    GameApp app;
};

TEST_F(RaidSettlementTest, NeverInTheBackgroundChangesNothing) {
    // Zero means that no absence is open. The pass must then leave both the values and the flush
    // count alone, although the clock stands 50000 s later.
    store()->setIntegerForKey("background_time", 0);
    store()->flush();
    const auto before = store()->allValues();
    const auto flushes = store()->flushCount();
    engine::Clock::setFixed(kBackground + 50000);
    app.setRaidData();
    EXPECT_EQ(store()->allValues(), before);
    EXPECT_EQ(store()->flushCount(), flushes);
}

TEST_F(RaidSettlementTest, ShortAbsenceOnlyGrows) {
    store()->setStringForKey("fecundity", "50.000000");
    store()->flush();
    // 7200 s end before slot 1, so this is growth alone: 5 per second gives 36000. The extra
    // 0.000536 in the text below is the single-precision error of 0.1 multiplied by 50 and 7200.
    settleAfter(7200);
    EXPECT_NEAR(number("current_count"), 10000 + kPerSecondAt50 * 7200, 1e-6);
    EXPECT_NEAR(number("total_count"), 20000 + kPerSecondAt50 * 7200, 1e-6);
    EXPECT_EQ(store()->getStringForKey("current_count"), "46000.000536");
    // The defence count is written even when no raid came, while the raid keys stay absent.
    EXPECT_TRUE(store()->hasKey("defense_count"));
    EXPECT_EQ(integer("defense_count", -1), 0);
    EXPECT_FALSE(store()->hasKey("raid_count"));
    EXPECT_FALSE(store()->hasKey("raid_now"));
}

TEST_F(RaidSettlementTest, AbsenceIsCappedAtOneDayAndEveryDefendedRaidIsRecorded) {
    store()->setStringForKey("fecundity", "50.000000");
    store()->setIntegerForKey("defense_count", 12);
    store()->flush();
    engine::LogCapture log;
    // 30 hours are 108000 s, which is what the log reports, but the settlement uses 86400 s.
    settleAfter(30 * 3600);
    EXPECT_TRUE(log.contains("経過時間:108000.0"));
    // Defended raids take nothing, so all growth over the capped day stays
    // (less the fractions that the integer readers drop at each raid).
    EXPECT_NEAR(number("total_count"), 20000 + kPerSecondAt50 * 86400, 0.1);
    EXPECT_NEAR(number("current_count"), 10000 + kPerSecondAt50 * 86400, 0.1);
    // Slots 1..10 fall inside the day; the rest do not.
    EXPECT_EQ(integer("raid_count"), 10);
    EXPECT_EQ(integer("beat_off_item_count"), 10);
    // Twelve items less the ten used. Pattern 2 marks a raid stopped by an item, and slot 11
    // leaves no record.
    EXPECT_EQ(integer("defense_count"), 2);
    EXPECT_EQ(integer("beat_off_pattern_10"), 2);
    EXPECT_FALSE(store()->hasKey("beat_off_pattern_11"));
}

TEST_F(RaidSettlementTest, RaidThatJustStartedIsHandedToTheApp) {
    store()->setStringForKey("fecundity", "50.000000");
    // The earlier count of 3 makes this raid number 4, which is why the keys below end in 04.
    store()->setIntegerForKey("raid_count", 3);
    store()->flush();
    // Growth up to the raid is 14400 s at 5 per second, or 72000, giving 82000. The 30 s since
    // then add about 150.
    settleAfter(slot(1) + 30);
    // The raid takes nothing yet; growth goes on to the present, the integer
    // reader dropping the fraction written at the raid's start.
    EXPECT_NEAR(number("current_count"), 82000 + kPerSecondAt50 * 30, 1e-6);
    EXPECT_TRUE(store()->getBoolForKey("raid_now", false));
    EXPECT_EQ(integer("raid_attack"), 5);
    EXPECT_EQ(integer("raid_count"), 4);
    // The stored schedule is the present moment, 30 s into the raid, and not the moment the raid
    // began.
    EXPECT_EQ(integer("raid_schedule"), static_cast<int>(kBackground + slot(1) + 30));
    EXPECT_EQ(store()->getStringForKey("raid_datetime_04"), "01/01 13:00");
    EXPECT_FALSE(store()->hasKey("beat_off_pattern_04"));
    EXPECT_FALSE(store()->hasKey("raid_lost_count_04"));
}

TEST_F(RaidSettlementTest, RaidInProgressHasTakenItsAttacks) {
    struct Case {
        int since;
        int attacksLeft;
        const char* current;
        const char* lost;
    } cases[] = {
        // Five attacks in all: those taken here and those left to the app.
        {61, 4, "9000.000000", "1000.000000"},
        {75, 4, "9000.000000", "1000.000000"},
        {100, 3, "8100.000000", "1900.000000"},
        {179, 1, "6561.000000", "3439.000000"},
    };
    // An attack takes a tenth of what is left: 10000, 9000, 8100, 7290, 6561. At 179 s four of the
    // five have struck, so the loss is 10000 - 6561 = 3439 and one attack remains.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.since);
        SetUp();
        settleAfter(slot(1) + c.since);
        EXPECT_TRUE(store()->getBoolForKey("raid_now", false));
        EXPECT_EQ(integer("raid_attack"), c.attacksLeft);
        EXPECT_EQ(store()->getStringForKey("current_count"), c.current);
        EXPECT_EQ(store()->getStringForKey("raid_lost_count_01"), c.lost);
        EXPECT_EQ(store()->getStringForKey("raid_lost_total_count"), c.lost);
        // The lifetime total keeps its value but is rewritten with six decimals, so the text
        // differs from the "20000" saved at the start.
        EXPECT_EQ(store()->getStringForKey("total_count"), "20000.000000");
        EXPECT_FALSE(store()->hasKey("beat_off_pattern_01"));
    }
}

TEST_F(RaidSettlementTest, RaidOverForThreeMinutesWipesOut) {
    engine::LogCapture log;
    // At 180 s the fifth attack has struck as well: 6561 less a tenth is 5904.9, a loss of 4095.1.
    // The raid is then closed with pattern 1 and nothing is left to the app.
    settleAfter(slot(1) + 180);
    EXPECT_EQ(integer("beat_off_pattern_01"), 1);
    // 5904.9 remain; the growth step after the raid reads it by its integer part.
    EXPECT_EQ(store()->getStringForKey("current_count"), "5904.000000");
    EXPECT_EQ(store()->getStringForKey("raid_lost_count_01"), "4095.100000");
    EXPECT_FALSE(store()->getBoolForKey("raid_now", false));
    EXPECT_EQ(integer("raid_count"), 1);
    EXPECT_TRUE(log.contains("損失4:-"));
    EXPECT_TRUE(log.contains("全滅-4095.100000"));
}

TEST_F(RaidSettlementTest, DefenceItemsStopTheFirstRaidsInOrder) {
    store()->setIntegerForKey("defense_count", 1);
    store()->setStringForKey("raid_lost_total_count", "100");
    store()->flush();
    // Both raids are over by now, the second for 200 s. The single item goes to the first, so the
    // second runs its full course against an untouched 10000.
    settleAfter(slot(2) + 200);
    EXPECT_EQ(integer("raid_count"), 2);
    EXPECT_EQ(integer("beat_off_pattern_01"), 2);
    EXPECT_EQ(integer("beat_off_item_count"), 1);
    EXPECT_FALSE(store()->hasKey("raid_lost_count_01"));
    EXPECT_EQ(integer("beat_off_pattern_02"), 1);
    EXPECT_EQ(store()->getStringForKey("raid_lost_count_02"), "4095.100000");
    // The new loss is added to what earlier absences lost: 100 + 4095.1.
    EXPECT_EQ(store()->getStringForKey("raid_lost_total_count"), "4195.100000");
    EXPECT_EQ(integer("defense_count", -1), 0);
    EXPECT_EQ(store()->getStringForKey("raid_datetime_01"), "01/01 13:00");
    EXPECT_EQ(store()->getStringForKey("raid_datetime_02"), "01/01 15:05");
    // Raids never lower the lifetime total.
    EXPECT_EQ(amount::readInteger(store()->getStringForKey("total_count")), 20000);
}

TEST_F(RaidSettlementTest, RunningBoostIsTakenOutOfTheRate) {
    // The saved rate of 100 already contains the factor 2.0. Dividing it out gives 50, so the
    // absence pays the same as an unboosted save.
    writeBoostSettings("1", "2.0");
    store()->setStringForKey("fecundity", "100.000000");
    store()->setIntegerForKey("is_boost", 1);
    store()->flush();
    settleAfter(7200);
    EXPECT_NEAR(number("current_count"), 10000 + kPerSecondAt50 * 7200, 1e-6);
}

TEST_F(RaidSettlementTest, BoostWithoutAFactorKeepsTheRate) {
    store()->setStringForKey("fecundity", "50.000000");
    // With no factor to divide by, the saved rate must be used as it stands. Growth is therefore
    // that of 50, neither zero nor infinite.
    store()->setIntegerForKey("is_boost", 2);  // no settings file at all
    store()->flush();
    settleAfter(7200);
    EXPECT_NEAR(number("current_count"), 10000 + kPerSecondAt50 * 7200, 1e-6);
}

// ---- one absence, settled once ----

TEST_F(RaidSettlementTest, ThePassIsOneFlushThatClearsTheAbsenceSoALaterPassChangesNothing) {
    store()->setStringForKey("fecundity", "50.000000");
    store()->flush();
    const int64_t flushes = store()->flushCount();
    // The pass is run by hand here because settleAfter() would destroy the store before its flush
    // count could be compared.
    engine::Clock::setFixed(kBackground + slot(2) + 200);  // two raids came
    app.setRaidData();
    // Until that one flush the disk holds the save from before the pass, so a
    // kill anywhere in the pass leaves the whole absence to the next launch.
    EXPECT_EQ(store()->flushCount(), flushes + 1);
    engine::UserDefault::destroyInstance();
    // The zero is what makes a second pass harmless, since it reads as no open absence. It is
    // saved by the same flush as the results, so the two cannot come apart.
    EXPECT_EQ(integer("background_time", -1), 0);
    EXPECT_EQ(integer("raid_count"), 2);
    const auto settled = store()->allValues();

    // A relaunch or a second foreground 30 s later: nothing paid, nothing recorded.
    engine::Clock::advance(30);
    app.setRaidData();
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(store()->allValues(), settled);
}

// Killed at the second raid's date: the first raid's writes are made, none flushed.
struct KilledMidPass {};
class AppKilledMidPass : public GameApp {
public:
    // The exception leaves setRaidData() through this virtual call. It relies on a date being
    // formatted once per raid, so the second call falls in the second raid.
    std::string getDateFormatString(int64_t t) override {
        if (++dates_ == 2) throw KilledMidPass();
        return GameApp::getDateFormatString(t);
    }

private:
    int dates_ = 0;
};

TEST_F(RaidSettlementTest, APassKilledInTheMiddleSettlesOnceAtTheNextLaunch) {
    // The item and the growth make a repeated settlement visible: a partly saved pass would use up
    // the item or pay the first stretch twice.
    store()->setIntegerForKey("defense_count", 1);
    store()->setStringForKey("fecundity", "50.000000");
    store()->flush();
    const auto before = store()->allValues();
    engine::Clock::setFixed(kBackground + slot(2) + 500);
    AppKilledMidPass dying;
    EXPECT_THROW(dying.setRaidData(), KilledMidPass);
    // Dropping the store discards the writes of the first raid, which had reached memory but not
    // the disk.
    engine::UserDefault::destroyInstance();  // the process is gone
    EXPECT_EQ(store()->allValues(), before);
    app.setRaidData();  // the next launch
    // The pass 30 s later must add nothing, or the snapshot below would differ from the single
    // settlement it is compared with.
    engine::Clock::advance(30);
    app.setRaidData();  // and another
    engine::UserDefault::destroyInstance();
    const auto relaunched = store()->allValues();
    // The store is closed before the writable path changes, so the next access opens a new one in
    // the other directory.
    engine::UserDefault::destroyInstance();

    // The same absence settled once, without a kill.
    engine::FileUtils::getInstance()->setWritablePath((dir_ / "clean").string());
    std::filesystem::create_directories(dir_ / "clean");
    writeAbsence();
    store()->setIntegerForKey("defense_count", 1);
    store()->setStringForKey("fecundity", "50.000000");
    store()->flush();
    // The clock had moved on by 30 s and is set back to the same moment, so that both runs settle
    // an equal absence and their saves can be compared whole.
    engine::Clock::setFixed(kBackground + slot(2) + 500);
    app.setRaidData();
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(store()->allValues(), relaunched);
    EXPECT_EQ(integer("raid_count"), 2);
}

TEST_F(RaidSettlementTest, ANegativeRateNeverLowersTheLifetimeTotal) {
    store()->setStringForKey("fecundity", "-50.000000");
    store()->flush();
    // Unchecked, the growth would be about -36000 and take both amounts below zero. A negative
    // rate counts as no growth for the current amount too.
    settleAfter(7200);
    EXPECT_EQ(number("total_count"), 20000);
    EXPECT_EQ(number("current_count"), 10000);
}

TEST_F(RaidSettlementTest, AClockSetBackPaysAndTakesNothing) {
    store()->setStringForKey("current_count", "50000");
    store()->setStringForKey("total_count", "80000");
    store()->setStringForKey("fecundity", "50.000000");
    store()->flush();
    // The rows share one save, so the background time has to be written again: each pass clears it
    // to 0 even when it pays nothing.
    for (int64_t back : {1, 5000, 200000}) {
        SCOPED_TRACE(back);
        store()->setIntegerForKey("background_time", static_cast<int>(kBackground));
        store()->flush();
        settleAfter(-back);
        // The text is still "50000" without decimals, so the amount was left untouched and not
        // rewritten with the same value.
        EXPECT_EQ(store()->getStringForKey("current_count"), "50000");
        EXPECT_EQ(store()->getStringForKey("total_count"), "80000");
        EXPECT_FALSE(store()->hasKey("raid_count"));
        EXPECT_EQ(integer("background_time", -1), 0);
    }
}

TEST_F(RaidSettlementTest, SlotTimesMissingZeroOrFallingEndTheRaidsAndStillPayTheGrowth) {
    struct Case {
        const char* what;
        std::vector<int> slots;  // slots 1, 2, ...; the rest are removed
        int raids;
    } cases[] = {
        {"none", {}, 0},
        {"zero", {0, 14400}, 0},
        {"negative", {-5, 14400}, 0},
        {"falling after one", {14400, 14000, 16000}, 1},
        {"equal after one", {14400, 14400}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh save has all twelve slots filled, so the ones a row does not name must be
        // deleted below.
        SetUp();
        store()->setStringForKey("fecundity", "50.000000");
        for (int e = 1; e <= 12; ++e) {
            const std::string key = engine::format("raid_notice_time_%02d", e);
            if (e <= static_cast<int>(c.slots.size()))
                store()->setIntegerForKey(key, c.slots[e - 1]);
            else
                store()->deleteValueForKey(key);
        }
        store()->flush();
        settleAfter(20000);
        EXPECT_EQ(integer("raid_count"), c.raids);
        // All of the growth of the 20,000 s; a raid takes from the amount only.
        EXPECT_NEAR(number("total_count"), 20000 + kPerSecondAt50 * 20000, 1.0);
        // Without a raid the growth is paid in one step and can be checked closely. Where a raid
        // came, the current amount also carries its losses, so just the total is compared.
        if (c.raids == 0) {
            EXPECT_NEAR(number("current_count"), 10000 + kPerSecondAt50 * 20000, 1e-6);
        }
    }
}

TEST_F(RaidSettlementTest, RaidCountersAtTheirLimitSaturate) {
    store()->setIntegerForKey("raid_count", INT_MAX);
    store()->setIntegerForKey("beat_off_item_count", INT_MAX);
    store()->setIntegerForKey("defense_count", 1);
    store()->flush();
    // Two raids came and the first used the item, so both counters were due to rise. They stay at
    // INT_MAX instead of wrapping to a negative number.
    settleAfter(slot(2) + 200);
    EXPECT_EQ(integer("raid_count"), INT_MAX);
    EXPECT_EQ(integer("beat_off_item_count"), INT_MAX);
}

TEST_F(RaidSettlementTest, RaidDatesIgnoreTheDeviceTimeZone) {
    // The zone belongs to the whole process and takes effect through tzset(), so it is put back
    // the same way for the tests that follow. The expected date is the one the other tests get
    // without it.
    setenv("TZ", "America/New_York", 1);
    tzset();
    settleAfter(slot(1) + 10);
    EXPECT_EQ(store()->getStringForKey("raid_datetime_01"), "01/01 13:00");
    unsetenv("TZ");
    tzset();
}

}  // namespace
