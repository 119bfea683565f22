// Persistent integer counters keyed by an id text, kept as save-data ints
// under "kakin-IAP-category_id-<id>". Stateless; created on first use and
// never destroyed. Counts saturate at the 32-bit limits instead of wrapping.
#pragma once

#include <string>

namespace common {

class CounterStore {
public:
    static CounterStore* getInstance();

    // The save key of a counter.
    static std::string keyFor(const std::string& id);

    // 0 when never written.
    int getItemCount(const std::string& id);
    // Reads, adds n (saturating), writes and flushes.
    void addItemCount(const std::string& id, int n);
    // Writes n and flushes.
    void setItemCount(const std::string& id, int n);

private:
    CounterStore() = default;
    CounterStore(const CounterStore&) = delete;
    CounterStore& operator=(const CounterStore&) = delete;
};

// a + b clamped to the int range.
int saturatingAdd(int a, int b);

}  // namespace common
