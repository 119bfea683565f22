// Game time for the host: steps of 1/60 s in integer microseconds on a fixed
// grid (step k ends at floor(k * 1000000 / 60)), so a second is exactly 60
// steps of 16666 or 16667 µs and no rounding piles up over an hour. The wall
// clock moves with game time: each whole second of game time crossed moves
// engine::Clock one second on.
#pragma once

#include <cstdint>

#include "engine/base/clock.h"

namespace host {

class FrameLoop {
public:
    static constexpr int64_t kMicrosPerSecond = 1000000;
    static constexpr int64_t kStepsPerSecond = 60;

    // Game time run so far, in microseconds.
    int64_t elapsed() const { return elapsed_; }

    // Runs `micros` of game time: step(dtMicros) for each step, the last one
    // cut short when the span does not end on the grid. Stops early (false)
    // when stop() turns true between steps.
    template <class Step, class Stop>
    bool run(int64_t micros, Step&& step, Stop&& stop) {
        const int64_t target = elapsed_ + micros;
        while (elapsed_ < target) {
            if (stop()) return false;
            int64_t next = gridAfter(elapsed_);
            if (next > target) next = target;
            step(next - elapsed_);
            const int64_t secondsBefore = elapsed_ / kMicrosPerSecond;
            elapsed_ = next;
            const int64_t crossed = elapsed_ / kMicrosPerSecond - secondsBefore;
            if (crossed > 0) engine::Clock::advance(crossed);
        }
        return true;
    }

    // The first grid point after t: floor(k * 10^6 / 60) for the smallest k
    // that lies beyond t.
    static int64_t gridAfter(int64_t t) {
        const int64_t k = ((t + 1) * kStepsPerSecond + kMicrosPerSecond - 1) / kMicrosPerSecond;
        return k * kMicrosPerSecond / kStepsPerSecond;
    }

private:
    int64_t elapsed_ = 0;
};

}  // namespace host
