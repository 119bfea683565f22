// Routes touches to listeners.
//
// Order for a touch that begins:
//   1. listeners with a negative fixed priority, ascending (-100 before -1);
//   2. scene-graph listeners (attached to a node), topmost first: the
//      reverse of drawing order (children by z-order, those with z < 0
//      drawn before their parent, the others after);
//   3. listeners with a positive fixed priority, ascending.
// Equal priorities, and listeners on the same node, go in the order they
// were added. A scene-graph listener is asked only while its node is running
// (in the running scene) and not paused; visibility is the listener's own
// business (widgets check it). A listener of a node in a covered scene (under
// a pushed one) gets nothing: touches go to the top scene only.
//
// A listener whose onTouchBegan returns true claims the touch and gets its
// moved, ended and cancelled phases; a claimer that swallows stops the
// touch there. A listener removed or disabled during a callback gets nothing
// more, at once, even in the same touch. A touch that begins while another
// is active cancels the earlier one first. While the dispatcher is disabled
// (a fade transition) touches are dropped; disabling it cancels an active
// touch.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/ref.h"
#include "engine/scene/geometry.h"
#include "engine/scene/touch.h"

namespace engine {

class Node;

class EventListener : public RefCounted {
public:
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }
    // The node of a scene-graph listener, or the owner of a fixed one, else null.
    Node* getAssociatedNode() const { return node_; }
    bool isSceneGraphListener() const { return sceneGraph_; }
    int getFixedPriority() const { return fixedPriority_; }

protected:
    EventListener() = default;

private:
    friend class EventDispatcher;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    bool sceneGraph_ = false;
    int fixedPriority_ = 0;
    uint64_t order_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static Ref<EventListenerTouchOneByOne> create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

private:
    bool swallow_ = false;
};

class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Asked in the node's drawing position; removed when the node is destroyed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (that rank belongs to the scene graph). With an
    // owner the listener is asked only while the owner is running, and is
    // removed when the owner is cleaned up or destroyed: a scene's listener
    // never outlives the scene.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority, Node* owner = nullptr);
    void removeEventListener(EventListener* listener);
    // Removes the listeners attached to (or owned by) the node, and with
    // recursive those of its descendants.
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    // Removes the fixed-priority listeners owned by the node (its clean-up).
    void removeOwnedFixedListeners(Node* owner);
    size_t listenerCount() const { return listeners_.size(); }

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // One phase of the single touch at a design point. Returns whether a
    // listener took it (claimed it at began; had a claimer otherwise).
    bool dispatchTouch(TouchPhase phase, const Vec2& designPoint);
    bool isTouchActive() const { return static_cast<bool>(touch_); }
    // Sends cancelled to the claimers of the active touch and ends it.
    void cancelActiveTouch();

private:
    void unregister(EventListener* l);
    std::vector<Ref<EventListener>> orderedForBegan() const;

    std::vector<Ref<EventListener>> listeners_;  // in the order added
    std::vector<Ref<EventListener>> claimers_;   // of the active touch, in asking order
    Ref<Touch> touch_;
    uint64_t nextOrder_ = 0;
    bool enabled_ = true;
};

}  // namespace engine
