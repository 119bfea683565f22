// A fresh platform for tests of the base scene layer: an empty save store in
// a directory of its own, the bundled resources, a fixed clock, a seeded
// random source, a silent audio engine and a reset director. Scenes are
// minimal Common-derived layers built for a chosen scene id.
//
// When the bundled resources lack a layout that Common loads, a small
// stand-in with the widget names Common needs is written into an overlay
// directory searched before the resources.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Core/Common.h"
#include "engine/audio/audio_engine.h"
#include "game_test_env.h"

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

class CommonFixture : public GameTestEnv {
protected:
    void SetUp() override {
        makeTestDir("common-tests", {"save", "overlay/cocostudio"});
        writeMissingLayouts();
        resetPlatform(dir_ / "save", {(dir_ / "overlay").string(), TEST_RESOURCES}, kCommonEpoch);
        for (int id = 1; id <= 5; ++id) Common::setSceneFactory(id, nullptr);
    }

    void TearDown() override {
        restorePlatform();
        for (int id = 1; id <= 5; ++id) Common::setSceneFactory(id, nullptr);
    }

    // Sets the scene id, builds a test scene and runs it; the layer lives
    // as long as the running scene.
    TestLayer* runScene(int sceneId) {
        game()->sceneId = sceneId;
        TestLayer* layer = nullptr;
        engine::Ref<engine::Scene> scene = makeTestScene(&layer);
        runNow(scene);
        return layer;
    }

    // The test scene's layer in the running scene, or null.
    static TestLayer* runningLayer() { return layerOf<TestLayer>(director()->getRunningScene()); }

    // Registers test scenes for the tab ids; counts the scenes built.
    void registerTabScenes() {
        for (int id = 1; id <= 5; ++id)
            Common::setSceneFactory(id, [this, id] {
                built_.push_back(id);
                builtWithSceneId_.push_back(game()->sceneId);
                return makeTestScene();
            });
    }

    static std::vector<std::string> musicPlayed() {
        std::vector<std::string> paths;
        if (engine::RecordingAudioBackend* rec = engine::AudioEngine::getInstance()->recorder())
            for (const auto& call : rec->callsOf("playMusic")) paths.push_back(call.path);
        return paths;
    }

    std::vector<int> built_;
    std::vector<int> builtWithSceneId_;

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
