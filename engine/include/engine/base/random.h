// The random source: uniform 32-bit numbers, like arc4random.
//
// Unseeded, a process draws its seed from the system; seed(n) makes every
// following number deterministic (tests, the host's --seed). Thread-safe.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    static uint32_t next();
    static void seed(uint32_t n);
    // Uniform in [0, upperBound) without modulo bias; 0 when upperBound < 2.
    static uint32_t uniform(uint32_t upperBound);
};

}  // namespace engine
