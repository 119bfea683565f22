// Timers on game time. Game time is counted in integer microseconds so that
// 0.05 s is exact; a float interval is rounded to the nearest microsecond.
//
// Rules:
// - A timer belongs to a node, identified by (node, key). It advances only in
//   steps where its node is running (in the running scene), not paused and
//   not in a scene covered by a pushed one (Node::isCovered): a covered
//   scene's timers keep their remaining time until it is uncovered.
// - A timer first fires after its delay; the plain repeating form uses the
//   interval as the delay, so its first call comes one interval after
//   scheduling. A delay of 0 or less fires at the next step, never
//   synchronously.
// - A timer scheduled during a step's update (from a timer or an action)
//   starts counting at the following step; one scheduled between steps or at
//   the start of a step (game-thread queue, scene change) counts that step.
// - Scheduling (node, key) while that timer is pending only changes its
//   interval: the remaining time to its next call, its repeat count and its
//   function stay.
// - A repeating timer carries the overshoot of each call over to the next
//   interval and fires at most once per step (a long step is caught up over
//   the following steps).
// - Timers fire in the order they were scheduled. The callback receives the
//   seconds since its previous call (or since it was scheduled).
// - unschedule, also from inside the timer's own callback, takes effect at
//   once; a once-timer may schedule its own key again from its callback.
// - A node's timers end when it is cleaned up or destroyed; a destroyed
//   node's timers are dropped without being called.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;

// Rounds seconds to whole microseconds; negative and non-finite give 0.
int64_t secondsToMicros(double seconds);

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // repeat: number of calls after the first (kRepeatForever for no end).
    void schedule(Node* target, const std::string& key, std::function<void(float)> fn, float interval,
                  unsigned repeat, float delay);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAllForTarget(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;
    void unscheduleAll();
    size_t timerCount() const;

    // Advances every timer by dt; called by the Director once per step.
    void update(int64_t dtMicros);

private:
    struct Timer;
    void compact();
    Timer* find(const Node* target, const std::string& key) const;

    std::vector<std::shared_ptr<Timer>> timers_;  // in scheduling order
    std::unordered_map<const Node*, std::vector<std::shared_ptr<Timer>>> byTarget_;
    bool updating_ = false;
    bool hasDead_ = false;
};

}  // namespace engine
