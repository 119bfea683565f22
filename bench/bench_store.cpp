// The key-value store's flush against the simple alternative.
//
// A game flushes a handful of changed keys many times a minute (every 0.05 s
// production tick at worst), so what matters is the single flush: its median,
// its 99th percentile and, above all, the worst one, which would be a dropped
// frame. Each flush is timed on its own and the distribution is reported as
// counters (microseconds).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"

namespace {

const int kKeys = 300;

std::string benchDir() {
    static std::string dir = engine::format("/tmp/bench_store-%d/", static_cast<int>(::getpid()));
    engine::FileUtils::getInstance()->createDirectory(dir);
    return dir;
}

void removeStore(const std::string& dir) {
    for (const char* f :
         {"UserDefault.sqlite", "UserDefault.sqlite-wal", "UserDefault.sqlite-shm", "save.txt"})
        std::remove((dir + f).c_str());
}

// Key names shaped like the game's save keys, values of all three kinds.
std::string keyName(int i) {
    switch (i % 3) {
        case 0:
            return engine::format("class%02d_count_%d", i % 12 + 1, i);
        case 1:
            return engine::format("raid_lost_count_%02d-%d", i % 12 + 1, i);
        default:
            return engine::format("kakin-IAP-category_id-%d", i);
    }
}

void fill(engine::UserDefault* ud) {
    for (int i = 0; i < kKeys; ++i) {
        std::string k = keyName(i);
        if (i % 3 == 0)
            ud->setIntegerForKey(k, i);
        else if (i % 3 == 1)
            ud->setBoolForKey(k, i % 2 == 0);
        else
            ud->setStringForKey(k, engine::format("%d.500000", i * 1000));
    }
    ud->flush();
}

void report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[std::min(us.size() - 1, static_cast<size_t>(q * us.size()))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = us.back();
    state.counters["flushes"] = static_cast<double>(us.size());
}

off_t fileSize(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

void BM_StoreFlush3Of300(benchmark::State& state) {
    std::string dir = benchDir();
    removeStore(dir);
    engine::FileUtils::getInstance()->setWritablePath(dir);
    engine::UserDefault::destroyInstance();
    engine::UserDefault* ud = engine::UserDefault::getInstance();
    fill(ud);

    std::vector<double> us;
    us.reserve(static_cast<size_t>(state.max_iterations));
    int n = 0;
    off_t maxWal = 0;
    for (auto _ : state) {
        // Three keys of different kinds change, as in a production tick.
        ++n;
        ud->setStringForKey(keyName(2), engine::format("%d.000000", n));
        ud->setIntegerForKey(keyName(150), n);
        ud->setBoolForKey(keyName(298 - 298 % 3 + 1), n % 2 == 0);
        auto t0 = std::chrono::steady_clock::now();
        ud->flush();
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
        if ((n & 1023) == 0) maxWal = std::max(maxWal, fileSize(dir + "UserDefault.sqlite-wal"));
    }
    report(state, us);
    state.counters["max_wal_kB"] = static_cast<double>(maxWal) / 1024.0;
    engine::UserDefault::destroyInstance();
    removeStore(dir);
}
BENCHMARK(BM_StoreFlush3Of300)->Iterations(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The simple alternative: every key written to one text file, renamed into
// place (no fsync, like the store's synchronous=NORMAL).
void BM_RewriteFileAndRename(benchmark::State& state) {
    std::string dir = benchDir();
    removeStore(dir);
    std::vector<std::pair<std::string, std::string>> kv;
    for (int i = 0; i < kKeys; ++i) kv.emplace_back(keyName(i), engine::format("%d.500000", i * 1000));
    std::string target = dir + "save.txt";
    std::string tmp = target + ".tmp";

    std::vector<double> us;
    us.reserve(static_cast<size_t>(state.max_iterations));
    int n = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        ++n;
        kv[2].second = engine::format("%d.000000", n);
        auto t0 = std::chrono::steady_clock::now();
        std::string text;
        text.reserve(16384);
        for (const auto& p : kv) {
            text += p.first;
            text += '=';
            text += p.second;
            text += '\n';
        }
        std::FILE* f = std::fopen(tmp.c_str(), "wb");
        if (!f) {
            state.SkipWithError("cannot write");
            break;
        }
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        std::rename(tmp.c_str(), target.c_str());
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
        bytes = text.size();
    }
    report(state, us);
    state.counters["file_kB"] = static_cast<double>(bytes) / 1024.0;
    removeStore(dir);
}
BENCHMARK(BM_RewriteFileAndRename)->Iterations(20000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::rmdir(benchDir().c_str());
    return 0;
}
