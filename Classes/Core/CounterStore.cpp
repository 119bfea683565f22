#include "Core/CounterStore.h"

#include <cstdint>
#include <limits>

#include "engine/base/user_default.h"

namespace common {

int saturatingAdd(int a, int b) {
    // Widened to 64 bits before adding, so the sum can't overflow before it is compared. The int
    // maximum plus 1 returns the maximum.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

CounterStore* CounterStore::getInstance() {
    static CounterStore* instance = new CounterStore();
    return instance;
}

std::string CounterStore::keyFor(const std::string& id) { return "kakin-IAP-category_id-" + id; }

int CounterStore::getItemCount(const std::string& id) {
    return engine::UserDefault::getInstance()->getIntegerForKey(keyFor(id), 0);
}

void CounterStore::addItemCount(const std::string& id, int n) {
    auto* store = engine::UserDefault::getInstance();
    const std::string key = keyFor(id);
    store->setIntegerForKey(key, saturatingAdd(store->getIntegerForKey(key, 0), n));
    store->flush();
}

void CounterStore::setItemCount(const std::string& id, int n) {
    auto* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(keyFor(id), n);
    store->flush();
}

}  // namespace common
