// Cost of a frame of the scene module: a scene with many nodes, each with
// a repeating timer and a running action, stepped at 60 fps; and a touch
// through a scene with many listeners.
#include <benchmark/benchmark.h>

#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/event_dispatcher.h"
#include "engine/scene/scene.h"

using namespace engine;

namespace {

// Resets the director first so that nothing from an earlier benchmark is stepped along. The timers
// keep the ticks pointer, so the counter must outlive the scene.
Ref<Scene> busyScene(int nodes, int* ticks) {
    Director* d = Director::getInstance();
    d->reset();
    auto scene = Scene::create();
    d->runWithScene(scene);
    for (int i = 0; i < nodes; ++i) {
        auto n = Node::create();
        scene->addChild(n, i % 7);
        // 0.05 s is three frames at 60 fps, so a timer is due on about every third step.
        n->schedule([ticks](float) { ++*ticks; }, 0.05f, "tick");
        // The two moves cancel out, so a node is back where it began after each 1.25 s round and
        // never drifts away.
        n->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), FadeTo::create(0.25f, 100),
                              MoveBy::create(0.5f, Vec2(-10, 0))})));
    }
    return scene;
}

void BM_StepBusyScene(benchmark::State& state) {
    int ticks = 0;
    Ref<Scene> scene = busyScene(static_cast<int>(state.range(0)), &ticks);
    Director* d = Director::getInstance();
    for (auto _ : state) d->stepMicros(16667);
    benchmark::DoNotOptimize(ticks);
    // Drops this reference before the reset, so the timers are gone before the local counter they
    // point to.
    scene = nullptr;
    d->reset();
}
BENCHMARK(BM_StepBusyScene)->Arg(100)->Arg(1000);

void BM_TouchThroughListeners(benchmark::State& state) {
    Director* d = Director::getInstance();
    d->reset();
    auto scene = Scene::create();
    d->runWithScene(scene);
    for (int i = 0; i < state.range(0); ++i) {
        auto n = Node::create();
        scene->addChild(n, i % 5);
        auto l = EventListenerTouchOneByOne::create();
        // Returning false claims no touch, so Began goes on through all the listeners instead of
        // stopping at the first.
        l->onTouchBegan = [](Touch*, Event*) { return false; };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    }
    // One iteration is a whole touch, so the time covers two dispatches.
    for (auto _ : state) {
        d->getEventDispatcher()->dispatchTouch(TouchPhase::Began, Vec2(1, 1));
        d->getEventDispatcher()->dispatchTouch(TouchPhase::Ended, Vec2(1, 1));
    }
    scene = nullptr;
    d->reset();
}
BENCHMARK(BM_TouchThroughListeners)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
