/*
 * Steps the actions running on nodes and ends those that are done. elements_ sets the step order,
 * while byTarget_ holds the live ones by node for lookups. A removal marks the element dead and
 * takes it out of byTarget_ at once, but during an update it stays in elements_ until compact runs
 * after the loop. That keeps the loop's indices valid while actions add or remove others.
 */
#include "engine/scene/action_manager.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/action.h"
#include "engine/scene/node.h"

namespace engine {

// Shared by both containers, so it outlives removal from either. target is a plain pointer and
// does not keep the node alive.
struct ActionManager::Element {
    Ref<Action> action;
    Node* target = nullptr;
    int64_t bornFrame = -1;  // frame whose update phase added it, or -1
    bool dead = false;
};

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) {
        log("ActionManager::addAction: null %s", action ? "target" : "action");
        return;
    }
    auto e = std::make_shared<Element>();
    e->action = action;
    e->target = target;
    // Lets update pass over an action added earlier in the same frame's phase, such as by a timer,
    // so it is not charged for time before its start.
    e->bornFrame = phaseFrame_;
    elements_.push_back(e);
    byTarget_[target].push_back(e);
    // Comes last because starting runs the action's own code, which may look this action up or
    // remove it, so both containers must already hold it.
    action->startWithTarget(target);
}

void ActionManager::kill(const std::shared_ptr<Element>& e, bool targetDying) {
    if (e->dead) return;
    // Set before stop or abandon is called, so that a removal coming back in from there returns at
    // once.
    e->dead = true;
    hasDead_ = true;
    auto it = byTarget_.find(e->target);
    if (it != byTarget_.end()) {
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), e), list.end());
        if (list.empty()) byTarget_.erase(it);
    }
    // The action stays alive through e until compaction, so stopping it from
    // inside its own step is safe.
    if (targetDying)
        e->action->abandon();
    else
        e->action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& e : elements_) {
        if (!e->dead && e->action.get() == action) {
            kill(e);
            break;
        }
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    // Works on a copy, because kill erases from the stored list and may erase its map entry as
    // well.
    std::vector<std::shared_ptr<Element>> list = it->second;
    for (auto& e : list) kill(e);
    if (!updating_) compact();
}

void ActionManager::abandonAllActionsFromTarget(Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    std::vector<std::shared_ptr<Element>> list = it->second;
    for (auto& e : list) kill(e, true);
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    for (auto& e : it->second) {
        if (e->action->getTag() == tag) {
            // e refers into the vector that kill erases from, so a separate pointer has to hold
            // the element. The loop must end after the kill for the same reason.
            std::shared_ptr<Element> keep = e;
            kill(keep);
            break;
        }
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    std::vector<std::shared_ptr<Element>> list = it->second;
    for (auto& e : list) {
        if (e->action->getTag() == tag) kill(e);
    }
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return nullptr;
    for (const auto& e : it->second) {
        if (e->action->getTag() == tag) return e->action.get();
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? 0 : it->second.size();
}

void ActionManager::removeAllActions() {
    std::vector<std::shared_ptr<Element>> all = elements_;
    for (auto& e : all) kill(e);
    if (!updating_) compact();
}

// Counts through byTarget_, since elements_ may still hold dead entries during an update.
size_t ActionManager::actionCount() const {
    size_t n = 0;
    for (const auto& entry : byTarget_) n += entry.second.size();
    return n;
}

void ActionManager::compact() {
    if (!hasDead_) return;
    // Moved out first: releasing an action may destroy a node, which calls back in.
    std::vector<std::shared_ptr<Element>> dead;
    // Keeps the live actions in their step order and leaves the dead ones intact behind them,
    // ready to be moved out. std::remove_if would not preserve them.
    auto mid = std::stable_partition(elements_.begin(), elements_.end(),
                                     [](const std::shared_ptr<Element>& e) { return !e->dead; });
    dead.assign(std::make_move_iterator(mid), std::make_move_iterator(elements_.end()));
    elements_.erase(mid, elements_.end());
    hasDead_ = false;
    dead.clear();
}

void ActionManager::update(int64_t dt) {
    if (updating_) {
        log("ActionManager::update: called from inside an action; ignored");
        return;
    }
    if (dt < 0) dt = 0;
    updating_ = true;
    const int64_t frame = phaseFrame_;
    // Fixed before the loop: actions added by a step go behind this mark and wait for the next
    // update. Access is by index because such an addition can reallocate the vector.
    const size_t count = elements_.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<Element> e = elements_[i];
        if (e->dead) continue;
        if (frame >= 0 && e->bornFrame == frame) continue;  // started within this step
        Node* target = e->target;
        // Time spent in these states is not given to the action, which later goes on from where it
        // was.
        if (!target->isRunning() || target->isPaused() || target->isCovered()) continue;
        // Keep the node and the action alive through the step, whatever it does.
        Ref<Node> keepNode(target);
        Ref<Action> keepAction = e->action;
        keepAction->step(dt);
        // The step may have removed the action already, so isDone is asked only for one that is
        // still alive.
        if (!e->dead && keepAction->isDone()) kill(e);
    }
    updating_ = false;
    compact();
}

}  // namespace engine
