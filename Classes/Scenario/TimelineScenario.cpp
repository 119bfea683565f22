/*
 * Connects a timeline file to the cut-scene that plays it. While the file is read, onAssignMember
 * stores its named nodes as weak handles and onResolveCallFuncSelector turns callback names into
 * handlers on this layer. When such a keyframe fires, the handler passes on through call() to the
 * matching binding, which the cut-scene has set beforehand. The loader at the end supplies this
 * layer as the node for the file's root class.
 */
#include "Scenario/TimelineScenario.h"

#include "engine/base/log.h"

namespace Scenario {

engine::Ref<TimelineScenario> TimelineScenario::create() { return engine::createNode<TimelineScenario>(); }

bool TimelineScenario::init() { return engine::Layer::init(); }

TimelineScenario::~TimelineScenario() {
    end_.clear();
    textStart_.clear();
    allEnd_.clear();
}

engine::MenuCallback TimelineScenario::onResolveMenuItemSelector(engine::RefCounted*, const std::string&) {
    return {};
}

engine::ControlHandler TimelineScenario::onResolveControlSelector(engine::RefCounted*, const std::string&) {
    return {};
}

// Names are matched exactly, including the small b in "callbackWhiteOut". An unknown name, or a
// target other than this layer, yields an empty handler.
engine::CallFuncHandler TimelineScenario::onResolveCallFuncSelector(engine::RefCounted* target,
                                                                    const std::string& name) {
    if (target != static_cast<engine::RefCounted*>(this)) return {};
    void (TimelineScenario::*fn)(engine::Node*) = nullptr;
    if (name == "callBackAnime")
        fn = &TimelineScenario::__AnimeEndCallBackEnd;
    else if (name == "callBackShowText")
        fn = &TimelineScenario::__callBackTextStart;
    else if (name == "callbackWhiteOut")
        fn = &TimelineScenario::__AnimeEndCallBackAllEnd;
    if (!fn) return {};
    // The manager belongs to this layer's tree; the handle only guards a copy
    // of the handler that someone kept.
    engine::Weak<TimelineScenario> self(this);
    // For "callBackAnime" the stored function is __AnimeEndCallBackEnd, which in turn calls end_.
    // The binding is looked up when the keyframe fires, so it may be set or replaced after the
    // file has been read.
    return [self, fn](engine::Node* node) {
        if (TimelineScenario* layer = self.get()) (layer->*fn)(node);
    };
}

// Returns true for the five known names even if the node does not fit, and false for any other
// name or target.
bool TimelineScenario::onAssignMember(engine::RefCounted* target, const std::string& memberName,
                                      engine::Node* node) {
    if (target != static_cast<engine::RefCounted*>(this)) return false;
    auto wrongKind = [&](const char* kind) {
        engine::log("TimelineScenario: member \"%s\" needs %s, the file gives %s", memberName.c_str(), kind,
                    node ? node->getClassName() : "no node");
    };
    if (memberName == "mAnimationManager") {
        engine::AnimationManager* manager = node ? engine::AnimationManager::getForRoot(node) : nullptr;
        // Stored before the check, so a node that does not fit also clears what an earlier
        // assignment left here.
        mAnimationManager = manager;
        if (!manager) wrongKind("the root of an animation manager");
        return true;
    }
    if (memberName == "textArea") {
        textArea = node;
        if (!node) wrongKind("a node");
        return true;
    }
    if (memberName == "lineLayer") {
        auto* layer = dynamic_cast<engine::Layer*>(node);
        lineLayer = layer;
        if (!layer) wrongKind("a layer");
        return true;
    }
    if (memberName == "textLayer") {
        auto* layer = dynamic_cast<engine::Layer*>(node);
        textLayer = layer;
        if (!layer) wrongKind("a layer");
        return true;
    }
    if (memberName == "upitem") {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        upitem = sprite;
        if (!sprite) wrongKind("a sprite");
        return true;
    }
    return false;
}

// The target must be an object of the class the handler was taken from: handler() casts the member
// function to RefCounted, and call() invokes it without checking the type.
void TimelineScenario::setCallBackHandlerEnd(engine::RefCounted* target, Handler handler) {
    end_.target = target;
    end_.handler = handler;
}

void TimelineScenario::setCallBackTextStart(engine::RefCounted* target, Handler handler) {
    textStart_.target = target;
    textStart_.handler = handler;
}

void TimelineScenario::setCallBackHandlerAllEnd(engine::RefCounted* target, Handler handler) {
    allEnd_.target = target;
    allEnd_.handler = handler;
}

// All three bindings and onSkip pass through here. A target that has been destroyed counts as
// unset, so this check also covers a late keyframe.
void TimelineScenario::call(Binding& binding, engine::Node* node, const char* caller) {
    if (!binding.isSet()) {
        engine::log("%s:: non _handler", caller);
        return;
    }
    // Keep the target alive through the call: the handler may replace the scene.
    engine::Ref<engine::RefCounted> target(binding.target.get());
    // Copied so that the call no longer reads the binding, which the handler may replace, or
    // destroy along with this layer.
    Handler handler = binding.handler;
    (target.get()->*handler)(node);
}

void TimelineScenario::__AnimeEndCallBackEnd(engine::Node* node) {
    call(end_, node, "__AnimeEndCallBackEnd");
}

void TimelineScenario::__callBackTextStart(engine::Node* node) {
    call(textStart_, node, "__callBackTextStart");
}

// The node is dropped on purpose: the all-end handler receives null and must not use its argument.
void TimelineScenario::__AnimeEndCallBackAllEnd(engine::Node*) {
    call(allEnd_, nullptr, "__AnimeEndCallBackAllEnd");
}

void TimelineScenario::onSkip(engine::RefCounted*, engine::ControlEvent) { call(allEnd_, nullptr, "onSkip"); }

engine::Ref<TimelineScenarioLoader> TimelineScenarioLoader::create() {
    return engine::makeRef<TimelineScenarioLoader>();
}

// Parent and reader are ignored; each call makes a new layer, empty until the file's members are
// assigned.
engine::Ref<engine::Node> TimelineScenarioLoader::createNode(engine::Node*, engine::TimelineReader*) {
    return engine::Ref<engine::Node>(TimelineScenario::create());
}

}  // namespace Scenario
