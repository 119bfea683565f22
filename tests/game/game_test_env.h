// The plumbing the game's test fixtures share: a directory of the test's own,
// a fresh platform (empty save store, chosen resource paths, fixed clock,
// seeded random source, silent audio engine, reset director) and the helpers
// that drive it as a player would. Each fixture keeps what is its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "Core/GameManager.h"
#include "Core/LoadingScene.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/clock.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/user_default.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/notification_center.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui_helper.h"

class GameTestEnv : public ::testing::Test {
protected:
    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
    static GameManager* game() { return GameManager::getInstance(); }
    static engine::Director* director() { return engine::Director::getInstance(); }
    static engine::NotificationCenter* center() { return engine::NotificationCenter::getInstance(); }

    // dir_ becomes an empty TEST_BINARY_DIR/<group>/<Suite.Test> with the
    // subdirectories; slashes of parameterised names would nest, so they
    // become underscores.
    void makeTestDir(const char* group, std::initializer_list<const char*> subdirs = {}) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = std::filesystem::path(TEST_BINARY_DIR) / group / name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        for (const char* sub : subdirs) std::filesystem::create_directories(dir_ / sub);
    }

    // The platform as a fresh launch on the desktop finds it, saving into
    // `savePath` and reading resources from `searchPaths`.
    static void resetPlatform(const std::filesystem::path& savePath,
                              const std::vector<std::string>& searchPaths, int64_t now) {
        director()->reset();
        engine::UserDefault::destroyInstance();
        files()->setWritablePath(savePath.string());
        files()->setSearchPaths(searchPaths);
        engine::Clock::setFixed(now);
        engine::Random::seed(7);
        engine::AudioEngine::getInstance()->reset();
        game()->platform = 1;
        game()->sceneId = 0;
    }

    // Undoes resetPlatform and removes the test's directory.
    void restorePlatform() {
        director()->reset();
        engine::UserDefault::destroyInstance();
        engine::AudioEngine::getInstance()->reset();
        engine::Clock::useSystem();
        game()->platform = 1;
        game()->sceneId = 0;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Every sheet the loading scene loads, into the frame cache.
    static void loadSheets() {
        for (const std::string& sheet : LoadingScene::sheetPaths())
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }

    // Runs the scene now: entered, its transition finished.
    static void runNow(engine::Scene* scene) {
        if (director()->getRunningScene())
            director()->replaceScene(scene);
        else
            director()->runWithScene(scene);
        if (director()->hasPendingScene()) director()->step(0);
    }
    // The scene's first child that is a T, or null.
    template <class T>
    static T* layerOf(engine::Scene* scene) {
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren())
            if (auto* layer = dynamic_cast<T*>(child.get())) return layer;
        return nullptr;
    }

    // Steps the director in 1/60 s steps for about `seconds`.
    static void run(double seconds) {
        const int steps = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < steps; ++i) director()->step(1.0f / 60.0f);
    }
    static void stepMicros(int64_t us) { director()->stepMicros(us); }

    // A touch began and ended at the centre of the node.
    static void tap(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        tapAt(engine::ui::worldCenterOf(node));
    }
    static void tapAt(const engine::Vec2& p) {
        director()->getEventDispatcher()->dispatchTouch(engine::TouchPhase::Began, p);
        director()->getEventDispatcher()->dispatchTouch(engine::TouchPhase::Ended, p);
    }

    // Captured log lines that contain the fragment.
    static int countLines(const engine::LogCapture& log, const std::string& fragment) {
        int n = 0;
        for (const auto& l : log.lines())
            if (l.find(fragment) != std::string::npos) ++n;
        return n;
    }

    static bool endsWith(const std::string& s, const std::string& suffix) {
        return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
    // How often effect n was played since the last clearSounds().
    static int effectCount(int n) {
        engine::RecordingAudioBackend* rec = engine::AudioEngine::getInstance()->recorder();
        if (!rec) return 0;
        const std::string suffix = "se_" + std::to_string(n) + ".mp3";
        int count = 0;
        for (const auto& call : rec->callsOf("playEffect"))
            if (endsWith(call.path, suffix)) ++count;
        return count;
    }
    static void clearSounds() {
        if (engine::RecordingAudioBackend* rec = engine::AudioEngine::getInstance()->recorder()) rec->clear();
    }

    std::filesystem::path dir_;
};
