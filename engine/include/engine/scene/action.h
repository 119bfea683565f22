// Actions change a node over game time: move, scale, fade, call a function.
// A node runs any number of actions at once (Node::runAction); each may
// carry a tag (Node::stopActionByTag). This header holds the base classes;
// it includes the concrete actions (action_interval.h, action_instant.h,
// action_ease.h) and the manager that steps them (action_manager.h).
//
// Rules:
// - Time is in integer microseconds; a duration in float seconds is rounded
//   to the nearest microsecond, so a one-second action ends exactly when one
//   second of steps has passed.
// - An action started between steps (or at the start of a step) gets that
//   step's whole time; one started during a step's update (from a timer or
//   another action) starts at the following step.
// - An interval action's last update is update(1), so its end state is exact.
// - While an action steps, the manager retains its node: a CallFunc may
//   remove or destroy its own node, which stays alive until the step returns.
// - Stopping actions (even all of the node's actions) from inside an
//   action's own step is safe: the stopped action does nothing more.
// - stop() may touch the target (Animate puts a frame back): it runs only
//   while the target is whole (an action ended, stopped, or its node cleaned
//   up). A node destroyed with actions still registered abandons them
//   instead: abandon() lets go of the target without touching it, and no
//   stop() runs.
//
// Writing a new interval action (for example a sprite-frame animation):
//     class Animate : public engine::ActionInterval {
//     public:
//         explicit Animate(float duration) : ActionInterval(duration) {}
//         void startWithTarget(Node* target) override;  // call the base first
//         void update(float t) override;                 // t from 0 to 1
//         void stop() override;                          // optional; call the base
//         engine::Ref<engine::Action> clone() const override;  // a fresh copy, not started
//     };
// update(t) is only called while the action has a target (getTarget()).
// It is called with increasing t and with exactly 1 at the end; in a
// Repeat or RepeatForever, startWithTarget runs again before each round.
#pragma once

#include <cstdint>

#include "engine/base/ref.h"

namespace engine {

class Node;

class Action : public RefCounted {
public:
    static constexpr int INVALID_TAG = -1;

    virtual const char* getClassName() const { return "Action"; }
    // A copy in its initial state (not started, same tag).
    virtual Ref<Action> clone() const = 0;

    virtual void startWithTarget(Node* target);
    // Detaches from the target; the manager calls it when the action ends or is stopped.
    virtual void stop();
    // Detaches from a target that is being destroyed, without touching it
    // (no stop()). Containers pass it on to the actions they started.
    virtual void abandon();
    virtual bool isDone() const { return true; }
    // Advances by dt microseconds of game time.
    virtual void step(int64_t dtMicros) = 0;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;
    ~Action() override = default;
    // The node while running; not owned (the manager retains it while stepping).
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

// An action with a known duration (possibly 0).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return static_cast<float>(duration_ / 1e6); }
    int64_t getDurationMicros() const { return duration_; }

    // Brings the action to `elapsed` microseconds after its start
    // (0..duration). Containers drive their children with it; the default
    // maps it to update(elapsed / duration).
    virtual void updateElapsed(int64_t elapsedMicros);
    // t from 0 (start) to 1 (end).
    virtual void update(float t) { (void)t; }

protected:
    explicit FiniteTimeAction(float seconds);
    void setDurationMicros(int64_t micros) { duration_ = micros < 0 ? 0 : micros; }
    // For clone(): gives the copy this action's exact duration and tag.
    template <class T>
    Ref<Action> finishClone(Ref<T> copy) const {
        FiniteTimeAction* f = copy.get();
        f->duration_ = duration_;
        f->setTag(getTag());
        return Ref<Action>(f);
    }

private:
    int64_t duration_ = 0;
};

// Base of every action that runs over a duration.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(int64_t dtMicros) override;
    bool isDone() const override;
    int64_t getElapsedMicros() const { return elapsed_; }
    float getElapsed() const { return static_cast<float>(elapsed_ / 1e6); }

protected:
    explicit ActionInterval(float seconds) : FiniteTimeAction(seconds) {}

private:
    int64_t elapsed_ = 0;
    bool stepped_ = false;
};

// Base of the actions that act once, with no duration.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(int64_t dtMicros) override;
    bool isDone() const override { return done_; }
    void updateElapsed(int64_t elapsedMicros) override;

protected:
    ActionInstant() : FiniteTimeAction(0.f) {}

private:
    bool done_ = false;
};

// A typed clone: Ref<MoveTo> copy = cloneAs(moveTo).
template <class T>
Ref<T> cloneAs(const T* action) {
    if (!action) return nullptr;
    Ref<Action> copy = action->clone();
    return Ref<T>(static_cast<T*>(copy.get()));
}

}  // namespace engine

#include "engine/scene/action_ease.h"
#include "engine/scene/action_instant.h"
#include "engine/scene/action_interval.h"
#include "engine/scene/action_manager.h"
