// A fresh platform for each test of the game core: an empty save store in a
// directory of its own, that directory as the only resource path, a fixed
// clock, a seeded random source and a reset director.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/clock.h"
#include "engine/base/file_utils.h"
#include "engine/base/random.h"
#include "engine/base/user_default.h"
#include "engine/scene/director.h"
#include "game_test_env.h"

// 2026-01-01 00:00:00 UTC, 09:00 in Japan.
constexpr int64_t kNewYear = 1767225600;

// Epoch seconds of a Japan-time moment on 1 January 2026.
constexpr int64_t japanTimeOnNewYear(int h, int m, int s = 0) {
    return kNewYear - 32400 + h * 3600 + m * 60 + s;
}

class CoreFixture : public GameTestEnv {
protected:
    void SetUp() override {
        makeTestDir("core-tests");
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(dir_.string());
        engine::FileUtils::getInstance()->setSearchPaths({dir_.string()});
        engine::Director::getInstance()->reset();
        engine::Clock::setFixed(kNewYear);
        engine::Random::seed(7);
    }

    void TearDown() override {
        engine::Director::getInstance()->reset();
        engine::UserDefault::destroyInstance();
        engine::Clock::useSystem();
    }

    // Flushes, closes and opens the store again, as a new process would.
    void restart() {
        store()->flush();
        engine::UserDefault::destroyInstance();
    }

    void writeResource(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
    }

    // A settings.plist with the boost factors the settlement reads.
    void writeBoostSettings(const std::string& id, const std::string& effectMag) {
        writeResource("settings.plist",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<plist version=\"1.0\"><dict><key>item</key><dict><key>boost</key><dict>"
                      "<key>" +
                          id + "</key><dict><key>effect_mag</key><real>" + effectMag +
                          "</real></dict></dict></dict></dict></plist>\n");
    }
};
