#include "Core/Amount.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

struct ReadCase {
    const char* text;
    int64_t integer;
    double number;
};

TEST(AmountTest, ReadersTakeEveryFormAndNeverOverflow) {
    const ReadCase cases[] = {
        {"", 0, 0.0},
        {"0", 0, 0.0},
        {"123", 123, 123.0},
        {"0.000000", 0, 0.0},
        {"1234.500000", 1234, 1234.5},
        {"-7", -7, -7.0},
        {"+5", 5, 5.0},
        {"  42abc", 42, 42.0},
        {"abc", 0, 0.0},
        {"9223372036854775807", kMax, 9223372036854775807.0},
        {"9223372036854775808", kMax, 9223372036854775808.0},
        {"99999999999999999999999.000000", kMax, 99999999999999999999999.0},
        {"-9223372036854775808", kMin, -9223372036854775808.0},
        {"-99999999999999999999", kMin, -99999999999999999999.0},
        {"nan", 0, 0.0},
        {"inf", 0, 0.0},
        {"-infinity", 0, 0.0},
        {"1e400", 1, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(amount::readInteger(c.text), c.integer);
        EXPECT_EQ(amount::readNumber(c.text), c.number);
        // A rate is the number, but never below 0.
        EXPECT_EQ(amount::readRate(c.text), c.number > 0 ? c.number : 0.0);
    }
}

TEST(AmountTest, WritersGiveDecimalTextOnly) {
    EXPECT_EQ(amount::fromInt64(0), "0");
    EXPECT_EQ(amount::fromInt64(123), "123");
    EXPECT_EQ(amount::fromInt64(kMin), "-9223372036854775808");
    EXPECT_EQ(amount::fromDouble(0.0), "0.000000");
    EXPECT_EQ(amount::fromDouble(1234.5), "1234.500000");
    EXPECT_EQ(amount::fromDouble(1e20), "100000000000000000000.000000");
    EXPECT_EQ(amount::fromDouble(std::nan("")), "0.000000");

    const std::string inf = amount::fromDouble(HUGE_VAL);
    EXPECT_EQ(inf.find("inf"), std::string::npos);
    EXPECT_EQ(amount::readNumber(inf), DBL_MAX);
    EXPECT_EQ(amount::readInteger(inf), kMax);
    EXPECT_EQ(amount::readNumber(amount::fromDouble(-HUGE_VAL)), -DBL_MAX);
}

TEST(AmountTest, ReadersAcceptWhatWritersProduce) {
    for (double v : {0.0, 0.5, 1234.5, 129.999995, 1e15 + 0.25}) {
        const std::string text = amount::fromDouble(v);
        EXPECT_NEAR(amount::readNumber(text), v, 1e-6) << text;
        EXPECT_EQ(amount::readInteger(text), static_cast<int64_t>(v)) << text;
    }
    for (int64_t v : {int64_t(0), int64_t(-1), kMax, kMin})
        EXPECT_EQ(amount::readInteger(amount::fromInt64(v)), v);
}

}  // namespace
