#include "engine/base/clock.h"

#include <atomic>
#include <ctime>
#include <limits>
#include <mutex>

namespace engine {

namespace {
std::mutex g_mutex;
bool g_fixed = false;
int64_t g_fixedValue = 0;
int64_t g_offset = 0;  // added to the system clock when not fixed

// A script may move the clock by any int64 ("away" near INT64_MAX): the
// clock stops at the end of the range rather than wrapping.
int64_t addSaturated(int64_t a, int64_t b) {
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
    if (b < 0 && a < std::numeric_limits<int64_t>::min() - b) return std::numeric_limits<int64_t>::min();
    return a + b;
}
}  // namespace

int64_t Clock::now() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_fixed) return g_fixedValue;
    return addSaturated(static_cast<int64_t>(std::time(nullptr)), g_offset);
}

void Clock::setFixed(int64_t epochSeconds) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fixed = true;
    g_fixedValue = epochSeconds;
}

void Clock::advance(int64_t seconds) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_fixed)
        g_fixedValue = addSaturated(g_fixedValue, seconds);
    else
        g_offset = addSaturated(g_offset, seconds);
}

void Clock::useSystem() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fixed = false;
    g_offset = 0;
}

bool Clock::isFixed() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_fixed;
}

}  // namespace engine
