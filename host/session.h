// One run of the game under the host: the platform set-up (paths, clock,
// random seed, view), the start-up and launch as the engine would do them,
// game time, touches and the lifecycle handlers. Commands act through it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "engine/scene/geometry.h"
#include "engine/scene/touch.h"
#include "frame_loop.h"
#include "options.h"

namespace host {

class Session {
public:
    Session(const Options& options, std::ostream& out);

    // Paths, clock, seed, view, and the JVM with --java. False with *error
    // when the set-up cannot go on.
    bool setUp(std::string* error);
    // The start-up function, then the launch handler. False when the
    // launch handler refuses.
    bool launch();

    // Runs game time; in real time (without --headless) each step waits for
    // its moment. False when a stop was requested meanwhile.
    bool runFor(int64_t micros);
    // One touch phase at a design point (origin bottom left).
    void touch(engine::TouchPhase phase, const engine::Vec2& point);
    void background();
    void foreground();
    // The wall clock moves on without frames.
    void away(int64_t seconds);
    // Makes the save durable; called on every way out.
    void flushSave();

    std::ostream& out() { return out_; }
    const Options& options() const { return options_; }
    const FrameLoop& frameLoop() const { return loop_; }

    // Called after every step (the window draws and reads its events there).
    void setFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }
    // Ends the current runFor and every later one (the window was closed).
    void requestStop() { stopRequested_ = true; }
    bool stopRequested() const { return stopRequested_; }

    // Set from a signal handler; checked between steps and commands.
    static std::atomic<int> stopSignal;

private:
    Options options_;
    std::ostream& out_;
    FrameLoop loop_;
    bool launched_ = false;
    bool stopRequested_ = false;
    std::function<void()> frameHook_;
};

}  // namespace host
