#include "Core/GameManager.h"

#include "engine/base/user_default.h"

GameManager* GameManager::getInstance() {
    static GameManager* instance = new GameManager();
    return instance;
}

GameManager::GameManager() : store(engine::UserDefault::getInstance()) {}

// The engine may replace its store (a corrupt file moved aside, a test
// starting afresh): follow it rather than keep a stale handle.
engine::UserDefault* GameManager::currentStore() {
    store = engine::UserDefault::getInstance();
    return store;
}

bool GameManager::isBgmEnable() { return currentStore()->getBoolForKey("sim_bgm_enable", true); }

void GameManager::setBgmEnable(bool enable) {
    currentStore()->setBoolForKey("sim_bgm_enable", enable);
    currentStore()->flush();
}

bool GameManager::isSeEnable() { return currentStore()->getBoolForKey("sim_se_enable", true); }

void GameManager::setSeEnable(bool enable) {
    currentStore()->setBoolForKey("sim_se_enable", enable);
    currentStore()->flush();
}
