/*
 * Drives each frame and carries out the change from one scene to another. A step applies the
 * waiting scene change, runs queued functions, then gives the time to timers, actions and a
 * running transition, in that order. replaceScene, pushScene and popScene record a request in a
 * single slot that the next step applies, so a scene asking for its own replacement is not
 * dismantled during its callback. covered_ is the stack of scenes under the running one.
 */
#include "engine/scene/director.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/transition.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: nodes that die during process exit still reach it.
    static Director* instance = new Director();
    return instance;
}

// No thread is the game thread until one steps: the thread that happens to
// make the Director first (a native call from Java, say) is not it.
Director::Director() : gameThread_(std::thread::id()) {}

void Director::step(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.f) {
        log("Director::step: time %f is not usable; stepping 0", static_cast<double>(seconds));
        seconds = 0.f;
    }
    stepMicros(secondsToMicros(seconds));
}

void Director::stepMicros(int64_t dt) {
    if (stepping_) {
        log("Director::step: called from inside a step; ignored");
        return;
    }
    // Queued functions are not run either while stopped; they wait for the first step after
    // startAnimation.
    if (stopped_) return;
    gameThread_ = std::this_thread::get_id();
    if (dt < 0) dt = 0;
    if (zeroNextDelta_) {
        dt = 0;
        zeroNextDelta_ = false;
    }
    stepping_ = true;
    ++frames_;
    // Holds the scene that was running when the step began until the step returns, even if the
    // change below replaces it.
    Ref<Scene> keep = running_;
    // The change comes before the queue, so that queued functions meet the new scene.
    applyPendingScene();
    runQueue();
    const int64_t frame = static_cast<int64_t>(frames_);
    // The phase spans timers and actions, so an action started by a timer carries this frame's
    // number and gets its first time in the next frame.
    actions_.beginUpdatePhase(frame);
    scheduler_.update(dt);
    actions_.update(dt);
    actions_.endUpdatePhase();
    // running_ is looked up here rather than before, as the change above may just have started or
    // ended a transition.
    if (auto* t = dynamic_cast<TransitionScene*>(running_.get())) {
        Ref<Scene> keepTransition(t);
        t->advance(dt);
    }
    totalMicros_ += dt;
    lastDelta_ = dt;
    stepping_ = false;
}

void Director::runQueue() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // The swap lets the functions run without the lock. Otherwise one that calls
        // runOnGameThread would lock the same std::mutex twice. What it adds runs in the next
        // step.
        work.swap(queue_);
    }
    for (auto& fn : work) {
        if (fn) fn();
    }
}

void Director::runOnGameThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

// False on all threads until the first step, since a default thread id matches no running thread.
bool Director::isGameThread() const { return std::this_thread::get_id() == gameThread_; }

// ---- scenes ----

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director::runWithScene: null scene");
        return;
    }
    if (running_) {
        log("Director::runWithScene: a scene is already running; replacing it at the next step");
        replaceScene(scene);
        return;
    }
    // With nothing running there is no scene to take apart, so this one enters at once instead of
    // waiting for a step.
    enterScene(Ref<Scene>(scene), nullptr);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director::replaceScene: null scene");
        return;
    }
    if (scene == running_.get()) {
        log("Director::replaceScene: that scene is already running");
        return;
    }
    if (isCoveredScene(scene)) {
        log("Director::replaceScene: that scene is covered by a pushed scene; refused");
        return;
    }
    request(Change::Replace, scene);
    // No tap may reach the old scene between the request and the transition's start.
    if (dynamic_cast<TransitionScene*>(scene)) blockTouch();
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        log("Director::pushScene: null scene");
        return;
    }
    if (dynamic_cast<TransitionScene*>(scene)) {
        log("Director::pushScene: a transition cannot be pushed; refused");
        return;
    }
    if (scene == running_.get() || isCoveredScene(scene)) {
        log("Director::pushScene: that scene is already running or covered; refused");
        return;
    }
    request(Change::Push, scene);
}

void Director::popScene() {
    if (covered_.empty()) {
        log("Director::popScene: no scene under the running one; nothing to pop");
        return;
    }
    request(Change::Pop, nullptr);
}

// The last request wins, so two popScene calls between steps pop one scene. The new request is
// stored before the old scene is dropped, because ending that scene runs its code, which may make
// a request of its own.
void Director::request(Change change, Scene* scene) {
    Ref<Scene> previous = std::move(pending_);
    pending_ = scene;
    change_ = change;
    if (previous && previous.get() != scene) dropUnentered(std::move(previous), scene);
}

bool Director::isCoveredScene(const Scene* scene) const {
    for (const auto& s : covered_)
        if (s.get() == scene) return true;
    return false;
}

// During a transition running_ is the transition itself, so the two scenes it shows have to be
// asked for separately.
bool Director::isInUse(const Scene* scene) const {
    if (scene == running_.get() || isCoveredScene(scene)) return true;
    if (auto* transition = dynamic_cast<TransitionScene*>(running_.get()))
        return scene == transition->getInScene() || scene == transition->getOutScene();
    return false;
}

// Ends a scene whose request was displaced, unless it is still needed elsewhere. If a fade to
// scene A is waiting and A is then requested directly, the fade is ended but A is kept, because it
// is the new request.
void Director::dropUnentered(Ref<Scene> dropped, Scene* keep) {
    auto kept = [this, keep](const Scene* s) {
        if (!s || s == keep || isInUse(s)) return true;
        auto* transition = dynamic_cast<TransitionScene*>(keep);
        return transition && s == transition->getInScene();
    };
    if (kept(dropped.get())) return;
    // Its timers and actions end while every node is whole; the release
    // below then destroys a tree with nothing left running on it.
    if (auto* transition = dynamic_cast<TransitionScene*>(dropped.get())) {
        Ref<Scene> in(transition->getInScene());
        if (!kept(in.get())) endScene(in.get());
    }
    endScene(dropped.get());
}

void Director::transitionFinished(TransitionScene* transition) {
    if (running_.get() != transition) return;
    // A request made during the fade takes precedence over the normal finish. Otherwise the
    // incoming scene is requested as a replacement, which applyReplace recognises and settles.
    if (change_ == Change::None) {
        pending_ = transition->getInScene();
        change_ = Change::Replace;
    }
}

void Director::blockTouch() {
    // The flag makes repeated calls harmless and lets unblockTouch enable the dispatcher only
    // after a block made here.
    if (touchBlocked_) return;
    touchBlocked_ = true;
    dispatcher_.setEnabled(false);
}

void Director::unblockTouch() {
    if (!touchBlocked_) return;
    touchBlocked_ = false;
    dispatcher_.setEnabled(true);
}

void Director::endScene(Scene* scene) {
    if (!scene) return;
    // onExit may drop the last other reference, and cleanup still needs the scene.
    Ref<Scene> keep(scene);
    if (scene->isRunning()) scene->onExit();
    scene->cleanup();
}

void Director::applyPendingScene() {
    // The request is taken and cleared before any scene code runs, so one made from onExit or
    // onEnter is kept for the next step instead of being wiped.
    const Change change = change_;
    Ref<Scene> next = std::move(pending_);
    pending_ = nullptr;
    change_ = Change::None;
    switch (change) {
        case Change::None:
            return;
        case Change::Replace:
            if (next) applyReplace(std::move(next));
            return;
        case Change::Push:
            if (next) applyPush(std::move(next));
            return;
        case Change::Pop:
            applyPop();
            return;
    }
}

void Director::applyReplace(Ref<Scene> next) {
    Ref<Scene> old = running_;
    if (auto* transition = dynamic_cast<TransitionScene*>(old.get())) {
        // The normal end of a transition. The incoming scene becomes the running one without a
        // call to onEnter.
        if (next.get() == transition->getInScene()) {
            settleTransition();
            return;
        }
        // Replaced while still fading: the incoming scene is what has to go now.
        old = dismantleTransition(transition);
    }
    enterScene(std::move(next), std::move(old));
}

Ref<Scene> Director::dismantleTransition(TransitionScene* transition) {
    Ref<Scene> keep(transition);
    // Both scenes are taken out before the transition ends, so that ending it does not reach them.
    // The incoming scene is returned without being ended, and the caller decides whether it runs
    // on or goes.
    Ref<Scene> in = transition->takeInScene();
    Ref<Scene> out = transition->takeOutScene();
    running_ = nullptr;
    endScene(transition);
    if (out != in) endScene(out.get());  // a fade into the same scene keeps it
    return in;
}

void Director::settleTransition() {
    auto* transition = dynamic_cast<TransitionScene*>(running_.get());
    // Does nothing unless a transition is running, so applyPush can call it in any case.
    if (!transition) return;
    Ref<Scene> in = dismantleTransition(transition);
    running_ = in;
    unblockTouch();
    if (in) in->onEnterTransitionDidFinish();
}

void Director::applyPush(Ref<Scene> next) {
    // Cuts a running transition short, so that its incoming scene is what gets covered and not the
    // transition.
    settleTransition();
    if (!running_) {
        enterScene(std::move(next), nullptr);
        return;
    }
    // The covered scene's claimers hear of the touch's end while they still can.
    dispatcher_.cancelActiveTouch();
    // The covered scene gets no onExit, which is why applyPop does not call onEnter when it comes
    // back.
    running_->covered_ = true;
    covered_.push_back(running_);
    running_ = next;
    unblockTouch();
    next->onEnter();
    // onEnter runs scene code that may reset the director, so the second call is made only if this
    // scene is still the running one.
    if (next == running_ && next->isRunning()) next->onEnterTransitionDidFinish();
}

void Director::applyPop() {
    if (covered_.empty()) {
        log("Director::popScene: no scene under the running one; nothing to pop");
        return;
    }
    Ref<Scene> under = std::move(covered_.back());
    covered_.pop_back();
    // The upper scene ends completely before the one below becomes current. In between running_ is
    // null, which scene code called from here must expect.
    endTop();
    running_ = under;
    under->covered_ = false;
    unblockTouch();
}

void Director::endTop() {
    Ref<Scene> top = std::move(running_);
    running_ = nullptr;
    // A transition can be on top after a replaceScene over a pushed scene. Unlike in
    // dismantleTransition, both of its scenes end here, and the comparison keeps one that fills
    // both roles from ending twice.
    if (auto* transition = dynamic_cast<TransitionScene*>(top.get())) {
        Ref<Scene> in = transition->takeInScene();
        Ref<Scene> out = transition->takeOutScene();
        endScene(in.get());
        if (out != in) endScene(out.get());
    }
    endScene(top.get());
}

void Director::enterScene(Ref<Scene> next, Ref<Scene> old) {
    // Set before any callback, so that code run by either scene already finds the new one as
    // running.
    running_ = next;
    if (auto* transition = dynamic_cast<TransitionScene*>(next.get())) {
        blockTouch();
        transition->onEnter();
        // The old scene is not ended on this path but handed to the transition, which still has to
        // show it.
        transition->begin(old.get());
        return;
    }
    // The old scene ends before the new one enters, so its cleanup cannot undo what the new scene
    // sets up.
    endScene(old.get());
    old = nullptr;  // destroyed here unless someone else holds it
    unblockTouch();
    next->onEnter();
    if (next == running_ && next->isRunning()) next->onEnterTransitionDidFinish();
}

// ---- view ----

void Director::setOpenGLView(GLView* view) { view_ = view; }

Size Director::getWinSize() const {
    // Without a view the default frame size stands in. With one, a design resolution takes
    // precedence over the real frame size.
    if (!view_) return Size(GLView::kDefaultFrameWidth, GLView::kDefaultFrameHeight);
    if (view_->hasDesignResolution()) return view_->getDesignResolutionSize();
    return view_->getFrameSize();
}

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : getWinSize(); }

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }

void Director::setContentScaleFactor(float scale) {
    if (!std::isfinite(scale) || scale <= 0.f) {
        log("Director::setContentScaleFactor: %f refused; keeping %f", static_cast<double>(scale),
            static_cast<double>(contentScale_));
        return;
    }
    contentScale_ = scale;
}

void Director::setAnimationInterval(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        log("Director::setAnimationInterval: %f refused", seconds);
        return;
    }
    animationInterval_ = seconds;
}

void Director::stopAnimation() { stopped_ = true; }

void Director::startAnimation() {
    // If nothing was stopped, the next step must keep its time, so zeroNextDelta_ is left alone.
    if (!stopped_) return;
    stopped_ = false;
    // The time away is never handed to timers and actions.
    zeroNextDelta_ = true;
}

void Director::reset() {
    // The waiting request goes first, because dropUnentered checks it against running_ and
    // covered_, which must still be intact.
    Ref<Scene> pending = std::move(pending_);
    pending_ = nullptr;
    change_ = Change::None;
    if (pending) dropUnentered(std::move(pending), nullptr);
    if (running_) endTop();
    // Ends covered scenes from the top down. Each leaves the stack before its code runs, and the
    // stack is tested afresh on each pass.
    while (!covered_.empty()) {
        Ref<Scene> scene = std::move(covered_.back());
        covered_.pop_back();
        scene->covered_ = false;
        endScene(scene.get());
    }
    // Follows the scenes, so that they end with their services still in place. What remains here
    // belongs to no ended scene or was added while they ended.
    scheduler_.unscheduleAll();
    actions_.removeAllActions();
    dispatcher_.removeAllEventListeners();
    touchBlocked_ = false;
    dispatcher_.setEnabled(true);
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Functions still waiting are discarded without being run.
        queue_.clear();
    }
    view_ = nullptr;
    contentScale_ = 1.f;
    animationInterval_ = 1.0 / 60.0;
    displayStats_ = false;
    stopped_ = false;
    zeroNextDelta_ = false;
    frames_ = 0;
    totalMicros_ = 0;
    lastDelta_ = 0;
    // As at start: the next thread to step is the game thread.
    gameThread_ = std::thread::id();
}

}  // namespace engine
