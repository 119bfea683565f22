// What every fuzz target shares: the platform set up once per process (the
// bundled resources, a writable directory of its own under $TMPDIR, which
// scripts/fuzz points into build-fuzz/; a fixed clock, a seeded random
// source, a running scene) and a quiet log per input, so that millions of
// inputs neither flood stderr nor grow the once-only log memory.
#pragma once

#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/clock.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/value.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"

namespace fuzz {

// 2026-01-01 00:00:00 UTC.
constexpr int64_t kEpoch = 1767225600;

inline void setUpPlatform() {
    static const bool done = [] {
        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths({FUZZ_RESOURCES});
        const char* tmp = std::getenv("TMPDIR");
        static std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/game-fuzz-XXXXXX";
        if (::mkdtemp(&dir[0])) {
            files->setWritablePath(dir);
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(dir, ignored);
            });
        }
        engine::Clock::setFixed(kEpoch);
        engine::Random::seed(7);
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        return true;
    }();
    (void)done;
}

// Logs nothing while alive; forgets the once-only lines when it goes.
class QuietLog {
public:
    ~QuietLog() { engine::resetLogOnce(); }

private:
    engine::LogCapture capture_{true};
};

// A broken promise of a reader: one line saying which, then an abort that
// the fuzzer keeps as a failure.
inline void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Every conversion a reader may ask of a value, all the way down. A finite
// number must stay finite as a float (readers size and place things by it).
inline void convertAll(const engine::Value& v, int depth = 0) {
    (void)v.asBool();
    (void)v.asInt();
    (void)v.asInt64();
    check(!std::isfinite(v.asDouble()) || std::isfinite(v.asFloat()),
          "Value::asFloat of a finite number is not finite");
    (void)v.asString();
    (void)v.describe();
    if (depth > 64) return;
    for (const auto& item : v.asValueVector()) convertAll(item, depth + 1);
    for (const auto& kv : v.asValueMap()) convertAll(kv.second, depth + 1);
}

// Adds the node to the running scene (so it enters), runs a few frames and
// takes it out again.
inline void runAWhile(engine::Node* node, int frames = 30) {
    auto* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (!scene || !node) return;
    scene->addChild(node);
    for (int i = 0; i < frames; ++i) director->step(1.0f / 60.0f);
    node->removeFromParent();
}

}  // namespace fuzz
