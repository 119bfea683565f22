/*
 * Implements the scene tree, in which a parent owns its children and keeps them sorted by z, while
 * a child points back without owning. Enter, exit and cleanup travel down over snapshots, because
 * callbacks may edit the child lists. Transforms and displayed colours are computed on demand by
 * walking up the parents. Timers, actions and touch listeners are held by the Director's services
 * under the node's address, so cleanup and destruction have to withdraw them there.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/event_dispatcher.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"
#include "engine/scene/touch.h"

namespace engine {

namespace {

uint64_t g_arrival = 0;
// The leading control character keeps this key apart from ordinary keys that callers pass to
// schedule().
const char kUpdateKey[] = "\x01update";

// Escaping line breaks keeps each node on a single line of describeTree().
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '\n') {
            out += "\\n";
        } else if (ch == '"' || ch == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else {
            out.push_back(ch);
        }
    }
    out.push_back('"');
    return out;
}

// The result is truncated: 128 under 128 gives 64.25 and so 64. A parent value of 255 leaves the
// own value unchanged.
uint8_t scaled(uint8_t own, uint8_t parent) {
    return static_cast<uint8_t>(own * static_cast<double>(parent) / 255.0);
}

}  // namespace

Ref<Node> Node::create() { return createNode<Node>(); }

Node::Node() = default;

Node::~Node() {
    Director* d = Director::getInstance();
    // The services know this node by its address, so their entries must go before the memory does.
    d->getScheduler()->unscheduleAllForTarget(this);
    // The derived destructors have run: no action's stop() may reach this node now.
    d->getActionManager()->abandonAllActionsFromTarget(this);
    d->getEventDispatcher()->removeEventListenersForTarget(this);
    // A child may live on through another reference and must not keep a pointer to a destroyed
    // parent.
    for (auto& child : children_) child->parent_ = nullptr;
    children_.clear();
}

// ---- description ----

// Short, stable numbers: at most two decimals, no trailing zeros.
std::string Node::describeNumber(float v) {
    // Turns 1.5 into 1.50 and then 1.5, and 2 into 2.00 and then 2. Infinity and NaN have no
    // decimal point and skip the trimming.
    std::string s = format("%.2f", static_cast<double>(v));
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A small negative such as -0.001 prints as -0.00 and is trimmed to -0.
    if (s == "-0") s = "0";
    return s;
}

std::string Node::describe(const std::string& extra) const {
    std::string line = getClassName();
    line += " name=" + quoted(name_);
    line += format(" tag=%d", tag_);
    line += " pos=(" + describeNumber(position_.x) + "," + describeNumber(position_.y) + ")";
    line += visible_ ? " visible" : " hidden";
    line += extra;
    std::string text = getDescriptionText();
    if (!text.empty()) line += " text=" + quoted(text);
    return line;
}

std::string Node::describeTree() const {
    std::string out;
    // A plain lambda cannot name itself, so the recursion goes through this std::function.
    std::function<void(const Node*, int)> walk = [&](const Node* n, int depth) {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out += n->describe();
        out.push_back('\n');
        for (const auto& c : n->children_) walk(c.get(), depth + 1);
    };
    walk(this, 0);
    return out;
}

// ---- geometry ----

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}

bool Node::isVisibleWithAncestors() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) return false;
    }
    return true;
}

AffineTransform Node::getNodeToParentTransform() const {
    Vec2 ap = getAnchorPointInPoints();
    float x = position_.x, y = position_.y;
    // Adding the anchor offset makes position mean the bottom left corner. For a 100x50 node at
    // the origin with a centred anchor, x becomes 50 and tx ends as 50 - 50 = 0.
    if (ignoreAnchor_) {
        x += ap.x;
        y += ap.y;
    }
    // Clockwise rotation: p' = pos + R(-angle) * S * (p - anchor).
    double radians = static_cast<double>(rotation_) * 3.14159265358979323846 / 180.0;
    float c = 1.f, s = 0.f;
    if (rotation_ != 0.f) {
        c = static_cast<float>(std::cos(radians));
        s = static_cast<float>(std::sin(radians));
    }
    AffineTransform t;
    // At 90 degrees c is about 0 and s is 1, so (1, 0) maps to (0, -1), which is clockwise with y
    // pointing up.
    t.a = c * scaleX_;
    t.b = -s * scaleX_;
    t.c = s * scaleY_;
    t.d = c * scaleY_;
    // Chosen so that the anchor point itself lands exactly on (x, y), whatever the rotation and
    // scale.
    t.tx = x - (t.a * ap.x + t.c * ap.y);
    t.ty = y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each parent is applied after what has been gathered so far, from the innermost to the root.
    // Swapping the operands would scale and rotate in the wrong space.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().after(t);
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    // If a scale of zero makes the chain singular, inverted() yields the identity and the world
    // point comes back unchanged.
    return getNodeToWorldTransform().inverted().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // The result is measured from the anchor point instead of the bottom left corner.
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    if (!touch) return Vec2();
    return convertToNodeSpace(touch->getLocation());
}

Rect Node::getBoundingBox() const {
    // The box is in the parent's coordinates and covers this node's content size, not its
    // children.
    return getNodeToParentTransform().applyToRect(Rect(0.f, 0.f, contentSize_.width, contentSize_.height));
}

// ---- colour ----

uint8_t Node::getDisplayedOpacity() const {
    // The climb stops at the first parent that does not cascade, so ancestors above it have no
    // effect.
    if (parent_ && parent_->cascadeOpacity_) return scaled(opacity_, parent_->getDisplayedOpacity());
    return opacity_;
}

Color3B Node::getDisplayedColor() const {
    if (parent_ && parent_->cascadeColor_) {
        Color3B p = parent_->getDisplayedColor();
        return Color3B(scaled(color_.r, p.r), scaled(color_.g, p.g), scaled(color_.b, p.b));
    }
    return color_;
}

// ---- tree ----

void Node::addChild(Node* child) {
    if (!child) {
        log("Node::addChild: null child");
        return;
    }
    // Keeps the z order and tag the child already carries.
    insertChild(child, child->localZOrder_, child->tag_, nullptr);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        log("Node::addChild: null child");
        return;
    }
    insertChild(child, localZOrder, child->tag_, nullptr);
}

// Needs no null check of its own, since it reads nothing from child before insertChild() tests it.
void Node::addChild(Node* child, int localZOrder, int tag) { insertChild(child, localZOrder, tag, nullptr); }

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) {
        log("Node::addChild: null child");
        return;
    }
    insertChild(child, localZOrder, child->tag_, &name);
}

void Node::insertChild(Node* child, int z, int tag, const std::string* name) {
    if (!child) {
        log("Node::addChild: null child");
        return;
    }
    // A child has to leave its old parent first, otherwise two lists would hold it while parent_
    // names only one.
    if (child->parent_) {
        log("Node::addChild: %s \"%s\" already has a parent", child->getClassName(), child->name_.c_str());
        return;
    }
    // Starts at this node, so adding a node to itself is refused too. A cycle would make the
    // recursive walks endless.
    for (const Node* p = this; p; p = p->parent_) {
        if (p == child) {
            log("Node::addChild: %s \"%s\" cannot be its own descendant", child->getClassName(),
                child->name_.c_str());
            return;
        }
    }
    child->localZOrder_ = z;
    child->tag_ = tag;
    if (name) child->name_ = *name;
    child->parent_ = this;
    placeChildSorted(Ref<Node>(child));
    if (running_) {
        // onEnter() may remove the child again, and this reference keeps it valid for the checks
        // that follow.
        Ref<Node> keep(child);
        child->onEnter();
        // When this node is still in transition, the child is told later by this node's own
        // onEnterTransitionDidFinish().
        if (transitionFinished_ && child->parent_ == this && child->running_)
            child->onEnterTransitionDidFinish();
    }
}

void Node::placeChildSorted(Ref<Node> child) {
    child->orderOfArrival_ = ++g_arrival;
    int z = child->localZOrder_;
    // upper_bound places the child behind its equals: with z values 0, 0, 1 a new 0 goes to index
    // 2 and is drawn after the older ones.
    auto pos = std::upper_bound(children_.begin(), children_.end(), z,
                                [](int zz, const Ref<Node>& c) { return zz < c->localZOrder_; });
    children_.insert(pos, std::move(child));
}

void Node::setLocalZOrder(int z) {
    // The parent has to move the entry, because writing the field alone would break the sorted
    // order that insertion and drawing rely on.
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) {
        log("Node::reorderChild: not a child of this %s", getClassName());
        return;
    }
    // An unchanged z keeps the child's place among its equals, whereas a real change puts it last
    // among its new equals.
    if (child->localZOrder_ == z) return;
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const Ref<Node>& c) { return c.get() == child; });
    if (it == children_.end()) return;
    // The list may hold the only reference, so the child is kept alive between erase and
    // reinsertion.
    Ref<Node> keep = *it;
    children_.erase(it);
    keep->localZOrder_ = z;
    placeChildSorted(std::move(keep));
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
    }
}

void Node::detachChild(size_t index, bool cleanup) {
    Ref<Node> keep = children_[index];
    // Exit and cleanup run while parent_ is still set, so callbacks can still reach the scene.
    if (keep->running_) keep->onExit();
    if (cleanup) keep->cleanup();
    // Callbacks above may have changed the list: look again.
    auto it = std::find(children_.begin(), children_.end(), keep);
    if (it != children_.end()) children_.erase(it);
    // A callback may already have moved the child to another parent, whose link must stay.
    if (keep->parent_ == this) keep->parent_ = nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) {
        removeChild(c, cleanup);
    } else {
        log("Node::removeChildByTag: no child with tag %d", tag);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) {
        removeChild(c, cleanup);
    } else {
        log("Node::removeChildByName: no child named \"%s\"", name.c_str());
    }
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Ref<Node>> old;
    // Emptying the list first means that children added by the callbacks land in the new list and
    // survive this call.
    old.swap(children_);
    for (auto& c : old) {
        if (c->running_) c->onExit();
        if (cleanup) c->cleanup();
        if (c->parent_ == this) c->parent_ = nullptr;
    }
}

// Looks at direct children only, and with duplicate tags the first in z order wins.
Node* Node::getChildByTag(int tag) const {
    for (const auto& c : children_) {
        if (c->tag_ == tag) return c.get();
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
    }
    return nullptr;
}

Node* Node::findByName(const std::string& name) const {
    return findDescendant([&name](Node* n) { return n->name_ == name; });
}

// Searches depth first, testing a child before its own descendants. The starting node itself is
// not tested.
Node* Node::findDescendant(const std::function<bool(Node*)>& pred) const {
    for (const auto& c : children_) {
        if (pred(c.get())) return c.get();
        if (Node* found = c->findDescendant(pred)) return found;
    }
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    // Gives null when the topmost node is not a Scene, as in a tree that is not attached to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// ---- lifecycle ----

void Node::onEnter() {
    transitionFinished_ = false;
    // Set before the children enter, so a child added by a callback is entered right away by
    // insertChild().
    running_ = true;
    std::vector<Ref<Node>> snapshot = children_;
    for (auto& c : snapshot) {
        if (c->parent_ == this && !c->running_) c->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    std::vector<Ref<Node>> snapshot = children_;
    for (auto& c : snapshot) {
        // The flag test prevents a second notice to a child that already got one from
        // insertChild() during this loop.
        if (c->parent_ == this && c->running_ && !c->transitionFinished_) c->onEnterTransitionDidFinish();
    }
}

void Node::onExit() {
    // Cleared before the children exit, so a child added from an exit callback is not entered.
    running_ = false;
    transitionFinished_ = false;
    std::vector<Ref<Node>> snapshot = children_;
    for (auto& c : snapshot) {
        if (c->running_) c->onExit();
    }
}

// Stops this subtree's work without detaching anything. Scene-graph touch listeners stay
// registered.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::getInstance()->getEventDispatcher()->removeOwnedFixedListeners(this);
    std::vector<Ref<Node>> snapshot = children_;
    for (auto& c : snapshot) c->cleanup();
}

bool Node::isCovered() const {
    // Skips the climb to the root when the Director has no covered scene at all.
    if (!Director::getInstance()->hasCoveredScenes()) return false;
    const Scene* scene = getScene();
    return scene && scene->isCovered();
}

// Sets the flag on this node alone and does not visit its children.
void Node::pause() { paused_ = true; }
void Node::resume() { paused_ = false; }

// ---- timers ----

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    // The interval is passed as the delay too, so the first call also waits one interval.
    schedule(std::move(fn), interval, kRepeatForever, interval, key);
}

void Node::schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(this, key, std::move(fn), interval, repeat, delay);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    schedule(std::move(fn), 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

void Node::scheduleUpdate() {
    // The lambda holds a bare pointer to this node, which is why the destructor must unschedule
    // it.
    schedule([this](float dt) { update(dt); }, 0.f, kRepeatForever, 0.f, kUpdateKey);
}

void Node::unscheduleUpdate() { unschedule(kUpdateKey); }

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) {
        log("Node::runAction: null action");
        return nullptr;
    }
    Ref<Action> run(action);
    // An action serves one target at a time, so a busy one is cloned. Callers should keep the
    // returned pointer, since it may not be the action they passed.
    if (action->getTarget()) {
        log("Node::runAction: %s is already running; running a copy", action->getClassName());
        run = action->clone();
    }
    Director::getInstance()->getActionManager()->addAction(run.get(), this);
    // The local reference ends here, so the result is a borrowed pointer that is valid only while
    // the action is held elsewhere.
    return run.get();
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }

// The manager is given no target, so the call is not limited to actions of this node.
void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) {
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

}  // namespace engine
