// The scene graph's node: a reference-counted object with a transform,
// colour and opacity, children ordered by z-order, timers and actions.
//
// Rules it keeps:
// - A parent owns its children (Ref); the parent pointer is a plain back link.
// - Children are kept sorted by local z-order; equal z keeps insertion order.
//   Changing a child's z-order puts it after the children already at that z;
//   setting the same z again changes nothing.
// - A node is "running" while it is part of the running scene (between its
//   onEnter and onExit). Timers and actions advance only while their node is
//   running, not paused and not covered (its scene is under a pushed scene,
//   see director.h).
// - Adding a child to a running parent runs the child's onEnter at once, and
//   its onEnterTransitionDidFinish too once the parent's transition is over.
//   Removing a child from a running parent runs its onExit at once; with
//   clean-up its timers and actions (and those of its subtree) end.
//
// Lifetime of a node (and of a scene, the root of a tree):
// - Built: created and initialised, not running. Timers and actions may be
//   set up on it; they wait (an Animate shows its first frame, nothing
//   advances) until the node enters.
// - Entered (onEnter): timers and actions advance from the next step.
// - Exited (onExit): alive, its timers and actions kept but frozen; entering
//   again resumes them. Clean-up (removal with clean-up, the Director ending
//   a scene) ends them while the node is whole: each action's stop() runs,
//   so an Animate puts the original frame back.
// - Dropped unentered: a scene that the Director lets go of before it ever
//   entered (a pending scene superseded by a later request, or dropped by
//   reset) is cleaned up first, while whole, then released. Whoever drops a
//   built tree of its own should clean it up the same way.
// - Destroyed (the last Ref goes): what is still registered for the node is
//   dropped without running it: timers are not called, listeners are
//   removed, actions are abandoned (Action::abandon): no stop() runs, as the
//   derived parts of the node (a Sprite's frame) are gone by then.
// - Overrides of onEnter/onExit/onEnterTransitionDidFinish must call the base.
// - Displayed opacity and colour are the node's own values multiplied by the
//   parent's displayed values when the parent cascades (off by default, as a
//   plain container does not tint what it holds; widgets turn it on).
// - Rotation is in degrees, clockwise. With ignoreAnchorPointForPosition the
//   position names the bottom-left corner instead of the anchor (scenes and
//   layers).
// - getChildByTag/getChildByName look at direct children only; findByName
//   searches all descendants depth-first, children in drawing order.
// - describe() gives the one-line summary used by the host's `tree` command;
//   subclasses name themselves through getClassName() and give their visible
//   text through getDescriptionText().
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/scene/geometry.h"

namespace engine {

class Action;
class Scene;
class Touch;

// Repeat count meaning "without end" for Node::schedule.
constexpr unsigned kRepeatForever = 0xfffffffeu;

class Node : public RefCounted {
public:
    static Ref<Node> create();

    // Second construction phase; false makes the factory return null.
    virtual bool init() { return true; }

    // ---- identity and description ----
    virtual const char* getClassName() const { return "Node"; }
    // Text shown by the node (labels, buttons with titles); empty otherwise.
    virtual std::string getDescriptionText() const { return std::string(); }
    // `Class name="..." tag=N pos=(x,y) visible|hidden`, then `extra` (fields
    // a caller adds, each with its leading space), then ` text="..."` when
    // there is text: the text stays last.
    std::string describe(const std::string& extra = std::string()) const;
    // A number as describe() writes it: at most two decimals, no trailing zeros.
    static std::string describeNumber(float v);
    // describe() for this node and every descendant, two spaces per depth, one per line.
    std::string describeTree() const;

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // ---- geometry ----
    virtual void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    virtual void setAnchorPoint(const Vec2& a) { anchorPoint_ = a; }
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;

    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    const Size& getContentSize() const { return contentSize_; }

    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        setScaleX(sx);
        setScaleY(sy);
    }
    virtual void setScaleX(float s) { scaleX_ = s; }
    virtual void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    virtual void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }

    virtual void setFlippedX(bool f) { flippedX_ = f; }
    virtual void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // This node and every ancestor are visible.
    bool isVisibleWithAncestors() const;

    // Transform from this node's content space to its parent's space.
    AffineTransform getNodeToParentTransform() const;
    // Content space to world (running scene) space.
    AffineTransform getNodeToWorldTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's space (axis-aligned).
    Rect getBoundingBox() const;

    // ---- colour and opacity ----
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    Color3B getDisplayedColor() const;
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // ---- tree ----
    // addChild(child) keeps the child's own z-order, tag and name;
    // addChild(child, z) keeps its tag and name; the tag and name forms set
    // that one. A child that already has a parent (or is an ancestor) is
    // refused with a log line.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    // First descendant with that name, depth-first (pre-order, drawing order).
    Node* findByName(const std::string& name) const;
    // First descendant for which pred is true, same order as findByName.
    Node* findDescendant(const std::function<bool(Node*)>& pred) const;
    // In drawing order (z, then insertion).
    const std::vector<Ref<Node>>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // The scene this node belongs to, or null.
    Scene* getScene() const;

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void reorderChild(Node* child, int localZOrder);
    // Increases with every add or re-order; ties among equal z-orders break by it.
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    // ---- lifecycle ----
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    // Ends this node's timers and actions and those of its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }
    bool isTransitionFinished() const { return transitionFinished_; }
    // Its scene is covered by a pushed scene: still running (no onExit), but
    // its timers, actions and touch listeners wait until it is uncovered.
    bool isCovered() const;

    // Pauses this node's timers, actions and touch listeners (not its children's).
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // ---- timers (see scheduler.h for the rules) ----
    // Repeats without end; first call one interval from now.
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    // Fires repeat + 1 times: first after delay (0 or less: at the next step), then every interval.
    void schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Member-function forms, keyed by the member pointer.
    template <class T>
    void schedule(void (T::*method)(float), float interval) {
        schedule(method, interval, kRepeatForever, interval);
    }
    template <class T>
    void schedule(void (T::*method)(float), float interval, unsigned repeat, float delay) {
        T* self = dynamic_cast<T*>(this);
        if (!self) {
            log("Node::schedule: the method does not belong to this %s", getClassName());
            return;
        }
        schedule([self, method](float dt) { (self->*method)(dt); }, interval, repeat, delay,
                 methodKey(method));
    }
    template <class T>
    void scheduleOnce(void (T::*method)(float), float delay) {
        schedule(method, 0.f, 0, delay);
    }
    template <class T>
    void unschedule(void (T::*method)(float)) {
        unschedule(methodKey(method));
    }
    template <class T>
    bool isScheduled(void (T::*method)(float)) const {
        return isScheduled(methodKey(method));
    }
    // Calls update(dt) at every step while running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }

    // ---- actions (see action.h) ----
    // The node runs the action from now on; returns it (null for null).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    // Stops the first running action with that tag.
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    Node();

protected:
    // Nodes live on the heap and die with their last Ref.
    ~Node() override;

    template <class M>
    static std::string methodKey(M method) {
        std::string key("\x01method:");
        key.append(typeid(M).name());
        key.push_back(':');
        key.append(reinterpret_cast<const char*>(&method), sizeof(method));
        return key;
    }

private:
    void insertChild(Node* child, int z, int tag, const std::string* name);
    void detachChild(size_t index, bool cleanup);
    void placeChildSorted(Ref<Node> child);

    Node* parent_ = nullptr;
    std::vector<Ref<Node>> children_;
    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool flippedX_ = false, flippedY_ = false;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    int tag_ = -1;
    std::string name_;
    void* userData_ = nullptr;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    bool running_ = false;
    bool transitionFinished_ = false;
    bool paused_ = false;
};

// Constructs T, runs init() and returns it, or null (with a log line) when init fails.
template <class T, class... Args>
Ref<T> createNode(Args&&... args) {
    Ref<T> node = makeRef<T>(std::forward<Args>(args)...);
    if (!node->init()) {
        log("%s::init failed", node->getClassName());
        return nullptr;
    }
    return node;
}

}  // namespace engine
