#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/base/value.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

const int64_t kMax64 = std::numeric_limits<int64_t>::max();
const int64_t kMin64 = std::numeric_limits<int64_t>::min();
const int kMax32 = std::numeric_limits<int>::max();
const int kMin32 = std::numeric_limits<int>::min();

struct TextCase {
    const char* text;
    int64_t asInt64;
    int asInt;
    double asDouble;
};

// Text to numbers: the integer prefix (saturating) and the decimal prefix
// (finite, else 0).
const TextCase kTextCases[] = {
    {"", 0, 0, 0.0},
    {"0", 0, 0, 0.0},
    {"42", 42, 42, 42.0},
    {"  -17", -17, -17, -17.0},
    {"+8", 8, 8, 8.0},
    {"1234.500000", 1234, 1234, 1234.5},
    {"0.000000", 0, 0, 0.0},
    {"12abc", 12, 12, 12.0},
    {"abc", 0, 0, 0.0},
    {"-", 0, 0, 0.0},
    {".5", 0, 0, 0.5},
    {"1e3", 1, 1, 1000.0},
    {"3000000000", 3000000000LL, kMax32, 3e9},
    {"-3000000000", -3000000000LL, kMin32, -3e9},
    {"9223372036854775807", kMax64, kMax32, 9223372036854775807.0},
    {"9223372036854775808", kMax64, kMax32, 9223372036854775808.0},
    {"99999999999999999999999", kMax64, kMax32, 1e23},
    {"-9223372036854775808", kMin64, kMin32, -9223372036854775808.0},
    {"-99999999999999999999999", kMin64, kMin32, -1e23},
    {"nan", 0, 0, 0.0},
    {"NaN", 0, 0, 0.0},
    {"inf", 0, 0, 0.0},
    {"-infinity", 0, 0, 0.0},
    {"1e999", 1, 1, 0.0},  // would be inf
    {"0x10", 0, 0, 0.0},   // no hex
};

TEST(ValueConversion, TextToNumbers) {
    for (const auto& c : kTextCases) {
        SCOPED_TRACE(c.text);
        Value v(c.text);
        EXPECT_EQ(v.asInt64(), c.asInt64);
        EXPECT_EQ(v.asInt(), c.asInt);
        EXPECT_EQ(v.asDouble(), c.asDouble);
        EXPECT_TRUE(std::isfinite(v.asDouble()));
    }
}

TEST(ValueConversion, DoubleToTextIsPlainDecimal) {
    struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {1234.5, "1234.5"},
        {0.1, "0.1"},
        {-2.75, "-2.75"},
        {1e20, "100000000000000000000"},
        {1.5e-7, "0.00000015"},
        {static_cast<double>(1.3f), "1.2999999523162842"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = Value(c.value).asString();
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos);
    }
    // Big and tiny magnitudes stay exponent-free and read back exactly.
    for (double d : {1e300, -1e300, 5e-324, std::numeric_limits<double>::max()}) {
        std::string text = Value(d).asString();
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text.substr(0, 40);
        EXPECT_EQ(Value(text).asDouble(), d);
    }
}

TEST(ValueConversion, NumbersAndBools) {
    EXPECT_EQ(Value(3.99).asInt(), 3);
    EXPECT_EQ(Value(-3.99).asInt(), -3);
    EXPECT_EQ(Value(1e30).asInt64(), kMax64);
    EXPECT_EQ(Value(-1e30).asInt(), kMin32);
    EXPECT_EQ(Value(std::nan("")).asInt64(), 0);
    EXPECT_EQ(Value(int64_t{5000000000}).asInt(), kMax32);
    EXPECT_EQ(Value(int64_t{-5000000000}).asInt(), kMin32);
    EXPECT_EQ(Value(uint64_t{18446744073709551615ull}).asInt64(), kMax64);
    EXPECT_EQ(Value(int64_t{-7}).asString(), "-7");
    EXPECT_EQ(Value(kMin64).asString(), "-9223372036854775808");
    EXPECT_EQ(Value(true).asInt(), 1);
    EXPECT_EQ(Value(true).asString(), "true");
    EXPECT_EQ(Value(false).asDouble(), 0.0);
    EXPECT_FLOAT_EQ(Value("0.25").asFloat(), 0.25f);

    // Beyond the float range but finite: saturated, never inf (nor UB).
    const float kMaxF = std::numeric_limits<float>::max();
    struct {
        Value value;
        float expected;
    } floats[] = {
        {Value("1e39"), kMaxF},
        {Value("-1e39"), -kMaxF},
        {Value(1e300), kMaxF},
        {Value(-1e300), -kMaxF},
        {Value(int64_t{kMax64}), 9.223372e18f},
        {Value("3.4028235e38"), kMaxF},
        {Value("1e-50"), 0.f},
    };
    for (const auto& c : floats) EXPECT_EQ(c.value.asFloat(), c.expected) << c.value.describe();
    EXPECT_TRUE(std::isinf(Value(HUGE_VAL).asFloat())) << "an infinity held as a double stays one";

    struct {
        Value value;
        bool expected;
    } bools[] = {
        {Value(), false},      {Value(0), false},          {Value(2), true},      {Value(0.0), false},
        {Value(0.5), true},    {Value(""), false},         {Value("0"), false},   {Value("1"), true},
        {Value("true"), true}, {Value("TRUE"), true},      {Value("yes"), true},  {Value("false"), false},
        {Value("no"), false},  {Value("0.000000"), false}, {Value("abc"), false},
    };
    for (const auto& c : bools) EXPECT_EQ(c.value.asBool(), c.expected) << c.value.describe();
}

TEST(ValueConversion, NullAndWrongKindReadEmpty) {
    engine::resetLogOnce();
    engine::LogCapture capture;
    Value null;
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.asInt(), 0);
    EXPECT_EQ(null.asString(), "");
    EXPECT_TRUE(null.asValueMap().empty());
    EXPECT_TRUE(capture.lines().empty()) << "null is read silently";

    Value map(ValueMap{{"a", Value(1)}});
    EXPECT_EQ(map.asInt(), 0);
    EXPECT_EQ(map.asString(), "");
    EXPECT_FALSE(map.asBool());
    EXPECT_TRUE(map.asValueVector().empty());
    Value number(5);
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(capture.contains("map value read as int"));
    EXPECT_TRUE(capture.contains("int value read as map"));

    // The same wrong read in a loop logs once.
    size_t before = capture.lines().size();
    for (int i = 0; i < 10; ++i) (void)map.asInt();
    EXPECT_EQ(capture.lines().size(), before);
}

TEST(ValueContainers, CopiesAreDeep) {
    ValueMap inner{{"x", Value(1)}};
    Value a(ValueMap{{"inner", Value(inner)}, {"list", Value(ValueVector{Value(1), Value("b")})}});
    Value b = a;
    EXPECT_EQ(a, b);
    ValueMap changed = b.asValueMap();
    changed["inner"] = Value(2);
    b = Value(changed);
    EXPECT_EQ(a.at("inner").at("x").asInt(), 1);
    EXPECT_NE(a, b);

    Value moved = std::move(b);
    EXPECT_EQ(moved.at("inner").asInt(), 2);
    a = a;  // self-assignment keeps the value
    EXPECT_EQ(a.at("list").at(1).asString(), "b");
}

TEST(ValueLookup, WalksKeyPathsWithoutInserting) {
    ValueMap settings{
        {"classes", Value(ValueMap{{"3", Value(ValueMap{{"2", Value(ValueMap{
                                                                  {"name", Value("ミサ")},
                                                                  {"release", Value("1500")},
                                                              })}})}})},
        {"common", Value(ValueMap{{"unit", Value("LOVE")}})},
    };
    const ValueMap before = settings;

    EXPECT_EQ(engine::lookup(settings, {"classes", "3", "2", "name"}).asString(), "ミサ");
    EXPECT_EQ(engine::lookup(settings, {"classes", "3", "2", "release"}).asInt64(), 1500);
    EXPECT_EQ(engine::lookup(Value(settings), {"common", "unit"}).asString(), "LOVE");

    engine::resetLogOnce();
    engine::LogCapture capture;
    const Value& missing = engine::lookup(settings, {"classes", "3", "2", "unlock"});
    EXPECT_TRUE(missing.isNull());
    EXPECT_EQ(missing.asInt(), 0);
    EXPECT_EQ(&missing, &Value::Null);
    // Through a leaf that is not a map, and from the very first key.
    EXPECT_TRUE(engine::lookup(settings, {"common", "unit", "deeper"}).isNull());
    EXPECT_TRUE(engine::lookup(settings, {"nothing"}).isNull());
    EXPECT_TRUE(engine::lookup(Value(5), {"a"}).isNull());
    EXPECT_TRUE(Value(settings).at("nothing").isNull());
    EXPECT_TRUE(Value(ValueVector{}).at(3).isNull());
    EXPECT_EQ(settings, before) << "readers never insert";

    ASSERT_EQ(capture.lines().size(), 6u);
    EXPECT_TRUE(capture.contains("\"classes.3.2.unlock\""));
    EXPECT_TRUE(capture.contains("\"common.unit.deeper\""));

    // A reader that runs every frame logs its miss once.
    for (int i = 0; i < 100; ++i) engine::lookup(settings, {"classes", "3", "2", "unlock"});
    EXPECT_EQ(capture.lines().size(), 6u);
}

TEST(ValueLookup, EmptyPathGivesNull) {
    ValueMap m{{"a", Value(1)}};
    EXPECT_TRUE(engine::lookup(m, std::vector<std::string>{}).isNull());
}

}  // namespace
