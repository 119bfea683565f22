// Raids on the class, shop, records and story tabs: invisible apart from the
// raid music, the home-tab badge and the defence banner. The raid's state is
// the store's; the timers are this layer's and end with the scene, and the
// next scene resumes from the store.
#include <climits>
#include <cstdint>
#include <ctime>
#include <string>

#include "Core/Amount.h"
#include "Core/Common.h"
#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/user_default.h"
#include "engine/nodes/animation_cache.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/action.h"
#include "engine/scene/notification_center.h"

namespace {

// The wait before an attack, so that one raid never runs two attack chains.
constexpr int kAttackWaitTag = 3001;
// One attack takes a tenth of the amount, in single precision as tuned.
constexpr float kAttackShare = 0.1f;
constexpr float kNextRaidDelay = 100.f;

int clampToInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

int64_t truncateAmount(double v) {
    if (!(v > 0)) return 0;
    if (v >= 9223372036854775808.0) return INT64_MAX;
    return static_cast<int64_t>(v);
}

bool isTabWithRaidTimer(int sceneId) {
    return sceneId >= Common::scene_id::chara && sceneId <= Common::scene_id::story;
}

}  // namespace

bool Common::raidAllowed() const {
    if (store->getBoolForKey("show_TrueEnding", false)) return true;
    return !store->getBoolForKey("boss_battle", false) &&
           !store->getBoolForKey("reincarnation_possible", false);
}

void Common::armRaidTimer(int sceneId) {
    if (!isTabWithRaidTimer(sceneId)) return;
    const bool trueEnding = store->getBoolForKey("show_TrueEnding", false);
    const bool tutorialEnd = store->getBoolForKey("tutorial_end", false);
    const bool bossBattle = store->getBoolForKey("boss_battle", false);
    if (!(trueEnding || (tutorialEnd && !bossBattle))) return;

    if (store->getBoolForKey("raid_now", false)) {
        scheduleOnce(&Common::moveEnemy, 0.5f);
        engine::log("敵襲撃中");
        return;
    }
    // 0 is "not armed" (the home screen never armed it, or the prestige
    // reset cleared it): read as a time it would be the epoch, a raid due
    // decades ago and a delay of minus the clock stored. Armed afresh.
    if (store->getIntegerForKey("raid_schedule", 0) == 0) {
        rearmRaidTimer(true);
        engine::log("初回！敵襲撃まで:%d秒", static_cast<int>(kNextRaidDelay));
        return;
    }
    // The raid keeps its absolute moment across scene changes.
    const int64_t now = engine::Clock::now();
    const int delay = clampToInt(static_cast<int64_t>(store->getIntegerForKey("raid_schedule_time", 0)) +
                                 (static_cast<int64_t>(store->getIntegerForKey("raid_schedule", 0)) - now));
    scheduleOnce(&Common::addEnemy, static_cast<float>(delay));
    store->setIntegerForKey("raid_schedule", clampToInt(now));
    store->setIntegerForKey("raid_schedule_time", delay);
    store->flush();
    engine::log("敵襲撃まで:%d秒", delay);
}

void Common::rearmRaidTimer(bool flush) {
    armNextRaid(kNextRaidDelay);
    store->setIntegerForKey("raid_schedule", clampToInt(engine::Clock::now()));
    store->setIntegerForKey("raid_schedule_time", static_cast<int>(kNextRaidDelay));
    if (flush) store->flush();
}

void Common::rearmRaidAfterReturn() {
    scheduleOnce(&Common::addEnemy, kNextRaidDelay);
    store->setIntegerForKey("raid_schedule", clampToInt(engine::Clock::now()));
    store->setIntegerForKey("raid_schedule_time", static_cast<int>(kNextRaidDelay));
    store->flush();
}

void Common::armNextRaid(float seconds) {
    // Exactly that long from now: a timer already pending would otherwise
    // keep its old moment while the store says another.
    unschedule(&Common::addEnemy);
    scheduleOnce(&Common::addEnemy, seconds);
}

void Common::addEnemy(float) {
    if (!raidAllowed()) return;
    if (store->getBoolForKey("raid_now", false)) {
        // A raid already runs (resumed after the time away): keep it going
        // rather than overwrite its record with a new one.
        moveEnemy(0);
        return;
    }
    Sounds::playBgm(4, true);
    addBatch(1);
    store->setBoolForKey("raid_now", true);
    const int n = clampToInt(static_cast<int64_t>(store->getIntegerForKey("raid_count", 0)) + 1);
    store->setIntegerForKey("raid_count", n);
    store->setIntegerForKey("raid_attack", 5);
    store->setStringForKey(engine::format("raid_datetime_%02d", n), getDateTimeString());
    store->flush();
    if (GameManager::getInstance()->sceneId == scene_id::record)
        engine::NotificationCenter::getInstance()->post("updateAttackStatus");
    scheduleOnce(&Common::moveEnemy, 5.f);
}

void Common::moveEnemy(float) {
    if (!raidAllowed()) return;
    if (getActionByTag(kAttackWaitTag)) return;  // the next attack is already on its way
    const uint32_t r = engine::Random::next() % 50;
    const float wait = static_cast<float>(r + 50) / 10.f;
    engine::Ref<engine::Sequence> attack = engine::Sequence::create(
        {engine::DelayTime::create(wait), engine::CallFunc::create([this] { enemyAttack(); })});
    attack->setTag(kAttackWaitTag);
    runAction(attack);
}

void Common::finishRaid(int pattern) {
    rearmRaidTimer(false);
    hideBatch(1);
    store->setBoolForKey("raid_now", false);
    const int n = store->getIntegerForKey("raid_count", 0);
    store->setIntegerForKey(engine::format("beat_off_pattern_%02d", n), pattern);
}

void Common::enemyAttack() {
    // A raid dropped meanwhile (the app went to the background) or ended by
    // another chain makes no attack.
    if (!store->getBoolForKey("raid_now", false)) {
        engine::log("enemyAttack: no raid is running");
        return;
    }
    const bool onRecords = GameManager::getInstance()->sceneId == scene_id::record;
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();

    const int defense = store->getIntegerForKey("defense_count", 0);
    if (defense >= 1) {
        finishRaid(beatoff_pattern::stopped_by_item);
        store->setIntegerForKey("defense_count", defense - 1);
        store->flush();
        enemyUseItem();
        Sounds::playBgm(1, true);
        if (onRecords) center->post("updateLostStatus");
        return;
    }

    const int attacks = clampToInt(static_cast<int64_t>(store->getIntegerForKey("raid_attack", 5)) - 1);
    store->setIntegerForKey("raid_attack", attacks);
    double loss = amount::getNumber("current_count") * static_cast<double>(kAttackShare);
    if (!(loss > 0)) loss = 0;
    subtractCurrentCount(truncateAmount(loss));
    // The records keep the untruncated loss.
    const int n = store->getIntegerForKey("raid_count", 0);
    const std::string lostKey = engine::format("raid_lost_count_%02d", n);
    amount::setNumber("raid_lost_total_count", amount::getNumber("raid_lost_total_count") + loss);
    amount::setNumber(lostKey, amount::getNumber(lostKey) + loss);
    store->flush();
    if (onRecords) center->post("updateLostStatus");

    if (attacks >= 1) {
        scheduleOnce(&Common::moveEnemy, 0.5f);
        return;
    }
    finishRaid(beatoff_pattern::gone_after_attacks);
    store->flush();
    Sounds::playBgm(1, true);
}

void Common::enemyUseItem() {
    engine::LayerColor* banner = defenseBanner.get();
    if (!banner) return;
    banner->stopAllActions();
    banner->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.2f), engine::ScaleTo::create(0.25f, 1.f, 1.f),
         engine::DelayTime::create(6.5f), engine::ScaleTo::create(0.25f, 1.f, 0.f)}));
    if (engine::Label* label = defenseBannerLabel.get()) {
        label->stopAllActions();
        label->setPosition(engine::Vec2(700, 12));
        label->runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.5f), engine::MoveTo::create(2.0f, engine::Vec2(200, 12)),
             engine::DelayTime::create(2.0f), engine::MoveTo::create(2.0f, engine::Vec2(-300, 12))}));
    }
}

std::string Common::getDateTimeString() {
    const std::time_t now = static_cast<std::time_t>(engine::Clock::now());
    std::tm local{};
    if (!localtime_r(&now, &local)) return "00/00 00:00";
    return engine::format("%02d/%02d %02d:%02d", local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min);
}

void Common::animationInit() {
    engine::AnimationCache* cache = engine::AnimationCache::getInstance();
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    auto walk = [](const std::string& a, const std::string& b) {
        engine::Ref<engine::Animation> animation = engine::Animation::create();
        animation->addSpriteFrameWithName(a);
        animation->addSpriteFrameWithName(b);
        animation->setDelayPerUnit(0.5f);
        animation->setRestoreOriginalFrame(true);
        return animation;
    };
    for (int klass = 1; klass <= 12; ++klass) {
        const int levels = store->getIntegerForKey(engine::format("class%02d_level", klass), 1);
        for (int level = 1; level <= levels; ++level) {
            const std::string name = engine::format("class%02d_lv%02d_walk", klass, level);
            if (cache->hasAnimation(name)) continue;
            const std::string a = engine::format("%02dchara_lv%02da.png", klass, level);
            // No level beyond the pictures there are: a corrupt level count
            // must not make millions of empty animations.
            if (!frames->getSpriteFrameByName(a)) break;
            cache->addAnimation(walk(a, engine::format("%02dchara_lv%02db.png", klass, level)), name);
        }
    }
    cache->addAnimation(walk("enemy00.png", "enemy01.png"), "enemy_walk");
    cache->addAnimation(walk("enemy00.png", "enemy01.png"), "enemy_attack");
}
