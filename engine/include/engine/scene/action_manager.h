// Steps every running action once per frame, in the order they were run.
// Owned by the Director; nodes reach it through Node::runAction and friends.
// An action advances only while its node is running, not paused and not in
// a covered scene (Node::isCovered). Actions added during the Director's
// update phase wait for the next step.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/ref.h"

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target (startWithTarget runs now).
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    // For a node's destructor: its actions are abandoned (Action::abandon),
    // none is stopped, so nothing touches the dying node.
    void abandonAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void removeAllActions();
    size_t actionCount() const;

    void update(int64_t dtMicros);
    // The Director marks its update phase (timers, then actions) with the frame number.
    void beginUpdatePhase(int64_t frame) { phaseFrame_ = frame; }
    void endUpdatePhase() { phaseFrame_ = -1; }

private:
    struct Element;
    void kill(const std::shared_ptr<Element>& e, bool targetDying = false);
    void compact();

    std::vector<std::shared_ptr<Element>> elements_;  // in the order they were run
    std::unordered_map<const Node*, std::vector<std::shared_ptr<Element>>> byTarget_;
    int64_t phaseFrame_ = -1;
    bool updating_ = false;
    bool hasDead_ = false;
};

}  // namespace engine
