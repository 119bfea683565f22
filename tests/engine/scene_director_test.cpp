// Director: scene replacement, resolution policies, animation stop and
// start, the fade transition and the game-thread queue.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/scene/application.h"
#include "engine/scene/transition.h"
#include "scene_fixture.h"
#include "test_names.h"

using namespace engine;

using DirectorTest = SceneTest;

namespace {
// One frame at 60 per second in whole microseconds, 1000000 / 60 rounded up. The rounding matters
// for the fade below: 120 such steps make 2.00004 s, just over two seconds.
constexpr int64_t kFrame = 16667;

// Writes each lifecycle call to a shared log before passing it to the base class, so the scene's
// own entry precedes whatever the base call sets off. The log is not owned and must outlive the
// scene, whose exit can come as late as its destruction by the director.
class RecordingScene : public Scene {
public:
    RecordingScene(std::vector<std::string>* log, std::string id) : log_(log), id_(std::move(id)) {}
    void onEnter() override {
        log_->push_back(id_ + ":enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log_->push_back(id_ + ":didFinish");
        Scene::onEnterTransitionDidFinish();
    }
    void onExit() override {
        log_->push_back(id_ + ":exit");
        Scene::onExit();
    }

private:
    std::vector<std::string>* log_;
    std::string id_;
};
}  // namespace

// The request only stores the new scene; the swap is made at the start of the next step, before
// timers run. The test gives up its own references to both scenes, so the weak ones show what the
// director holds.
TEST_F(DirectorTest, ReplaceSceneTakesEffectAtTheNextStepAndDestroysTheOldScene) {
    auto oldScene = makeRef<RecordingScene>(&lifecycle, "old");
    Weak<Scene> weakOld(oldScene.get());
    director->replaceScene(oldScene);
    director->stepMicros(kFrame);
    ASSERT_EQ(director->getRunningScene(), oldScene.get());
    int oldTimer = 0;
    oldScene->schedule([&](float) { ++oldTimer; }, 0.f, kRepeatForever, 0.f, "t");
    auto child = Node::create();
    oldScene->addChild(child);
    // The child is still referenced by the test after its scene is gone. Its action must end all
    // the same, which shows that ending a scene cleans up its children instead of relying on their
    // destruction.
    child->runAction(MoveBy::create(10.f, Vec2(100, 0)));
    oldScene = nullptr;
    lifecycle.clear();

    auto next = makeRef<RecordingScene>(&lifecycle, "new");
    Weak<Scene> weakNew(next.get());
    director->replaceScene(next);
    next = nullptr;
    EXPECT_EQ(director->getRunningScene(), weakOld.get());  // not yet
    EXPECT_TRUE(lifecycle.empty());

    int before = oldTimer;
    director->stepMicros(kFrame);
    EXPECT_EQ(director->getRunningScene(), weakNew.get());
    // The old scene leaves before the new one enters, and without a transition the finish call
    // follows directly.
    EXPECT_EQ(lifecycle, (std::vector<std::string>{"old:exit", "new:enter", "new:didFinish"}));
    EXPECT_EQ(oldTimer, before);  // the old scene's timer did not run in that step
    EXPECT_FALSE(weakOld);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(director->getScheduler()->timerCount(), 0u);
}

// There is room for one pending scene: a second request replaces the first, which is released at
// once and not at the next step. A step of zero length is enough to carry out the change.
TEST_F(DirectorTest, TheLastReplaceBeforeAStepWins) {
    auto first = Scene::create();
    Weak<Scene> weakFirst(first);
    auto second = Scene::create();
    director->replaceScene(first);
    director->replaceScene(second);
    first = nullptr;
    EXPECT_FALSE(weakFirst);  // dropped without ever entering
    director->stepMicros(0);
    EXPECT_EQ(director->getRunningScene(), second.get());
}

// Both timers fire in the first step, since a request made by a timer does not cut the step short.
// In the second step the swap comes before the timers, so the old scene's "later" stays at 1.
TEST_F(DirectorTest, SceneChangeRequestedByATimerWaitsForTheNextStep) {
    auto next = Scene::create();
    scene->scheduleOnce([&](float) { director->replaceScene(next); }, 0.1f, "go");
    int later = 0;
    scene->schedule([&](float) { ++later; }, 0.f, kRepeatForever, 0.f, "later");
    director->stepMicros(100000);
    EXPECT_EQ(director->getRunningScene(), scene.get());
    EXPECT_EQ(later, 1);
    director->stepMicros(100000);
    EXPECT_EQ(director->getRunningScene(), next.get());
    EXPECT_EQ(later, 1);
}

// One window and policy with the values expected for a design of 640 x 1136. The window size and
// viewport are in window pixels, while winSize is in design units.
struct PolicyCase {
    const char* name;
    float frameW, frameH;
    ResolutionPolicy policy;
    Size winSize;
    float scaleX, scaleY;
    Rect viewPort;
};

// GoogleTest finds this overload by argument type and prints the name in its messages; without it
// a case would be shown as raw bytes.
void PrintTo(const PolicyCase& c, std::ostream* os) { *os << c.name; }

class ResolutionPolicyTest : public SceneTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(ResolutionPolicyTest, ComputesScaleWinAndVisibleSizes) {
    const PolicyCase c = GetParam();
    auto view = GLView::createWithRect("My Game", Rect(0, 0, c.frameW, c.frameH));
    director->setOpenGLView(view);
    EXPECT_EQ(director->getWinSize(), Size(c.frameW, c.frameH));  // before the design size
    // Until this call there is no scaling, and the window size is the frame size itself.
    // Afterwards it is in design units.
    view->setDesignResolutionSize(640, 1136, c.policy);
    EXPECT_EQ(director->getWinSize(), c.winSize);
    EXPECT_EQ(director->getVisibleSize(), c.winSize);
    EXPECT_EQ(director->getVisibleOrigin(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX);
    EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY);
    // The viewport is the design area times the scale, centred in the window. For the 720 x 1280
    // window that is 1138 * 1.125 = 1280.25 high, which leaves y = (1280 - 1280.25) / 2 = -0.125.
    Rect vp = view->getViewPortRect();
    EXPECT_NEAR(vp.origin.x, c.viewPort.origin.x, 0.01);
    EXPECT_NEAR(vp.origin.y, c.viewPort.origin.y, 0.01);
    EXPECT_NEAR(vp.size.width, c.viewPort.size.width, 0.01);
    EXPECT_NEAR(vp.size.height, c.viewPort.size.height, 0.01);
    EXPECT_EQ(view->getFrameSize(), Size(c.frameW, c.frameH));
}

// Show-all takes the smaller of the two ratios: 1536 / 640 = 2.4 against 2048 / 1136, about 1.803.
// The picture is then about 1153.8 wide, with a margin of about 191.1 on either side.
INSTANTIATE_TEST_SUITE_P(
    Windows, ResolutionPolicyTest,
    ::testing::Values(
        // 720 x 1280 (0.5625): fixed width, the design grows to ceil(1280 / 1.125) = 1138 high.
        PolicyCase{"FixedWidthOnATallerWindow", 720, 1280, ResolutionPolicy::FIXED_WIDTH, Size(640, 1138),
                   1.125f, 1.125f, Rect(0, -0.125f, 720, 1280.25f)},
        // 1536 x 2048 (0.75): show-all, scaled by 2048 / 1136 and letterboxed left and right.
        PolicyCase{"ShowAllOnAWiderWindow", 1536, 2048, ResolutionPolicy::SHOW_ALL, Size(640, 1136),
                   2048.f / 1136.f, 2048.f / 1136.f,
                   Rect((1536 - 640 * (2048.f / 1136.f)) / 2, 0, 640 * (2048.f / 1136.f), 2048)},
        PolicyCase{"FixedWidthOnTheDesignSize", 640, 1136, ResolutionPolicy::FIXED_WIDTH, Size(640, 1136),
                   1.f, 1.f, Rect(0, 0, 640, 1136)}),
    testnames::ByName());

// A window may report a size of zero, and the scale is a quotient of frame and design sizes. A
// usable size is put in place of the bad one, so scales stay finite, and a message is logged. The
// capture is set up first so that it sees that message.
TEST_F(DirectorTest, AnEmptyWindowIsNeverDividedBy) {
    LogCapture capture;
    auto view = GLView::createWithRect("My Game", Rect(0, 0, 0, 0));
    director->setOpenGLView(view);
    EXPECT_EQ(view->getFrameSize(), Size(640, 1136));  // the default frame stands in
    view->setDesignResolutionSize(640, 1136, ResolutionPolicy::SHOW_ALL);
    // One side of zero is enough for the whole size to be replaced; the valid 1280 is not kept.
    view->setFrameSize(0, 1280);
    EXPECT_EQ(view->getFrameSize(), Size(640, 1136));  // now the design size stands in
    EXPECT_FLOAT_EQ(view->getScaleX(), 1.f);
    EXPECT_TRUE(std::isfinite(view->getScaleY()));
    EXPECT_EQ(director->getWinSize(), Size(640, 1136));
    EXPECT_TRUE(capture.contains("not usable"));

    view->setDesignResolutionSize(0, 1136, ResolutionPolicy::FIXED_WIDTH);  // refused
    // A refused call changes nothing: the policy passed along with the bad width is dropped too.
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);

    director->setContentScaleFactor(640.f / 0.f);  // infinite: refused
    EXPECT_EQ(director->getContentScaleFactor(), 1.f);
    // A factor below 1, here about 0.89, is valid; only unusable values are turned away.
    director->setContentScaleFactor(640.f / 720.f);
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 640.f / 720.f);
    director->setAnimationInterval(1.0 / 60);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    director->setDisplayStats(false);
    EXPECT_FALSE(director->isDisplayStats());
}

// The size getters work with no view set, so code that lays out nodes can run without a window.
TEST_F(DirectorTest, WithoutAViewTheWindowIsTheDefaultFrame) {
    EXPECT_EQ(director->getOpenGLView(), nullptr);
    EXPECT_EQ(director->getWinSize(), Size(640, 1136));
    EXPECT_EQ(director->getVisibleSize(), Size(640, 1136));
}

TEST_F(DirectorTest, StoppedAnimationFreezesAndTheFirstStepAfterStartIsZero) {
    auto node = addNode();
    int calls = 0;
    node->schedule([&](float) { ++calls; }, 1.f, "t");
    node->runAction(MoveBy::create(2.f, Vec2(20, 0)));
    // Half a second leaves the one-second timer half counted and the move a quarter done, 20 * 0.5
    // / 2 = 5. Both must keep exactly this progress through the stop.
    steps(10, 50000);  // 0.5 s
    director->stopAnimation();
    EXPECT_TRUE(director->isAnimationStopped());
    uint64_t frames = director->getFrameCount();
    steps(200, 50000);  // ten seconds away
    EXPECT_EQ(director->getFrameCount(), frames);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5.f);

    director->startAnimation();
    director->stepMicros(30 * 1000000LL);  // the host hands over the time away: ignored
    EXPECT_EQ(director->getLastDeltaMicros(), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5.f);
    // The second half second completes the timer: 0.5 s before the stop and 0.5 s after it. A
    // timer that restarted would still be at 0 calls, and one that counted the time away would
    // have fired earlier.
    steps(10, 50000);
    EXPECT_EQ(calls, 1);  // 1 s of running time in all
}

TEST_F(DirectorTest, FadeTransitionDisablesTouchUntilItEnds) {
    auto* dispatcher = director->getEventDispatcher();
    int taps = 0;
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        ++taps;
        // The touch is declined, so a tap adds at most one to the count, and the end phase has no
        // effect on it.
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(l, -1);
    auto tap = [&] {
        dispatcher->dispatchTouch(TouchPhase::Began, Vec2(1, 1));
        dispatcher->dispatchTouch(TouchPhase::Ended, Vec2(1, 1));
    };

    auto oldScene = makeRef<RecordingScene>(&lifecycle, "old");
    director->replaceScene(oldScene);
    director->stepMicros(0);
    Weak<Scene> weakOld(oldScene.get());
    oldScene = nullptr;
    lifecycle.clear();

    auto home = makeRef<RecordingScene>(&lifecycle, "home");
    int homeTimer = 0;
    home->schedule([&](float) { ++homeTimer; }, 0.1f, "t");
    auto fade = TransitionFade::create(2.0f, home, Color3B::BLACK);
    director->replaceScene(fade);
    // The change has not been carried out yet, but touch is already off, so a second tap cannot
    // start another change in the meantime.
    tap();
    EXPECT_EQ(taps, 0);  // blocked from the request on

    director->stepMicros(kFrame);  // the fade starts
    EXPECT_EQ(director->getRunningScene(), fade.get());
    // The old scene has exited, yet the fade keeps it alive because it is still drawn. The new
    // scene has entered but has not been told that the transition is finished.
    EXPECT_EQ(lifecycle, (std::vector<std::string>{"old:exit", "home:enter"}));
    EXPECT_TRUE(weakOld);  // still on screen under the fade

    // Together with the starting step this makes 59 steps, or 0.98 s, shortly before the middle of
    // the two seconds.
    steps(58, kFrame);
    EXPECT_GT(fade->getCoverOpacity(), 200);  // near the middle: covered
    tap();
    EXPECT_EQ(taps, 0);
    steps(60, kFrame);  // 119 steps = 1.98 s
    EXPECT_EQ(director->getRunningScene(), fade.get());
    director->stepMicros(kFrame);  // 2.00004 s: the fade has run its course
    EXPECT_EQ(director->getRunningScene(), fade.get());
    tap();
    EXPECT_EQ(taps, 0);
    // About twenty intervals of 0.1 s fit into the fade; the bound leaves room for one that falls
    // on the edge.
    EXPECT_GE(homeTimer, 19);  // the incoming scene ran during the fade

    // The test's own reference has to go before the hand-over, otherwise the fade would outlive it
    // and the check below would fail.
    Weak<Scene> weakFade(fade.get());
    fade = nullptr;
    director->stepMicros(kFrame);  // the next step hands over
    EXPECT_EQ(director->getRunningScene(), home.get());
    EXPECT_EQ(lifecycle.back(), "home:didFinish");
    EXPECT_FALSE(weakOld);
    EXPECT_FALSE(weakFade);
    tap();
    EXPECT_EQ(taps, 1);
}

// The interrupted fade never reaches its own end, so its leaving must do the rest: release the
// scene it was bringing in, which nobody else holds, and turn touch back on. Left off, touch would
// be dead in the new scene.
TEST_F(DirectorTest, ReplacingDuringAFadeEndsItCleanly) {
    auto a = Scene::create();
    Weak<Scene> weakA(a);
    director->replaceScene(TransitionFade::create(1.f, a));
    a = nullptr;
    director->stepMicros(kFrame);
    auto b = Scene::create();
    director->replaceScene(b);
    director->stepMicros(kFrame);
    EXPECT_EQ(director->getRunningScene(), b.get());
    EXPECT_FALSE(weakA);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
}

// Work posted by any thread is run by the thread that steps, and that thread becomes the game
// thread by doing so.
TEST_F(DirectorTest, RunOnGameThreadFromAnotherThreadRunsAtTheNextStepOnTheThreadThatSteps) {
    bool ranOnGameThread = false;
    bool workerIsGameThread = true;
    std::thread::id ranOn;
    std::thread worker([&] {
        workerIsGameThread = director->isGameThread();
        director->runOnGameThread([&] {
            ranOn = std::this_thread::get_id();
            ranOnGameThread = director->isGameThread();
            // Work queued by queued work is not run in the same step, which keeps a job that posts
            // itself again from holding up the loop. The flag is still true after the first step
            // and false after the second.
            director->runOnGameThread([&] { ranOnGameThread = false; });  // waits for the step after
        });
    });
    // Joining first makes the worker's writes visible here, so the plain variables need no lock.
    worker.join();
    EXPECT_FALSE(workerIsGameThread);
    // No thread is the game thread before one steps: neither the one that
    // posts nor the one that made the Director ready.
    EXPECT_FALSE(director->isGameThread());
    // A default-made id stands for no thread, so equality means that the work has not run.
    EXPECT_EQ(ranOn, std::thread::id());  // not before a step
    director->stepMicros(kFrame);
    EXPECT_TRUE(director->isGameThread());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(ranOnGameThread);
    director->stepMicros(kFrame);
    EXPECT_FALSE(ranOnGameThread);
}

// The timer is scheduled first and the work queued second, so the result comes from the order
// within a step and not from the order of the calls.
TEST_F(DirectorTest, QueuedWorkRunsBeforeTimersOfTheSameStep) {
    std::vector<std::string> order;
    scene->scheduleOnce([&](float) { order.push_back("timer"); }, 0.f, "t");
    director->runOnGameThread([&] { order.push_back("queue"); });
    director->stepMicros(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"queue", "timer"}));
}

// The test drops its scene but keeps the node, so the empty scheduler shows that reset ended the
// node's timer and did not wait for the node to be destroyed.
TEST_F(DirectorTest, ResetEndsTheRunningSceneAndClearsState) {
    auto node = addNode();
    node->schedule([](float) {}, 1.f, "t");
    Weak<Scene> weak(scene);
    scene = nullptr;
    director->stepMicros(kFrame);
    director->reset();
    EXPECT_FALSE(weak);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getFrameCount(), 0u);
    EXPECT_EQ(director->getTotalMicros(), 0);
    EXPECT_EQ(director->getScheduler()->timerCount(), 0u);
}

// The smallest concrete application: its hooks do nothing, as only the registration of the
// instance is of interest.
class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// The instance exists exactly as long as an application object does: it is set when one is made,
// never created on demand, and null again once the object is destroyed at the end of the block. No
// other application may be alive when the test starts.
TEST(ApplicationTest, GetInstanceIsTheLiveApplication) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        TestApp app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_TRUE(Application::getInstance()->applicationDidFinishLaunching());
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}
