// The Director owns the frame loop and the one running scene.
//
// A step (step(seconds) or stepMicros(us)) does, in this order:
//   1. a pending scene change takes effect (replaceScene of an earlier step
//      or of the time between steps): the old scene gets onExit, its timers
//      and actions end, and the Director lets go of it (it is destroyed
//      unless someone else holds it); the new scene gets onEnter and
//      onEnterTransitionDidFinish;
//   2. functions queued with runOnGameThread run, in queue order (ones they
//      queue wait for the next step);
//   3. timers (scheduler.h), then actions (action.h), advance by dt;
//   4. a running transition advances.
// Game time is integer microseconds; step(seconds) rounds to the nearest
// microsecond, negative or non-finite times count as 0.
//
// stopAnimation() freezes the loop: steps do nothing at all until
// startAnimation(), after which the first step gets dt 0 (never the time
// away). runWithScene() enters its scene at once; replaceScene() always
// waits for the next step, and the last request before it wins.
//
// The thread that steps is the game thread; runOnGameThread may be called
// from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/action.h"
#include "engine/event_dispatcher.h"
#include "engine/geometry.h"
#include "engine/gl_view.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/scheduler.h"

namespace engine {

class TransitionScene;

class Director {
public:
    static Director* getInstance();

    void step(float seconds);
    void stepMicros(int64_t micros);

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    // During a transition this is the transition scene.
    Scene* getRunningScene() const { return running_.get(); }
    bool hasPendingScene() const { return static_cast<bool>(pending_); }

    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actions_; }
    EventDispatcher* getEventDispatcher() { return &dispatcher_; }

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_.get(); }
    // The design size once set, before that the frame size (default 640 x 1136).
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    // Refuses values that are not positive and finite (log line, value kept).
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const { return contentScale_; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool show) { displayStats_ = show; }
    bool isDisplayStats() const { return displayStats_; }

    void stopAnimation();
    void startAnimation();
    bool isAnimationStopped() const { return stopped_; }

    void runOnGameThread(std::function<void()> fn);
    bool isGameThread() const;

    // Steps run so far, and the game time they covered.
    uint64_t getFrameCount() const { return frames_; }
    double getTotalTime() const { return static_cast<double>(totalMicros_) / 1e6; }
    int64_t getTotalMicros() const { return totalMicros_; }
    int64_t getLastDeltaMicros() const { return lastDelta_; }

    // Ends the running and pending scenes (onExit, clean-up), drops every
    // timer, action, listener and queued function, and restores the
    // defaults. For tests and the host's restart.
    void reset();

    // Called by a transition when it has run its course.
    void transitionFinished(TransitionScene* transition);

private:
    Director();
    ~Director() = delete;
    void applyPendingScene();
    void enterScene(Ref<Scene> next, Ref<Scene> old);
    void endScene(Scene* scene);
    void blockTouch();
    void unblockTouch();
    void runQueue();

    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher dispatcher_;
    Ref<GLView> view_;
    Ref<Scene> running_;
    Ref<Scene> pending_;
    float contentScale_ = 1.f;
    double animationInterval_ = 1.0 / 60.0;
    bool displayStats_ = false;
    bool stopped_ = false;
    bool zeroNextDelta_ = false;
    bool stepping_ = false;
    bool touchBlocked_ = false;
    uint64_t frames_ = 0;
    int64_t totalMicros_ = 0;
    int64_t lastDelta_ = 0;
    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    std::atomic<std::thread::id> gameThread_;
};

}  // namespace engine
