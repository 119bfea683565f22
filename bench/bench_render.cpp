// Drawing one frame of the home screen offscreen with SDL's software
// renderer, as the `screenshot` command and a window without a GPU do. The
// frame must take under 4 ms (median) so that a window keeps 60 fps.
#include <benchmark/benchmark.h>

#if defined(ENGINE_WITH_RENDER)

#include "Core/GameApp.h"
#include "bench_launch.h"
#include "engine/director.h"
#include "engine/render/renderer.h"
#include "engine/user_default.h"

namespace {

// Launches the game and plays into the home screen (the opening marked as seen).
void launchToHome() {
    static bool launched = false;
    if (launched) return;
    launched = true;
    bench::launchGame("bench_render_save");
    auto* director = engine::Director::getInstance();
    engine::UserDefault::getInstance()->setBoolForKey("show_prologue", true);
    engine::UserDefault::getInstance()->flush();
    for (int i = 0; i < 6 * 60; ++i) director->step(1.f / 60.f);
}

void BM_RenderHomeFrame(benchmark::State& state) {
    launchToHome();
    auto renderer = engine::render::Renderer::createOffscreen(640, 1136);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    renderer->drawFrame();  // pages are read once, outside the timing
    for (auto _ : state) renderer->drawFrame();
    state.counters["draws"] = renderer->getDrawCount();
    state.SetLabel(
        engine::Director::getInstance()->getRunningScene()
            ? engine::Director::getInstance()->getRunningScene()->getChildren().front()->getClassName()
            : "no scene");
}
BENCHMARK(BM_RenderHomeFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

#else

namespace {
void BM_RenderHomeFrame(benchmark::State& state) { state.SkipWithError("built without the renderer (SDL2)"); }
BENCHMARK(BM_RenderHomeFrame);
}  // namespace

#endif

BENCHMARK_MAIN();
