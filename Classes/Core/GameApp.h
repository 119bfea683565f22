// The application object: sets up the save data at launch, settles the time
// spent away, fixes the screen geometry and frame rate, starts the first
// scene, and books the local notifications when the app goes to the
// background. Created once by the start-up function (AppMain.h) and alive for the whole process.
//
// Japan time is UTC+9 reckoned by adding 32400 s to the epoch time; the
// device's time zone is never consulted. Epoch arithmetic is 64-bit; the save
// keys that hold times stay 32-bit ints.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/value.h"
#include "engine/scene/application.h"
#include "engine/scene/geometry.h"

class GameApp : public engine::Application {
public:
    GameApp();
    ~GameApp() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Gregorian rule.
    virtual bool isLeapYear(int year);
    // "%02d/%02d %02d:%02d" (month/day hour:minute) of an epoch time in Japan time.
    virtual std::string getDateFormatString(int64_t epochSeconds);
    // Hour 0..23, Japan time, of the moment `offsetSeconds` from now.
    virtual int getDateHour(int offsetSeconds);
    // Seconds from now until the next full `hour` o'clock, Japan time; a full
    // day (86400) at exactly hour:00:00.
    virtual int getHourTime(int hour);
    // Cancels the raid reminders 1 to 12; the daily reminder stays.
    virtual void localNotificationCancel();
    // Settles the raids and growth of the time away.
    virtual void setRaidData();
    // Save-data defaults at every launch; resets a game whose tutorial never ended.
    virtual void initGameData();
    // Hook for the ad layout; does nothing.
    virtual void initAds(engine::Vec2 windowSize, float bannerY, float scale);

    // How often the app has gone to the background in this process: a scene
    // tells from it that what it showed before is stale.
    static unsigned backgroundEntries();

    // Completion of the ad-configuration request; every status takes the same steps.
    static void loadAdPivotCallBack(int status);

    // "settings.plist", read fresh.
    static engine::ValueMap getSettings();

    // The design resolution of every screen.
    static constexpr float kDesignWidth = 640.0f;
    static constexpr float kDesignHeight = 1136.0f;
    static constexpr int64_t kJapanOffset = 32400;

    // Texts of the local notifications.
    static const char* const kDailyText;
    static const char* const kMouldText;
    static const char* const kDefenceText;

private:
    // Clears "background_time" on a return that settles nothing.
    void forgetTimeAway();

    static unsigned backgroundEntries_;
};
