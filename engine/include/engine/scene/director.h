// The Director owns the frame loop, the running scene and the scenes
// covered by pushed ones.
//
// A step (step(seconds) or stepMicros(us)) does, in this order:
//   1. a pending scene change takes effect (a request of an earlier step or
//      of the time between steps, see below);
//   2. functions queued with runOnGameThread run, in queue order (ones they
//      queue wait for the next step);
//   3. timers (scheduler.h), then actions (action.h), advance by dt;
//   4. a running transition advances.
// Game time is integer microseconds; step(seconds) rounds to the nearest
// microsecond, negative or non-finite times count as 0.
//
// Scene changes. runWithScene() enters its scene at once. replaceScene(),
// pushScene() and popScene() always wait for the next step:
// - replaceScene(s): the running scene gets onExit, its timers, actions and
//   listeners end (clean-up), and the Director lets go of it (it is
//   destroyed unless someone else holds it); s gets onEnter and
//   onEnterTransitionDidFinish. While scenes are covered it replaces the
//   top one only; the covered ones stay as they are.
// - pushScene(s): the running scene is covered, not exited: it gets no
//   onExit, keeps its timers and actions, but they do not advance, and its
//   listeners get no touches, until it is uncovered (Node::isCovered). An
//   active touch is cancelled first. s enters over it (onEnter,
//   onEnterTransitionDidFinish). A transition cannot be pushed (log line,
//   refused); a push while a transition runs first lets the transition's
//   incoming scene take over, then covers it.
// - popScene(): the top scene exits and ends as with replaceScene, and the
//   scene under it is uncovered: its timers and actions go on from where
//   they stood, with no onEnter. With no scene under the running one it
//   logs and does nothing (a pending request stays).
// - The requests made before a step are one pending change: the last one
//   wins. A superseded pending scene is dropped unentered: cleaned up at
//   once, while it is whole (its timers, actions and listeners end; an
//   Animate puts its frame back), then released. A scene that is running or
//   covered is refused by replaceScene and pushScene (log line).
// - Touches go to the top scene only (and to fixed-priority listeners that
//   no node owns).
//
// A scene's life under the Director (node.h tells it for any node): built
// and pending, nothing of it runs; entered at the step that applies the
// change; covered and uncovered by pushes and pops, never exited by them;
// exited and cleaned up when replaced or popped, while whole; dropped
// unentered (cleaned up, then released) when superseded while pending or
// by reset(); destroyed when the last Ref goes, with nothing left running.
//
// stopAnimation() freezes the loop: steps do nothing at all until
// startAnimation(), after which the first step gets dt 0 (never the time
// away). Touches are not the loop's business: one that arrives while the
// loop is stopped still reaches the running scene, and the scene change it
// asks for waits, like any request, for the first step after
// startAnimation(), the last request winning.
//
// The thread that steps is the game thread: none before the first step, nor
// after reset() until the next one; runOnGameThread may be called from any
// thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/ref.h"
#include "engine/scene/action.h"
#include "engine/scene/event_dispatcher.h"
#include "engine/scene/geometry.h"
#include "engine/scene/gl_view.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"

namespace engine {

class TransitionScene;

class Director {
public:
    static Director* getInstance();

    void step(float seconds);
    void stepMicros(int64_t micros);

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    // The top scene; during a transition this is the transition scene.
    Scene* getRunningScene() const { return running_.get(); }
    // A scene change (replace, push or pop) waits for the next step.
    bool hasPendingScene() const { return change_ != Change::None; }
    // Scenes covered by pushed ones (under the running scene).
    size_t getCoveredSceneCount() const { return covered_.size(); }
    bool hasCoveredScenes() const { return !covered_.empty(); }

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

    // Ends the running, covered and pending scenes (onExit, clean-up), drops
    // every timer, action, listener and queued function, and restores the
    // defaults. For tests and the host's restart.
    void reset();

    // Called by a transition when it has run its course.
    void transitionFinished(TransitionScene* transition);

private:
    enum class Change { None, Replace, Push, Pop };

    Director();
    ~Director() = delete;
    void request(Change change, Scene* scene);
    void dropUnentered(Ref<Scene> dropped, Scene* keep);
    bool isInUse(const Scene* scene) const;
    bool isCoveredScene(const Scene* scene) const;
    void applyPendingScene();
    void applyReplace(Ref<Scene> next);
    void applyPush(Ref<Scene> next);
    void applyPop();
    void settleTransition();
    // Ends a fade and the scene it leaves; gives the scene it was bringing in.
    Ref<Scene> dismantleTransition(TransitionScene* transition);
    void endTop();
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
    Change change_ = Change::None;
    std::vector<Ref<Scene>> covered_;  // bottom first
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
