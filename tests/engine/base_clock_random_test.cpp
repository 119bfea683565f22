/*
 * Checks the engine's clock and random generator, both of which keep global state behind static
 * calls. The clock tests switch between a fixed time and the system time and finish on the system
 * clock, so that no later test inherits a fixed time or an offset. The random tests seed first,
 * which makes their statistical checks give the same result on every run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <set>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/random.h"

namespace {

TEST(Clock, FixedAdvanceAndSystem) {
    engine::Clock::setFixed(1700000000);
    EXPECT_TRUE(engine::Clock::isFixed());
    EXPECT_EQ(engine::Clock::now(), 1700000000);
    engine::Clock::advance(3600);
    EXPECT_EQ(engine::Clock::now(), 1700003600);
    // Past 2038: the clock is 64-bit.
    engine::Clock::setFixed(int64_t{1} << 33);
    // 2 to the power 33 is 8589934592, which does not fit in 32 bits.
    engine::Clock::advance(1);
    EXPECT_EQ(engine::Clock::now(), (int64_t{1} << 33) + 1);

    engine::Clock::useSystem();
    EXPECT_FALSE(engine::Clock::isFixed());
    int64_t sys = static_cast<int64_t>(std::time(nullptr));
    // Two separate readings of the time may fall in different seconds, hence the tolerance of 2.
    EXPECT_LE(std::abs(engine::Clock::now() - sys), 2);
    // On the system clock, advance is an offset (the host's "away").
    engine::Clock::advance(1000);
    EXPECT_LE(std::abs(engine::Clock::now() - sys - 1000), 2);
    // Going back to the system clock also drops the offset of 1000.
    engine::Clock::useSystem();
    EXPECT_LE(std::abs(engine::Clock::now() - sys), 2);
}

// A move as far as the int64 range allows (a host's "away" near INT64_MAX)
// saturates instead of wrapping round to the distant past.
TEST(Clock, AdvanceSaturatesAtTheInt64Range) {
    const int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
    // The last case shows that the limit is not sticky: from the maximum, a move of -1 still
    // counts.
    struct {
        int64_t start, by, expected;
    } cases[] = {
        {1767225600, kMax, kMax}, {kMax - 5, 10, kMax}, {-1767225600, kMin, kMin},
        {kMin + 5, -10, kMin},    {kMax, -1, kMax - 1},
    };
    for (const auto& c : cases) {
        engine::Clock::setFixed(c.start);
        engine::Clock::advance(c.by);
        EXPECT_EQ(engine::Clock::now(), c.expected) << c.start << " + " << c.by;
    }
    engine::Clock::useSystem();
    engine::Clock::advance(kMax);
    EXPECT_EQ(engine::Clock::now(), kMax) << "the system clock's offset too";
    // The offset is already at its limit here, so adding to it again must not wrap either.
    engine::Clock::advance(kMax);
    EXPECT_EQ(engine::Clock::now(), kMax);
    engine::Clock::useSystem();
}

TEST(Random, SeedMakesTheSequenceRepeat) {
    auto draw = [] {
        std::vector<uint32_t> v;
        for (int i = 0; i < 64; ++i) v.push_back(engine::Random::next());
        return v;
    };
    engine::Random::seed(12345);
    auto a = draw();
    engine::Random::seed(12345);
    EXPECT_EQ(draw(), a);
    engine::Random::seed(12346);
    EXPECT_NE(draw(), a);
    engine::Random::seed(0);
    auto zero = draw();
    // 64 draws must give more than 60 different values; a generator stuck at zero would give one.
    EXPECT_GT(std::set<uint32_t>(zero.begin(), zero.end()).size(), 60u) << "seed 0 is not degenerate";
}

TEST(Random, SpreadsOverAllBitsAndUniformStaysInRange) {
    engine::Random::seed(7);
    // orBits gathers bits that were ever 1, andBits keeps bits that were 1 in every draw. All ones
    // and zero at the end mean that each of the 32 bits took both values.
    uint32_t orBits = 0, andBits = ~0u;
    for (int i = 0; i < 2000; ++i) {
        uint32_t r = engine::Random::next();
        orBits |= r;
        andBits &= r;
    }
    EXPECT_EQ(orBits, ~0u);
    EXPECT_EQ(andBits, 0u);

    std::vector<int> counts(10);
    for (int i = 0; i < 100000; ++i) {
        uint32_t r = engine::Random::uniform(10);
        ASSERT_LT(r, 10u);
        ++counts[r];
    }
    // 100000 draws over 10 values average 10000 each; 600 is the allowed spread.
    for (int c : counts) EXPECT_NEAR(c, 10000, 600);
    // A bound of 0 leaves no valid result, so 0 is returned instead of dividing by it.
    EXPECT_EQ(engine::Random::uniform(0), 0u);
    EXPECT_EQ(engine::Random::uniform(1), 0u);
    // This bound is just over half the 32-bit range, so nearly half of all raw draws lie outside
    // it.
    for (int i = 0; i < 100; ++i) ASSERT_LT(engine::Random::uniform(0x80000001u), 0x80000001u);
}

}  // namespace
