// One production tick on a tab scene, the store's flush included.
//
// The tick runs every 0.05 s on every tab scene: it reads and writes the
// amounts, flushes the store, and redraws the header's labels. Each tick is
// timed on its own; the median, 99th percentile and worst are reported as
// counters (microseconds).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Core/Common.h"
#include "Core/GameManager.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"

namespace {

// Adds only a class name, so the timed work is Common's own.
class BenchLayer : public Common {
public:
    const char* getClassName() const override { return "BenchLayer"; }
};

// The process id keeps concurrent runs on separate stores. The name is fixed at the first call,
// but the directory is created again on every call.
std::string benchDir() {
    static std::string dir = engine::format("/tmp/bench_tick-%d/", static_cast<int>(::getpid()));
    engine::FileUtils::getInstance()->createDirectory(dir);
    return dir;
}

// The files go first because rmdir removes only an empty directory.
void removeStore(const std::string& dir) {
    for (const char* f : {"UserDefault.sqlite", "UserDefault.sqlite-wal", "UserDefault.sqlite-shm"})
        std::remove((dir + f).c_str());
    ::rmdir(dir.c_str());
}

void BM_ProductionTick(benchmark::State& state) {
    const std::string dir = benchDir();
    engine::Director::getInstance()->reset();
    // Closed before the path changes: getInstance() opens the file on first use, so a store left
    // open would stay at its old path.
    engine::UserDefault::destroyInstance();
    engine::FileUtils::getInstance()->setWritablePath(dir);
    engine::FileUtils::getInstance()->setSearchPaths({TEST_RESOURCES});
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setStringForKey("current_count", "123456789.500000");
    store->setStringForKey("total_count", "987654321.250000");
    store->setStringForKey("highest_count", "0");
    store->setStringForKey("fecundity", "12345.678000");
    store->setBoolForKey("tutorial_end", true);
    // Saves the seeded keys now, so the first timed tick does not pay for them.
    store->flush();

    GameManager::getInstance()->sceneId = Common::scene_id::chara;
    // These local Refs keep scene and layer alive until the function returns, even past the
    // director's reset below.
    engine::Ref<engine::Scene> scene = engine::Scene::create();
    engine::Ref<BenchLayer> layer = engine::createNode<BenchLayer>();
    scene->addChild(layer);
    layer->createTabBar(Common::scene_id::chara);
    engine::Director::getInstance()->runWithScene(scene);

    std::vector<double> micros;
    // Room for 65536 samples, above the 20000 iterations, so push_back never reallocates during
    // the run.
    micros.reserve(1 << 16);
    for (auto _ : state) {
        // The counters cover only the call between the two clock reads; the library's own time
        // also includes those reads and the push_back.
        const auto t0 = std::chrono::steady_clock::now();
        layer->updateNaviBarLabel(0.05f);
        const auto t1 = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        // Integer indices into the sorted samples: 20000 of them give 10000 here and 19800 for
        // p99, always below size().
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
        state.counters["worst_us"] = micros.back();
    }

    engine::Director::getInstance()->reset();
    // Closes the database before its files are deleted.
    engine::UserDefault::destroyInstance();
    removeStore(dir);
}

// A fixed count stands for 1000 s of play at 0.05 s a tick and leaves 200 samples from the p99
// index up.
BENCHMARK(BM_ProductionTick)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
