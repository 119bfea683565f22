// A fresh platform for tests of the tutorial and the in-scene scenario
// player: an empty save store in a directory of its own, the bundled
// resources, a fixed clock, a seeded random source, a silent audio engine
// and a reset director. Scenes are minimal Common-derived layers built for
// a chosen scene id; scripts can be given to a layer in place of the
// bundled ones.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "Core/Common.h"
#include "Core/GameManager.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/user_default.h"
#include "engine/nodes/label.h"
#include "engine/scene/director.h"
#include "engine/scene/notification_center.h"
#include "engine/ui/ui_helper.h"
#include "game_test_env.h"

// 2026-01-01 00:00:00 UTC.
constexpr int64_t kScenarioEpoch = 1767225600;

class ScenarioLayerUnderTest : public Common {
public:
    ScenarioLayerUnderTest() = default;
    const char* getClassName() const override { return "ScenarioLayerUnderTest"; }
};

class ScenarioFixture : public GameTestEnv {
protected:
    void SetUp() override {
        makeTestDir("scenario-tests", {"save"});
        resetPlatform(dir_ / "save", {TEST_RESOURCES}, kScenarioEpoch);
        game()->leftCharacter.clear();
        game()->rightCharacter.clear();
        for (int id = 1; id <= 5; ++id) Common::setSceneFactory(id, nullptr);
    }

    void TearDown() override {
        restorePlatform();
        for (int id = 1; id <= 5; ++id) Common::setSceneFactory(id, nullptr);
        game()->leftCharacter.clear();
        game()->rightCharacter.clear();
    }

    static engine::EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    // Sets the scene id, builds a scene with one test layer and runs it.
    ScenarioLayerUnderTest* runScene(int sceneId) {
        game()->sceneId = sceneId;
        engine::Ref<engine::Scene> scene = engine::Scene::create();
        engine::Ref<ScenarioLayerUnderTest> layer = engine::createNode<ScenarioLayerUnderTest>();
        scene->addChild(layer);
        runNow(scene);
        return layer.get();
    }

    // A script of numbered lines "1", "2", ... in the given order.
    static engine::ValueMap script(std::initializer_list<engine::ValueMap> lines) {
        engine::ValueMap out;
        int n = 1;
        for (const engine::ValueMap& line : lines) out[std::to_string(n++)] = line;
        return out;
    }
    // Puts the script at scenario.<klass>.<number> of the layer's game data.
    static void giveScript(Common* layer, int klass, int number, const engine::ValueMap& lines) {
        engine::ValueMap scenario;
        auto it = layer->settings.find("scenario");
        if (it != layer->settings.end()) scenario = it->second.asValueMap();
        engine::ValueMap byNumber;
        auto k = scenario.find(std::to_string(klass));
        if (k != scenario.end()) byNumber = k->second.asValueMap();
        byNumber[std::to_string(number)] = lines;
        scenario[std::to_string(klass)] = byNumber;
        layer->settings["scenario"] = scenario;
    }

    // A touch began and ended at the point (default: the screen's middle).
    static void tapAt(const engine::Vec2& p = engine::Vec2(320, 700)) {
        dispatcher()->dispatchTouch(engine::TouchPhase::Began, p);
        dispatcher()->dispatchTouch(engine::TouchPhase::Ended, p);
    }

    static engine::Node* scenarioRoot(Common* layer) {
        return layer->getChildByTag(Common::node_tag::scenario_layer);
    }
    static engine::Node* skipButton(Common* layer) {
        engine::ui::Widget* box = layer->imgTextBox.get();
        return box ? box->getChildByTag(Common::node_tag::skip_button) : nullptr;
    }
    // The text label in the text box (the one child that is a label).
    static engine::Label* textLabel(Common* layer) {
        engine::ui::Widget* box = layer->imgTextBox.get();
        if (!box) return nullptr;
        for (const auto& child : box->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child.get())) return label;
        return nullptr;
    }
    static int textLabelCount(Common* layer) {
        engine::ui::Widget* box = layer->imgTextBox.get();
        int n = 0;
        if (box)
            for (const auto& child : box->getChildren())
                if (dynamic_cast<engine::Label*>(child.get())) ++n;
        return n;
    }
    static engine::Node* picture(Common* layer, const std::string& name) {
        engine::Node* root = scenarioRoot(layer);
        return root ? root->getChildByName(name) : nullptr;
    }

    // Sound calls recorded since the last clearSounds().
    static std::vector<engine::RecordingAudioBackend::Call> soundCalls(const std::string& op) {
        if (engine::RecordingAudioBackend* rec = engine::AudioEngine::getInstance()->recorder())
            return rec->callsOf(op);
        return {};
    }
    static int musicCount(int n) {
        int count = 0;
        for (const auto& call : soundCalls("playMusic"))
            if (endsWith(call.path, "bgm_" + std::to_string(n) + ".mp3")) ++count;
        return count;
    }
};
