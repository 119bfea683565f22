// Headless play speed: one hour of game time (216,000 steps of 1/60 s) on a
// launched game, as the host's `wait 3600` runs it. The "x_realtime" counter
// is game seconds per wall second; the host needs at least 10,000.
#include <benchmark/benchmark.h>

#include "../host/frame_loop.h"
#include "Core/GameApp.h"
#include "bench_launch.h"
#include "engine/director.h"
#include "engine/user_default.h"

namespace {

void launchGame() {
    static bool launched = false;
    if (launched) return;
    launched = true;
    bench::launchGame("bench_frame_loop_save");
}

void BM_WaitOneHour(benchmark::State& state) {
    launchGame();
    auto* director = engine::Director::getInstance();
    host::FrameLoop loop;
    const uint64_t framesBefore = director->getFrameCount();
    for (auto _ : state) {
        loop.run(
            3600 * host::FrameLoop::kMicrosPerSecond, [director](int64_t dt) { director->stepMicros(dt); },
            [] { return false; });
    }
    state.counters["steps"] = benchmark::Counter(
        static_cast<double>(director->getFrameCount() - framesBefore), benchmark::Counter::kAvgIterations);
    state.counters["x_realtime"] = benchmark::Counter(3600.0, benchmark::Counter::kIsIterationInvariantRate);
    engine::UserDefault::getInstance()->flush();
}
BENCHMARK(BM_WaitOneHour)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
