// Notification centre: order, duplicates, removal during a post, nesting.
#include <gtest/gtest.h>

#include "engine/scene/notification_center.h"

using namespace engine;

// The centre is one shared instance, so it is emptied before and after each test. Observers made
// by record() hold a pointer to this fixture and must not stay registered once it is gone. The
// three ints only lend their addresses as target identities, and their values are not used.
class NotificationTest : public ::testing::Test {
protected:
    NotificationCenter* nc = NotificationCenter::getInstance();
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0;  // targets

    void SetUp() override { nc->clear(); }
    void TearDown() override { nc->clear(); }
    std::function<void(RefCounted*)> record(const std::string& id) {
        return [this, id](RefCounted*) { calls.push_back(id); };
    }
};

// Target and name together form the key. "a-again" repeats one and is dropped, with the first
// callback kept, while "a-other" has a new name and counts, giving three observers.
TEST_F(NotificationTest, ObserversRunInRegistrationOrderAndDuplicatesAreIgnored) {
    nc->addObserver(&b, record("b"), "updateStatus");
    nc->addObserver(&a, record("a"), "updateStatus");
    nc->addObserver(&a, record("a-again"), "updateStatus");  // same target and name
    nc->addObserver(&a, record("a-other"), "updateAttackStatus");
    nc->post("updateStatus");
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(nc->observerCount(), 3u);
    calls.clear();
    nc->post("nobody");
    EXPECT_TRUE(calls.empty());
}

// The centre hands over the same pointer it was given. The count of 1 afterwards shows that the
// post keeps no reference to the payload.
TEST_F(NotificationTest, TheObjectIsPassedThrough) {
    struct Payload : RefCounted {
        int value = 7;
    };
    Ref<Payload> payload = makeRef<Payload>();
    int seen = 0;
    nc->addObserver(
        &a, [&](RefCounted* o) { seen = static_cast<Payload*>(o)->value; }, "x");
    nc->post("x", payload.get());
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(payload->referenceCount(), 1);
}

// The first post works on a, b and c as registered when it began. The callback for a removes the
// other two, so only "a" is logged. "new-b" has the same target and name as the removed b, so the
// skip must go by registration and not by key, or the old b would still run.
TEST_F(NotificationTest, ObserversRemovedDuringAPostAreSkipped) {
    bool first = true;
    nc->addObserver(
        &a,
        [&](RefCounted*) {
            calls.push_back("a");
            if (!first) return;
            first = false;
            nc->removeObserver(&b, "n");  // b is skipped
            nc->removeAllObservers(&c);   // c's target goes (like a destructor)
            nc->addObserver(&a, record("late"), "n2");
            nc->addObserver(&b, record("new-b"), "n");  // not in this post's snapshot
        },
        "n");
    nc->addObserver(&b, record("b"), "n");
    nc->addObserver(&c, record("c"), "n");
    nc->post("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    calls.clear();
    nc->post("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "new-b"}));
}

// The self-removal must not make the running post miss b. The first post logs a and b, the second
// only b.
TEST_F(NotificationTest, AnObserverMayRemoveItselfDuringThePost) {
    nc->addObserver(
        &a,
        [&](RefCounted*) {
            calls.push_back("a");
            nc->removeAllObservers(&a);
        },
        "n");
    nc->addObserver(&b, record("b"), "n");
    nc->post("n");
    nc->post("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "b"}));
}

// The inner post finishes before the outer callback goes on, so "b:inner" falls between the two
// entries of a. The outer post then finds b's observer removed and skips it, although it was still
// registered when that post began.
TEST_F(NotificationTest, NestedPostsRunCompletelyInside) {
    nc->addObserver(
        &a,
        [&](RefCounted*) {
            calls.push_back("a:outer");
            nc->post("inner");
            calls.push_back("a:after");
        },
        "outer");
    nc->addObserver(&b, record("b:outer"), "outer");
    nc->addObserver(
        &b,
        [&](RefCounted*) {
            calls.push_back("b:inner");
            nc->removeObserver(&b, "outer");  // removed inside the nested post: skipped by the outer one
        },
        "inner");
    nc->post("outer");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:outer", "b:inner", "a:after"}));
}

TEST_F(NotificationTest, RemoveAllObserversRemovesEveryNameOfThatTarget) {
    nc->addObserver(&a, record("1"), "x");
    nc->addObserver(&a, record("2"), "y");
    nc->addObserver(&b, record("3"), "x");
    // The result is the number of observers removed, here those for "x" and "y". The one of b
    // under "x" stays, so the two posts below log only "3".
    EXPECT_EQ(nc->removeAllObservers(&a), 2);
    EXPECT_FALSE(nc->hasObserver(&a, "y"));
    nc->post("x");
    nc->post("y");
    EXPECT_EQ(calls, (std::vector<std::string>{"3"}));
}
