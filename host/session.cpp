/*
 * Carries one run of the game from platform set-up to the final save. setUp must succeed before
 * launch, and launch before runFor, which drives the director step by step through FrameLoop. The
 * stop signal and the window's stop request meet in runFor's stop test. Touches, lifecycle calls
 * and clock jumps go straight to the engine's shared instances.
 */
#include "session.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "Core/AppMain.h"
#include "Native/JavaNatives.h"
#include "engine/base/clock.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/user_default.h"
#include "engine/scene/application.h"
#include "engine/scene/director.h"
#include "engine/scene/gl_view.h"

#ifndef GAME_DEFAULT_RESOURCES
#define GAME_DEFAULT_RESOURCES "Resources"
#endif

namespace host {

// Static because a signal handler has no Session to reach; it holds the signal's number, 0 meaning
// none.
std::atomic<int> Session::stopSignal{0};

Session::Session(const Options& options, std::ostream& out) : options_(options), out_(out) {}

bool Session::setUp(std::string* error) {
    auto* files = engine::FileUtils::getInstance();
    const std::string resources =
        options_.resources.empty() ? std::string(GAME_DEFAULT_RESOURCES) : options_.resources;
    if (!files->isDirectoryExist(resources)) {
        *error = "resources directory \"" + resources + "\" not found";
        return false;
    }
    files->setSearchPaths({resources});
    const std::string save = options_.saveDir.empty() ? defaultSaveDir() : options_.saveDir;
    if (!files->createDirectory(save)) {
        *error = "cannot create the save directory \"" + save + "\"";
        return false;
    }
    // Has to come before the Java start below, which is given this path.
    files->setWritablePath(save);

    // Headless game time runs far ahead of the system clock, so the clock is
    // fixed and moved with game time; in real time the system clock already
    // moves unless a start time is given.
    if (options_.clock)
        engine::Clock::setFixed(*options_.clock);
    else if (options_.headless)
        engine::Clock::setFixed(engine::Clock::now());
    else
        engine::Clock::useSystem();
    if (options_.seed) engine::Random::seed(*options_.seed);

    auto view = engine::GLView::create("game");
    view->setFrameSize(static_cast<float>(options_.frameWidth), static_cast<float>(options_.frameHeight));
    engine::Director::getInstance()->setOpenGLView(view);

    if (options_.java) {
#if defined(GAME_JAVA_CLASSPATH)
        if (!startDesktopJava(GAME_JAVA_CLASSPATH, files->getWritablePath(), options_.javaOptions)) {
            *error = "cannot start the Java side (" GAME_JAVA_CLASSPATH ")";
            return false;
        }
#else
        // Not an error: the run goes on and setUp returns true, whereas a JVM that fails to start
        // ends it.
        std::fprintf(stderr, "game: --java is not available in this build (no JVM): going on without Java\n");
#endif
    }
    return true;
}

bool Session::launch() {
    // Runs before the application is looked up; if there is none afterwards, the launch counts as
    // failed.
    gameMain();
    engine::Application* app = engine::Application::getInstance();
    if (!app) return false;
    launched_ = app->applicationDidFinishLaunching();
    return launched_;
}

// For each step: wait (in real time), step the director, call the hook; FrameLoop then moves the
// elapsed time and the clock. A stop is noticed only before a further step, so one that arrives
// during the last step still returns true and callers test for it themselves.
bool Session::runFor(int64_t micros) {
    auto* director = engine::Director::getInstance();
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const bool realTime = !options_.headless;
    int64_t done = 0;
    return loop_.run(
        micros,
        [&](int64_t dt) {
            if (realTime) {
                // Deadlines are summed from one start, so late wake-ups do not pile up: steps of
                // 16666, 16667 and 16667 wait for 16666, 33333 and 50000 µs. A step that is behind
                // does not wait, which lets the run catch up.
                done += dt;
                std::this_thread::sleep_until(start + std::chrono::microseconds(done));
            }
            director->stepMicros(dt);
            if (frameHook_) frameHook_();
        },
        [this] { return stopSignal.load() != 0 || stopRequested_; });
}

void Session::touch(engine::TouchPhase phase, const engine::Vec2& point) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchTouch(phase, point);
}

void Session::background() {
    if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
}

void Session::foreground() {
    if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
}

// The loop's elapsed time stays as it is: away(3600) moves the clock an hour and runs no step.
void Session::away(int64_t seconds) { engine::Clock::advance(seconds); }

// Can run twice on one way out, as when a signal arrives at the end of a script, so a repeat must
// do no harm.
void Session::flushSave() {
    engine::UserDefault::getInstance()->flush();
    engine::UserDefault::getInstance()->checkpoint();
}

}  // namespace host
