// The opening cut-scene: "ccbItems/Opening.ccbi" (root class "Opening"),
// script settings prologue.scenario, scene id 6. Steps 1 to 24 play
// "anime0101" ... "anime0306" (step 19 repeats "anime0301"); any other step,
// or a step the script lacks, plays "animeEnd". Chat messages 1 to 8 show
// script steps 7, 9, 10, ..., 15.
//
// Its end ("callbackWhiteOut"): the first time it sets "show_prologue" and
// goes home; once watched (a replay from the story tab) it goes back to the
// story tab. Either way through a 2.0 s fade via (62, 32, 4), then the
// game's music.
#pragma once

#include "Scenario/CutScene.h"
#include "engine/base/ref.h"
#include "engine/scene/scene.h"

namespace Scenario {

class Prologue : public CutScene {
public:
    static constexpr const char* kTimeline = "ccbItems/Opening.ccbi";

    // Callers set GameManager::sceneId to 6 first.
    static engine::Ref<engine::Scene> createScene();
    static engine::Ref<Prologue> create();

    Prologue();
    ~Prologue() override;
    const char* getClassName() const override { return "Prologue"; }
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool init() override;

    // The sequence of an opening step ("animeEnd" outside 1 to 24).
    static const char* sequenceOfStep(int step);
    // Its sound effect, or null.
    static const char* soundOfStep(int step);

    int messageStep(int n) const override;
    void playStep(int step) override;
    void __callbackWhiteOut(engine::Node* node) override;
};

}  // namespace Scenario
