// Timer rules: first call timing, delay 0, re-scheduling, carry-over,
// self-unscheduling, and timers tied to the running scene.
#include <gtest/gtest.h>

#include "engine/scene/scheduler.h"
#include "scene_fixture.h"
#include "test_names.h"

using namespace engine;

namespace {
constexpr int64_t kFrame = 16667;  // 1/60 s rounded, as step(1/60.f) gives
}

using SchedulerTest = SceneTest;

// One row of the first-call table: an interval in seconds, the step length in microseconds, and
// the step at which the first call is due.
struct FirstCallCase {
    const char* name;
    float interval;
    int64_t stepMicros;
    int firstCallStep;  // 1-based step that makes the first call
};

// GoogleTest finds this by argument-dependent look-up, so it must stay in the same namespace as
// the struct. Failure messages then show the case name in place of raw bytes.
void PrintTo(const FirstCallCase& c, std::ostream* os) { *os << c.name; }

class SchedulerFirstCall : public SceneTest, public ::testing::WithParamInterface<FirstCallCase> {};

// Every step before the expected one must pass without a call. With 0.05 s and steps of 10000 us,
// four steps reach 40000 us in silence and the fifth reaches 50000 us and fires.
TEST_P(SchedulerFirstCall, ComesOneIntervalAfterScheduling) {
    const FirstCallCase c = GetParam();
    auto node = addNode();
    int calls = 0;
    node->schedule([&](float) { ++calls; }, c.interval, "tick");
    for (int i = 1; i < c.firstCallStep; ++i) {
        director->stepMicros(c.stepMicros);
        ASSERT_EQ(calls, 0) << "called early at step " << i;
    }
    director->stepMicros(c.stepMicros);
    EXPECT_EQ(calls, 1);
}

// The step count is the interval divided by the step, rounded up. Two frames give 33334 us, short
// of 50000, so the third one fires. 1 s in steps of 50000 us takes 20, and 0.1 s takes 2.
INSTANTIATE_TEST_SUITE_P(Intervals, SchedulerFirstCall,
                         ::testing::Values(FirstCallCase{"ExactMultipleOfTheStep", 0.05f, 10000, 5},
                                           // 50001 us >= 50000
                                           FirstCallCase{"ThreeFramesJustPastIt", 0.05f, kFrame, 3},
                                           // 0.05 s is exact in us
                                           FirstCallCase{"OneSecondInSteps50ms", 1.0f, 50000, 20},
                                           FirstCallCase{"TenthOfASecondInSteps50ms", 0.1f, 50000, 2}),
                         testnames::ByName());

// 1/60 s is 16666.67 us and rounds up to 16667. The total adds up the rounded steps, so it is
// exact in whole microseconds.
TEST_F(SchedulerTest, StepSecondsRoundsToMicroseconds) {
    director->step(1.f / 60.f);
    EXPECT_EQ(director->getLastDeltaMicros(), kFrame);
    director->step(0.05f);
    EXPECT_EQ(director->getLastDeltaMicros(), 50000);
    EXPECT_EQ(director->getTotalMicros(), kFrame + 50000);
}

// A negative delay acts like zero. Both timers wait for the next step, even one of no length, and
// are gone after their single call, which the five extra steps confirm.
TEST_F(SchedulerTest, DelayZeroOrLessFiresAtNextStepNeverSynchronously) {
    auto node = addNode();
    int zero = 0, negative = 0;
    node->scheduleOnce([&](float) { ++zero; }, 0.f, "zero");
    node->scheduleOnce([&](float) { ++negative; }, -3.f, "negative");
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(negative, 0);
    director->stepMicros(0);  // even a step of no time
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(negative, 1);
    steps(5, kFrame);
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(negative, 1);
    EXPECT_FALSE(node->isScheduled("zero"));
}

// A timer added while timers are being fired must not join the same step. The inner one therefore
// reads frame 2, which also shows that the frame count goes up before the callbacks run.
TEST_F(SchedulerTest, DelayZeroScheduledFromATimerWaitsForTheFollowingStep) {
    auto node = addNode();
    std::vector<uint64_t> firedAt;
    node->scheduleOnce(
        [&](float) {
            node->scheduleOnce([&](float) { firedAt.push_back(director->getFrameCount()); }, 0.f, "inner");
        },
        0.f, "outer");
    director->stepMicros(kFrame);  // outer fires and schedules inner
    EXPECT_TRUE(firedAt.empty());
    director->stepMicros(kFrame);
    ASSERT_EQ(firedAt.size(), 1u);
    EXPECT_EQ(firedAt[0], 2u);
}

// Scheduling a pending key again does not restart it. The 80 steps give 4 s and the next 119 reach
// 9.95 s, so one more step fires it at 10 s. A restart would have moved the call to 104 s.
TEST_F(SchedulerTest, ReschedulingAPendingOnceTimerKeepsItsRemainingDelay) {
    auto node = addNode();
    int calls = 0;
    auto fn = [&](float) { ++calls; };
    node->scheduleOnce(fn, 10.f, "raid");
    steps(80, 50000);                       // 4 s
    node->scheduleOnce(fn, 100.f, "raid");  // the re-arm does not move the pending timer
    steps(119, 50000);                      // 9.95 s
    EXPECT_EQ(calls, 0);
    director->stepMicros(50000);  // 10 s
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(node->isScheduled("raid"));
}

// The second schedule() comes at 0.5 s. The pending call at 1 s stands, the next follows 2 s later
// at 3 s, and the one after that would be at 5 s, past the 4.5 s covered here.
TEST_F(SchedulerTest, ReschedulingARepeatingTimerChangesOnlyTheLaterIntervals) {
    auto node = addNode();
    std::vector<int64_t> at;
    auto fn = [&](float) { at.push_back(director->getTotalMicros()); };
    node->schedule(fn, 1.f, "pulse");
    steps(5, 100000);  // 0.5 s in
    node->schedule(fn, 2.f, "pulse");
    steps(40, 100000);  // to 4.5 s
    // total time is counted after the step, so a call during step k reads (k-1) steps
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0], 900000);   // the call at 1.0 s kept its place
    EXPECT_EQ(at[1], 2900000);  // then every 2 s
}

// Three frames make 50001 us, so each call leaves 1 us over for the next interval. Dropping that
// remainder would let the timer drift against real time.
TEST_F(SchedulerTest, RepeatingTimerCarriesRemainderAndFiresAtMostOncePerStep) {
    auto node = addNode();
    std::vector<uint64_t> frames;
    node->schedule([&](float) { frames.push_back(director->getFrameCount()); }, 0.05f, "tick");
    steps(60, kFrame);
    // 60 steps of 16667 us = 1.00002 s: twenty calls, every third step, no drift.
    ASSERT_EQ(frames.size(), 20u);
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], 3 * (i + 1));

    // A long step calls once; the rest is caught up, once per step.
    frames.clear();
    // The 60 frames left 20 us over, so this step brings 200020 us, enough for four calls of 50000
    // us. One comes now and one in each of the next three tiny steps. About 23 us then remain, too
    // little for more.
    director->stepMicros(200000);
    EXPECT_EQ(frames.size(), 1u);
    steps(3, 1);
    EXPECT_EQ(frames.size(), 4u);
    steps(3, 1);
    EXPECT_EQ(frames.size(), 4u);
}

// The argument is the time between calls, not the step length. With steps of 0.05 s the calls come
// at the second and fourth step, and each is given 0.1 s.
TEST_F(SchedulerTest, CallbackGetsTimeSinceItsPreviousCall) {
    auto node = addNode();
    std::vector<float> dts;
    node->schedule([&](float dt) { dts.push_back(dt); }, 0.1f, "t");
    steps(4, 50000);
    ASSERT_EQ(dts.size(), 2u);
    EXPECT_FLOAT_EQ(dts[0], 0.1f);
    EXPECT_FLOAT_EQ(dts[1], 0.1f);
}

TEST_F(SchedulerTest, RepeatAndDelayGiveRepeatPlusOneCalls) {
    auto node = addNode();
    std::vector<int64_t> at;
    // The total does not yet include the current step during a callback, so one step of 100000 us
    // is added. The first call comes after the delay of 0.5 s, and the repeat count of 2 adds
    // calls at 0.6 s and 0.7 s.
    node->schedule([&](float) { at.push_back(director->getTotalMicros() + 100000); }, 0.1f, 2, 0.5f, "r");
    steps(20, 100000);
    EXPECT_EQ(at, (std::vector<int64_t>{500000, 600000, 700000}));
    EXPECT_FALSE(node->isScheduled("r"));
}

// The timer is removed while its own callback is running. The second call comes at 0.2 s, and the
// eight steps that follow must add none.
TEST_F(SchedulerTest, UnscheduleFromInsideItself) {
    auto node = addNode();
    int calls = 0;
    node->schedule(
        [&](float) {
            if (++calls == 2) node->unschedule("self");
        },
        0.1f, "self");
    steps(10, 100000);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(node->isScheduled("self"));
}

// The fired timer has to give up its key before its callback runs. Otherwise the new scheduleOnce
// would count as re-arming a pending timer and be lost. The calls come at 0.2, 0.4 and 0.6 s.
TEST_F(SchedulerTest, OnceTimerMayScheduleItsOwnKeyAgain) {
    auto node = addNode();
    int calls = 0;
    std::function<void(float)> fn = [&](float) {
        if (++calls < 3) node->scheduleOnce(fn, 0.2f, "again");
    };
    node->scheduleOnce(fn, 0.2f, "again");
    steps(10, 100000);
    EXPECT_EQ(calls, 3);
}

// Both timers are due in the same step. The one on a was scheduled first, so it runs first and
// removes the other before its turn.
TEST_F(SchedulerTest, UnschedulingAnotherTimerInTheSameStepSkipsIt) {
    auto a = addNode();
    auto b = addNode();
    int bCalls = 0;
    a->scheduleOnce([&](float) { b->unschedule("b"); }, 0.1f, "a");
    b->scheduleOnce([&](float) { ++bCalls; }, 0.1f, "b");
    steps(3, 100000);
    EXPECT_EQ(bCalls, 0);
}

// The order is that of scheduling across all nodes, not grouped by node or by the order they were
// added. Both nodes use the key "x" without a clash, since keys belong to their node.
TEST_F(SchedulerTest, TimersFireInSchedulingOrder) {
    std::vector<std::string> order;
    auto a = addNode();
    auto b = addNode();
    b->scheduleOnce([&](float) { order.push_back("b1"); }, 0.1f, "x");
    a->scheduleOnce([&](float) { order.push_back("a"); }, 0.1f, "x");
    b->scheduleOnce([&](float) { order.push_back("b2"); }, 0.1f, "y");
    director->stepMicros(100000);
    EXPECT_EQ(order, (std::vector<std::string>{"b1", "a", "b2"}));
}

// A timer counts only the time its node spends running. It may be scheduled before the node is in
// a scene, but the first second here adds nothing to its 0.5 s.
TEST_F(SchedulerTest, TimersRunOnlyWhileTheNodeIsInTheRunningScene) {
    auto node = Node::create();
    int calls = 0;
    node->schedule([&](float) { ++calls; }, 0.5f, "t");
    steps(10, 100000);  // not in the scene: time does not count
    EXPECT_EQ(calls, 0);
    scene->addChild(node);
    steps(4, 100000);
    EXPECT_EQ(calls, 0);
    director->stepMicros(100000);
    EXPECT_EQ(calls, 1);

    // Out of the scene without clean-up: frozen, then goes on from where it was.
    steps(2, 100000);
    node->removeFromParentAndCleanup(false);
    EXPECT_TRUE(node->isScheduled("t"));
    steps(10, 100000);
    EXPECT_EQ(calls, 1);
    scene->addChild(node);
    // The timer had 0.2 s counted before the node left. These two steps bring it to 0.4 s, and the
    // next one reaches 0.5 s and fires.
    steps(2, 100000);
    EXPECT_EQ(calls, 1);
    director->stepMicros(100000);
    EXPECT_EQ(calls, 2);

    // Paused: frozen too.
    node->pause();
    steps(10, 100000);
    EXPECT_EQ(calls, 2);
    node->resume();
    steps(5, 100000);
    EXPECT_EQ(calls, 3);
}

// Timers end in two ways here. Removal with clean-up drops them for good, so adding the node back
// does not revive the child's timer. Without clean-up the timer stays with the node and ends when
// the node is destroyed.
TEST_F(SchedulerTest, CleanupAndDestructionEndTimers) {
    auto node = addNode();
    auto child = addNode(node);
    int calls = 0;
    child->schedule([&](float) { ++calls; }, 0.1f, "t");
    node->removeFromParent();  // with clean-up, the subtree's timers end
    EXPECT_FALSE(child->isScheduled("t"));
    scene->addChild(node);
    steps(5, 100000);
    EXPECT_EQ(calls, 0);

    Weak<Node> weak;
    {
        auto temp = addNode();
        weak = temp;
        temp->schedule([&](float) { ++calls; }, 0.1f, "t");
        temp->removeFromParentAndCleanup(false);
    }
    EXPECT_FALSE(weak);
    // The destroyed node was the last one with a timer, so the scheduler must hold none at all.
    EXPECT_EQ(director->getScheduler()->timerCount(), 0u);
    steps(5, 100000);
    EXPECT_EQ(calls, 0);
}

// The callback lets go of both owners of the node, the scene and the local reference, so the node
// can die while its own timer is firing. Its second timer is due in the same step and must not run
// after that.
TEST_F(SchedulerTest, ACallbackThatDestroysItsNodeIsSafe) {
    auto node = addNode();
    Weak<Node> weak(node);
    int other = 0;
    node->schedule(
        [&](float) {
            node->removeFromParent();
            node = nullptr;
        },
        0.1f, "kill");
    weak->schedule([&](float) { ++other; }, 0.1f, "other");
    steps(3, 100000);
    EXPECT_FALSE(weak);
    EXPECT_EQ(other, 0);
}

// The two methods have the same signature, so a timer key has to tell them apart by the method
// itself.
class Ticker : public Node {
public:
    int ticks = 0;
    void tick(float) { ++ticks; }
    void other(float) {}
};

TEST_F(SchedulerTest, MemberFunctionTimersAreKeyedByTheMethod) {
    auto t = createNode<Ticker>();
    scene->addChild(t);
    t->schedule(&Ticker::tick, 0.1f);
    EXPECT_TRUE(t->isScheduled(&Ticker::tick));
    EXPECT_FALSE(t->isScheduled(&Ticker::other));
    steps(3, 100000);
    EXPECT_EQ(t->ticks, 3);
    // The call already due after 0.1 s keeps its place and makes the fourth tick. The new interval
    // of 1 s would apply after it, but the timer is unscheduled first, and 2 s more add nothing.
    t->schedule(&Ticker::tick, 1.f);  // pending: interval only
    steps(1, 100000);
    EXPECT_EQ(t->ticks, 4);
    t->unschedule(&Ticker::tick);
    steps(20, 100000);
    EXPECT_EQ(t->ticks, 4);
    t->scheduleOnce(&Ticker::tick, 0.f);
    director->stepMicros(0);
    EXPECT_EQ(t->ticks, 5);
}

// An empty function is refused at scheduling time with a log line, and no timer is left behind.
// NaN must be caught before the conversion, because turning it into an integer is undefined in
// C++.
TEST_F(SchedulerTest, BadArgumentsAreRefusedWithoutEffect) {
    LogCapture capture;
    auto node = addNode();
    node->schedule(std::function<void(float)>(), 0.1f, "empty");
    EXPECT_FALSE(node->isScheduled("empty"));
    EXPECT_TRUE(capture.contains("empty function"));
    EXPECT_EQ(secondsToMicros(-1.0), 0);
    EXPECT_EQ(secondsToMicros(std::nan("")), 0);
    EXPECT_EQ(secondsToMicros(0.05f), 50000);
}
