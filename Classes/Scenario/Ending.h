// The two ending cut-scenes, on the opening's mechanism (CutScene), scene
// id 6:
//   type 1, the normal ending: "ccbItems/Ending.ccbi" (root class "Ending"),
//           script settings ending.scenario, a phone chat (message n shows
//           script step n + 3), music "sounds/bgm/end1.mp3";
//   type 2, the true ending: "ccbItems/TrueEnding.ccbi" (classes "Ending" and
//           "fireNode"), script settings trueEnding.scenario, the fire effect
//           on the timeline's upitem (burning from step 2 to step 4), the
//           credits (settings trueEnding.credits) in every label of its
//           textLayer, music end2, end3 and the end roll.
// Any type other than 2 plays the normal ending.
//
// Its end ("callbackWhiteOut"), through a 2.0 s black fade and then the
// game's music:
//   from the game (after the boss): records the ending ("show_ending" and
//     GameManager::normalEndingSeen, or "show_TrueEnding"), clears
//     "boss_battle", sets "reincarnation_possible", flushes and goes home;
//   a replay (from the story tab): back to the story tab, no save key changes;
//   pushed over another scene (the debug scene): the records as above, then
//   back to that scene (CutScene::returnToCoveredScene).
#pragma once

#include "Core/FxNode.h"
#include "Scenario/CutScene.h"
#include "engine/base/ref.h"
#include "engine/scene/scene.h"

namespace Scenario {

class Ending : public CutScene {
public:
    static constexpr const char* kNormalTimeline = "ccbItems/Ending.ccbi";
    static constexpr const char* kTrueTimeline = "ccbItems/TrueEnding.ccbi";

    // Callers set GameManager::sceneId to 6 first. The boss fight:
    //   type = "reincarnation_cnt" == 12 ? 2 : 1, fromGame true.
    static engine::Ref<engine::Scene> createScene(int type, bool fromGame);
    static engine::Ref<Ending> create();

    Ending();
    ~Ending() override;
    const char* getClassName() const override { return "Ending"; }
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool init() override;

    // Play one step of the normal or the true ending.
    void NomalEnding(int step);
    void TrueEnding(int step);

    // The sequences and sounds of the normal ending's steps ("animeEnd"
    // and null outside 1 to 12), and the true ending's sequences
    // ("animeEnd" outside 1 to 30).
    static const char* normalSequenceOfStep(int step);
    static const char* normalSoundOfStep(int step);
    static const char* trueSequenceOfStep(int step);

    int messageStep(int n) const override;
    void playStep(int step) override;
    void __callbackWhiteOut(engine::Node* node) override;

    engine::Weak<Fx::FxNode> fireNode;
    int endingType = 1;
    bool fromGame = false;
};

}  // namespace Scenario
