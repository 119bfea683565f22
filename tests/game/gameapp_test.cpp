/*
 * Drives the app object through launch, background and foreground on a fixed clock, and judges it
 * by what it leaves in the save store and in the captured log. Going to the background writes the
 * time and twelve raid slots; a return cancels the reminders and then settles the time away,
 * provided the tutorial has ended. Many tests destroy the store instance before reading, so that
 * they see saved values and not those in memory. The last test covers the host's frame loop, which
 * moves the same clock.
 */
#include "Core/GameApp.h"

#include <algorithm>
#include <string>
#include <vector>

#include "../../host/frame_loop.h"
#include "Core/AppMain.h"
#include "Core/GameManager.h"
#include "Core/SplashScene.h"
#include "engine/base/log.h"
#include "gameapp_fixture.h"

namespace {

// The app is a plain member, so each test has its own, while the store, clock and director it
// works on are shared and are reset by the fixture.
class GameAppTest : public CoreFixture {
protected:
    // Index of the first captured line containing `fragment`, or -1.
    static int lineOf(const engine::LogCapture& log, const std::string& fragment) {
        const auto& lines = log.lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(fragment) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    // Counts lines, not occurrences: a line that holds the fragment twice counts once.
    static int count(const engine::LogCapture& log, const std::string& fragment) {
        return static_cast<int>(
            std::count_if(log.lines().begin(), log.lines().end(),
                          [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
    }
    // Index 0 is slot 01 and index 11 slot 12. The values are seconds after the move to the
    // background, and a slot that was never written reads 0.
    std::vector<int> noticeTimes() {
        std::vector<int> t;
        for (int i = 1; i <= 12; ++i)
            t.push_back(store()->getIntegerForKey(engine::format("raid_notice_time_%02d", i), 0));
        return t;
    }

    GameApp app;
};

// ---- Japan time ----

TEST_F(GameAppTest, LeapYearsFollowTheGregorianRule) {
    // 2024 divides by 4 and 2000 by 400, while 1900 and 2100 divide by 100 but not by 400, so a
    // plain test for 4 would get them wrong.
    EXPECT_TRUE(app.isLeapYear(2024));
    EXPECT_TRUE(app.isLeapYear(2000));
    EXPECT_FALSE(app.isLeapYear(2023));
    EXPECT_FALSE(app.isLeapYear(1900));
    EXPECT_FALSE(app.isLeapYear(2100));
}

TEST_F(GameAppTest, DateTextIsJapanTime) {
    // Japan time is the epoch second plus 32400, so 0 reads 09:00. The text has no year, so leap
    // years show in whether 29 February exists. The last two rows need division that rounds down:
    // -32401 lies one second before midnight and must give 23:59 of the day before.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "01/01 09:00"},          {1767195000, "01/01 00:30"},  // 2026-01-01 00:30 JST
        {1767193140, "12/31 23:59"},                               // 2025-12-31 23:59 JST
        {1709175600, "02/29 12:00"},                               // 2024 is a leap year
        {1709218800, "03/01 00:00"}, {951836340, "02/29 23:59"},   // 2000 too
        {1740754800, "03/01 00:00"},                               // 2025 is not
        {4107510000, "03/01 00:00"},                               // nor is 2100
        {-32400, "01/01 00:00"},                                   // 1970-01-01 00:00 JST
        {-32401, "12/31 23:59"},                                   // before it
    };
    for (const auto& c : cases) EXPECT_EQ(app.getDateFormatString(c.first), c.second) << c.first;
}

TEST_F(GameAppTest, HoursUntilTheNextFullHour) {
    // The results are seconds, not hours. From 21:30 to 20:00 the next day are 22.5 h, or 81000 s.
    // At exactly 20:00:00 the answer is a full day, 86400, and not 0.
    struct Case {
        int h, m, s;
        int result;
    } cases[] = {
        {19, 59, 59, 1}, {20, 0, 0, 86400}, {20, 0, 1, 86399}, {21, 30, 0, 81000}, {3, 0, 0, 61200},
    };
    for (const auto& c : cases) {
        engine::Clock::setFixed(japanTimeOnNewYear(c.h, c.m, c.s));
        EXPECT_EQ(app.getHourTime(20), c.result) << c.h << ":" << c.m << ":" << c.s;
    }
}

TEST_F(GameAppTest, HourOfAMomentFromNow) {
    engine::Clock::setFixed(japanTimeOnNewYear(3, 0));
    // The argument is an offset in seconds from now, the result an hour in Japan. From 03:00,
    // 14399 s lead to 06:59:59, still hour 6, and 22 hours lead to 25:00, which wraps to 1.
    EXPECT_EQ(app.getDateHour(0), 3);
    EXPECT_EQ(app.getDateHour(14400 - 1), 6);
    EXPECT_EQ(app.getDateHour(14400), 7);
    EXPECT_EQ(app.getDateHour(22 * 3600), 1);
}

// ---- launch ----

TEST_F(GameAppTest, StartUpLogsUnderMainAndCreatesOneApp) {
    engine::LogCapture log;
    GameApp* first = gameMain();
    // The second call must hand back the app made by the first.
    EXPECT_EQ(first, gameMain());
    EXPECT_EQ(lineOf(log, "main: "), 0);
}

TEST_F(GameAppTest, LaunchRunsTheSplashAndMarksTheLaunch) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    auto* director = engine::Director::getInstance();
    ASSERT_NE(director->getOpenGLView(), nullptr);
    EXPECT_EQ(director->getOpenGLView()->getViewName(), "My Game");
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(GameManager::getInstance()->sceneId, 0);
    engine::Scene* scene = director->getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_STREQ(scene->getChildren().front()->getClassName(), "SplashScene");

    // Makes the next store() open the saved data, so the two checks below see what the launch
    // really wrote.
    engine::UserDefault::destroyInstance();
    EXPECT_TRUE(store()->getBoolForKey("did_finish_launching", false));
    EXPECT_EQ(store()->getIntegerForKey("reincarnation_cnt", 0), 8);
}

TEST_F(GameAppTest, ResolutionPolicyFollowsTheWindowShape) {
    struct Case {
        float w, h;
        engine::ResolutionPolicy policy;
    } cases[] = {
        {720, 1280, engine::ResolutionPolicy::FIXED_WIDTH},  // 0.5625
        {1536, 2048, engine::ResolutionPolicy::SHOW_ALL},    // 0.75
        {740, 1000, engine::ResolutionPolicy::SHOW_ALL},     // 0.74f lies just above 0.74
        {0, 0, engine::ResolutionPolicy::FIXED_WIDTH},       // no size yet: the design size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        // Starts each case without the scene and view of the one before, as launch would otherwise
        // find them.
        engine::Director::getInstance()->reset();
        auto view = engine::GLView::create("test");
        view->setFrameSize(c.w, c.h);
        engine::Director::getInstance()->setOpenGLView(view);
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        auto* glview = engine::Director::getInstance()->getOpenGLView();
        // Launch keeps a view that is already set and applies the policy and the design size to
        // it.
        EXPECT_EQ(glview, view.get());
        EXPECT_EQ(glview->getResolutionPolicy(), c.policy);
        EXPECT_EQ(glview->getDesignResolutionSize().width, 640.f);
        EXPECT_EQ(engine::Director::getInstance()->getContentScaleFactor(), 1.f);
    }
}

TEST_F(GameAppTest, LaunchBeforeTheTutorialEndsCancelsAndSettlesNothing) {
    // An hour away that would be settled if the tutorial were over; the next test uses the same
    // value and gets its 3600 seconds.
    store()->setIntegerForKey("background_time", static_cast<int>(kNewYear - 3600));
    engine::LogCapture log;
    app.applicationDidFinishLaunching();
    EXPECT_EQ(count(log, "cancelLocalNotification"), 0);
    // The settlement logs this text, so its absence shows that none ran.
    EXPECT_EQ(lineOf(log, "経過時間"), -1);
}

TEST_F(GameAppTest, LaunchAfterTheTutorialCancelsRemindersThenSettles) {
    store()->setBoolForKey("tutorial_end", true);
    store()->setIntegerForKey("background_time", static_cast<int>(kNewYear - 3600));
    store()->setIntegerForKey("raid_notice_time_01", 14400);
    engine::LogCapture log;
    app.applicationDidFinishLaunching();
    // One cancel for each of the twelve slots, although a single slot is filled here.
    EXPECT_EQ(count(log, "cancelLocalNotification"), 12);
    const int settled = lineOf(log, "経過時間:3600.0");
    ASSERT_GE(settled, 0);
    // The last cancel is the one to compare, since the whole set has to be done before the
    // settlement starts.
    int lastCancel = -1;
    for (size_t i = 0; i < log.lines().size(); ++i)
        if (log.lines()[i].find("cancelLocalNotification") != std::string::npos) lastCancel = int(i);
    EXPECT_LT(lastCancel, settled);
    // A launch books no reminders; that happens on the way to the background.
    EXPECT_EQ(count(log, "showLocalNotification"), 0);
}

TEST_F(GameAppTest, AdConfigurationCompletionTakesTheSameStepsForEveryStatus) {
    for (int status : {0, 600, 601}) {
        engine::LogCapture log;
        // Values the callback has to overwrite. Had they been left at 1 and 0, the checks below
        // would pass without it doing anything.
        GameManager::getInstance()->platform = 7;
        GameManager::getInstance()->apiLevel = 33;
        GameApp::loadAdPivotCallBack(status);
        EXPECT_TRUE(log.contains(engine::format("loadAdPivotCallBack:%d", status)));
        EXPECT_TRUE(log.contains("apiLevel0"));  // no Java side
        EXPECT_EQ(GameManager::getInstance()->apiLevel, 0);
        EXPECT_EQ(GameManager::getInstance()->platform, 1);
    }
}

// ---- background and foreground ----

TEST_F(GameAppTest, BackgroundStopsTheLoopAndDropsTheRaid) {
    app.applicationDidFinishLaunching();
    store()->setIntegerForKey("raid_schedule", 12345);
    store()->setBoolForKey("raid_now", true);
    engine::LogCapture log;
    app.applicationDidEnterBackground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimationStopped());
    EXPECT_TRUE(log.contains("ローカル通知予約"));
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(store()->getIntegerForKey("background_time", 0), kNewYear);
    // The fallbacks, -1 here and true below, differ from the expected values, so a key that was
    // never written fails the test.
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule", -1), 0);
    EXPECT_FALSE(store()->getBoolForKey("raid_now", true));
}

TEST_F(GameAppTest, BackgroundWritesItsTimeAndSlotsInOneFlush) {
    app.applicationDidFinishLaunching();
    // Taken after the launch, which may flush on its own, so that the difference counts the
    // background step alone.
    const int64_t flushes = store()->flushCount();
    app.applicationDidEnterBackground();
    // One flush: a kill can't leave the time without its raid slots.
    EXPECT_EQ(store()->flushCount(), flushes + 1);
    // Read from memory before the instance goes, to be compared with what the reopened store
    // holds.
    const auto written = noticeTimes();
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(store()->getIntegerForKey("background_time", 0), kNewYear);
    EXPECT_EQ(noticeTimes(), written);
    EXPECT_GE(written.front(), 14400);
}

TEST_F(GameAppTest, BackgroundEndsTheRunningRaidWithItsRecordKept) {
    app.applicationDidFinishLaunching();
    store()->setBoolForKey("raid_now", true);
    // The count names the record: raid 3 writes to the keys ending in _03, and raid 2's stay as
    // they are.
    store()->setIntegerForKey("raid_count", 3);
    store()->setStringForKey("raid_lost_count_03", "120.000000");
    store()->setIntegerForKey("beat_off_pattern_02", 3);
    store()->flush();
    app.applicationDidEnterBackground();
    engine::UserDefault::destroyInstance();
    // The mould of raid 3 left when the app went away; what it took stays.
    EXPECT_EQ(store()->getIntegerForKey("beat_off_pattern_03", 0), 1);
    EXPECT_EQ(store()->getStringForKey("raid_lost_count_03"), "120.000000");
    EXPECT_EQ(store()->getIntegerForKey("beat_off_pattern_02", 0), 3);
    EXPECT_FALSE(store()->getBoolForKey("raid_now", true));

    // Without a running raid no record is touched.
    store()->setIntegerForKey("raid_count", 4);
    store()->flush();
    app.applicationDidEnterBackground();
    // Asks for the key itself, because a read with a default couldn't tell a record written as 0
    // from none. The first move to the background has already cleared raid_now.
    EXPECT_FALSE(store()->hasKey("beat_off_pattern_04"));
}

TEST_F(GameAppTest, RaidSlotsAreSpacedAsScheduled) {
    // The slots are drawn at random, so the bounds are tried with several seeds.
    for (uint32_t seed : {1u, 2u, 3u, 99u}) {
        engine::Random::seed(seed);
        engine::LogCapture log;
        app.applicationDidEnterBackground();
        const auto t = noticeTimes();
        EXPECT_GE(t[0], 14400);
        // The first slot is four hours plus two draws of up to 299 s each, at most 14998.
        EXPECT_LE(t[0], 14400 + 299 + 299);
        for (int i = 1; i < 12; ++i) {
            // Later slots follow by 2 h 3 min, 7380 s, plus one draw of up to 299 s, which gives
            // the 7679 below.
            EXPECT_GE(t[i] - t[i - 1], 7380) << i;
            EXPECT_LE(t[i] - t[i - 1], 7679) << i;
        }
        // Each slot is logged, whether or not a reminder is booked for it.
        for (int v : t) EXPECT_TRUE(log.contains(engine::format("noticeTime:%d", v)));
    }
}

TEST_F(GameAppTest, BackgroundAtHalfPastNineBooksTheDailyReminderTomorrow) {
    engine::Clock::setFixed(japanTimeOnNewYear(21, 30));
    engine::LogCapture log;
    app.applicationDidEnterBackground();
    // 22 h 30 min: hours 22, minutes 29, seconds 60.
    EXPECT_TRUE(log.contains("通知時刻まで:22:29:60"));
    // The 1 is the daily reminder; each raid reminder logs its own noticeTime line and adds one
    // notification.
    EXPECT_EQ(count(log, "showLocalNotification"), 1 + count(log, "getDateHour noticeTime:"));
}

TEST_F(GameAppTest, BackgroundAtThreeSkipsTheReminderThatFallsAtSeven) {
    engine::Clock::setFixed(japanTimeOnNewYear(3, 0));
    engine::LogCapture log;
    app.applicationDidEnterBackground();
    const auto t = noticeTimes();
    // The first slot lies 14400 to 14998 s ahead, between 07:00 and 07:10, and gets no reminder.
    EXPECT_FALSE(log.contains(engine::format("getDateHour noticeTime:%d", t[0])));
    for (int i = 1; i < 3; ++i) {  // about 09:05 and 11:10
        EXPECT_TRUE(log.contains(engine::format("getDateHour noticeTime:%d", t[i])));
        EXPECT_TRUE(log.contains(engine::format("NOTICE_TEXT %d秒", t[i])));
    }
    // The fourth slot falls between 13:09 and 13:34, well into the day, yet the count stays at 2:
    // reminders come from the first three slots.
    EXPECT_EQ(count(log, "getDateHour noticeTime:"), 2);
    // Two raid reminders and the daily one.
    EXPECT_EQ(count(log, "showLocalNotification"), 3);
}

TEST_F(GameAppTest, DefenceItemsChangeTheReminderText) {
    engine::Clock::setFixed(japanTimeOnNewYear(6, 0));  // reminders near 10, 12 and 14
    // Two items cover the first two raids, so the third reminder goes back to the usual text.
    store()->setIntegerForKey("defense_count", 2);
    engine::LogCapture log;
    app.applicationDidEnterBackground();
    const auto t = noticeTimes();
    EXPECT_TRUE(log.contains(engine::format("撃退！%d秒", t[0])));
    EXPECT_TRUE(log.contains(engine::format("撃退！%d秒", t[1])));
    EXPECT_TRUE(log.contains(engine::format("NOTICE_TEXT %d秒", t[2])));
    // Three raid reminders and the daily one.
    EXPECT_EQ(count(log, "showLocalNotification"), 4);
}

TEST_F(GameAppTest, ForegroundBeforeTheTutorialEndsOnlyRestartsTheLoop) {
    app.applicationDidFinishLaunching();
    app.applicationDidEnterBackground();
    engine::LogCapture log;
    app.applicationWillEnterForeground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimationStopped());
    // The mark is left for a return after the tutorial, so the key must not exist at all here.
    EXPECT_FALSE(store()->hasKey("will_enter_foreground"));
    EXPECT_EQ(count(log, "cancelLocalNotification"), 0);
    EXPECT_EQ(lineOf(log, "経過時間"), -1);
}

TEST_F(GameAppTest, AReturnDuringTheTutorialForgetsTheTimeAway) {
    // Both ways back are tried on the same store, so the end of each pass has to undo what it
    // changed.
    for (const char* how : {"foreground", "launch"}) {
        SCOPED_TRACE(how);
        store()->setStringForKey("fecundity", "50.000000");
        app.applicationDidFinishLaunching();
        app.applicationDidEnterBackground();
        engine::Clock::advance(7200);
        if (std::string(how) == "foreground")
            app.applicationWillEnterForeground();
        else
            app.applicationDidFinishLaunching();
        engine::UserDefault::destroyInstance();
        // The fallback of -1 tells a time that was set to 0 from one that is missing.
        EXPECT_EQ(store()->getIntegerForKey("background_time", -1), 0);

        // The tutorial ends while playing; a relaunch pays none of that time.
        store()->setBoolForKey("tutorial_end", true);
        store()->setStringForKey("current_count", "100");
        store()->flush();
        // Well past the first raid slot, which lies at 14998 s at the latest. If the old
        // background time had survived, the relaunch would settle a raid and raise the love.
        engine::Clock::advance(20000);
        app.applicationDidFinishLaunching();
        EXPECT_EQ(store()->getStringForKey("current_count"), "100");
        EXPECT_FALSE(store()->hasKey("raid_count"));
        // The next pass has to begin inside the tutorial again.
        store()->setBoolForKey("tutorial_end", false);
        store()->flush();
    }
}

TEST_F(GameAppTest, ASecondLaunchOrForegroundAfterASettledReturnChangesNothing) {
    store()->setBoolForKey("tutorial_end", true);
    store()->setStringForKey("fecundity", "50.000000");
    app.applicationDidFinishLaunching();
    app.applicationDidEnterBackground();
    // Exactly one raid fits: the first slot is due by 14998 s at the latest, the second not before
    // 14400 + 7380 = 21780 s.
    engine::Clock::advance(20000);  // one raid came and went
    app.applicationWillEnterForeground();
    engine::UserDefault::destroyInstance();
    ASSERT_EQ(store()->getIntegerForKey("raid_count", 0), 1);
    // A picture of the whole store, so that any key a repeated return changes is noticed, without
    // naming the keys here.
    auto settled = store()->allValues();
    settled.erase("will_enter_foreground");  // consumed by the next scene's tick
    settled.erase("did_finish_launching");

    engine::Clock::advance(30);
    // No background came in between, so the settled time must be used up; if it were kept, this
    // return would pay it a second time.
    app.applicationWillEnterForeground();
    engine::Clock::advance(30);
    app.applicationDidFinishLaunching();
    engine::UserDefault::destroyInstance();
    auto after = store()->allValues();
    after.erase("will_enter_foreground");
    after.erase("did_finish_launching");
    EXPECT_EQ(after, settled);
}

TEST_F(GameAppTest, ForegroundAfterTheTutorialMarksCancelsAndSettles) {
    store()->setBoolForKey("tutorial_end", true);
    store()->setStringForKey("fecundity", "50.000000");
    app.applicationDidFinishLaunching();
    app.applicationDidEnterBackground();
    engine::Clock::advance(7200);
    engine::LogCapture log;
    app.applicationWillEnterForeground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimationStopped());
    EXPECT_EQ(count(log, "cancelLocalNotification"), 12);
    // lineOf gives -1 for a missing line, which would pass as earlier; the count of 12 above rules
    // that out for the cancels.
    EXPECT_LT(lineOf(log, "cancelLocalNotification"), lineOf(log, "経過時間:7200.0"));
    engine::UserDefault::destroyInstance();
    EXPECT_TRUE(store()->getBoolForKey("will_enter_foreground", false));
    // This equals 50 x 7200 x 0.1 with the 0.1 held as a float, 0.10000000149, which is where the
    // trailing 536 comes from.
    EXPECT_EQ(store()->getStringForKey("current_count"), "36000.000536");
}

// ---- the host's game time, which every scripted run of the app rests on ----

TEST_F(GameAppTest, HostStepsSixtyTimesASecondAndMovesTheWallClock) {
    host::FrameLoop loop;
    std::vector<int64_t> steps;
    auto step = [&](int64_t dt) { steps.push_back(dt); };
    // The third argument is asked whether to stop; this one lets a run go its full length.
    auto never = [] { return false; };

    // Two halves and not one second, so that the grid has to carry over from one run to the next.
    loop.run(500000, step, never);
    loop.run(500000, step, never);
    ASSERT_EQ(steps.size(), 60u);
    // A sixtieth of a second is 16666.67 microseconds, so whole steps have to alternate between
    // the two lengths to add up to exactly one second.
    for (int64_t dt : steps) EXPECT_TRUE(dt == 16666 || dt == 16667) << dt;
    EXPECT_EQ(loop.elapsed(), 1000000);
    EXPECT_EQ(engine::Clock::now(), kNewYear + 1);

    steps.clear();
    loop.run(3599 * 1000000LL + 10000, step, never);  // ends off the grid
    // 3599 seconds of full steps and one short step of 10000 for the rest, which brings the
    // elapsed time to 3600.01 s.
    EXPECT_EQ(steps.size(), 3599u * 60 + 1);
    EXPECT_EQ(steps.back(), 10000);
    // The wall clock counts whole seconds; the 10000 microseconds don't show in it.
    EXPECT_EQ(engine::Clock::now(), kNewYear + 3600);
    // The next grid point is 16666 past the second and 10000 of that is done, so 6666 remain.
    loop.run(6666, step, never);  // back on the grid
    EXPECT_EQ(loop.elapsed() % 1000000, 16666);

    int calls = 0;
    // The fourth question is answered with true, which ends the run early, and run() reports that
    // as false.
    EXPECT_FALSE(loop.run(1000000, step, [&] { return ++calls > 3; }));
}

}  // namespace
