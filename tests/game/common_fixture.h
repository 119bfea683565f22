// A fresh platform for tests of the base scene layer: an empty save store in
// a directory of its own, the bundled resources, a fixed clock, a seeded
// random source, a silent audio engine and a reset director. Scenes are
// minimal Common-derived layers built for a chosen scene id.
//
// When the bundled resources lack a layout that Common loads, a small
// stand-in with the widget names Common needs is written into an overlay
// directory searched before the resources.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Core/Common.h"
#include "Core/GameManager.h"
#include "engine/audio_engine.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/notification_center.h"
#include "engine/random.h"
#include "engine/ui/ui_helper.h"
#include "engine/user_default.h"

// 2026-01-01 00:00:00 UTC.
constexpr int64_t kCommonEpoch = 1767225600;

// The smallest scene on Common: what a scene's factory would build.
class TestLayer : public Common {
public:
    TestLayer() = default;
    const char* getClassName() const override { return "TestLayer"; }
};

inline engine::Ref<engine::Scene> makeTestScene(TestLayer** out = nullptr) {
    engine::Ref<engine::Scene> scene = engine::Scene::create();
    engine::Ref<TestLayer> layer = engine::createNode<TestLayer>();
    scene->addChild(layer);
    if (out) *out = layer.get();
    return scene;
}

class CommonFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = std::filesystem::path(TEST_BINARY_DIR) / "common-tests" / name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "save");
        std::filesystem::create_directories(dir_ / "overlay" / "cocostudio");
        writeMissingLayouts();

        engine::Director::getInstance()->reset();
        engine::UserDefault::destroyInstance();
        files()->setWritablePath((dir_ / "save").string());
        files()->setSearchPaths({(dir_ / "overlay").string(), TEST_RESOURCES});
        engine::Clock::setFixed(kCommonEpoch);
        engine::Random::seed(7);
        engine::AudioEngine::getInstance()->reset();
        game()->platform = 1;
        game()->sceneId = 0;
        for (int id = 1; id <= 5; ++id) Common::setSceneFactory(id, nullptr);
    }

    void TearDown() override {
        engine::Director::getInstance()->reset();
        for (int id = 1; id <= 5; ++id) Common::setSceneFactory(id, nullptr);
        engine::UserDefault::destroyInstance();
        engine::AudioEngine::getInstance()->reset();
        engine::Clock::useSystem();
        game()->platform = 1;
        game()->sceneId = 0;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
    static GameManager* game() { return GameManager::getInstance(); }
    static engine::Director* director() { return engine::Director::getInstance(); }
    static engine::NotificationCenter* center() { return engine::NotificationCenter::getInstance(); }

    // Sets the scene id, builds a test scene and runs it; the layer lives
    // as long as the running scene.
    TestLayer* runScene(int sceneId) {
        game()->sceneId = sceneId;
        TestLayer* layer = nullptr;
        engine::Ref<engine::Scene> scene = makeTestScene(&layer);
        if (director()->getRunningScene())
            director()->replaceScene(scene);
        else
            director()->runWithScene(scene);
        if (director()->hasPendingScene()) director()->step(0);
        return layer;
    }

    // The test scene's layer in the running scene, or null.
    static TestLayer* runningLayer() {
        engine::Scene* scene = director()->getRunningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren())
            if (auto* layer = dynamic_cast<TestLayer*>(child.get())) return layer;
        return nullptr;
    }

    // Registers test scenes for the tab ids; counts the scenes built.
    void registerTabScenes() {
        for (int id = 1; id <= 5; ++id)
            Common::setSceneFactory(id, [this, id] {
                built_.push_back(id);
                builtWithSceneId_.push_back(game()->sceneId);
                return makeTestScene();
            });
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
        const engine::Vec2 p = engine::ui::worldCenterOf(node);
        tapAt(p);
    }
    static void tapAt(const engine::Vec2& p) {
        director()->getEventDispatcher()->dispatchTouch(engine::TouchPhase::Began, p);
        director()->getEventDispatcher()->dispatchTouch(engine::TouchPhase::Ended, p);
    }

    // How often effect n was played since the last clearSounds().
    static int effectCount(int n) {
        engine::RecordingAudioBackend* rec = engine::AudioEngine::getInstance()->recorder();
        if (!rec) return 0;
        const std::string suffix = "se_" + std::to_string(n) + ".mp3";
        int count = 0;
        for (const auto& call : rec->callsOf("playEffect"))
            if (call.path.size() >= suffix.size() &&
                call.path.compare(call.path.size() - suffix.size(), suffix.size(), suffix) == 0)
                ++count;
        return count;
    }
    static std::vector<std::string> musicPlayed() {
        std::vector<std::string> paths;
        if (engine::RecordingAudioBackend* rec = engine::AudioEngine::getInstance()->recorder())
            for (const auto& call : rec->callsOf("playMusic")) paths.push_back(call.path);
        return paths;
    }
    static void clearSounds() {
        if (engine::RecordingAudioBackend* rec = engine::AudioEngine::getInstance()->recorder()) rec->clear();
    }

    std::vector<int> built_;
    std::vector<int> builtWithSceneId_;
    std::filesystem::path dir_;

private:
    void writeLayout(const std::string& name, const std::string& json) {
        if (std::filesystem::exists(std::filesystem::path(TEST_RESOURCES) / "cocostudio" / name)) return;
        std::ofstream(dir_ / "overlay" / "cocostudio" / name) << json;
    }

    void writeMissingLayouts() {
        writeLayout("Header.json", R"({"class":"Layout","name":"header","size":[640,140],"children":[
            {"class":"Layout","name":"layoutHeader","size":[640,140],"children":[
              {"class":"Button","name":"btnFl","position":[60,70],"size":[100,100],"visible":false},
              {"class":"Button","name":"btnApp","position":[580,70],"size":[100,100],"visible":false}]}]})");
        writeLayout("Footer.json", R"({"class":"Layout","name":"footer","size":[640,120],"children":[
            {"class":"Layout","name":"layoutFooter","size":[640,120],"children":[
              {"class":"Button","name":"btnHome","position":[64,60],"size":[128,120]},
              {"class":"Button","name":"btnChara","position":[192,60],"size":[128,120]},
              {"class":"Button","name":"btnShop","position":[320,60],"size":[128,120]},
              {"class":"Button","name":"btnRecord","position":[448,60],"size":[128,120]},
              {"class":"Button","name":"btnRecommend","position":[576,60],"size":[128,120]}]}]})");
        writeLayout("DialogNormal.json",
                    R"({"class":"Layout","name":"dialogNormal","size":[640,1136],"children":[
            {"class":"ImageView","name":"imgDialog","position":[320,568],"size":[560,400],"children":[
              {"class":"ImageView","name":"imgLabel","position":[280,370],"size":[400,60]},
              {"class":"Button","name":"btnClose","position":[530,370],"size":[60,60]},
              {"class":"Button","name":"btnYes","position":[150,60],"size":[200,80]},
              {"class":"Button","name":"btnNo","position":[410,60],"size":[200,80]}]}]})");
    }
};
