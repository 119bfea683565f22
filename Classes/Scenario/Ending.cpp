/*
 * Picks one of two endings by endingType and supplies what the shared cut-scene mechanism asks
 * for: the timeline file, the sequence and sound of a step, the step behind a chat message and the
 * way out. createScene stores the type and fromGame on the layer, onEnter loads the timeline for
 * that type, and onEnterTransitionDidFinish starts music and script. From then on playStep turns
 * step numbers into sequences through the tables until "animeEnd" leads to __callbackWhiteOut,
 * which writes the records and changes the scene.
 */
#include "Scenario/Ending.h"

#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "Scenario/StoryScene.h"
#include "Scenes/MainScene.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/label.h"

namespace Scenario {

namespace {

const char* const kPirorin = "sounds/se/pirorin.mp3";
const char* const kLine = "sounds/se/line.mp3";
const char* const kChime = "sounds/se/chime.mp3";
const char* const kEnd1 = "sounds/bgm/end1.mp3";
const char* const kEnd2 = "sounds/bgm/end2.mp3";
const char* const kEnd3 = "sounds/bgm/end3.mp3";
const char* const kEndRoll = "sounds/bgm/endroll.mp3";

struct StepEntry {
    // Null for a silent step.
    const char* sound;
    const char* sequence;
};

// Normal ending, steps 1 to 12 (it has no "anime0103").
const StepEntry kNormalSteps[] = {
    {nullptr, "anime0101"}, {nullptr, "anime0102"}, {kPirorin, "anime0104"}, {kLine, "anime0202"},
    {kLine, "anime0203"},   {kLine, "anime0204"},   {kLine, "anime0205"},    {kLine, "anime0206"},
    {kLine, "anime0207"},   {kLine, "anime0208"},   {nullptr, "anime0301"},  {kChime, "anime0302"},
};
// Taken from the table, so the range checks below follow when an entry is added or removed.
const int kNormalStepCount = static_cast<int>(sizeof(kNormalSteps) / sizeof(kNormalSteps[0]));

// True ending, steps 1 to 30 (the names skip 0205, 0302 and 0315).
const char* const kTrueSteps[] = {
    "anime0101", "anime0102", "anime0103", "anime0201", "anime0202", "anime0203", "anime0204", "anime0206",
    "anime0301", "anime0303", "anime0304", "anime0305", "anime0306", "anime0307", "anime0308", "anime0309",
    "anime0310", "anime0311", "anime0312", "anime0313", "anime0314", "anime0316", "anime0317", "anime0318",
    "anime0401", "anime0402", "anime0501", "anime0502", "anime0503", "anime0601",
};
const int kTrueStepCount = static_cast<int>(sizeof(kTrueSteps) / sizeof(kTrueSteps[0]));

}  // namespace

engine::Ref<engine::Scene> Ending::createScene(int type, bool fromGame) {
    engine::log("Ending::createScene");
    engine::Ref<engine::Scene> scene = engine::Scene::create();
    engine::Ref<Ending> layer = create();
    if (!layer) return scene;
    // playStep acts on 1 and 2 only, so any other type, say 3, becomes 1 here; otherwise no step
    // would ever play.
    if (type != 1 && type != 2) {
        engine::log("Ending: no ending of type %d: the normal ending", type);
        type = 1;
    }
    // Set after create(), so init() can't depend on the type; work that does waits for onEnter.
    layer->endingType = type;
    layer->fromGame = fromGame;
    scene->addChild(layer);
    return scene;
}

engine::Ref<Ending> Ending::create() { return engine::createNode<Ending>(); }

Ending::Ending() : CutScene("Ending", "ending", -100) {}

Ending::~Ending() = default;

bool Ending::init() { return initCutScene(); }

// Loads before the fade-in ends, so the timeline is already there when onEnterTransitionDidFinish
// starts the script.
void Ending::onEnter() {
    CutScene::onEnter();
    if (endingType == 2) {
        Sounds::preloadBgm(kEnd2);
        Sounds::preloadBgm(kEnd3);
        Sounds::preloadBgm(kEndRoll);
        if (!loadTimeline(kTrueTimeline, {"Ending", "fireNode"})) return;
        TimelineScenario* root = timeline.get();
        engine::Sprite* upitem = root ? root->upitem.get() : nullptr;
        engine::Ref<Fx::FxNode> fire = Fx::FxNodeCreator::createFireNode();
        // Without the effect or its parent the ending still plays; TrueEnding checks for a null
        // fireNode.
        if (!fire || !upitem) {
            engine::log("Ending: no fire effect for the true ending");
            return;
        }
        fire->setName("fireNode");
        fire->setPosition(engine::Vec2(360, 20));
        upitem->addChild(fire);
        // A weak reference: upitem owns the effect from here on.
        fireNode = fire;
        return;
    }
    Sounds::preloadSe(kPirorin);
    Sounds::preloadSe(kLine);
    Sounds::preloadSe(kChime);
    Sounds::preloadBgm(kEnd1);
    // The chat list sits inside the timeline's lineLayer, so it is made only after a successful
    // load.
    if (loadTimeline(kNormalTimeline, {"Ending"})) createLineList();
}

void Ending::onEnterTransitionDidFinish() {
    CutScene::onEnterTransitionDidFinish();
    if (endingType == 2) {
        Sounds::playBgm(kEnd2, true);
        TimelineScenario* root = timeline.get();
        if (engine::Layer* credits = root ? root->textLayer.get() : nullptr) {
            const std::string text = engine::lookup(settings, {"trueEnding", "credits"}).asString();
            for (const auto& child : credits->getChildren()) {
                auto* label = dynamic_cast<engine::Label*>(child.get());
                // Children that are not labels are left alone.
                if (!label) continue;
                label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
                label->setScale(0.7f);
                label->setLineHeight(static_cast<float>(getLineHeight(28, 3)));
                label->setString(text);
            }
        }
    } else {
        Sounds::playBgm(kEnd1, true);
    }
    // The script section follows the type.
    scriptSection_ = endingType == 2 ? "trueEnding" : "ending";
    // Comes last because it starts the script, which needs scriptSection_; the constructor set
    // "ending" for both types.
    beginCutScene();
}

void Ending::onExit() {
    removeStepListener();
    CutScene::onExit();
}

const char* Ending::normalSequenceOfStep(int step) {
    // Steps count from 1 and the table from 0: step 3 reads entry 2, "anime0104". Step 0 or 13
    // gives "animeEnd".
    return step >= 1 && step <= kNormalStepCount ? kNormalSteps[step - 1].sequence : "animeEnd";
}

const char* Ending::normalSoundOfStep(int step) {
    return step >= 1 && step <= kNormalStepCount ? kNormalSteps[step - 1].sound : nullptr;
}

const char* Ending::trueSequenceOfStep(int step) {
    return step >= 1 && step <= kTrueStepCount ? kTrueSteps[step - 1] : "animeEnd";
}

// Message 1 shows step 4 and message 8 shows step 11; 0 means no message.
int Ending::messageStep(int n) const { return n >= 1 && n <= 8 ? n + 3 : 0; }

void Ending::playStep(int step) {
    if (endingType == 2)
        TrueEnding(step);
    else if (endingType == 1)
        NomalEnding(step);
}

void Ending::NomalEnding(int step) {
    if (const char* sound = normalSoundOfStep(step)) Sounds::playSE(sound);
    runTimelineAnime(normalSequenceOfStep(step));
}

// Cues tied to step numbers surround the sequence: fire from step 2 to step 4, silence from step
// 24, kEnd3 from step 26. Inserting a step into kTrueSteps shifts these numbers, so they must be
// changed with it.
void Ending::TrueEnding(int step) {
    Fx::FxNode* fire = fireNode.get();
    if (step == 2 && fire) fire->startParticle();
    if (step == 4 && fire) fire->stopParticle();
    if (step == 26) Sounds::playBgm(kEnd3, true);
    // The same range test as in trueSequenceOfStep, so the end roll starts together with
    // "animeEnd", also when the script is short and step 0 arrives.
    if (step < 1 || step > kTrueStepCount) Sounds::playBgm(kEndRoll, false);
    runTimelineAnime(trueSequenceOfStep(step));
    if (step == 24) Sounds::stopBgm();
}

void Ending::__callbackWhiteOut(engine::Node*) {
    // Passes once only, so a repeated keyframe can't write the records or change the scene twice.
    if (!beginLeaving("Ending::end __callbackWhiteOut")) return;
    GameManager* game = GameManager::getInstance();
    if (fromGame) {
        if (endingType == 2) {
            store->setBoolForKey("show_TrueEnding", true);
        } else {
            game->normalEndingSeen = true;
            store->setBoolForKey("show_ending", true);
        }
        store->setBoolForKey("boss_battle", false);
        store->setBoolForKey("reincarnation_possible", true);
        store->flush();
    }
    // Must follow the records, which a pushed cut-scene keeps too, and precede the sceneId
    // changes, which apply only when a new scene is built.
    if (returnToCoveredScene()) return;
    engine::Ref<engine::Scene> next;
    if (fromGame) {
        game->sceneId = scene_id::home;
        next = MainScene::createScene();
    } else {
        game->sceneId = scene_id::story;
        next = StoryScene::createScene();
    }
    leaveTo(next, engine::Color3B::BLACK);
}

}  // namespace Scenario
