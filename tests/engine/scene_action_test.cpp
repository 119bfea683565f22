// Actions: end states, exact timing of sequences, spawns and repeats, and
// actions that remove their node or stop everything from inside.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/action.h"
#include "scene_fixture.h"

using namespace engine;

using ActionTest = SceneTest;

namespace {
constexpr int64_t kTenth = 100000;
}

TEST_F(ActionTest, EachKindReachesItsExactEndState) {
    struct Case {
        const char* name;
        // A factory and not a finished action, so the action is built only when its case runs.
        std::function<Ref<Action>()> make;
        std::function<void(Node*)> prepare;
        std::function<void(Node*)> check;
    };
    // Most checks compare floats exactly: the last step has to land on the target itself, since
    // start plus difference can miss it by the last bit. MoveBy ends at (1, 1) + (5, -2) = (6,
    // -1), ScaleBy at 1.5 * 2 = 3, and JumpBy back at y = 10 because its arc is zero at the end.
    // Turning from 350 to 10 degrees may end at 370, so that case compares modulo 360.
    const std::vector<Case> cases = {
        {"MoveTo", [] { return Ref<Action>(MoveTo::create(0.3f, Vec2(10.1f, -7.3f)).get()); },
         [](Node* n) { n->setPosition(1.7f, 2.9f); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(10.1f, -7.3f)); }},
        {"MoveBy", [] { return Ref<Action>(MoveBy::create(0.3f, Vec2(5, -2)).get()); },
         [](Node* n) { n->setPosition(1, 1); }, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(6, -1)); }},
        {"JumpBy", [] { return Ref<Action>(JumpBy::create(0.3f, Vec2(30, 0), 50, 2).get()); },
         [](Node* n) { n->setPosition(0, 10); }, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(30, 10)); }},
        {"ScaleTo", [] { return Ref<Action>(ScaleTo::create(0.3f, 2.5f).get()); }, [](Node*) {},
         [](Node* n) {
             // A single factor has to set both axes.
             EXPECT_EQ(n->getScaleX(), 2.5f);
             EXPECT_EQ(n->getScaleY(), 2.5f);
         }},
        {"ScaleToXY", [] { return Ref<Action>(ScaleTo::create(0.3f, 0.5f, 3.f).get()); }, [](Node*) {},
         [](Node* n) {
             // Two factors must stay apart, x first.
             EXPECT_EQ(n->getScaleX(), 0.5f);
             EXPECT_EQ(n->getScaleY(), 3.f);
         }},
        {"ScaleBy", [] { return Ref<Action>(ScaleBy::create(0.3f, 2.f).get()); },
         [](Node* n) { n->setScale(1.5f); }, [](Node* n) { EXPECT_EQ(n->getScaleX(), 3.f); }},
        {"RotateTo", [] { return Ref<Action>(RotateTo::create(0.3f, 90.f).get()); }, [](Node*) {},
         [](Node* n) { EXPECT_EQ(n->getRotation(), 90.f); }},
        {"RotateToShortWay", [] { return Ref<Action>(RotateTo::create(0.3f, 10.f).get()); },
         [](Node* n) { n->setRotation(350.f); },
         [](Node* n) { EXPECT_FLOAT_EQ(std::fmod(n->getRotation(), 360.f), 10.f); }},
        {"FadeTo", [] { return Ref<Action>(FadeTo::create(0.3f, 77).get()); }, [](Node*) {},
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 77); }},
        {"FadeIn", [] { return Ref<Action>(FadeIn::create(0.3f).get()); }, [](Node* n) { n->setOpacity(0); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", [] { return Ref<Action>(FadeOut::create(0.3f).get()); }, [](Node*) {},
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"TintTo", [] { return Ref<Action>(TintTo::create(0.3f, 255, 248, 0).get()); }, [](Node*) {},
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(255, 248, 0)); }},
        {"Show", [] { return Ref<Action>(Show::create().get()); }, [](Node* n) { n->setVisible(false); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"Hide", [] { return Ref<Action>(Hide::create().get()); }, [](Node*) {},
         [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"Place", [] { return Ref<Action>(Place::create(Vec2(4, 5)).get()); }, [](Node*) {},
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(4, 5)); }},
        {"EaseOut", [] { return Ref<Action>(EaseOut::create(MoveTo::create(0.3f, Vec2(9, 9)), 2.f).get()); },
         [](Node*) {}, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(9, 9)); }},
        {"DelayTime", [] { return Ref<Action>(DelayTime::create(0.3f).get()); },
         [](Node* n) { n->setPosition(3, 3); }, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(3, 3)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = addNode();
        c.prepare(node);
        node->runAction(c.make());
        // Three tenths match the 0.3 s of the timed actions; the instant ones have nothing left to
        // do after the first step.
        steps(3, kTenth);
        c.check(node);
        // A finished action must also leave the node, not merely stop changing it.
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, IntervalActionEndsExactlyAtItsDuration) {
    auto node = addNode();
    node->runAction(MoveTo::create(1.f, Vec2(100, 0)));
    // Ten steps of 0.05 s are half of the second, so the node is halfway at 50.
    steps(10, 50000);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.f);
    // At 0.95 s the action must still be listed; the single step after it completes the second and
    // removes it.
    steps(9, 50000);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    director->stepMicros(50000);
    EXPECT_EQ(node->getPositionX(), 100.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, JumpArcsAboveThePathAndMoveByStacksWithIt) {
    auto node = addNode();
    // Both actions write the node's position in the same step. They add up only if each applies
    // its own change to what is there and does not overwrite it with a path of its own.
    node->runAction(
        Spawn::create({JumpBy::create(1.f, Vec2(0, 0), 40.f, 1), MoveBy::create(1.f, Vec2(100, 0))}));
    steps(5, kTenth);
    EXPECT_FLOAT_EQ(node->getPositionY(), 40.f);  // top of the single arc
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.f);
    steps(5, kTenth);
    // The arc is back at height 0, so just the 100 of the MoveBy remains.
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
}

TEST_F(ActionTest, SequenceTimingIsExactAndInstantActionsRunBetween) {
    auto node = addNode();
    // Frame numbers at which the callbacks run, which shows the step and not just the order.
    std::vector<uint64_t> at;
    node->runAction(Sequence::create(
        {DelayTime::create(0.5f), CallFunc::create([&] { at.push_back(director->getFrameCount()); }),
         DelayTime::create(0.5f), CallFunc::create([&] { at.push_back(director->getFrameCount()); })}));
    // Each 0.5 s delay takes five steps, and its callback runs in the step that ends it. The two
    // extra steps show that neither callback runs again.
    steps(12, kTenth);
    EXPECT_EQ(at, (std::vector<uint64_t>{5, 10}));
}

TEST_F(ActionTest, SequencePassesLeftoverTimeToTheNextAction) {
    auto node = addNode();
    node->runAction(
        Sequence::create({MoveBy::create(0.15f, Vec2(15, 0)), MoveBy::create(0.1f, Vec2(0, 10))}));
    // One step of 0.2 s: the first move uses 0.15 s and the remaining 0.05 s is half of the
    // second, so y is 5. Dropping the remainder would leave y at 0.
    director->stepMicros(200000);
    EXPECT_FLOAT_EQ(node->getPositionX(), 15.f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 5.f);
}

TEST_F(ActionTest, InstantOnlySequenceRunsInOneStep) {
    auto node = addNode();
    int calls = 0;
    node->runAction(Sequence::create({Hide::create(), CallFunc::create([&] { ++calls; }), Show::create()}));
    EXPECT_EQ(calls, 0);  // nothing before the step
    // A step of zero length is enough, since none of the three actions needs time.
    director->stepMicros(0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SpawnLastsAsLongAsItsLongestAction) {
    auto node = addNode();
    auto spawn = Spawn::create({FadeOut::create(0.2f), ScaleTo::create(0.5f, 2.f)});
    // The longest child decides: 0.5 s from the scaling, not 0.2 s from the fade and not their
    // sum.
    EXPECT_EQ(spawn->getDurationMicros(), 500000);
    node->runAction(spawn);
    steps(2, kTenth);
    EXPECT_EQ(node->getOpacity(), 0);
    // At 0.2 s the fade is done but the scaling is at about 1 + 0.4 = 1.4, so the end of one child
    // must not end the others.
    EXPECT_LT(node->getScale(), 2.f);
    steps(3, kTenth);
    EXPECT_EQ(node->getScale(), 2.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatRunsNRoundsEachFromTheNodesStateThen) {
    auto node = addNode();
    int calls = 0;
    node->runAction(Repeat::create(
        Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++calls; })}), 3));
    // Three rounds need three steps; the other seven show that no fourth round starts.
    steps(10, kTenth);
    EXPECT_EQ(calls, 3);
    // Each round starts from where the last one ended: 10, 20, 30. Starting again from the first
    // position would leave the node at 10.
    EXPECT_EQ(node->getPositionX(), 30.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverNeverEndsAndCatchesUpALongStep) {
    auto node = addNode();
    int calls = 0;
    node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })})));
    steps(10, kTenth);
    EXPECT_EQ(calls, 10);
    // 0.35 s holds three whole rounds, so the count goes from 10 to 13, and 0.05 s is left over.
    // The next 0.05 s completes that round and makes 14, which proves the remainder was kept.
    director->stepMicros(350000);
    EXPECT_EQ(calls, 13);
    director->stepMicros(50000);
    EXPECT_EQ(calls, 14);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // With nothing to repeat there is no action at all, so callers get null.
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
}

TEST_F(ActionTest, EaseOutIsAheadOfLinearAndKeepsTheEnds) {
    auto linear = addNode();
    auto eased = addNode();
    linear->runAction(MoveTo::create(1.f, Vec2(100, 0)));
    eased->runAction(EaseOut::create(MoveTo::create(1.f, Vec2(100, 0)), 2.f));
    steps(3, kTenth);
    EXPECT_GT(eased->getPositionX(), linear->getPositionX());
    // Rate 2 raises the progress to the power 1/2: at 0.3 it becomes about 0.548, so the eased
    // node is near 54.8 while the linear one is at 30.
    EXPECT_NEAR(eased->getPositionX(), 100.f * std::sqrt(0.3f), 1e-3);
    steps(7, kTenth);
    // The curve maps 1 to 1, so easing must not disturb the exact end.
    EXPECT_EQ(eased->getPositionX(), 100.f);
}

TEST_F(ActionTest, EaseOverASequenceKeepsItsOrder) {
    auto node = addNode();
    std::vector<int> order;
    // The easing bends the time the inner sequence sees. With rate 3, progress 0.2 becomes about
    // 0.58, so the first callback comes far earlier than 0.5 s, yet the second must still follow
    // it.
    node->runAction(EaseOut::create(
        Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { order.push_back(1); }),
                          DelayTime::create(0.5f), CallFunc::create([&] { order.push_back(2); })}),
        3.f));
    steps(10, kTenth);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(ActionTest, CallFuncMayRemoveAndReleaseItsOwnNode) {
    Weak<Node> weak;
    bool aliveAfterRemoval = false;
    bool laterRan = false;
    {
        auto node = addNode();
        weak = node;
        // The callback holds a plain pointer. A counted one would form a ring of node, action and
        // callback that keeps the node alive and defeats the last check.
        Node* raw = node.get();
        node->runAction(Sequence::create({CallFunc::create([&, raw] {
                                              raw->removeFromParent();
                                              // Removal takes away the scene's reference, so the
                                              // running step must hold one of its own until the
                                              // callback returns.
                                              aliveAfterRemoval = static_cast<bool>(weak);
                                              if (weak) raw->setPosition(1, 1);  // still usable
                                          }),
                                          CallFunc::create([&] { laterRan = true; })}));
    }
    // The local reference ended with the block above; the scene alone still owns the node.
    ASSERT_TRUE(weak);
    director->stepMicros(kTenth);
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_FALSE(laterRan);  // clean-up ended the rest of the sequence
    EXPECT_FALSE(weak);      // released when the step returned
}

TEST_F(ActionTest, RemoveSelfRemovesWithCleanup) {
    auto node = addNode();
    Weak<Node> weak(node);
    int calls = 0;
    node->schedule([&](float) { ++calls; }, 0.05f, "t");
    node->runAction(Sequence::create({DelayTime::create(0.2f), RemoveSelf::create()}));
    // Gives up the test's own reference, so removal from the scene can release the node.
    node = nullptr;
    steps(2, kTenth);
    EXPECT_FALSE(weak);
    EXPECT_EQ(calls, 2);
    // Removing the node must also take its repeating timer off the scheduler, or the timer would
    // go on for a node that is gone.
    EXPECT_EQ(director->getScheduler()->timerCount(), 0u);
}

TEST_F(ActionTest, StopAllActionsFromInsideAnActionsOwnStep) {
    auto node = addNode();
    int later = 0;
    node->runAction(MoveBy::create(1.f, Vec2(100, 0)));
    // The stop comes from a sequence nested in a spawn, while both are in the middle of a step. It
    // must end the rest of that sequence, the fade beside it and the node's other two actions.
    node->runAction(Spawn::create(
        {Sequence::create({DelayTime::create(0.2f), CallFunc::create([&] { node->stopAllActions(); }),
                           CallFunc::create([&] { ++later; })}),
         FadeOut::create(1.f)}));
    auto* tagged = node->runAction(RepeatForever::create(DelayTime::create(0.1f)));
    tagged->setTag(7);
    // The stop falls in the second step, at 0.2 s; the third shows that nothing starts up again.
    steps(3, kTenth);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // The values reached so far must hold over the next five steps; a surviving move or fade would
    // change them.
    float x = node->getPositionX();
    uint8_t opacity = node->getOpacity();
    steps(5, kTenth);
    EXPECT_EQ(node->getPositionX(), x);
    EXPECT_EQ(node->getOpacity(), opacity);
}

TEST_F(ActionTest, StoppingItselfByTagFromInside) {
    auto node = addNode();
    int calls = 0;
    auto* a = node->runAction(
        RepeatForever::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                                    // Stops the repeat from within its own round, at 0.2
                                                    // s. The repeat has to notice this before it begins
                                                    // another one, otherwise six steps would give six
                                                    // calls.
                                                    if (++calls == 2) node->stopActionByTag(3);
                                                })})));
    // Set before the first step, because the callback looks the action up by this tag.
    a->setTag(3);
    steps(6, kTenth);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->getActionByTag(3), nullptr);
}

TEST_F(ActionTest, TagsSelectActions) {
    auto node = addNode();
    auto* fade = node->runAction(FadeOut::create(1.f));
    fade->setTag(1);
    auto* move = node->runAction(MoveBy::create(1.f, Vec2(10, 0)));
    move->setTag(2);
    EXPECT_EQ(node->getActionByTag(2), move);
    EXPECT_EQ(node->getActionByTag(9), nullptr);
    // Stopped before any step has run, so the opacity stays at 255 while the move goes on.
    node->stopActionByTag(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    steps(10, kTenth);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getPositionX(), 10.f);
}

TEST_F(ActionTest, ActionStartedByATimerWaitsForTheNextStep) {
    auto node = addNode();
    // With delay 0 the timer fires in the next step, and the move is added in the middle of that
    // step.
    node->scheduleOnce([&](float) { node->runAction(MoveBy::create(0.4f, Vec2(40, 0))); }, 0.f, "go");
    director->stepMicros(kTenth);
    // The new action gets none of the step that started it; sharing that step would put the node
    // at 10 already. Its 0.4 s then take exactly the four steps below.
    EXPECT_EQ(node->getPositionX(), 0.f);
    steps(4, kTenth);
    EXPECT_EQ(node->getPositionX(), 40.f);
}

TEST_F(ActionTest, ActionsRunOnlyWhileTheNodeRunsAndIsNotPaused) {
    // Made without addNode, so it is not in the scene and its action may be given but must wait.
    auto node = Node::create();
    node->runAction(MoveBy::create(0.2f, Vec2(20, 0)));
    steps(5, kTenth);
    EXPECT_EQ(node->getPositionX(), 0.f);
    scene->addChild(node);
    node->pause();
    steps(5, kTenth);
    EXPECT_EQ(node->getPositionX(), 0.f);
    node->resume();
    director->stepMicros(kTenth);
    // One step is half of the 0.2 s. The ten steps before it, outside the scene and then paused,
    // must not count, or the node would already be at 20.
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.f);
}

TEST_F(ActionTest, CloneRunsIndependentlyAndRunningTwiceRunsACopy) {
    auto a = addNode();
    auto b = addNode();
    auto move = MoveBy::create(0.2f, Vec2(10, 0));
    move->setTag(5);
    a->runAction(move);
    // Starts after the first runAction, so the captured line belongs to the second.
    LogCapture capture;
    auto* second = b->runAction(move);  // already running on a
    // An action holds the progress for one node, so a second run needs a separate object. Callers
    // must go on with the returned pointer; it carries the tag over but is not the one passed in.
    EXPECT_NE(second, move.get());
    EXPECT_EQ(second->getTag(), 5);
    EXPECT_TRUE(capture.contains("already running"));
    steps(2, kTenth);
    EXPECT_EQ(a->getPositionX(), 10.f);
    EXPECT_EQ(b->getPositionX(), 10.f);

    auto seq = Sequence::create({MoveBy::create(0.1f, Vec2(1, 0)), MoveBy::create(0.1f, Vec2(0, 1))});
    // The original sequence is never run; only the copy is, which shows that its children were
    // copied too.
    auto copy = cloneAs(seq.get());
    EXPECT_EQ(copy->getDurationMicros(), seq->getDurationMicros());
    a->runAction(copy);
    steps(2, kTenth);
    // The node stood at (10, 0) after the first move; the copy adds (1, 0) and then (0, 1).
    EXPECT_EQ(a->getPosition(), Vec2(11, 1));
}

TEST_F(ActionTest, BadChildrenAreSkippedWithALogLine) {
    LogCapture capture;
    // A child without an end would keep the sequence from ever reaching the next one, so it is
    // left out with a log line, and the null is passed over. The delay of 0.2 s alone makes up the
    // duration.
    auto seq =
        Sequence::create({nullptr, RepeatForever::create(DelayTime::create(1.f)), DelayTime::create(0.2f)});
    EXPECT_EQ(seq->getDurationMicros(), 200000);
    EXPECT_TRUE(capture.contains("no end"));
    // Running null is refused with a null result.
    EXPECT_EQ(addNode()->runAction(nullptr), nullptr);
}
