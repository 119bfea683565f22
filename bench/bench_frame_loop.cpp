// Headless play speed: one hour of game time (216,000 steps of 1/60 s) on
// the home screen, as the host's `wait 3600` runs it, on a save past the
// opening and the tutorial with three girls of class 1 producing (the home
// screen's production ticks, its walkers and its raids). The "x_realtime"
// counter is game seconds per wall second: about 2,000 to 3,000 here, most
// of it the store's flush at every 0.05 s tick, so an end-to-end play's
// `wait 3600` takes under 2 s. Well below 1,000 is a regression.
#include <benchmark/benchmark.h>

#include "../host/frame_loop.h"
#include "Core/GameApp.h"
#include "Core/GameManager.h"
#include "bench_launch.h"
#include "engine/base/user_default.h"
#include "engine/scene/director.h"

namespace {

// Launches once and plays the splash and the loading scene through to the
// home screen; false when it is not there.
bool launchToHome() {
    static bool home = false;
    static bool launched = false;
    if (launched) return home;
    launched = true;
    bench::launchGame("bench_frame_loop_save", [](engine::UserDefault* store) {
        store->setBoolForKey("show_prologue", true);
        store->setBoolForKey("tutorial_end", true);
        store->setIntegerForKey("class01_count", 3);
        store->setStringForKey("fecundity", "3.000000");  // their rate, as a purchase stores it
    });
    auto* director = engine::Director::getInstance();
    for (int i = 0; i < 5 * 60; ++i) director->stepMicros(16667);
    home = GameManager::getInstance()->sceneId == 1;
    return home;
}

void BM_WaitOneHour(benchmark::State& state) {
    if (!launchToHome()) {
        state.SkipWithError("the launch did not reach the home screen");
        return;
    }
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
