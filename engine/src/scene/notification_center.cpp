/*
 * Delivers named events to registered callbacks, synchronously and in registration order.
 * Registrations are identified by target and name together, and held as shared records so that a
 * post can walk its own snapshot while callbacks add or remove observers. Removal takes a record
 * off the list and also marks it, and a post in progress checks that mark.
 */
#include "engine/scene/notification_center.h"

#include <algorithm>

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter* instance = new NotificationCenter();  // lives for the process
    return instance;
}

void NotificationCenter::addObserver(void* target, std::function<void(RefCounted*)> fn,
                                     const std::string& name) {
    // The first registration for a target and name wins; a second one is dropped along with its
    // function.
    if (hasObserver(target, name)) return;
    auto o = std::make_shared<Observer>();
    o->target = target;
    o->name = name;
    o->fn = std::move(fn);
    observers_.push_back(std::move(o));
}

bool NotificationCenter::hasObserver(void* target, const std::string& name) const {
    for (const auto& o : observers_) {
        if (o->target == target && o->name == name) return true;
    }
    return false;
}

void NotificationCenter::removeObserver(void* target, const std::string& name) {
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
        if ((*it)->target == target && (*it)->name == name) {
            // Keeps the record and its callback alive through the erase, so captures are destroyed
            // after the list is whole again.
            std::shared_ptr<Observer> gone = *it;
            gone->removed = true;
            observers_.erase(it);
            return;
        }
    }
}

int NotificationCenter::removeAllObservers(void* target) {
    std::vector<std::shared_ptr<Observer>> gone;
    auto mid =
        std::stable_partition(observers_.begin(), observers_.end(),
                              [target](const std::shared_ptr<Observer>& o) { return o->target != target; });
    gone.assign(mid, observers_.end());
    observers_.erase(mid, observers_.end());
    for (auto& o : gone) o->removed = true;
    return static_cast<int>(gone.size());
}

void NotificationCenter::clear() {
    std::vector<std::shared_ptr<Observer>> gone;
    gone.swap(observers_);
    for (auto& o : gone) o->removed = true;
}

void NotificationCenter::post(const std::string& name, RefCounted* object) {
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (const auto& o : observers_) {
        if (o->name == name) snapshot.push_back(o);
    }
    for (const auto& o : snapshot) {
        // Skips observers removed by an earlier callback of this same post.
        if (o->removed || !o->fn) continue;
        o->fn(object);
    }
}

}  // namespace engine
