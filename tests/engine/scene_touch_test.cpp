// Touch dispatch: priority order, claiming and swallowing, and listeners
// removed while a touch is being delivered.
#include <gtest/gtest.h>

#include "engine/scene/event_dispatcher.h"
#include "scene_fixture.h"

using namespace engine;

// The recorders made here append to one shared list, and the tests compare the whole list, so a
// wrong order, an extra call and a missing call all show. Touches go straight to the dispatcher
// and are delivered inside the call, so most checks need no step of the director.
class TouchTest : public SceneTest {
protected:
    // Borrowed from the director in SetUp, not owned.
    EventDispatcher* dispatcher = nullptr;
    std::vector<std::string> calls;

    void SetUp() override {
        SceneTest::SetUp();
        dispatcher = director->getEventDispatcher();
    }

    // A listener that records "<id>:<phase>" and answers began with `claim`.
    Ref<EventListenerTouchOneByOne> recorder(const std::string& id, bool claim, bool swallow = false) {
        // The handlers copy `id`, since the parameter is a reference that may be gone when a touch
        // arrives, and write to the fixture through `this`.
        auto l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, id, claim](Touch*, Event*) {
            calls.push_back(id + ":began");
            // With false the listener is asked about the began and then hears no moved, ended or
            // cancelled for that touch.
            return claim;
        };
        l->onTouchMoved = [this, id](Touch*, Event*) { calls.push_back(id + ":moved"); };
        l->onTouchEnded = [this, id](Touch*, Event*) { calls.push_back(id + ":ended"); };
        l->onTouchCancelled = [this, id](Touch*, Event*) { calls.push_back(id + ":cancelled"); };
        return l;
    }
    void tap(float x = 10, float y = 10) {
        dispatcher->dispatchTouch(TouchPhase::Began, Vec2(x, y));
        dispatcher->dispatchTouch(TouchPhase::Ended, Vec2(x, y));
    }
};

TEST_F(TouchTest, FixedNegativeThenSceneGraphTopmostFirstThenFixedPositive) {
    auto back = addNode();        // z 0, first
    auto front = Node::create();  // z 5, drawn last
    scene->addChild(front, 5);
    auto under = Node::create();  // child of front with z < 0: drawn before front
    front->addChild(under, -1);
    auto over = addNode(back);  // child of back: drawn after back, before front

    // The registrations are deliberately mixed, so the expected order can only come from
    // priorities and drawing order.
    dispatcher->addEventListenerWithFixedPriority(recorder("+5", false), 5);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("back", false), back);
    dispatcher->addEventListenerWithFixedPriority(recorder("-1", false), -1);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("under", false), under);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("front", false), front);
    dispatcher->addEventListenerWithFixedPriority(recorder("-100", false), -100);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("over", false), over);
    // A second listener on the same node: equal places keep the order of registration, so it comes
    // right after "front".
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("front2", false), front);
    dispatcher->addEventListenerWithFixedPriority(recorder("+1", false), 1);

    EXPECT_FALSE(dispatcher->dispatchTouch(TouchPhase::Began, Vec2(1, 1)));
    // Drawing order is back, over, under, front, and the scene graph is asked in reverse. Negative
    // priorities come before it and positive ones after it, each from low to high. Nobody
    // swallows, so all nine are asked.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"-100:began", "-1:began", "front:began", "front2:began",
                                        "under:began", "over:began", "back:began", "+1:began", "+5:began"}));
    calls.clear();
    dispatcher->dispatchTouch(TouchPhase::Ended, Vec2(1, 1));
    EXPECT_TRUE(calls.empty());  // nobody claimed it

    // Re-ordering a node re-orders its listeners.
    calls.clear();
    // With z 10 the whole `back` branch is drawn after `front` with its 5, so its listeners move
    // ahead, the child "over" first. They stand at 2 and 3 because the two negative priorities
    // still hold 0 and 1.
    back->setLocalZOrder(10);
    dispatcher->dispatchTouch(TouchPhase::Began, Vec2(1, 1));
    EXPECT_EQ(calls[2], "over:began");
    EXPECT_EQ(calls[3], "back:began");
}

TEST_F(TouchTest, ClaimersGetTheRestOfTheTouchAndASwallowerStopsIt) {
    auto top = Node::create();
    scene->addChild(top, 2);
    auto bottom = addNode();
    // Shares its node with the claimer and is registered first, so it is asked before the claimer
    // and is not affected when that one swallows.
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("passive", false), top);
    auto claimer = recorder("claim", true);
    dispatcher->addEventListenerWithSceneGraphPriority(claimer, top);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("bottom", true), bottom);

    // True because at least one listener claimed the touch. Without swallowing, a claim does not
    // keep the began from "bottom", which claims it too.
    EXPECT_TRUE(dispatcher->dispatchTouch(TouchPhase::Began, Vec2(1, 1)));
    dispatcher->dispatchTouch(TouchPhase::Moved, Vec2(2, 2));
    dispatcher->dispatchTouch(TouchPhase::Ended, Vec2(3, 3));
    EXPECT_EQ(calls, (std::vector<std::string>{"passive:began", "claim:began", "bottom:began", "claim:moved",
                                               "bottom:moved", "claim:ended", "bottom:ended"}));

    calls.clear();
    // Changed on a listener that is already registered, and the next touch follows it: "bottom" is
    // no longer asked at all.
    claimer->setSwallowTouches(true);
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"passive:began", "claim:began", "claim:ended"}));

    // After an end, further phases go nowhere.
    calls.clear();
    EXPECT_FALSE(dispatcher->dispatchTouch(TouchPhase::Moved, Vec2(1, 1)));
    EXPECT_TRUE(calls.empty());
}

TEST_F(TouchTest, TouchCarriesDesignLocationsThroughItsPhases) {
    auto node = addNode();
    auto l = EventListenerTouchOneByOne::create();
    std::vector<Vec2> seen;
    l->onTouchBegan = [&](Touch* t, Event*) {
        seen.push_back(t->getLocation());
        // The claim is what brings the moved and ended phases to this listener.
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) {
        seen.push_back(t->getPreviousLocation());
        seen.push_back(t->getLocation());
    };
    l->onTouchEnded = [&](Touch* t, Event*) {
        seen.push_back(t->getStartLocation());
        seen.push_back(t->getLocation());
    };
    dispatcher->addEventListenerWithSceneGraphPriority(l, node);
    dispatcher->dispatchTouch(TouchPhase::Began, Vec2(10, 20));
    dispatcher->dispatchTouch(TouchPhase::Moved, Vec2(15, 25));
    dispatcher->dispatchTouch(TouchPhase::Ended, Vec2(30, 40));
    // The began gives its location; the moved gives the previous one, (10, 20), and the new one,
    // (15, 25); the ended gives the start, still (10, 20) after the move, and the last location.
    EXPECT_EQ(seen, (std::vector<Vec2>{{10, 20}, {10, 20}, {15, 25}, {10, 20}, {30, 40}}));
}

TEST_F(TouchTest, RemovalInsideACallbackTakesEffectAtOnce) {
    auto first = recorder("first", true);
    auto second = recorder("second", true);
    auto third = recorder("third", true);
    // The priorities fix the order first, second, third, so whatever `first` removes lies ahead in
    // the same delivery.
    dispatcher->addEventListenerWithFixedPriority(first, -3);
    dispatcher->addEventListenerWithFixedPriority(second, -2);
    dispatcher->addEventListenerWithFixedPriority(third, -1);

    // first removes second during began: second is not asked.
    first->onTouchBegan = [&](Touch*, Event*) {
        calls.push_back("first:began");
        // `second` is next in line in the delivery under way, so the dispatcher has to notice the
        // removal there and not only for the next touch.
        dispatcher->removeEventListener(second);
        return true;
    };
    // first removes itself and third during ended: neither gets anything more.
    first->onTouchEnded = [&](Touch*, Event*) {
        calls.push_back("first:ended");
        // The listener removes itself while its own handler runs; the test's Refs keep all three
        // objects alive.
        dispatcher->removeEventListener(first);
        // `third` claimed the began and would be due an ended, which the removal takes away.
        dispatcher->removeEventListener(third);
    };
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"first:began", "third:began", "first:ended"}));
    EXPECT_EQ(dispatcher->listenerCount(), 0u);
}

TEST_F(TouchTest, ListenerOnANodeThatIsNotRunningIsNotAsked) {
    // Never added to a scene, so it is not running; the next node is in the running scene but
    // paused. Neither is asked, although both recorders would claim.
    auto offline = Node::create();
    auto paused = addNode();
    paused->pause();
    auto hidden = addNode();
    hidden->setVisible(false);  // visibility is the listener's own business
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("offline", true), offline);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("paused", true), paused);
    // Being asked while hidden means a listener that should ignore hidden nodes has to check that
    // itself.
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("hidden", false), hidden);
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"hidden:began"}));
}

TEST_F(TouchTest, ListenersEndWithTheirNodeOrOwner) {
    Weak<Node> weak;
    {
        // The inner block ends the local Refs, so afterwards only something inside the engine
        // could still keep the node alive.
        auto node = addNode();
        weak = node;
        dispatcher->addEventListenerWithSceneGraphPriority(recorder("graph", true), node);
        auto owner = addNode();
        dispatcher->addEventListenerWithFixedPriority(recorder("owned", true), -100, owner);
        EXPECT_EQ(dispatcher->listenerCount(), 2u);
        owner->removeFromParent();  // clean-up removes an owned fixed listener
        EXPECT_EQ(dispatcher->listenerCount(), 1u);
        // Takes the scene's reference away. The empty weak pointer below shows that the registered
        // listener did not hold on to its node.
        node->removeFromParent();
    }
    EXPECT_FALSE(weak);
    EXPECT_EQ(dispatcher->listenerCount(), 0u);
    tap();
    EXPECT_TRUE(calls.empty());
}

TEST_F(TouchTest, AClaimerThatDestroysItsNodeDuringBeganIsSafe) {
    auto node = addNode();
    auto l = recorder("x", true);
    Node* raw = node.get();
    // Captures the raw pointer for the removal, since a Ref stored in the handler would keep the
    // node alive and defeat the test.
    l->onTouchBegan = [&, raw](Touch*, Event*) {
        raw->removeFromParent();
        return true;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(l, node);
    // Leaves the scene as the last owner, so the removal during began really destroys the node.
    node = nullptr;
    tap();
    // The test still holds `l`, but its registration ended with the node, so the claim it returned
    // leads nowhere.
    EXPECT_EQ(dispatcher->listenerCount(), 0u);
    EXPECT_TRUE(calls.empty());  // no ended for a listener whose node is gone
}

TEST_F(TouchTest, ANewBeganCancelsTheActiveTouchAndDisablingDropsTouches) {
    dispatcher->addEventListenerWithFixedPriority(recorder("a", true), 1);
    dispatcher->dispatchTouch(TouchPhase::Began, Vec2(1, 1));
    // A second began without an ended: the dispatcher follows one touch at a time, so claimers get
    // a cancelled for the old one before they are asked about the new one.
    dispatcher->dispatchTouch(TouchPhase::Began, Vec2(2, 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:began", "a:cancelled", "a:began"}));
    calls.clear();
    dispatcher->setEnabled(false);  // cancels the active touch
    // The cancel is delivered inside setEnabled, so no claimer is left waiting for an end.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:cancelled"}));
    calls.clear();
    tap();
    EXPECT_TRUE(calls.empty());
    dispatcher->setEnabled(true);
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"a:began", "a:ended"}));
}

TEST_F(TouchTest, BadRegistrationsAreRefused) {
    LogCapture capture;
    auto l = recorder("l", true);
    // Zero is no valid fixed priority: negative values come before the scene graph and positive
    // ones after it. The refused listener stays unregistered and can be added again below.
    dispatcher->addEventListenerWithFixedPriority(l, 0);
    EXPECT_FALSE(l->isRegistered());
    dispatcher->addEventListenerWithFixedPriority(l, -1);
    // A registered listener is not moved to another priority; the second call is refused and the
    // count stays at 1.
    dispatcher->addEventListenerWithFixedPriority(l, -2);
    EXPECT_EQ(dispatcher->listenerCount(), 1u);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("n", true), nullptr);
    EXPECT_EQ(dispatcher->listenerCount(), 1u);
    // One line for each refusal: priority zero, the second registration and the null node.
    EXPECT_EQ(capture.lines().size(), 3u);
}
