// The scene stack: pushScene covers the running scene (paused, not exited),
// popScene ends the top one and uncovers the one under it; both wait for
// the next step like replaceScene, and touches go to the top scene only.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/action.h"
#include "engine/scene/event_dispatcher.h"
#include "engine/scene/transition.h"
#include "scene_fixture.h"

using namespace engine;

namespace {

// The director takes its steps in microseconds, so this is a tenth of a second, the interval of
// the 0.1f timers below: one such step makes one of them fire once.
constexpr int64_t kTenth = 100000;

// Each test starts with `scene` as the running scene and compares the `lifecycle` log that the
// recording nodes write to. Stack requests only note a change, and a step applies it, so the tests
// look at the state on both sides of a step.
class SceneStackTest : public SceneTest {
protected:
    // A scene holding one RecordingNode that logs "<id>:enter" and so on.
    Ref<Scene> recordingScene(const std::string& id) {
        // The returned Ref is the only owner, so once a test has handed the scene to the director
        // and cleared its own Ref, the director alone decides when the scene dies.
        Ref<Scene> s = Scene::create();
        s->addChild(makeRef<RecordingNode>(&lifecycle, id));
        return s;
    }
    // Both phases are delivered inside the calls, with no step needed, so counters can be read
    // right after.
    void tap() {
        auto* dispatcher = director->getEventDispatcher();
        dispatcher->dispatchTouch(TouchPhase::Began, Vec2(5, 5));
        dispatcher->dispatchTouch(TouchPhase::Ended, Vec2(5, 5));
    }
    // A listener that counts the touches it is asked to begin (and claims them).
    Ref<EventListenerTouchOneByOne> counter(int* began, int* cancelled = nullptr) {
        // The handlers keep the raw pointers, so the integers behind them must live as long as the
        // listener can be called.
        Ref<EventListenerTouchOneByOne> l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [began](Touch*, Event*) {
            ++*began;
            // The claim is needed for the cancel counter: a listener that does not claim the began
            // hears nothing more of that touch.
            return true;
        };
        l->onTouchCancelled = [cancelled](Touch*, Event*) {
            if (cancelled) ++*cancelled;
        };
        return l;
    }
};

TEST_F(SceneStackTest, APushWaitsForTheNextStepAndCoversTheSceneWithoutAnExit) {
    scene->addChild(makeRef<RecordingNode>(&lifecycle, "base"));
    // Drops what adding a node to a running scene logged, so the list compared below holds only
    // what the push caused.
    lifecycle.clear();
    Ref<Scene> top = recordingScene("top");

    director->stopAnimation();  // a request while the loop is stopped waits for its start
    director->pushScene(top);
    director->stepMicros(kTenth);
    EXPECT_EQ(director->getRunningScene(), scene.get());
    EXPECT_TRUE(director->hasPendingScene());
    EXPECT_TRUE(lifecycle.empty());

    director->startAnimation();
    // The request made while the loop was stopped is still there and is applied now without being
    // repeated.
    director->stepMicros(kTenth);
    EXPECT_EQ(director->getRunningScene(), top.get());
    EXPECT_EQ(director->getCoveredSceneCount(), 1u);
    // The list is exact: a "base:exit" in it would mean the old scene was ended instead of
    // covered.
    EXPECT_EQ(lifecycle, (std::vector<std::string>{"top:enter", "top:didFinish"}));
    EXPECT_TRUE(scene->isRunning());
    EXPECT_TRUE(scene->isCovered());
    EXPECT_TRUE(scene->getChildren().front()->isCovered());
    EXPECT_FALSE(top->isCovered());
}

TEST_F(SceneStackTest, ACoveredSceneIsPausedAndAPopResumesItWhereItStoodWithoutAnEnter) {
    auto walker = makeRef<RecordingNode>(&lifecycle, "base");
    scene->addChild(walker);
    int ticks = 0;
    walker->schedule([&](float) { ++ticks; }, 0.1f, "tick");
    // Ten units in one second is one unit a step: x is 3 after three steps, still 3 after the
    // covered ones, and 4 after the step that uncovers the scene.
    walker->runAction(MoveBy::create(1.f, Vec2(10, 0)));
    steps(3, kTenth);
    ASSERT_EQ(ticks, 3);
    lifecycle.clear();

    Ref<Scene> top = recordingScene("top");
    int topTicks = 0;
    top->schedule([&](float) { ++topTicks; }, 0.1f, "tick");
    // Shows when the scene is destroyed without keeping it alive; the Ref is cleared after the
    // push for the same reason.
    Weak<Scene> weakTop(top.get());
    director->pushScene(top);
    top = nullptr;
    steps(5, kTenth);
    EXPECT_EQ(ticks, 3);
    EXPECT_FLOAT_EQ(walker->getPositionX(), 3.f);
    // Five steps give five ticks because the pushed scene enters at the start of the first one,
    // which then counts in full for its timers.
    EXPECT_EQ(topTicks, 5);
    // Set up on a covered node meanwhile: waits as well.
    int late = 0;
    // With no delay this would be due on the very next step, so a zero after that step shows that
    // covering holds new timers as well as old ones.
    walker->scheduleOnce([&](float) { ++late; }, 0.f, "late");
    director->stepMicros(kTenth);
    EXPECT_EQ(late, 0);

    director->popScene();
    EXPECT_TRUE(director->hasPendingScene());
    EXPECT_EQ(director->getRunningScene(), weakTop.get());  // not yet
    director->stepMicros(kTenth);
    EXPECT_EQ(director->getRunningScene(), scene.get());
    EXPECT_FALSE(scene->isCovered());
    EXPECT_FALSE(weakTop);
    // There is no second "base:enter": uncovering resumes the nodes and does not enter them again.
    EXPECT_EQ(lifecycle, (std::vector<std::string>{"top:enter", "top:didFinish", "top:exit"}));
    // The step that applies the pop also counts for the uncovered scene: the timer goes from 3 to
    // 4 and the waiting "late" call runs.
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(late, 1);
    EXPECT_FLOAT_EQ(walker->getPositionX(), 4.f);
    // The one left is the walker's repeating "tick"; "late" ran once and is gone.
    EXPECT_EQ(director->getScheduler()->timerCount(), 1u);  // the top scene's timer ended with it
}

TEST_F(SceneStackTest, APopWithNothingUnderLogsAndDoesNothing) {
    LogCapture logs;
    // Only the base scene is there, so there is nothing to uncover: the call logs one line and
    // leaves no request behind.
    director->popScene();
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_FALSE(director->hasPendingScene());
    director->stepMicros(kTenth);
    EXPECT_EQ(director->getRunningScene(), scene.get());

    // A pending request stays.
    Ref<Scene> next = Scene::create();
    director->replaceScene(next);
    // The last request normally wins, but a refused one does not count, so the replace asked for
    // just before is still carried out.
    director->popScene();
    director->stepMicros(kTenth);
    EXPECT_EQ(director->getRunningScene(), next.get());
}

TEST_F(SceneStackTest, AReplaceWhilePushedReplacesTheTopOnly) {
    Ref<Scene> top = recordingScene("top");
    Weak<Scene> weakTop(top.get());
    director->pushScene(top);
    top = nullptr;
    director->stepMicros(kTenth);

    Ref<Scene> other = recordingScene("other");
    // The replace acts on the running scene, here the pushed one, which is released while the base
    // scene stays covered under its successor.
    director->replaceScene(other);
    director->stepMicros(kTenth);
    EXPECT_EQ(director->getRunningScene(), other.get());
    EXPECT_FALSE(weakTop);
    EXPECT_EQ(director->getCoveredSceneCount(), 1u);
    EXPECT_TRUE(scene->isCovered());

    director->popScene();
    director->stepMicros(kTenth);
    EXPECT_EQ(director->getRunningScene(), scene.get());
    EXPECT_EQ(lifecycle.back(), "other:exit");
    // The test still holds `other`, so the scene outlives its pop and can be asked whether it was
    // ended.
    EXPECT_FALSE(other->isRunning());
}

TEST_F(SceneStackTest, RefusedRequestsLogAndLeaveThePendingChange) {
    Ref<Scene> top = Scene::create();
    director->pushScene(top);
    director->stepMicros(kTenth);
    Ref<Scene> next = Scene::create();
    // Left pending on purpose: an accepted request below would take its place, so `next` arriving
    // after the step proves that all four were turned down.
    director->pushScene(next);

    LogCapture logs;
    director->replaceScene(scene);                                      // covered
    director->pushScene(scene);                                         // covered
    director->pushScene(top);                                           // running
    // replaceScene takes a transition, pushScene does not.
    director->pushScene(TransitionFade::create(1.f, Scene::create()));  // a transition
    EXPECT_EQ(logs.lines().size(), 4u);
    director->stepMicros(kTenth);
    EXPECT_EQ(director->getRunningScene(), next.get());
    // Both `scene` and `top` now lie under `next`.
    EXPECT_EQ(director->getCoveredSceneCount(), 2u);
}

TEST_F(SceneStackTest, TheLastRequestBeforeAStepWinsAndTheDroppedSceneNeverEnters) {
    Ref<Scene> first = recordingScene("first");
    // Gives the scene a timer before it has ever entered, to check that the timer goes away with
    // the dropped scene.
    first->schedule([](float) {}, 0.1f, "tick");
    Weak<Scene> weakFirst(first.get());
    director->pushScene(first);
    first = nullptr;
    Ref<Scene> second = recordingScene("second");
    director->pushScene(second);
    // The second push lets go of the first scene inside the call, not at the next step.
    EXPECT_FALSE(weakFirst);  // released at once
    EXPECT_EQ(director->getScheduler()->timerCount(), 0u);
    director->stepMicros(kTenth);
    EXPECT_EQ(lifecycle, (std::vector<std::string>{"second:enter", "second:didFinish"}));

    // A push and a pop in one frame: the pop wins, the pushed scene never enters.
    Ref<Scene> third = recordingScene("third");
    Weak<Scene> weakThird(third.get());
    director->pushScene(third);
    third = nullptr;
    // The pop does more than cancel the push: `third` is dropped, and `second`, which is running,
    // is ended too, so the base scene runs after the step.
    director->popScene();
    EXPECT_FALSE(weakThird);
    director->stepMicros(kTenth);
    EXPECT_EQ(director->getRunningScene(), scene.get());
    EXPECT_EQ(lifecycle.back(), "second:exit");
    EXPECT_EQ(std::count(lifecycle.begin(), lifecycle.end(), "third:enter"), 0);
}

TEST_F(SceneStackTest, TouchesGoToTheTopSceneOnly) {
    auto* dispatcher = director->getEventDispatcher();
    auto baseNode = addNode();
    baseNode->setContentSize(Size(100, 100));
    int baseGraph = 0, baseFixed = 0, unowned = 0, topGraph = 0, cancelled = 0;
    dispatcher->addEventListenerWithSceneGraphPriority(counter(&baseGraph, &cancelled), baseNode);
    auto owned = counter(&baseFixed);
    // Both fixed listeners are asked before the scene graph and claim the touch, so swallowing
    // would keep it from the listeners after them.
    owned->setSwallowTouches(false);
    // The third argument makes `baseNode` the owner, which ties this listener to the base scene:
    // it is silent while that scene is covered.
    dispatcher->addEventListenerWithFixedPriority(owned, -5, baseNode);
    auto free = counter(&unowned);
    free->setSwallowTouches(false);
    // Without an owner the listener belongs to no scene and goes on hearing touches whichever
    // scene is on top.
    dispatcher->addEventListenerWithFixedPriority(free, -10);

    // A touch held on the base scene when the push comes is cancelled.
    dispatcher->dispatchTouch(TouchPhase::Began, Vec2(5, 5));
    Ref<Scene> top = Scene::create();
    Ref<Node> topNode = Node::create();
    top->addChild(topNode);
    dispatcher->addEventListenerWithSceneGraphPriority(counter(&topGraph), topNode);
    director->pushScene(top);
    director->stepMicros(kTenth);
    // The held touch never got an ended, so the push has to close it; only the scene-graph
    // listener was given a cancel counter.
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(dispatcher->isTouchActive());

    tap();
    // The base listeners still stand at 1 from the held touch. The listener without an owner has
    // heard that touch and this tap, which makes 2.
    EXPECT_EQ(baseGraph, 1);
    EXPECT_EQ(baseFixed, 1);
    EXPECT_EQ(unowned, 2);
    EXPECT_EQ(topGraph, 1);

    director->popScene();
    director->stepMicros(kTenth);
    tap();
    // Uncovered, both base listeners count again without being registered anew, while the ended
    // top scene hears nothing.
    EXPECT_EQ(baseGraph, 2);
    EXPECT_EQ(baseFixed, 2);
    EXPECT_EQ(topGraph, 1);
}

TEST_F(SceneStackTest, TransitionsAndTheStack) {
    auto* dispatcher = director->getEventDispatcher();
    // A push during a fade: the incoming scene takes over, then is covered.
    Ref<Scene> faded = recordingScene("faded");
    director->replaceScene(TransitionFade::create(1.f, faded));
    director->stepMicros(kTenth);
    Ref<Scene> top = recordingScene("top");
    // Comes a tenth of a second into a one-second fade, so the push has to finish the fade early
    // before it can cover the incoming scene.
    director->pushScene(top);
    director->stepMicros(kTenth);
    EXPECT_EQ(director->getRunningScene(), top.get());
    EXPECT_TRUE(faded->isCovered());
    EXPECT_EQ(lifecycle,
              (std::vector<std::string>{"faded:enter", "faded:didFinish", "top:enter", "top:didFinish"}));
    // A running fade turns the dispatcher off, so cutting it short must turn it on again, or the
    // pushed scene would get no touches.
    EXPECT_TRUE(dispatcher->isEnabled());

    // A pop while the top fades into another scene ends both and uncovers.
    Ref<Scene> next = recordingScene("next");
    Weak<Scene> weakNext(next.get());
    director->replaceScene(TransitionFade::create(1.f, next));
    next = nullptr;
    director->stepMicros(kTenth);
    EXPECT_FALSE(dispatcher->isEnabled());
    director->popScene();
    director->stepMicros(kTenth);
    EXPECT_EQ(director->getRunningScene(), faded.get());
    EXPECT_FALSE(faded->isCovered());
    EXPECT_FALSE(weakNext);
    EXPECT_TRUE(dispatcher->isEnabled());
    // The incoming scene had already entered for the fade, so it gets its exit although it never
    // became the running scene on its own.
    EXPECT_EQ(lifecycle.back(), "next:exit");
}

TEST_F(SceneStackTest, TouchesWhileTheLoopIsStoppedReachTheRunningSceneAndTheirChangesWait) {
    int taps = 0;
    auto l = counter(&taps);
    Ref<Scene> next = Scene::create();
    // The handler refers to the local `next`, which has to outlive the taps.
    l->onTouchEnded = [&](Touch*, Event*) { director->replaceScene(next); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(l, -1, scene);
    director->stopAnimation();
    tap();
    // Touch delivery does not depend on the loop, but the scene change it asks for does: three
    // steps while stopped leave it waiting.
    EXPECT_EQ(taps, 1);
    steps(3, kTenth);
    EXPECT_EQ(director->getRunningScene(), scene.get());
    director->startAnimation();
    director->stepMicros(kTenth);
    EXPECT_EQ(director->getRunningScene(), next.get());
}

TEST_F(SceneStackTest, ResetEndsTheCoveredScenesToo) {
    scene->addChild(makeRef<RecordingNode>(&lifecycle, "base"));
    director->pushScene(recordingScene("top"));
    director->stepMicros(kTenth);
    Weak<Scene> weakBase(scene.get());
    // Drops the fixture's own reference, so the director holds the last one and the weak pointer
    // can show that the reset released the scene.
    scene = nullptr;
    lifecycle.clear();
    director->reset();
    // The scenes end from the top of the stack downwards.
    EXPECT_EQ(lifecycle, (std::vector<std::string>{"top:exit", "base:exit"}));
    EXPECT_FALSE(weakBase);
    EXPECT_EQ(director->getCoveredSceneCount(), 0u);
}

}  // namespace
