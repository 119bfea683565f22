#include "Core/GameApp.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Core/Amount.h"
#include "Core/CounterStore.h"
#include "Core/GameManager.h"
#include "Core/SplashScene.h"
#include "Core/TabScenes.h"
#include "Native/AdManager.h"
#include "Native/AdPivot.h"
#include "Native/GoogleAnalytics.h"
#include "Native/LocalNotification.h"
#include "Native/OpenUrl.h"
#include "engine/base/clock.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/user_default.h"
#include "engine/scene/director.h"
#include "engine/scene/gl_view.h"

const char* const GameApp::kDailyText = "今日も一日お疲れ様でした！\nプルマベッチ達の様子を見てみましょう！";
const char* const GameApp::kMouldText = "カビが発生しています！\n退治しに行きましょう！！";
const char* const GameApp::kDefenceText = "カビ防止剤で\nカビを防ぎました！";

namespace {

constexpr int kRaidSlots = 12;
constexpr int kReminderSlots = 3;
constexpr int kDailyId = 555;
constexpr int64_t kDay = 86400;
constexpr int kDefenceMax = 10;

std::string slotKey(const char* format, int slot) { return engine::format(format, slot); }

// Floor division, so that times before the epoch still fall on the right day.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// Epoch seconds in the store's 32-bit ints.
int clampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// The settlement's fixed raid clock: a tenth of what remains per attack.
double takeAttacks(double amount, int attacks) {
    double lost = 0.0;
    for (int i = 0; i < attacks; ++i) {
        const double loss = (amount - lost) * 0.1;
        lost += loss;
        if (i > 0) engine::log("損失%d:-%Lf", i, static_cast<long double>(loss));
    }
    return lost;
}

}  // namespace

unsigned GameApp::backgroundEntries_ = 0;

GameApp::GameApp() = default;

// The engine's UI-layout reader is a process-wide singleton without a release
// call (and there is no separate UI-action manager); it ends with the process.
GameApp::~GameApp() = default;

bool GameApp::applicationDidFinishLaunching() {
    registerTabScenes();
    auto* director = engine::Director::getInstance();
    auto view = director->getOpenGLView();
    if (!view) {
        director->setOpenGLView(engine::GLView::create("My Game"));
        view = director->getOpenGLView();
    }

    engine::Size size = director->getWinSize();
    float w = size.width;
    float h = size.height;
    // A window that reports no size yet must not be divided by: assume the
    // design size until it has one.
    if (!(w > 0.0f) || !(h > 0.0f)) {
        engine::log("window size %.0fx%.0f unknown: using the design size", w, h);
        w = kDesignWidth;
        h = kDesignHeight;
    }

    initGameData();
    initAds(engine::Vec2(w, h), h - 100.0f, kDesignWidth / w);

    auto* store = engine::UserDefault::getInstance();
    if (store->getBoolForKey("tutorial_end", false)) {
        localNotificationCancel();
        setRaidData();
    } else {
        forgetTimeAway();
    }

    const float ratio = w / h;
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                  static_cast<double>(ratio) > 0.74 ? engine::ResolutionPolicy::SHOW_ALL
                                                                    : engine::ResolutionPolicy::FIXED_WIDTH);

    float width = director->getWinSize().width;
    if (!(width > 0.0f)) width = kDesignWidth;
    director->setContentScaleFactor(kDesignWidth / width);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    GameManager::getInstance()->sceneId = 0;
    director->runWithScene(SplashScene::createScene());

    ext::GoogleAnalytics::trackView("プレイ中");

    store->setBoolForKey("did_finish_launching", true);
    store->flush();

    AdPivot::loadAdPivot(&GameApp::loadAdPivotCallBack);
    return true;
}

void GameApp::loadAdPivotCallBack(int status) {
    engine::log("loadAdPivotCallBack:%d", status);
    auto* manager = GameManager::getInstance();
    manager->apiLevel = OpenUrl::getApiLevel();
    engine::log("apiLevel%d", manager->apiLevel);
    manager->platform = 1;
    engine::log("広告初期化");
    Ads::AdManager::loadInterstitialAd();
}

void GameApp::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    ++backgroundEntries_;

    auto* store = engine::UserDefault::getInstance();
    const int defence = store->getIntegerForKey("defense_count", 0);

    // The slot times are drawn first so that "background_time" and its slots
    // reach the disk in one flush: a kill can't leave one without the other.
    int noticeTimes[kRaidSlots];
    int64_t base = engine::Random::next() % 300 + 7200;
    for (int i = 0; i < kRaidSlots; ++i) {
        const int64_t noticeTime = base + engine::Random::next() % 300 + 7200;
        // At most 12 * 7680 s: well inside an int.
        noticeTimes[i] = static_cast<int>(noticeTime);
        base = noticeTime + 180;
    }

    // The running raid ends here; its record keeps what it took, and the
    // mould is taken to have left.
    if (store->getBoolForKey("raid_now", false)) {
        const std::string pattern =
            slotKey("beat_off_pattern_%02d", store->getIntegerForKey("raid_count", 0));
        if (store->getIntegerForKey(pattern, 0) == 0) store->setIntegerForKey(pattern, 1);
    }
    store->setIntegerForKey("background_time", clampToInt(engine::Clock::now()));
    store->setIntegerForKey("raid_schedule", 0);
    store->setBoolForKey("raid_now", false);
    for (int i = 1; i <= kRaidSlots; ++i)
        store->setIntegerForKey(slotKey("raid_notice_time_%02d", i), noticeTimes[i - 1]);
    store->flush();
    // The frame loop has stopped: the write-ahead log is folded into the save
    // and truncated now, while no flush waits for it.
    store->checkpoint();

    engine::log("ローカル通知予約");
    LocalNotification::show(kDailyText, getHourTime(20), kDailyId);

    for (int i = 1; i <= kRaidSlots; ++i) {
        const int t = noticeTimes[i - 1];
        engine::log("noticeTime:%d", t);
        if (i > kReminderSlots) continue;
        const int hour = getDateHour(t);
        if (hour < 8 || hour > 21) continue;
        engine::log("getDateHour noticeTime:%d", t);
        if (defence < i) {
            LocalNotification::show(kMouldText, t, i);
            engine::log("NOTICE_TEXT %d秒", t);
        } else {
            LocalNotification::show(kDefenceText, t, i);
            engine::log("撃退！%d秒", t);
        }
    }
}

void GameApp::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();

    auto* store = engine::UserDefault::getInstance();
    if (!store->getBoolForKey("tutorial_end", false)) {
        forgetTimeAway();
        return;
    }
    store->setBoolForKey("will_enter_foreground", true);
    store->flush();
    localNotificationCancel();
    setRaidData();
}

void GameApp::forgetTimeAway() {
    // Time spent in the tutorial is never paid later.
    auto* store = engine::UserDefault::getInstance();
    if (store->getIntegerForKey("background_time", 0) == 0) return;
    store->setIntegerForKey("background_time", 0);
    store->flush();
}

unsigned GameApp::backgroundEntries() { return backgroundEntries_; }

bool GameApp::isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::string GameApp::getDateFormatString(int64_t epochSeconds) {
    const int64_t s = epochSeconds + kJapanOffset;
    int64_t days = floorDiv(s, kDay);

    // Whole 400-year cycles first (146097 days each), so that far-off times
    // cost no more than near ones; then the year walk from 1970.
    int64_t year = 1970 + 400 * floorDiv(days, 146097);
    days = floorMod(days, 146097);
    for (;;) {
        const int64_t length = isLeapYear(static_cast<int>(year % 400 + 2000)) ? 366 : 365;
        if (days < length) break;
        days -= length;
        ++year;
    }

    static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = isLeapYear(static_cast<int>(year % 400 + 2000));
    int month = 1;
    int64_t day = days + 1;
    for (int m = 0; m < 12; ++m) {
        const int length = kMonthDays[m] + (m == 1 && leap ? 1 : 0);
        if (day <= length) break;
        day -= length;
        ++month;
    }

    const int hour = static_cast<int>(floorMod(floorDiv(s, 3600), 24));
    const int minute = static_cast<int>(floorMod(floorDiv(s, 60), 60));
    return engine::format("%02d/%02d %02d:%02d", month, static_cast<int>(day), hour, minute);
}

int GameApp::getDateHour(int offsetSeconds) {
    const int64_t s = engine::Clock::now() + offsetSeconds + kJapanOffset;
    return static_cast<int>(floorMod(floorDiv(s, 3600), 24));
}

int GameApp::getHourTime(int hour) {
    const int64_t s = engine::Clock::now() + kJapanOffset;
    const int H = static_cast<int>(floorMod(floorDiv(s, 3600), 24));
    const int M = static_cast<int>(floorMod(floorDiv(s, 60), 60));
    const int S = static_cast<int>(floorMod(s, 60));
    engine::log("現在時刻:%d:%d:%d", H, M, S);
    const int hours = H < hour ? hour - H - 1 : hour - H + 23;
    engine::log("通知時刻まで:%d:%d:%d", hours, 59 - M, 60 - S);
    return hours * 3600 + (59 - M) * 60 + (60 - S);
}

void GameApp::localNotificationCancel() {
    for (int id = 1; id <= kRaidSlots; ++id) LocalNotification::cancel(id);
}

void GameApp::initAds(engine::Vec2, float, float) {}

void GameApp::initGameData() {
    auto* store = engine::UserDefault::getInstance();
    if (store->getIntegerForKey("game_start_time", 0) == 0)
        store->setIntegerForKey("game_start_time", clampToInt(engine::Clock::now()));

    const int reincarnation = store->getIntegerForKey("reincarnation", 0);
    const int inPlay = reincarnation >= 0 && reincarnation <= 3 ? 8 + reincarnation : 12;
    store->setIntegerForKey("reincarnation_cnt", inPlay);
    store->setIntegerForKey("defense_max", kDefenceMax);
    // A damaged count would size the home screen's defence bar.
    if (store->hasKey("defense_count")) {
        const int defence = store->getIntegerForKey("defense_count", 0);
        const int repaired = std::clamp(defence, 0, kDefenceMax);
        if (repaired != defence) {
            engine::log("defense_count %d out of 0..%d: %d", defence, kDefenceMax, repaired);
            store->setIntegerForKey("defense_count", repaired);
        }
    }
    store->flush();

    if (store->getBoolForKey("tutorial_end", false)) return;

    store->setIntegerForKey("tutorial_progress", 0);
    amount::setInteger("current_count", 0);
    amount::setInteger("total_count", 0);
    amount::setNumber("fecundity", 0.0);
    amount::setInteger("highest_count", 0);
    amount::setInteger("tap_count", 0);
    for (int c = 1; c <= kRaidSlots; ++c) {
        store->setIntegerForKey(slotKey("class%02d_count", c), 0);
        store->setIntegerForKey(slotKey("class%02d_level", c), 1);
        store->setBoolForKey(slotKey("class%02d_item", c), false);
    }
    store->flush();
}

void GameApp::setRaidData() {
    auto* store = engine::UserDefault::getInstance();
    const int background = store->getIntegerForKey("background_time", 0);
    if (background == 0) return;

    const int64_t now = engine::Clock::now();
    const double away = static_cast<double>(now - background);
    // A clock set back pays and takes nothing.
    const double d = std::clamp(away, 0.0, static_cast<double>(kDay));
    const int defence = store->getIntegerForKey("defense_count", 0);

    double rate = amount::getNumber("fecundity");
    const int boost = store->getIntegerForKey("is_boost", 0);
    if (boost != 0) {
        const double mag =
            engine::lookup(getSettings(), {"item", "boost", std::to_string(boost), "effect_mag"}).asDouble();
        // A factor missing from the data would divide by zero: keep the rate.
        if (mag > 0.0 && std::isfinite(mag))
            rate = rate * static_cast<float>(1.0 / mag);
        else
            engine::log("boost %d has no effect_mag: rate kept", boost);
    }
    // A damaged negative rate pays nothing rather than lowering the lifetime total.
    const double perSecond = rate > 0 ? rate * static_cast<double>(0.1f) : 0.0;

    engine::log("経過時間:%.1f", away);
    double prev = 0.0;
    int defended = 0;

    // The growth from the last counted moment to the return.
    auto growToReturn = [&] {
        if (d > prev) {
            const double g = perSecond * (d - prev);
            amount::setNumber("current_count", amount::getInteger("current_count") + g);
            amount::setNumber("total_count", amount::getInteger("total_count") + g);
        }
        engine::log("早いよ！:%.1Lf * %.1f", static_cast<long double>(perSecond), d);
    };

    // Nothing below flushes: the whole pass reaches the disk in the one
    // flush at its end, which also clears "background_time", so a kill in
    // the middle leaves the absence to be settled once at the next launch.
    bool grown = false;
    for (int e = 1; e <= kRaidSlots; ++e) {
        const int u = store->getIntegerForKey(slotKey("raid_notice_time_%02d", e), 0);
        // Slot times rise with e; a missing, zero or falling one ends the raids.
        if (d <= u || u <= prev) {
            growToReturn();
            grown = true;
            break;
        }
        const int n = common::saturatingAdd(store->getIntegerForKey("raid_count", 0), 1);

        const double raidGrowth = perSecond * (u - prev);
        const double c = amount::getInteger("current_count") + raidGrowth;
        amount::setNumber("total_count", amount::getInteger("total_count") + raidGrowth);
        prev = u;

        const std::string date = getDateFormatString(static_cast<int64_t>(background) + u);
        auto record = [&](double lost) {
            amount::setNumber("current_count", c - lost);
            store->setStringForKey(slotKey("raid_datetime_%02d", n), date);
            store->setIntegerForKey("raid_count", n);
        };
        auto recordLoss = [&](double lost) {
            record(lost);
            amount::setNumber("raid_lost_total_count", amount::getInteger("raid_lost_total_count") + lost);
            amount::setNumber(slotKey("raid_lost_count_%02d", n), lost);
        };

        if (defence >= e) {
            record(0.0);
            store->setIntegerForKey(slotKey("beat_off_pattern_%02d", n), 2);
            store->setIntegerForKey(
                "beat_off_item_count",
                common::saturatingAdd(store->getIntegerForKey("beat_off_item_count", 0), 1));
            ++defended;
            engine::log("撃退+%d", defended);
        } else if (d >= u + 180.0) {
            const double lost = takeAttacks(c, 5);
            recordLoss(lost);
            store->setIntegerForKey(slotKey("beat_off_pattern_%02d", n), 1);
            engine::log("全滅-%Lf", static_cast<long double>(lost));
        } else {
            // Handed to the app, which makes the rest of its five attacks;
            // no later slot can have come while this one runs.
            if (d > u + 60.0) {
                const int s = static_cast<int>(d - u - 60.0) / 30;
                const double lost = takeAttacks(c, 1 + s);
                recordLoss(lost);
                store->setIntegerForKey("raid_attack", 4 - s);
                engine::log("損失-%Lf", static_cast<long double>(lost));
            } else {
                record(0.0);
                store->setIntegerForKey("raid_attack", 5);
                engine::log("ヒーロー見参-%d", n);
            }
            store->setIntegerForKey("raid_schedule", clampToInt(now));
            store->setBoolForKey("raid_now", true);
            growToReturn();
            grown = true;
            break;
        }
    }
    // Twelve slots all came (only with damaged slot times): the growth after the last.
    if (!grown) growToReturn();

    store->setIntegerForKey("defense_count", defence - defended);
    store->setIntegerForKey("background_time", 0);
    store->flush();
}

engine::ValueMap GameApp::getSettings() {
    return engine::FileUtils::getInstance()->getValueMapFromFile("settings.plist");
}
