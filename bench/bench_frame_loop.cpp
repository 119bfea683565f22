// Headless play speed: one hour of game time (216,000 steps of 1/60 s) on a
// launched game, as the host's `wait 3600` runs it. The "x_realtime" counter
// is game seconds per wall second; the host needs at least 10,000.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "../host/frame_loop.h"
#include "Core/AppMain.h"
#include "Core/GameApp.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/gl_view.h"
#include "engine/random.h"
#include "engine/user_default.h"

namespace {

void launchGame() {
    static bool launched = false;
    if (launched) return;
    launched = true;
    const auto save = std::filesystem::temp_directory_path() / "bench_frame_loop_save";
    std::filesystem::remove_all(save);
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({TEST_RESOURCES});
    files->setWritablePath(save.string());
    engine::Clock::setFixed(1767225600);
    engine::Random::seed(7);
    auto view = engine::GLView::create("bench");
    view->setFrameSize(640, 1136);
    engine::Director::getInstance()->setOpenGLView(view);
    gameMain()->applicationDidFinishLaunching();
}

void BM_WaitOneHour(benchmark::State& state) {
    launchGame();
    auto* director = engine::Director::getInstance();
    host::FrameLoop loop;
    const uint64_t framesBefore = director->getFrameCount();
    for (auto _ : state) {
        loop.run(3600 * host::FrameLoop::kMicrosPerSecond,
                 [director](int64_t dt) { director->stepMicros(dt); }, [] { return false; });
    }
    state.counters["steps"] = benchmark::Counter(
        static_cast<double>(director->getFrameCount() - framesBefore), benchmark::Counter::kAvgIterations);
    state.counters["x_realtime"] =
        benchmark::Counter(3600.0, benchmark::Counter::kIsIterationInvariantRate);
    engine::UserDefault::getInstance()->flush();
}
BENCHMARK(BM_WaitOneHour)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
