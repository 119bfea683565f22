/*
 * Checks the reference-counted pointers and the log capture. Counted objects add to a counter
 * owned by the test when they are destroyed, which shows the exact step at which the last Ref lets
 * go and a Weak starts to read null. The log tests check long formatted text and nested captures.
 */
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/base/ref.h"

namespace {

struct Counted : engine::RefCounted {
    explicit Counted(int* deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }
    int* deaths_;
};

// Held through Ref<Counted> below, so its deletion goes through the base type.
struct Derived : Counted {
    using Counted::Counted;
};

TEST(Ref, LastOwnerDeletes) {
    int deaths = 0;
    {
        engine::Ref<Counted> a = engine::makeRef<Counted>(&deaths);
        EXPECT_EQ(a->referenceCount(), 1);
        engine::Ref<Counted> b = a;
        EXPECT_EQ(a->referenceCount(), 2);
        // Moving hands over b's share: b becomes empty and the count stays at 2.
        engine::Ref<Counted> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(a->referenceCount(), 2);
        // c still holds the object, so nothing is destroyed yet.
        a.reset();
        EXPECT_EQ(deaths, 0);
        engine::Ref<Counted> fromDerived = engine::makeRef<Derived>(&deaths);
        c = fromDerived;  // the first object goes here
        EXPECT_EQ(deaths, 1);
    }
    // The second death is the Derived object, released by c and fromDerived at the end of the
    // block.
    EXPECT_EQ(deaths, 2);
}

TEST(Weak, ReadsNullOnceTheObjectIsGone) {
    int deaths = 0;
    engine::Ref<Counted> owner = engine::makeRef<Counted>(&deaths);
    engine::Weak<Counted> weak(owner);
    engine::Weak<Counted> copy = weak;
    EXPECT_EQ(weak.get(), owner.get());
    EXPECT_EQ(owner->referenceCount(), 1) << "observing does not own";
    {
        // lock returns an owner, so the count is 2 until this block ends.
        engine::Ref<Counted> locked = weak.lock();
        EXPECT_EQ(owner->referenceCount(), 2);
    }
    owner.reset();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(weak.get(), nullptr);
    // The copy was made while the object lived and must notice its end as well.
    EXPECT_FALSE(copy);
    EXPECT_FALSE(weak.lock());

    // A weak pointer re-pointed at a live object works again; null stays null.
    engine::Ref<Counted> other = engine::makeRef<Counted>(&deaths);
    weak = other;
    EXPECT_EQ(weak.get(), other.get());
    EXPECT_EQ(engine::Weak<Counted>(nullptr).get(), nullptr);
}

TEST(Log, FormatsWithoutFixedBuffersAndCaptures) {
    std::string longText(10000, 'x');
    // 10000 characters plus "-7" make 10002.
    EXPECT_EQ(engine::format("%s-%d", longText.c_str(), 7).size(), 10002u);
    EXPECT_EQ(engine::format("%s", ""), "");

    engine::LogCapture outer;
    {
        engine::LogCapture inner;
        engine::log("value %d", 5);
        engine::logTagged("main", "started");
        EXPECT_EQ(inner.lines(), (std::vector<std::string>{"value 5", "main: started"}));
    }
    engine::log("after");
    // Two lines from the inner block and "after" make three.
    EXPECT_EQ(outer.lines().size(), 3u) << "nested captures all see the lines";
    EXPECT_TRUE(outer.contains("after"));
    outer.clear();
    EXPECT_TRUE(outer.lines().empty());
}

}  // namespace

namespace {
struct RefBase : engine::RefCounted {};
struct RefDerived : RefBase {};
}  // namespace

TEST(WeakConversion, AWeakBaseObservesAnOwnedDerived) {
    engine::Weak<RefBase> weak;
    {
        engine::Ref<RefDerived> owner = engine::makeRef<RefDerived>();
        engine::Weak<RefBase> fromRef(owner);
        // Covers assignment from a Ref to a derived type; the line above covers construction.
        weak = owner;
        EXPECT_EQ(fromRef.get(), owner.get());
        EXPECT_EQ(weak.get(), owner.get());
    }
    EXPECT_EQ(weak.get(), nullptr);
}
