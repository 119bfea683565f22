// Process-wide, synchronous notifications by text name.
//
// Rules:
// - addObserver(target, fn, name): a second registration of the same
//   target and name is ignored (the first function stays).
// - post(name, object) calls the observers of that name at once, in
//   registration order, from a snapshot taken when the post starts:
//   observers added during the post are not called by it; observers removed
//   during it (or whose target was removed, for example by its destructor)
//   are skipped. A post from inside an observer runs completely before the
//   outer post goes on.
// - The object is passed through as is; the centre neither retains nor
//   inspects it. Game thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"

namespace engine {

class NotificationCenter {
public:
    static NotificationCenter* getInstance();

    void addObserver(void* target, std::function<void(RefCounted* object)> fn, const std::string& name);
    void removeObserver(void* target, const std::string& name);
    // Returns how many were removed.
    int removeAllObservers(void* target);
    void post(const std::string& name, RefCounted* object = nullptr);
    // Same as post; the engine's older name.
    void postNotification(const std::string& name, RefCounted* object = nullptr) { post(name, object); }

    bool hasObserver(void* target, const std::string& name) const;
    size_t observerCount() const { return observers_.size(); }
    // Drops every observer (tests).
    void clear();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

private:
    struct Observer {
        void* target;
        std::string name;
        std::function<void(RefCounted*)> fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Observer>> observers_;  // registration order
};

}  // namespace engine
