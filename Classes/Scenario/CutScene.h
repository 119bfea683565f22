// What the opening and the two endings share: a timeline file whose root is
// a TimelineScenario, stepped through by taps.
//
// The step cycle: a tap (taken only while touchReady is set) plays the
// current step's sequence and clears touchReady; the sequence's keyframes
// call back "callBackShowText" (show the step's text: typed narration or a
// chat message) and "callBackAnime" (taps are taken again). The step number
// (Common::scenarioLineNo) goes up by one when the step's text is complete.
// A tap while narration is being typed shows the whole narration instead.
// The last sequence, "animeEnd", carries "callbackWhiteOut": the cut-scene
// leaves through a fade. A cut-scene pushed over another scene (the debug
// scene) keeps its records at the end but, instead of building the next
// scene, pops back to the scene it covers.
//
// A script (settings <section>.scenario) maps step numbers ("1", "2", ...)
// to step maps: "remove" clears the narration area first, "content" is the
// text, "show01" makes it narration, "show02" a chat message ("lineItem"
// true: on the left). Chat message n always takes its text from one fixed
// step (messageStep).
//
// Safety:
// - Every timer, action and listener of a cut-scene belongs to its layer or
//   its subtree, and the timeline's bindings observe the layer: nothing runs
//   after the scene is gone. After the exit began, no keyframe or tap acts.
// - A step that the script does not have plays "animeEnd", so a short or
//   missing script still ends the cut-scene. Without its timeline, or
//   without an "animeEnd" sequence, the cut-scene leaves at once.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "Core/Common.h"
#include "Scenario/LineStyleText.h"
#include "Scenario/TimelineScenario.h"
#include "engine/base/ref.h"
#include "engine/base/value.h"
#include "engine/scene/event_dispatcher.h"
#include "engine/scene/scene.h"
#include "engine/ui/scroll_view.h"

namespace Scenario {

class CutScene : public Common {
public:
    static constexpr const char* kNarrationFont = "ccbResources/fonts/plumet.fnt";
    static constexpr int kNarrationSize = 25;

    const char* getClassName() const override { return "CutScene"; }

    // Clears touchReady and plays the sequence.
    void runTimelineAnime(const std::string& name);

    // Copies the script into Common::scenarioScript; the step is 1.
    void startScenario();
    // Shows the current step's text.
    void updateScenario();
    // The typewriter for Common::scenarioText in the narration area.
    void showText();
    // The whole narration at once (a tap during typing).
    void showTextAll();
    // Lays the chat list out again with lineCount messages.
    void __setLineLayer();
    // Chat message n: its bubble (null without content), its side (true:
    // left) and a copy of its step map (empty outside 1 to 8).
    engine::Ref<Line::LineStyleText> __lineStyleText(int n);
    bool __lineStyleTextBool(int n);
    engine::ValueMap __lineStyleValueMap(int n);

    // The timeline's bindings.
    void __callBackAnime(engine::Node* node);
    void __callBackTextStart(engine::Node* node);
    virtual void __callbackWhiteOut(engine::Node* node) = 0;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // The script step that chat message n (1 to 8) shows; 0 for none.
    virtual int messageStep(int n) const = 0;
    // Plays one step (its sound and sequence); any step outside the table,
    // 0 included, plays the last sequence.
    virtual void playStep(int step) = 0;

    // Stacks chat bubbles (newest first) in the scroll view, newest lowest
    // with 30 points under each, and scrolls to the bottom in `scrollTime`;
    // the messages start at the top while they fit in viewHeight - 60.
    // A message without a bubble (no text) places nothing but keeps its gap.
    // Returns the inner height.
    struct ChatMessage {
        engine::Ref<Line::LineStyleText> bubble;
        bool left = false;
    };
    static float stackMessages(engine::ui::ScrollView* scroll, const std::vector<ChatMessage>& newestFirst,
                               float viewHeight, float scrollTime);

    // Whether the exit has begun (nothing acts any more).
    bool isLeaving() const { return leaving_; }

    engine::Weak<TimelineScenario> timeline;
    bool touchReady = true;
    engine::Weak<engine::EventListenerTouchOneByOne> stepListener;
    engine::Weak<engine::ui::ScrollView> lineScroll;
    int lineCount = 0;
    bool typing = false;

protected:
    // `name` prefixes the log lines ("Prologue", "Ending"); `section` names
    // the script's settings section.
    CutScene(const char* name, const char* section, int listenerPriority);

    // The plain layer initialisation and the step listener.
    bool initCutScene();
    // Reads the file with a TimelineScenarioLoader under each class name,
    // binds the three handlers and adds the root; false (logged) when the
    // file has no TimelineScenario root.
    bool loadTimeline(const std::string& file, std::initializer_list<const char*> classNames);
    // The chat list inside the timeline's lineLayer.
    void createLineList();
    // "animeStart" and the script; without a timeline the exit at once.
    void beginCutScene();
    // Starts the exit once: removes the step listener and stops taps. False
    // when the exit had begun already.
    bool beginLeaving(const char* logLine);
    // Replaces the scene by `next` through a 2.0 s fade via `colour` and
    // plays the game's music.
    void leaveTo(engine::Scene* next, const engine::Color3B& colour);
    // When this cut-scene was pushed over another scene: pops back to it,
    // plays the game's music and returns true. False (nothing done) when it
    // runs on its own; the caller then builds the next scene and leaves.
    bool returnToCoveredScene();
    void removeStepListener();
    // The step map of the current step, or null when the script lacks it.
    const engine::ValueMap* currentStep() const;
    // The step to play for the current step: 0 when the script lacks it.
    int stepToPlay() const;

    bool logsUpdateStart_ = false;
    // The settings section of the script.
    std::string scriptSection_;

private:
    engine::Ref<engine::Label> makeNarrationLabel() const;
    void stepCompleted();

    const char* name_;
    int listenerPriority_;
    bool leaving_ = false;
};

}  // namespace Scenario
