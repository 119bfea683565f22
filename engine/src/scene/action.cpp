/*
 * Turns elapsed microseconds into a fraction from 0 to 1 and hands it to update, where subclasses
 * do their work. startWithTarget has to come first, because step does nothing while the target is
 * null, and stop clears the target again.
 */
#include "engine/scene/action.h"

#include <algorithm>

#include "engine/scene/scheduler.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

void Action::abandon() {
    target_ = nullptr;
    originalTarget_ = nullptr;
}

FiniteTimeAction::FiniteTimeAction(float seconds) : duration_(secondsToMicros(seconds)) {}

void FiniteTimeAction::updateElapsed(int64_t elapsed) {
    int64_t d = getDurationMicros();
    // A duration of 0 also lands here, which keeps the division below from dividing by zero. With
    // a duration of 1000000, an elapsed time of 250000 gives 0.25.
    if (d <= 0 || elapsed >= d) {
        update(1.f);
    } else {
        update(static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(d)));
    }
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    stepped_ = false;
}

void ActionInterval::step(int64_t dt) {
    if (!target_) return;
    if (dt < 0) dt = 0;
    elapsed_ = std::min(elapsed_ + dt, getDurationMicros());
    stepped_ = true;
    updateElapsed(elapsed_);
}

// stepped_ keeps a zero-length action from counting as done before its first step has applied the
// end state.
bool ActionInterval::isDone() const { return stepped_ && elapsed_ >= getDurationMicros(); }

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(int64_t) {
    if (done_ || !target_) return;
    done_ = true;
    update(1.f);
}

void ActionInstant::updateElapsed(int64_t) {
    if (target_) update(1.f);
}

}  // namespace engine
