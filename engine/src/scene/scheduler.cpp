/*
 * Runs per-node timers from a single update step, counting time in whole microseconds. A live
 * timer sits in two places: an ordered list that update walks, and a per-target index used for
 * lookup, cancelling and counting. Cancelling takes it out of the index at once but just marks it
 * dead in the ordered list, which update may be walking; compact sweeps the dead ones right away
 * or at the end of the step.
 */
#include "engine/scene/scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/node.h"

namespace engine {

// NaN, infinity, zero and negatives give 0, and huge values are capped so the cast stays within
// int64_t. For example, 0.0166667 becomes 16667.
int64_t secondsToMicros(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) return 0;
    double us = std::round(seconds * 1e6);
    if (us >= 9.0e18) return INT64_C(9000000000000000000);
    return static_cast<int64_t>(us);
}

struct Scheduler::Timer {
    // Not owned, and update dereferences it, so the timers must be cancelled before the node is
    // destroyed.
    Node* target = nullptr;
    std::string key;
    std::function<void(float)> fn;
    int64_t interval = 0;
    int64_t remaining = 0;  // until the next call; overshoot below 0 carries over
    // Time counted since the previous call, or since scheduling before the first; the callback
    // receives it in seconds.
    int64_t sinceLast = 0;
    bool forever = false;
    unsigned repeatsLeft = 0;
    bool dead = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Timer* Scheduler::find(const Node* target, const std::string& key) const {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return nullptr;
    for (const auto& t : it->second) {
        if (!t->dead && t->key == key) return t.get();
    }
    return nullptr;
}

void Scheduler::schedule(Node* target, const std::string& key, std::function<void(float)> fn, float interval,
                         unsigned repeat, float delay) {
    if (!target) {
        log("Scheduler::schedule: null target for \"%s\"", key.c_str());
        return;
    }
    if (!fn) {
        log("Scheduler::schedule: empty function for \"%s\"", key.c_str());
        return;
    }
    int64_t intervalUs = secondsToMicros(interval);
    if (Timer* existing = find(target, key)) {
        // Pending already: only the interval changes, the time to the next call stays.
        existing->interval = intervalUs;
        return;
    }
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = intervalUs;
    t->remaining = secondsToMicros(delay);
    t->forever = repeat >= kRepeatForever;
    // Counts the calls after the first, so a repeat of 2 gives three calls in all.
    t->repeatsLeft = t->forever ? 0 : repeat;
    timers_.push_back(t);
    byTarget_[target].push_back(std::move(t));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    auto& list = it->second;
    for (auto i = list.begin(); i != list.end(); ++i) {
        if (!(*i)->dead && (*i)->key == key) {
            (*i)->dead = true;
            list.erase(i);
            hasDead_ = true;
            break;
        }
    }
    if (list.empty()) byTarget_.erase(it);
    // Put off during an update, because compacting would shift the entries its loop reaches by
    // index.
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    for (auto& t : it->second) t->dead = true;
    byTarget_.erase(it);
    hasDead_ = true;
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return find(target, key) != nullptr;
}

void Scheduler::unscheduleAll() {
    for (auto& t : timers_) t->dead = true;
    byTarget_.clear();
    hasDead_ = true;
    if (!updating_) compact();
}

size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (const auto& entry : byTarget_) n += entry.second.size();
    return n;
}

void Scheduler::compact() {
    if (!hasDead_) return;
    // Moved out first: a dying callback may own a node whose destructor calls back in.
    auto mid = std::stable_partition(timers_.begin(), timers_.end(),
                                     [](const std::shared_ptr<Timer>& t) { return !t->dead; });
    std::vector<std::shared_ptr<Timer>> dead(std::make_move_iterator(mid),
                                             std::make_move_iterator(timers_.end()));
    timers_.erase(mid, timers_.end());
    hasDead_ = false;
    dead.clear();
}

void Scheduler::update(int64_t dt) {
    if (updating_) {
        log("Scheduler::update: called from inside a timer; ignored");
        return;
    }
    if (dt < 0) dt = 0;
    updating_ = true;
    // Timers scheduled by the callbacks below are appended and wait for the next step.
    const size_t count = timers_.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy of the pointer, since a callback may grow timers_ or cancel this very timer while
        // its function runs.
        std::shared_ptr<Timer> t = timers_[i];
        if (t->dead) continue;
        Node* target = t->target;
        // Neither counter moves for such a target, so its timers resume with the same time left.
        if (!target->isRunning() || target->isPaused() || target->isCovered()) continue;
        t->remaining -= dt;
        t->sinceLast += dt;
        if (t->remaining > 0) continue;
        float passed = static_cast<float>(t->sinceLast / 1e6);
        t->sinceLast = 0;
        if (!t->forever && t->repeatsLeft == 0) {
            // Last call: retire first, so the callback may schedule the same key anew.
            unschedule(target, t->key);
        } else {
            if (!t->forever) --t->repeatsLeft;
            // Adding to the overshoot keeps the rhythm: interval 100000 with remaining -20000
            // leaves 80000. After a long step the backlog is worked off at one call per step.
            t->remaining = t->interval > 0 ? t->remaining + t->interval : 0;
        }
        t->fn(passed);
    }
    updating_ = false;
    compact();
}

}  // namespace engine
