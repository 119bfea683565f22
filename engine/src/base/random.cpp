#include "engine/base/random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace engine {

namespace {

// xoshiro256** seeded through splitmix64: fast, well distributed, and the
// same sequence on every platform for a given seed.
struct Generator {
    uint64_t s[4] = {0, 0, 0, 0};
    bool seeded = false;

    static uint64_t splitmix(uint64_t& x) {
        uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    void seed64(uint64_t v) {
        for (auto& w : s) w = splitmix(v);
        seeded = true;
    }
    uint64_t next() {
        uint64_t result = rotl(s[1] * 5, 7) * 9;
        uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
};

std::mutex g_mutex;
Generator g_gen;

uint64_t systemSeed() {
    uint64_t v = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    try {
        std::random_device rd;
        v ^= (static_cast<uint64_t>(rd()) << 32) ^ rd();
    } catch (...) {
        // No system entropy source: the time alone will do for a game.
    }
    return v;
}

uint32_t nextLocked() {
    if (!g_gen.seeded) g_gen.seed64(systemSeed());
    return static_cast<uint32_t>(g_gen.next() >> 32);
}

}  // namespace

uint32_t Random::next() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return nextLocked();
}

void Random::seed(uint32_t n) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_gen.seed64(n);
}

uint32_t Random::uniform(uint32_t upperBound) {
    if (upperBound < 2) return 0;
    // Reject the low values that would make the modulo uneven.
    uint32_t min = (0u - upperBound) % upperBound;
    std::lock_guard<std::mutex> lock(g_mutex);
    for (;;) {
        uint32_t r = nextLocked();
        if (r >= min) return r % upperBound;
    }
}

}  // namespace engine
