// The wall clock: epoch seconds, 64-bit.
//
// Everything that needs the date or the time away reads Clock::now(), never
// the system directly, so tests and host scripts can fix it (--clock) and
// move it on (away, wait). advance() moves the fixed clock, or adds an offset
// to the system clock when not fixed; it saturates at the int64 range.
// Thread-safe.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
public:
    static int64_t now();
    static void setFixed(int64_t epochSeconds);
    static void advance(int64_t seconds);
    static void useSystem();  // back to the system clock, offset cleared
    static bool isFixed();
};

}  // namespace engine
