// The story scenes on the bundled resources, as the launch leaves them:
// every sheet the loading scene loads is in the frame cache and the tab
// scenes are registered. Helpers run a cut-scene, tap through it and read
// what the running scene is.
#pragma once

#include <string>
#include <vector>

#include "Core/LoadingScene.h"
#include "Core/TabScenes.h"
#include "Scenario/Ending.h"
#include "Scenario/Prologue.h"
#include "Scenario/StoryScene.h"
#include "Scenes/MainScene.h"
#include "common_fixture.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/transition.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_helper.h"

class StoryFixture : public CommonFixture {
protected:
    void SetUp() override {
        CommonFixture::SetUp();
        loadSheets();
        ::registerTabScenes();
        game()->normalEndingSeen = false;
        store()->setIntegerForKey("reincarnation_cnt", 8);
        store()->flush();
    }
    void TearDown() override {
        game()->normalEndingSeen = false;
        CommonFixture::TearDown();
    }

    // The first Common layer of the running scene (of the incoming scene
    // during a transition), or null.
    static Common* runningCommon() {
        engine::Scene* scene = director()->getRunningScene();
        if (auto* fade = dynamic_cast<engine::TransitionScene*>(scene)) scene = fade->getInScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren())
            if (auto* layer = dynamic_cast<Common*>(child.get())) return layer;
        return nullptr;
    }
    static std::string runningClass() {
        Common* layer = runningCommon();
        return layer ? layer->getClassName() : "";
    }
    template <class T>
    static T* running() {
        return dynamic_cast<T*>(runningCommon());
    }

    Scenario::Prologue* runPrologue() {
        game()->sceneId = Common::scene_id::cutscene;
        runNow(Scenario::Prologue::createScene());
        return running<Scenario::Prologue>();
    }
    Scenario::Ending* runEnding(int type, bool fromGame) {
        game()->sceneId = Common::scene_id::cutscene;
        runNow(Scenario::Ending::createScene(type, fromGame));
        return running<Scenario::Ending>();
    }
    StoryScene* runStory() {
        game()->sceneId = Common::scene_id::story;
        runNow(StoryScene::createScene());
        return running<StoryScene>();
    }

    static void tapScreen() { tapAt(engine::Vec2(320, 568)); }

    // Taps whenever the cut-scene takes a tap, until it leaves (or gives up
    // after `seconds`); returns the number of taps.
    static int tapThrough(Scenario::CutScene* scene, double seconds = 300) {
        engine::Weak<Scenario::CutScene> cut(scene);
        int taps = 0;
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            Scenario::CutScene* s = cut.get();
            if (!s || s->isLeaving()) break;
            if (s->touchReady) {
                tapScreen();
                ++taps;
            }
            director()->step(1.0f / 60.0f);
        }
        return taps;
    }

    // The running sequence of the cut-scene's timeline ("" when none).
    static std::string runningSequence(Scenario::CutScene* scene) {
        Scenario::TimelineScenario* root = scene ? scene->timeline.get() : nullptr;
        engine::AnimationManager* manager = root ? root->mAnimationManager.get() : nullptr;
        return manager ? manager->getRunningSequenceName() : "";
    }

    // The paths of music started, with their loop flags.
    static std::vector<std::pair<std::string, bool>> musicCalls() {
        std::vector<std::pair<std::string, bool>> out;
        if (engine::RecordingAudioBackend* rec = engine::AudioEngine::getInstance()->recorder())
            for (const auto& call : rec->callsOf("playMusic")) out.emplace_back(call.path, call.loop);
        return out;
    }
    static int callCount(const std::string& op) {
        engine::RecordingAudioBackend* rec = engine::AudioEngine::getInstance()->recorder();
        return rec ? static_cast<int>(rec->callsOf(op).size()) : 0;
    }
    static int effectsOf(const std::string& suffix) {
        engine::RecordingAudioBackend* rec = engine::AudioEngine::getInstance()->recorder();
        int n = 0;
        if (rec)
            for (const auto& call : rec->callsOf("playEffect"))
                if (endsWith(call.path, suffix)) ++n;
        return n;
    }
};
