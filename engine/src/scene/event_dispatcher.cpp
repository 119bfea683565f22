/*
 * Keeps the registered listeners and drives one touch at a time through them. A began phase is
 * offered in priority order, and listeners that accept it become claimers. Later phases go to the
 * claimers alone, and an ended or cancelled phase forgets them. Callbacks may add or remove
 * listeners or start another touch, so loops that call out run over copies and check each listener
 * again just before calling it.
 */
#include "engine/scene/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"

namespace engine {

const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

Ref<EventListenerTouchOneByOne> EventListenerTouchOneByOne::create() {
    return makeRef<EventListenerTouchOneByOne>();
}

namespace {

// Drawing order of the running scene: children with z < 0, the node, then the rest.
void drawOrder(const Node* node, std::unordered_map<const Node*, int>& order, int& counter) {
    const auto& children = node->getChildren();
    size_t i = 0;
    // This split relies on the children being sorted by z, which Node keeps true on insertion and
    // reordering.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        drawOrder(children[i].get(), order, counter);
    // With leaf children at z -1 and 2, the first gets 0, the node 1 and the second 2, so a higher
    // number means drawn later and therefore on top.
    order[node] = counter++;
    for (; i < children.size(); ++i) drawOrder(children[i].get(), order, counter);
}

bool nodeActive(const Node* n) { return n->isRunning() && !n->isPaused() && !n->isCovered(); }

}  // namespace

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        log("EventDispatcher: null %s for a scene-graph listener", listener ? "node" : "listener");
        return;
    }
    if (listener->registered_) {
        log("EventDispatcher: listener added twice; ignored");
        return;
    }
    // The node's destructor removes the listeners tied to it, so this pointer does not outlive the
    // node.
    listener->node_ = node;
    listener->sceneGraph_ = true;
    listener->fixedPriority_ = 0;
    listener->registered_ = true;
    listener->order_ = nextOrder_++;
    listeners_.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority, Node* owner) {
    if (!listener) {
        log("EventDispatcher: null listener");
        return;
    }
    // Negative priorities run before the scene graph and positive ones after it, which leaves no
    // slot for zero.
    if (priority == 0) {
        log("EventDispatcher: fixed priority 0 is the scene graph's; listener ignored");
        return;
    }
    if (listener->registered_) {
        log("EventDispatcher: listener added twice; ignored");
        return;
    }
    // The owner may be null, and then no node state can mute the listener. With an owner, it is
    // muted while that node is inactive and removed by the node's cleanup().
    listener->node_ = owner;
    listener->sceneGraph_ = false;
    listener->fixedPriority_ = priority;
    listener->registered_ = true;
    listener->order_ = nextOrder_++;
    listeners_.emplace_back(listener);
}

void EventDispatcher::unregister(EventListener* l) {
    // Holds the listener while both lists drop it, because the erased entry may be the last other
    // reference and node_ is still written below.
    Ref<EventListener> keep(l);
    // A dispatch loop that holds a copy of the list sees this flag through usable() and skips the
    // listener.
    l->registered_ = false;
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), keep), listeners_.end());
    claimers_.erase(std::remove(claimers_.begin(), claimers_.end(), keep), claimers_.end());
    l->node_ = nullptr;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener && listener->registered_) unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // unregister() erases from listeners_, so iterating the member itself would use invalidated
    // iterators.
    std::vector<Ref<EventListener>> snapshot = listeners_;
    for (auto& l : snapshot) {
        if (l->registered_ && l->node_ == node) unregister(l.get());
    }
    if (recursive) {
        for (const auto& c : node->getChildren()) removeEventListenersForTarget(c.get(), true);
    }
}

// Leaves scene-graph listeners in place, so a node that is cleaned up and later added again still
// gets its touches.
void EventDispatcher::removeOwnedFixedListeners(Node* owner) {
    if (!owner) return;
    std::vector<Ref<EventListener>> snapshot = listeners_;
    for (auto& l : snapshot) {
        if (l->registered_ && !l->sceneGraph_ && l->node_ == owner) unregister(l.get());
    }
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<Ref<EventListener>> snapshot = listeners_;
    for (auto& l : snapshot) {
        if (l->registered_) unregister(l.get());
    }
    // The touch ends without cancelled callbacks here, unlike in setEnabled(false), as its
    // listeners are already gone.
    claimers_.clear();
    touch_.reset();
}

void EventDispatcher::setEnabled(bool enabled) {
    if (!enabled && enabled_) cancelActiveTouch();
    enabled_ = enabled;
}

// Priorities 7, -1, 3 and -5 plus scene-graph listeners come out as -5, -1, the scene graph, 3, 7.
// Stable sorting keeps equal priorities in the order they were added.
std::vector<Ref<EventListener>> EventDispatcher::orderedForBegan() const {
    std::vector<Ref<EventListener>> negative, graph, positive;
    for (const auto& l : listeners_) {
        if (l->sceneGraph_) {
            graph.push_back(l);
        } else if (l->fixedPriority_ < 0) {
            negative.push_back(l);
        } else {
            positive.push_back(l);
        }
    }
    auto byPriority = [](const Ref<EventListener>& a, const Ref<EventListener>& b) {
        return a->fixedPriority_ < b->fixedPriority_;
    };
    std::stable_sort(negative.begin(), negative.end(), byPriority);
    std::stable_sort(positive.begin(), positive.end(), byPriority);

    std::vector<std::pair<int, Ref<EventListener>>> ranked;
    if (!graph.empty()) {
        std::unordered_map<const Node*, int> order;
        int counter = 0;
        if (Scene* scene = Director::getInstance()->getRunningScene()) drawOrder(scene, order, counter);
        for (auto& l : graph) {
            // A node outside the running scene has no drawing number, so its listeners are left
            // out of this pass. Without a running scene that holds for all scene-graph listeners.
            auto it = order.find(l->node_);
            if (it != order.end()) ranked.emplace_back(it->second, l);
        }
        // Topmost first; listeners on the same node in the order added.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
    }

    std::vector<Ref<EventListener>> out = std::move(negative);
    for (auto& r : ranked) out.push_back(std::move(r.second));
    for (auto& l : positive) out.push_back(std::move(l));
    return out;
}

namespace {

// Asked again before each callback, since an earlier one may have removed or disabled this
// listener or paused its node. A listener without a node needs only to be registered and enabled.
bool usable(const EventListener* l) {
    if (!l->isRegistered() || !l->isEnabled()) return false;
    const Node* n = l->getAssociatedNode();
    return !n || nodeActive(n);
}

void call(EventListenerTouchOneByOne* l, TouchPhase phase, Touch* touch, Event* event) {
    switch (phase) {
        case TouchPhase::Moved:
            if (l->onTouchMoved) l->onTouchMoved(touch, event);
            break;
        case TouchPhase::Ended:
            if (l->onTouchEnded) l->onTouchEnded(touch, event);
            break;
        case TouchPhase::Cancelled:
            if (l->onTouchCancelled) l->onTouchCancelled(touch, event);
            break;
        // dispatchTouch() calls onTouchBegan itself, because the returned value decides who claims
        // the touch.
        case TouchPhase::Began:
            break;
    }
}

}  // namespace

void EventDispatcher::cancelActiveTouch() {
    if (!touch_) return;
    // The touch and its claimers leave the members before any callback runs, so a nested call
    // finds no active touch to cancel a second time.
    Ref<Touch> touch = std::move(touch_);
    std::vector<Ref<EventListener>> claimers;
    claimers.swap(claimers_);
    EventTouch event(TouchPhase::Cancelled);
    for (auto& l : claimers) {
        auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l.get());
        if (!t || !usable(t)) continue;
        call(t, TouchPhase::Cancelled, touch.get(), &event);
        if (event.isStopped()) break;
    }
}

bool EventDispatcher::dispatchTouch(TouchPhase phase, const Vec2& point) {
    if (!enabled_) return false;

    if (phase == TouchPhase::Began) {
        cancelActiveTouch();
        Ref<Touch> touch = makeRef<Touch>(0, point);
        touch_ = touch;
        EventTouch event(TouchPhase::Began);
        bool claimed = false;
        for (auto& l : orderedForBegan()) {
            auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l.get());
            if (!t || !usable(t) || !t->onTouchBegan) continue;
            // The callback may remove the node from the tree, so this reference keeps it alive
            // until the call is over.
            Ref<Node> keepNode(t->getAssociatedNode());
            bool took = t->onTouchBegan(touch.get(), &event);
            // Disabling the dispatcher or removing all listeners inside the callback also empties
            // touch_ and ends the pass here.
            if (touch_ != touch) return claimed;  // a callback started a new touch
            // A listener that removed itself during the callback is not recorded, even if it
            // returned true.
            if (took && t->isRegistered()) {
                claimers_.push_back(l);
                claimed = true;
                // Without swallowing, the pass goes on and several listeners can claim the same
                // touch.
                if (t->isSwallowTouches()) break;
            }
            if (event.isStopped()) break;
        }
        // With no claimer left, later phases of this touch return false at once.
        if (claimers_.empty()) touch_.reset();
        return claimed;
    }

    if (!touch_) return false;
    Ref<Touch> touch = touch_;
    touch->moveTo(point);
    std::vector<Ref<EventListener>> claimers = claimers_;
    // Clearing before the callbacks lets one of them begin a new touch without this call wiping it
    // afterwards.
    if (phase != TouchPhase::Moved) {
        touch_.reset();
        claimers_.clear();
    }
    EventTouch event(phase);
    for (auto& l : claimers) {
        auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l.get());
        if (!t || !usable(t)) continue;
        Ref<Node> keepNode(t->getAssociatedNode());
        call(t, phase, touch.get(), &event);
        if (event.isStopped()) break;
    }
    // Reports that the touch had claimers, even if each of them was skipped as unusable.
    return !claimers.empty();
}

}  // namespace engine
