// The frame loop, timers, actions, the scene graph, touch and notifications
// in the cases the game relies on that the per-module tests leave open.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/action.h"
#include "engine/scene/event_dispatcher.h"
#include "engine/scene/notification_center.h"
#include "engine/scene/transition.h"
#include "scene_fixture.h"

using namespace engine;

namespace {

// One step of 0.1 s in microseconds, the unit that steps and stepMicros take. Timer intervals and
// action durations are given in seconds, so 0.1f there is the same span as one such step.
constexpr int64_t kTenth = 100000;
using Strings = std::vector<std::string>;

using ContractTest = SceneTest;

// ---- time ----

TEST_F(ContractTest, AStoppedLoopHoldsEverythingAndTheFirstStepAfterStartIsZero) {
    auto node = addNode();
    Strings seen;
    std::vector<float> nowDt;
    // A delay of zero is due at the next step that runs, whatever time that step carries, while
    // "later" needs 0.1 s of counted time. The pair separates work that is merely pending from
    // work that waits for the clock.
    node->scheduleOnce(
        [&](float dt) {
            seen.push_back("now");
            nowDt.push_back(dt);
        },
        0.f, "now");
    node->scheduleOnce([&](float) { seen.push_back("later"); }, 0.1f, "later");
    node->runAction(MoveBy::create(1.f, Vec2(10, 0)));

    // While the loop is stopped a step counts no frame and does not even drain the game-thread
    // queue. If these ten steps of one second counted, both timers would have fired and the
    // one-second move would be over.
    director->stopAnimation();
    director->runOnGameThread([&] { seen.push_back("queued"); });
    for (int i = 0; i < 10; ++i) director->step(1.f);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(director->getFrameCount(), 0u);

    director->startAnimation();
    // The argument of the first step after a start is dropped and replaced by zero. Taken at its
    // word, the hour would fire "later" and finish the move in a single step.
    director->step(3600.f);  // the host's clock saw an hour pass
    EXPECT_EQ(director->getLastDeltaMicros(), 0);
    EXPECT_EQ(director->getTotalMicros(), 0);
    // Work that is due now still runs; nothing that waits for time does.
    EXPECT_EQ(seen, (Strings{"queued", "now"}));
    EXPECT_EQ(nowDt, std::vector<float>{0.f});
    EXPECT_EQ(node->getPositionX(), 0.f);

    // From the second step on time counts again: 0.1 s makes "later" due and takes the move a
    // tenth of its way, 10 * 0.1 = 1. Any leftover from the stop would put the node further along.
    director->stepMicros(kTenth);
    EXPECT_EQ(seen.back(), "later");
    EXPECT_FLOAT_EQ(node->getPositionX(), 1.f);
}

// ---- timers ----

TEST_F(ContractTest, ReschedulingAPendingTimerChangesOnlyItsInterval) {
    auto node = addNode();
    std::vector<std::pair<char, int64_t>> calls;  // who, game time before the calling step
    auto record = [&](char who) {
        // The parameter is captured by copy because the returned callback outlives the call to
        // record. The total is read inside the callback, where the step in progress has not been
        // added to it yet.
        return [&calls, this, who](float) { calls.emplace_back(who, director->getTotalMicros()); };
    };
    node->schedule(record('a'), 0.2f, 1, 1.0f, "t");  // two calls: at 1.0 s, then one interval later
    // Half of the 1.0 s delay is used up before the second schedule call under the same key, so a
    // timer that restarted instead of carrying on would give different times below.
    steps(5, kTenth);
    // Another function, more repeats, no delay: only the 0.5 s interval is taken.
    node->schedule(record('b'), 0.5f, 5, 0.f, "t");
    steps(30, kTenth);
    // The first call comes in the tenth step, which runs from 0.9 s to 1.0 s, so it records
    // 900000: the old delay still holds. The second comes 0.5 s later and records 1400000; with
    // the old interval of 0.2 s it would be 1100000. Function 'b' never runs, and after the one
    // repeat asked for at first the timer is gone, although 2 s of steps remain.
    EXPECT_EQ(calls, (std::vector<std::pair<char, int64_t>>{{'a', 900000}, {'a', 1400000}}));
    EXPECT_FALSE(node->isScheduled("t"));
}

// Where a timer is scheduled decides which step it first counts.
TEST_F(ContractTest, ATimerCountsTheStepItIsScheduledBeforeOrAtTheStartOf) {
    struct Case {
        const char* where;
        // Arranges for `arm` to run there; returns the node the timers go on.
        std::function<Node*(std::function<void(Node*)>)> from;
        int firstStep;  // the step (1-based) that fires a 0.1 s and a 0 s timer
    };
    // Each case hands over the same arming function at another point of the loop. What is armed
    // before a step, or by the queue or the scene change at its start, counts that step in full;
    // what is armed by a timer or an action in the middle of a step waits for the next one.
    const Case cases[] = {
        {"between steps",
         [this](std::function<void(Node*)> arm) {
             Node* n = addNode().get();
             arm(n);
             return n;
         },
         1},
        {"the game-thread queue",
         [this](std::function<void(Node*)> arm) {
             Node* n = addNode().get();
             // The pointer and the function are copied into the closure, since it runs in the
             // first step, after this lambda has returned.
             director->runOnGameThread([arm, n] { arm(n); });
             return n;
         },
         1},
        {"a new scene's onEnter",
         [this](std::function<void(Node*)> arm) {
             // The base onEnter runs first, so the timers are put on a scene that has already
             // entered. It enters within the first step, ahead of that step's timers, and so still
             // counts the step.
             struct Entering : Scene {
                 std::function<void(Node*)> arm;
                 void onEnter() override {
                     Scene::onEnter();
                     arm(this);
                 }
             };
             Ref<Entering> next = makeRef<Entering>();
             next->arm = arm;
             // The director keeps the pending scene alive after the local reference goes, which
             // lets onEnter run at the coming step.
             director->replaceScene(next);
             return static_cast<Node*>(next.get());
         },
         1},
        {"a touch handler between steps",
         [this](std::function<void(Node*)> arm) {
             Node* n = addNode().get();
             auto l = EventListenerTouchOneByOne::create();
             // Returning false declines the touch; only the moment of the call matters here. The
             // dispatch is made directly and not from a step, so the timers are armed before the
             // first step begins.
             l->onTouchBegan = [arm, n](Touch*, Event*) {
                 arm(n);
                 return false;
             };
             director->getEventDispatcher()->addEventListenerWithFixedPriority(l, -1);
             director->getEventDispatcher()->dispatchTouch(TouchPhase::Began, Vec2(1, 1));
             return n;
         },
         1},
        {"a timer",
         [this](std::function<void(Node*)> arm) {
             Node* n = addNode().get();
             // "source" fires in step 1 and arms the new timers while that step's timers are being
             // run. They do not join the pass in progress, not even the one with no delay, so both
             // first count in step 2.
             n->scheduleOnce([arm, n](float) { arm(n); }, 0.f, "source");
             return n;
         },
         2},
        {"an action",
         [this](std::function<void(Node*)> arm) {
             Node* n = addNode().get();
             // The CallFunc has no duration and runs in step 1. Timers it arms do not fire within
             // that step either, which gives 2 again.
             n->runAction(CallFunc::create([arm, n] { arm(n); }));
             return n;
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Starting over brings the frame count back to zero, so the counts recorded below are step
        // numbers within this case and the previous case's scene and timers are gone.
        director->reset();
        scene = Scene::create();
        director->runWithScene(scene);
        std::vector<uint64_t> tenth, zero;
        bool synchronous = false;
        // The lambda refers to locals of this loop pass, and in most cases it is called only from
        // the steps below. Those steps must therefore stay inside the same pass.
        c.from([&](Node* n) {
            n->scheduleOnce([&](float) { tenth.push_back(director->getFrameCount()); }, 0.1f, "tenth");
            n->scheduleOnce([&](float) { zero.push_back(director->getFrameCount()); }, 0.f, "zero");
            // Arming a timer with no delay must not call it on the spot, whichever place it is
            // armed from. The list is looked at right after scheduling, before control returns to
            // the loop.
            synchronous = !zero.empty();
        });
        steps(4, kTenth);
        EXPECT_FALSE(synchronous);
        // The frame count already includes the step in progress when a timer fires, so step 1
        // records 1. Comparing with a list of one element also shows that the timer did not fire
        // again in the remaining steps.
        EXPECT_EQ(tenth, std::vector<uint64_t>{static_cast<uint64_t>(c.firstStep)});
        EXPECT_EQ(zero, std::vector<uint64_t>{static_cast<uint64_t>(c.firstStep)});
    }
}

// A scene built ahead of its turn: nothing on it runs until it enters; the
// outgoing scene stands still under the fade, then its timers end.
TEST_F(ContractTest, TimersAndActionsRunOnlyInTheRunningSceneThroughAFade) {
    int oldTicks = 0, newTicks = 0;
    scene->schedule([&](float) { ++oldTicks; }, 0.1f, "old");
    auto next = Scene::create();
    auto mover = addNode(next.get());
    mover->runAction(MoveBy::create(1.f, Vec2(100, 0)));
    next->schedule([&](float) { ++newTicks; }, 0.1f, "new");
    // The incoming scene already has a timer and an action but has not entered. A second of steps
    // moves only the current scene: ten ticks there, none on the new one.
    steps(10, kTenth);
    EXPECT_EQ(oldTicks, 10);
    EXPECT_EQ(newTicks, 0);
    EXPECT_EQ(mover->getPositionX(), 0.f);

    director->replaceScene(TransitionFade::create(0.5f, next));
    // Five steps make up the 0.5 s of the fade, and the first of them both starts it and counts.
    // The mover therefore covers 100 * 0.5 = 50, while the outgoing scene's timer stays at its ten
    // ticks.
    steps(5, kTenth);  // the whole fade: the incoming scene runs from its first step
    EXPECT_EQ(oldTicks, 10);
    EXPECT_EQ(newTicks, 5);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 50.f);
    EXPECT_TRUE(scene->isScheduled("old")) << "frozen under the fade, not yet ended";

    // The hand-over takes a step of its own, and that step counts once for the incoming scene: six
    // ticks and 60 units, so nothing is skipped or run twice. Only here does the outgoing scene
    // lose its timer.
    director->stepMicros(kTenth);  // the incoming scene takes over
    EXPECT_EQ(director->getRunningScene(), next.get());
    EXPECT_FALSE(scene->isScheduled("old"));
    EXPECT_EQ(oldTicks, 10);
    EXPECT_EQ(newTicks, 6);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 60.f);
}

// ---- actions ----

TEST_F(ContractTest, IntervalActionsAreHalfwayAtHalfTheirDuration) {
    struct Case {
        // Prepare sets the starting state before the action runs, make builds a fresh action, and
        // check looks at the node after 0.5 s. The actions last 1 s in total, so a check sees the
        // middle and not an end value.
        const char* name;
        std::function<void(Node*)> prepare;
        std::function<Ref<Action>()> make;
        std::function<void(Node*)> check;
    };
    auto none = [](Node*) {};
    const std::vector<Case> cases = {
        {"MoveTo", none, [] { return Ref<Action>(MoveTo::create(1.f, Vec2(100, -50)).get()); },
         [](Node* n) { EXPECT_TRUE(n->getPosition().fuzzyEquals(Vec2(50, -25), 1e-3f)); }},
        {"MoveBy", [](Node* n) { n->setPosition(10, 10); },
         [] { return Ref<Action>(MoveBy::create(1.f, Vec2(100, 0)).get()); },
         [](Node* n) { EXPECT_TRUE(n->getPosition().fuzzyEquals(Vec2(60, 10), 1e-3f)); }},
        {"JumpBy twice: on the ground between jumps", none,
         [] { return Ref<Action>(JumpBy::create(1.f, Vec2(100, 0), 40.f, 2).get()); },
         [](Node* n) { EXPECT_TRUE(n->getPosition().fuzzyEquals(Vec2(50, 0), 1e-3f)); }},
        {"ScaleTo", none, [] { return Ref<Action>(ScaleTo::create(1.f, 3.f).get()); },
         [](Node* n) {
             // From the default scale of 1 to 3, the middle is 2. ScaleBy below multiplies
             // instead: a start of 2 heads for 2 * 3 = 6 and passes 4 halfway.
             EXPECT_FLOAT_EQ(n->getScaleX(), 2.f);
             EXPECT_FLOAT_EQ(n->getScaleY(), 2.f);
         }},
        {"ScaleBy", [](Node* n) { n->setScale(2.f); },
         [] { return Ref<Action>(ScaleBy::create(1.f, 3.f).get()); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScale(), 4.f); }},
        {"RotateTo", none, [] { return Ref<Action>(RotateTo::create(1.f, 90.f).get()); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 45.f); }},
        {"RotateTo the short way", [](Node* n) { n->setRotation(350.f); },
         [] { return Ref<Action>(RotateTo::create(1.f, 10.f).get()); },
         [](Node* n) { EXPECT_NEAR(std::fmod(n->getRotation(), 360.f), 0.f, 1e-3f); }},
        {"FadeTo", none, [] { return Ref<Action>(FadeTo::create(1.f, 55).get()); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 155); }},
        {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return Ref<Action>(FadeIn::create(1.f).get()); },
         [](Node* n) { EXPECT_NEAR(n->getOpacity(), 127.5, 1.0); }},
        {"FadeOut", none, [] { return Ref<Action>(FadeOut::create(1.f).get()); },
         [](Node* n) { EXPECT_NEAR(n->getOpacity(), 127.5, 1.0); }},
        {"TintTo", none, [] { return Ref<Action>(TintTo::create(1.f, 55, 155, 255).get()); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(155, 205, 255)); }},
        {"EaseOut", none,
         [] { return Ref<Action>(EaseOut::create(MoveTo::create(1.f, Vec2(100, 0)), 2.f).get()); },
         [](Node* n) { EXPECT_NEAR(n->getPositionX(), 100.f * std::sqrt(0.5f), 1e-3f); }},
        {"Sequence: the second half starts", none,
         [] {
             return Ref<Action>(
                 Sequence::create({MoveBy::create(0.4f, Vec2(100, 0)), MoveBy::create(0.6f, Vec2(0, 60))})
                     .get());
         },
         [](Node* n) { EXPECT_TRUE(n->getPosition().fuzzyEquals(Vec2(100, 10), 1e-3f)); }},
        {"Spawn: the short one is over", none,
         [] {
             return Ref<Action>(
                 Spawn::create({MoveBy::create(1.f, Vec2(100, 0)), FadeOut::create(0.5f)}).get());
         },
         [](Node* n) {
             EXPECT_FLOAT_EQ(n->getPositionX(), 50.f);
             EXPECT_EQ(n->getOpacity(), 0);
         }},
        {"Repeat: two rounds of four", none,
         [] { return Ref<Action>(Repeat::create(MoveBy::create(0.25f, Vec2(10, 0)), 4).get()); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getPositionX(), 20.f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = addNode();
        c.prepare(node);
        node->runAction(c.make());
        steps(5, kTenth);
        c.check(node);
        // A container such as Sequence or Spawn counts as one action on the node, whatever it
        // holds.
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "not over at half time";
        node->removeFromParent();
    }
}

// A CallFunc deep inside containers removes its node or stops everything on
// it: the node lives through the step, and nothing more runs on it.
TEST_F(ContractTest, ACallFuncInsideContainersMayRemoveItsNodeOrStopAllItsActions) {
    using Wrap = std::function<Ref<Action>(Ref<FiniteTimeAction>)>;
    // Each entry puts the same sequence one level deeper or under another kind of container, since
    // the stop has to be noticed by every level that is still in the middle of its update.
    const std::vector<std::pair<const char*, Wrap>> wrappers = {
        {"Sequence", [](Ref<FiniteTimeAction> a) { return Ref<Action>(a.get()); }},
        {"Sequence in a Sequence",
         [](Ref<FiniteTimeAction> a) { return Ref<Action>(Sequence::create({a.get()}).get()); }},
        {"Spawn",
         [](Ref<FiniteTimeAction> a) {
             return Ref<Action>(Spawn::create({a.get(), MoveBy::create(1.f, Vec2(100, 0))}).get());
         }},
        {"Repeat", [](Ref<FiniteTimeAction> a) { return Ref<Action>(Repeat::create(a.get(), 3).get()); }},
        {"RepeatForever",
         [](Ref<FiniteTimeAction> a) { return Ref<Action>(RepeatForever::create(a.get()).get()); }},
        {"EaseOut", [](Ref<FiniteTimeAction> a) { return Ref<Action>(EaseOut::create(a.get(), 2.f).get()); }},
    };
    for (bool remove : {true, false}) {
        for (const auto& [name, wrap] : wrappers) {
            SCOPED_TRACE(std::string(name) + (remove ? ": remove" : ": stop all"));
            Weak<Node> weak;
            bool aliveInside = false;
            int later = 0, other = 0;
            {
                // The inner block limits the life of this reference. Once it closes, the test
                // holds only a weak one, and the node's fate depends on the scene and the engine.
                auto node = addNode();
                weak = node;
                Node* raw = node.get();
                // The closure takes a plain pointer, because a counted reference inside the node's
                // own action would keep the node alive and spoil the release check. After its call
                // it looks at the weak reference to see that the node outlasts its removal. The
                // trailing delay keeps the sequence unfinished, so an empty action list later is
                // due to the stop and not to a natural end.
                auto body = Sequence::create({DelayTime::create(0.1f), CallFunc::create([&, raw, remove] {
                                                  if (remove)
                                                      raw->removeFromParent();
                                                  else
                                                      raw->stopAllActions();
                                                  aliveInside = static_cast<bool>(weak);
                                              }),
                                              CallFunc::create([&] { ++later; }), DelayTime::create(0.1f)});
                node->runAction(wrap(body));
                // Runs after the first in the same step: stopped before its turn.
                node->runAction(RepeatForever::create(
                    Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++other; })})));
            }
            director->stepMicros(kTenth);
            EXPECT_TRUE(aliveInside);
            // The next CallFunc follows with no delay and would otherwise run in this very step,
            // so zero shows that the stop took effect between two parts of the sequence.
            EXPECT_EQ(later, 0);
            EXPECT_EQ(other, 0);
            EXPECT_EQ(static_cast<bool>(weak), !remove) << "released once the step returned";
            if (weak) {
                EXPECT_EQ(weak->getNumberOfRunningActions(), 0u);
                // The position is read here instead of assumed, since the Spawn case also carries
                // a move. Only the absence of further movement matters.
                Vec2 at = weak->getPosition();
                steps(5, kTenth);
                EXPECT_EQ(weak->getPosition(), at);
                // A new action after the stop runs normally.
                weak->runAction(MoveBy::create(0.1f, Vec2(5, 0)));
                director->stepMicros(kTenth);
                EXPECT_FLOAT_EQ(weak->getPositionX(), at.x + 5.f);
                weak->removeFromParent();
            }
            EXPECT_EQ(later, 0);
            EXPECT_EQ(other, 0);
        }
    }
}

// ---- scene graph ----

TEST_F(ContractTest, AChildAddedDuringAFadeEntersAtOnceAndFinishesWithTheFade) {
    auto home = Scene::create();
    director->replaceScene(TransitionFade::create(1.f, home));
    // With a fade of 1 s, this is the first of ten counted steps; the nine below complete it, and
    // an eleventh hands over.
    director->stepMicros(kTenth);  // the fade starts (this step counts); home has entered
    ASSERT_TRUE(home->isRunning());

    auto during = makeRef<RecordingNode>(&lifecycle, "during");
    home->addChild(during);
    // Its parent is already running, so the child enters as soon as it is added. The finish call
    // is held back, because home itself has not had its own yet.
    EXPECT_EQ(lifecycle, Strings{"during:enter"});
    steps(9, kTenth);  // the fade has run its course
    EXPECT_NE(director->getRunningScene(), home.get());
    EXPECT_EQ(lifecycle, Strings{"during:enter"});
    director->stepMicros(kTenth);  // home takes over
    ASSERT_EQ(director->getRunningScene(), home.get());
    EXPECT_EQ(lifecycle, (Strings{"during:enter", "during:didFinish"}));

    lifecycle.clear();
    auto after = makeRef<RecordingNode>(&lifecycle, "after");
    home->addChild(after);
    // With no transition in progress any more, a child added now gets both calls at once, in this
    // order.
    EXPECT_EQ(lifecycle, (Strings{"after:enter", "after:didFinish"}));
}

// ---- touch ----

// Listeners attached to nodes, removed or disabled from a callback of the
// same touch: they get nothing more, at once.
TEST_F(ContractTest, SceneGraphListenersRemovedInsideATouchGetNothingMore) {
    struct Case {
        const char* what;
        // The action runs inside the top listener's callback for this phase, before the bottom
        // listener has had its turn for it. The phase in question is therefore already missing
        // from the bottom's expected calls.
        TouchPhase when;  // the phase of "top" that acts
        std::function<void(EventDispatcher*, Node* bottom, EventListener* bottomListener)> act;
        Strings expected;
    };
    const Case cases[] = {
        {"node removed at began",
         TouchPhase::Began,
         [](EventDispatcher*, Node* b, EventListener*) { b->removeFromParent(); },
         {"top:began", "top:moved", "top:ended"}},
        {"node removed without clean-up at began",
         TouchPhase::Began,
         [](EventDispatcher*, Node* b, EventListener*) { b->removeFromParentAndCleanup(false); },
         {"top:began", "top:moved", "top:ended"}},
        {"listeners of the node removed at began",
         TouchPhase::Began,
         [](EventDispatcher* d, Node* b, EventListener*) { d->removeEventListenersForTarget(b); },
         {"top:began", "top:moved", "top:ended"}},
        {"listener disabled at began",
         TouchPhase::Began,
         [](EventDispatcher*, Node*, EventListener* l) { l->setEnabled(false); },
         {"top:began", "top:moved", "top:ended"}},
        {"node removed at moved",
         TouchPhase::Moved,
         [](EventDispatcher*, Node* b, EventListener*) { b->removeFromParent(); },
         {"top:began", "bottom:began", "top:moved", "top:ended"}},
        {"listener removed at ended",
         TouchPhase::Ended,
         [](EventDispatcher* d, Node*, EventListener* l) { d->removeEventListener(l); },
         {"top:began", "bottom:began", "top:moved", "bottom:moved", "top:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventDispatcher* d = director->getEventDispatcher();
        // Callbacks of the previous pass refer to locals that no longer exist, so no listener may
        // carry over.
        d->removeAllEventListeners();
        Strings calls;
        auto top = Node::create();
        // The higher order puts this node in front, so its listener is called first and can act on
        // the bottom one in time.
        scene->addChild(top, 2);
        auto bottom = addNode();
        auto bottomListener = EventListenerTouchOneByOne::create();
        auto topListener = EventListenerTouchOneByOne::create();
        auto phase = [&](const std::string& who, TouchPhase p) {
            // The call is recorded before the action is taken, so the top's own entry is there
            // even if the action changes the listeners.
            calls.push_back(who + ":" + touchPhaseName(p));
            if (who == "top" && p == c.when) c.act(d, bottom, bottomListener);
        };
        for (auto& [l, who] : {std::make_pair(topListener, std::string("top")),
                               std::make_pair(bottomListener, std::string("bottom"))}) {
            // The pair belongs to the temporary list of this loop, while the callbacks are used
            // after it ends. They need their own copy of the name.
            std::string id = who;
            l->onTouchBegan = [phase, id](Touch*, Event*) {
                phase(id, TouchPhase::Began);
                // Claiming the touch is what brings the later phases to a listener. Neither
                // listener swallows it, so both would receive everything if nothing were removed.
                return true;
            };
            l->onTouchMoved = [phase, id](Touch*, Event*) { phase(id, TouchPhase::Moved); };
            l->onTouchEnded = [phase, id](Touch*, Event*) { phase(id, TouchPhase::Ended); };
            // No expected list contains a cancel, so a removed listener that were told of one
            // would fail the comparison.
            l->onTouchCancelled = [phase, id](Touch*, Event*) { phase(id, TouchPhase::Cancelled); };
        }
        d->addEventListenerWithSceneGraphPriority(bottomListener, bottom);
        d->addEventListenerWithSceneGraphPriority(topListener, top);
        d->dispatchTouch(TouchPhase::Began, Vec2(5, 5));
        d->dispatchTouch(TouchPhase::Moved, Vec2(6, 6));
        d->dispatchTouch(TouchPhase::Ended, Vec2(6, 6));
        EXPECT_EQ(calls, c.expected);
        top->removeFromParent();
        bottom->removeFromParent();
    }
}

// ---- notifications ----

// An observer object that leaves the centre in its destructor, as game
// objects do.
class Watcher : public RefCounted {
public:
    Watcher(Strings* calls, std::string id, std::function<void()> also = {}) {
        // The centre is given this object as the observer's target but does not keep it alive:
        // dropping the last reference still runs the destructor. The callback copies what it needs
        // and does not touch the object, which may go away while it runs.
        NotificationCenter::getInstance()->addObserver(
            this,
            [calls, id, also](RefCounted*) {
                calls->push_back(id);
                if (also) also();
            },
            "n");
    }
    // The object registers itself by plain pointer, so its entries must leave before its memory
    // does. This may happen in the middle of a post, even from the object's own callback.
    ~Watcher() override { NotificationCenter::getInstance()->removeAllObservers(this); }
};

// Observers are called in the order they were added. The first callback destroys the third before
// its turn, so "third" is never recorded, and the second is recorded before it destroys itself.
// Only the first is left, which the count of 1 and the second post confirm. The centre is shared
// by the whole process, so it is cleared before and after.
TEST_F(ContractTest, AnObserverDestroyedDuringAPostIsSkippedAndMayDestroyItself) {
    NotificationCenter* nc = NotificationCenter::getInstance();
    nc->clear();
    Strings calls;
    // Declared ahead of their creation so that the callbacks can capture them by reference and
    // release them.
    Ref<Watcher> first, second, third;
    // The first destroys the third, the second destroys itself in its own callback.
    first = makeRef<Watcher>(&calls, "first", [&] { third = nullptr; });
    second = makeRef<Watcher>(&calls, "second", [&] { second = nullptr; });
    third = makeRef<Watcher>(&calls, "third");
    nc->post("n");
    EXPECT_EQ(calls, (Strings{"first", "second"}));
    EXPECT_FALSE(second);
    EXPECT_EQ(nc->observerCount(), 1u);
    calls.clear();
    nc->post("n");
    EXPECT_EQ(calls, Strings{"first"});
    first = nullptr;
    EXPECT_EQ(nc->observerCount(), 0u);
    nc->clear();
}

}  // namespace
