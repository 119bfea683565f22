/*
 * Plays the opening as numbered steps, each a timeline sequence with an optional sound effect, and
 * records that it has been watched. One step table feeds both lookups, and playStep joins them.
 * Setup has an order: onEnter preloads the sounds and loads the timeline, and the cut-scene begins
 * only once the transition into it has finished. The white-out callback stores the flag, then
 * picks the scene to go to.
 */
#include "Scenario/Prologue.h"

#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "Scenario/StoryScene.h"
#include "Scenes/MainScene.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"

namespace Scenario {

namespace {

const char* const kPirorin = "sounds/se/pirorin.mp3";
const char* const kLine = "sounds/se/line.mp3";
const char* const kChime = "sounds/se/chime.mp3";

// A null sound marks a silent step; the sequence is set in every row.
struct StepEntry {
    const char* sound;
    const char* sequence;
};

// Steps 1 to 24.
const StepEntry kSteps[] = {
    {nullptr, "anime0101"},  {nullptr, "anime0102"}, {nullptr, "anime0103"}, {nullptr, "anime0104"},
    {kPirorin, "anime0105"}, {nullptr, "anime0201"}, {kLine, "anime0202"},   {nullptr, "anime0203"},
    {kLine, "anime0204"},    {kLine, "anime0205"},   {kLine, "anime0206"},   {kLine, "anime0207"},
    {kLine, "anime0208"},    {kLine, "anime0209"},   {kLine, "anime0210"},   {nullptr, "anime0211"},
    {kChime, "anime0212"},   {nullptr, "anime0301"}, {nullptr, "anime0301"}, {nullptr, "anime0302"},
    {nullptr, "anime0303"},  {nullptr, "anime0304"}, {nullptr, "anime0305"}, {nullptr, "anime0306"},
};
const int kStepCount = static_cast<int>(sizeof(kSteps) / sizeof(kSteps[0]));

// Chat messages 1 to 8.
const int kMessageSteps[] = {7, 9, 10, 11, 12, 13, 14, 15};

}  // namespace

engine::Ref<engine::Scene> Prologue::createScene() {
    engine::log("Prologue::createScene");
    engine::Ref<engine::Scene> scene = engine::Scene::create();
    if (engine::Ref<Prologue> layer = create()) scene->addChild(layer);
    return scene;
}

engine::Ref<Prologue> Prologue::create() { return engine::createNode<Prologue>(); }

Prologue::Prologue() : CutScene("Prologue", "prologue", -300) { logsUpdateStart_ = true; }

Prologue::~Prologue() = default;

bool Prologue::init() {
    if (!initCutScene()) return false;
    engine::log("Prologue::init");
    return true;
}

void Prologue::onEnter() {
    CutScene::onEnter();
    Sounds::preloadSe(kPirorin);
    Sounds::preloadSe(kLine);
    Sounds::preloadSe(kChime);
    if (loadTimeline(kTimeline, {"Opening"})) createLineList();
}

void Prologue::onEnterTransitionDidFinish() {
    CutScene::onEnterTransitionDidFinish();
    Sounds::playBgm("sounds/bgm/op.mp3", true);
    beginCutScene();
}

void Prologue::onExit() { CutScene::onExit(); }

// Steps count from 1 and the table from 0, so step 5 reads entry 4, "anime0105".
const char* Prologue::sequenceOfStep(int step) {
    return step >= 1 && step <= kStepCount ? kSteps[step - 1].sequence : "animeEnd";
}

const char* Prologue::soundOfStep(int step) {
    return step >= 1 && step <= kStepCount ? kSteps[step - 1].sound : nullptr;
}

// The bound 8 is the length of kMessageSteps written out by hand, so the two must change together.
// Message 2 gives step 9; 0 stands for no such message.
int Prologue::messageStep(int n) const { return n >= 1 && n <= 8 ? kMessageSteps[n - 1] : 0; }

void Prologue::playStep(int step) {
    if (const char* sound = soundOfStep(step)) Sounds::playSE(sound);
    runTimelineAnime(sequenceOfStep(step));
}

void Prologue::__callbackWhiteOut(engine::Node*) {
    if (!beginLeaving("__callbackWhiteOut")) return;
    // Read before the flag is written below, because the same value later chooses between story
    // tab and home; read afterwards, it would be true even on the first viewing.
    const bool replay = store->getBoolForKey("show_prologue", false);
    if (!replay) {
        store->setBoolForKey("show_prologue", true);
        store->flush();
    }
    // A true result ends the method before sceneId changes or a new scene is built; the flag is
    // already stored by then.
    if (returnToCoveredScene()) return;
    GameManager* game = GameManager::getInstance();
    engine::Ref<engine::Scene> next;
    if (replay) {
        game->sceneId = scene_id::story;
        next = StoryScene::createScene();
    } else {
        game->sceneId = scene_id::home;
        next = MainScene::createScene();
    }
    leaveTo(next, engine::Color3B(62, 32, 4));
}

}  // namespace Scenario
