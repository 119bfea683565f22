// The root layer of the cut-scenes' timeline files ("ccbItems/Opening.ccbi",
// "ccbItems/Ending.ccbi", "ccbItems/TrueEnding.ccbi").
//
// It hands the file's five named members to the cut-scene (textArea,
// upitem, lineLayer, textLayer, mAnimationManager), keeps the file's
// animation manager, and turns the three callback keyframes of the file into
// calls of handlers that the cut-scene registers:
//   "callBackAnime"    -> the end binding      (the player may tap again)
//   "callBackShowText" -> the text-start binding (show the step's text)
//   "callbackWhiteOut" -> the all-end binding  (leave the cut-scene; no node)
// Menu items and controls of the files resolve to nothing.
//
// A binding is a target and one of its member functions taking a node. The
// target is observed, not owned: once it is gone the binding counts as unset,
// so a keyframe never reaches a cut-scene that no longer exists. An unset
// binding logs one line and does nothing.
//
// A member bound to a node of the wrong kind (or to no node) stays empty with
// a log line; the assignment still counts as taken. "mAnimationManager" is
// bound to a node that owns a manager (the file's root): the member is that
// node's manager.
#pragma once

#include <string>

#include "engine/base/ref.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/layer.h"
#include "engine/timeline/node_loader.h"
#include "engine/timeline/timeline_animation.h"
#include "engine/timeline/timeline_reader.h"

namespace Scenario {

class TimelineScenario : public engine::Layer,
                         public engine::TimelineSelectorResolver,
                         public engine::TimelineMemberAssigner {
public:
    // A member function of the target taking a node.
    using Handler = void (engine::RefCounted::*)(engine::Node*);
    // A handler from a member function of a class derived from RefCounted.
    template <class T>
    static Handler handler(void (T::*fn)(engine::Node*)) {
        return static_cast<Handler>(fn);
    }

    static engine::Ref<TimelineScenario> create();

    TimelineScenario() = default;
    const char* getClassName() const override { return "TimelineScenario"; }
    bool init() override;

    // ---- resolver and assigner ----
    engine::MenuCallback onResolveMenuItemSelector(engine::RefCounted* target,
                                                   const std::string& name) override;
    engine::CallFuncHandler onResolveCallFuncSelector(engine::RefCounted* target,
                                                      const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::RefCounted* target,
                                                    const std::string& name) override;
    bool onAssignMember(engine::RefCounted* target, const std::string& memberName,
                        engine::Node* node) override;

    // ---- bindings (a later call replaces the binding) ----
    virtual void setCallBackHandlerEnd(engine::RefCounted* target, Handler handler);
    virtual void setCallBackTextStart(engine::RefCounted* target, Handler handler);
    virtual void setCallBackHandlerAllEnd(engine::RefCounted* target, Handler handler);

    void setAnimationManager(engine::AnimationManager* manager) { mAnimationManager = manager; }

    // ---- the keyframe callbacks ----
    void __AnimeEndCallBackEnd(engine::Node* node);
    void __callBackTextStart(engine::Node* node);
    // Calls the all-end handler with no node, whatever node it is given.
    void __AnimeEndCallBackAllEnd(engine::Node* node);
    // Like __AnimeEndCallBackAllEnd; nothing in the files binds it.
    void onSkip(engine::RefCounted* sender, engine::ControlEvent event);

    // ---- members bound by the file (not owned) ----
    engine::Weak<engine::Node> textArea;
    engine::Weak<engine::Sprite> upitem;
    engine::Weak<engine::Layer> lineLayer;
    engine::Weak<engine::Layer> textLayer;
    engine::Weak<engine::AnimationManager> mAnimationManager;

protected:
    ~TimelineScenario() override;

private:
    struct Binding {
        engine::Weak<engine::RefCounted> target;
        Handler handler = nullptr;
        bool isSet() const { return target.get() != nullptr && handler != nullptr; }
        void clear() {
            target = nullptr;
            handler = nullptr;
        }
    };
    // Calls the binding; false (one log line naming `caller`) when it is unset.
    static void call(Binding& binding, engine::Node* node, const char* caller);

    Binding end_;
    Binding textStart_;
    Binding allEnd_;
};

// Makes a TimelineScenario for every file node of the class names it is
// registered under ("Opening", "Ending", "fireNode").
class TimelineScenarioLoader : public engine::NodeLoader {
public:
    static engine::Ref<TimelineScenarioLoader> create();
    engine::Ref<engine::Node> createNode(engine::Node* parent, engine::TimelineReader* reader) override;
};

}  // namespace Scenario
