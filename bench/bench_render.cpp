// Drawing one frame of the home screen offscreen with SDL's software
// renderer, as the `screenshot` command and a window without a GPU do. The
// home screen as it is played (after the tutorial) must take under 4 ms
// (median) so that a window keeps 60 fps. The second figure is the same
// screen under a tutorial dialog, whose half-dark full-screen backdrop is a
// blended fill: the dearest thing SDL's software renderer draws.
#include <benchmark/benchmark.h>

#if defined(ENGINE_WITH_RENDER)

#include "Core/Common.h"
#include "Core/GameApp.h"
#include "bench_launch.h"
#include "engine/base/user_default.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"

namespace {

void steps(int n) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->step(1.f / 60.f);
}

// Launches the game and plays into the home screen (the opening watched and
// the tutorial finished).
void launchToHome() {
    static bool launched = false;
    if (launched) return;
    launched = true;
    bench::launchGame("bench_render_save");
    engine::UserDefault::getInstance()->setBoolForKey("show_prologue", true);
    engine::UserDefault::getInstance()->setBoolForKey("tutorial_end", true);
    engine::UserDefault::getInstance()->flush();
    steps(6 * 60);
}

void drawFrames(benchmark::State& state) {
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

void BM_RenderHomeFrame(benchmark::State& state) {
    launchToHome();
    drawFrames(state);
}
BENCHMARK(BM_RenderHomeFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RenderHomeFrameUnderADialog(benchmark::State& state) {
    launchToHome();
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    auto* home = scene ? dynamic_cast<Common*>(scene->getChildren().front().get()) : nullptr;
    if (!home) {
        state.SkipWithError("no home screen");
        return;
    }
    home->createTutorialDialog(2);
    steps(30);  // past its fade-in
    drawFrames(state);
    home->hideDialog();
    steps(30);
}
BENCHMARK(BM_RenderHomeFrameUnderADialog)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

#else

namespace {
void BM_RenderHomeFrame(benchmark::State& state) { state.SkipWithError("built without the renderer (SDL2)"); }
BENCHMARK(BM_RenderHomeFrame);
}  // namespace

#endif

BENCHMARK_MAIN();
