// Timeline files (the game's ".ccbi" paths): node trees with keyframe
// sequences, in JSON of our own schema, read into nodes by TimelineReader.
//
// A file holds one object:
//   { "root": <node>, "sequences": [<sequence>, ...] }
// A node object (every key but "class" optional):
//   "class"       loader class name (node_loader.h); default "Node". An
//                 unregistered name logs one line and makes a plain Node
//                 (its keys and children are still read).
//   "name" text, "tag" integer, "zOrder" integer,
//   "position" [x, y], "anchor" [x, y], "size" [w, h] (not for labels),
//   "scale" number or [sx, sy], "rotation" degrees, "visible" bool,
//   "opacity" 0..255, "color" [r, g, b], "ignoreAnchor" bool,
//   "flipX" / "flipY" bools.
//   A key that is absent leaves the class's own default.
//   Sprite, Scale9Sprite: "frame" (a frame of the shared sprite-frame cache)
//                 or "file" (a picture file); Scale9Sprite "capInsets"
//                 [x, y, w, h] (then "size" is its preferred size).
//   Label, LabelTTF: "text", "font" (TrueType path), "fontSize";
//   Label, LabelBMFont: "fnt" (a ".fnt" path) instead of "font";
//                 all labels: "hAlign" "left" | "center" | "right", "width"
//                 (wrap width), "dimensions" [w, h].
//   MenuItemImage: "normal", "selected", "disabled" (pictures), "enabled",
//                 "block" <callback> (a menu-item selector).
//   ControlButton: "normal", "pressed", "disabled" (pictures), "title",
//                 "titleFont", "titleFontSize", "titleColor" [r, g, b],
//                 "enabled", "control" <callback> with "events" (below).
//   ParticleSystem(Quad): "duration" (-1 endless), "emissionRate",
//                 "totalParticles", "life", "autoRemove".
//   A picture is a frame name, or {"frame": name}, or {"file": path}.
//   "memberName"  text: bind this node to a member of its target,
//   "memberTarget" "root" (default: the file's root node) | "owner".
//   "animations"  { "<sequence>": { "<property>": [<keyframe>, ...] } }
//                 with properties "position" [x, y], "scale" number or
//                 [sx, sy], "rotation", "opacity", "color" [r, g, b],
//                 "visible" bool, "frame" frame name (sprites).
//   "children"    [<node>, ...] in drawing order.
// A keyframe: { "time": seconds, "value": <as the property>,
//               "easing": "linear" (default) | "instant" | "easeIn" |
//                         "easeOut" | "easeInOut" }.
// A callback: { "selector": name, "target": "root" (default) | "owner" };
//   a control's also "events": a list of "touchDown", "touchUpInside"
//   (default ["touchUpInside"]) and "touchUpOutside" (released outside,
//   or the touch was cancelled).
// A sequence: { "name": text (required, unique), "duration": seconds,
//   "autoplay": bool, "next": sequence name (chained when complete),
//   "callbacks": [{ "time": seconds, "selector": name, "target": ... }] }.
//   The first autoplay sequence runs once the root has entered the scene
//   (it is started by the reader; its time only passes while the root runs).
//
// Binding, after the whole tree is built, in file order:
// - members: the target (the root or the owner) is asked first when it is a
//   TimelineMemberAssigner, then the reader's assigner; unbound members log
//   one line;
// - selectors (menu items, controls, callback keyframes): the target is
//   asked first when it is a TimelineSelectorResolver, then the reader's
//   resolver; a name nobody resolves logs one line and does nothing.
// Callback keyframes receive the root node; a ControlButton's handler gets
// the button and the event; a menu item's the item.
//
// Errors never abort: a missing file, text that is not JSON or a file
// without a "root" object gives null and one log line; a key of the wrong
// kind is ignored with one log line naming the file, the node and the key;
// numbers are clamped; nodes nested deeper than kMaxDepth are dropped with
// one log line. Every read builds a new, independent tree and manager.
#pragma once

#include <functional>
#include <string>

#include "engine/base/ref.h"
#include "engine/nodes/menu.h"
#include "engine/scene/node.h"
#include "engine/timeline/node_loader.h"
#include "engine/timeline/timeline_animation.h"

namespace engine {

enum class ControlEvent { TOUCH_DOWN, TOUCH_UP_INSIDE, TOUCH_UP_OUTSIDE };

using CallFuncHandler = std::function<void(Node* node)>;
using ControlHandler = std::function<void(RefCounted* sender, ControlEvent event)>;

// Answers the file's callbacks by name; an empty function means "none".
class TimelineSelectorResolver {
public:
    virtual ~TimelineSelectorResolver() = default;
    virtual MenuCallback onResolveMenuItemSelector(RefCounted* target, const std::string& name);
    virtual CallFuncHandler onResolveCallFuncSelector(RefCounted* target, const std::string& name);
    virtual ControlHandler onResolveControlSelector(RefCounted* target, const std::string& name);
};

// Binds the file's named nodes; true when it took the member.
class TimelineMemberAssigner {
public:
    virtual ~TimelineMemberAssigner() = default;
    virtual bool onAssignMember(RefCounted* target, const std::string& memberName, Node* node) = 0;
};

class TimelineReader : public RefCounted {
public:
    static constexpr int kMaxDepth = 64;

    // A null library reads with the default loaders.
    explicit TimelineReader(NodeLoaderLibrary* library, TimelineMemberAssigner* assigner = nullptr,
                            TimelineSelectorResolver* resolver = nullptr);

    // The root of a new tree, or null (one log line). The owner is retained
    // while reading.
    Ref<Node> readNodeGraphFromFile(const std::string& path, RefCounted* owner = nullptr);
    // The same from JSON text; `source` names it in log lines.
    Ref<Node> readNodeGraphFromString(const std::string& json, const std::string& source = "<text>",
                                      RefCounted* owner = nullptr);

    // The manager of the tree read last (null before a successful read).
    AnimationManager* getAnimationManager() const { return manager_.get(); }
    NodeLoaderLibrary* getNodeLoaderLibrary() const { return library_.get(); }
    RefCounted* getOwner() const { return owner_; }

private:
    Ref<NodeLoaderLibrary> library_;
    TimelineMemberAssigner* assigner_;
    TimelineSelectorResolver* resolver_;
    Ref<AnimationManager> manager_;
    RefCounted* owner_ = nullptr;  // while reading
};

}  // namespace engine
