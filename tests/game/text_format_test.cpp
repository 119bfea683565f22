/*
 * Runs formatText over a table of patterns and values and checks both the text written and the
 * number of log lines. Patterns it understands must come out as printf would write them, without
 * logging; a directive it cannot serve stays in the text literally and the call logs one line.
 * Separate tests cover the wording of that line, very large reals and unsigned values beyond the
 * signed range.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Core/TextFormat.h"
#include "engine/base/log.h"
#include "test_names.h"

namespace {

struct Case {
    const char* name;
    std::string pattern;
    std::vector<FormatArg> args;
    std::string expected;
    bool logs;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// failures then show the case's name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FormatCases : public ::testing::TestWithParam<Case> {};

TEST_P(FormatCases, WritesTheExpectedText) {
    const Case& c = GetParam();
    engine::LogCapture capture;
    EXPECT_EQ(formatText(c.pattern, c.args), c.expected);
    EXPECT_EQ(capture.lines().size(), c.logs ? 1u : 0u);
    // EXPECT_EQ does not stop the test, so the emptiness check keeps lines()[0] from being read
    // when nothing was logged.
    if (c.logs && !capture.lines().empty()) {
        EXPECT_NE(capture.lines()[0].find("formatText"), std::string::npos);
    }
}

// A value of the wrong kind is used up: in "%d / %s" with "a" and "b", %d takes "a" and stays
// literal, and %s gets "b". An unknown directive uses up nothing, so "%x %d" with 7 gives "%x 7".
// Exact ties round to even: 1.25 becomes 1.2 and 2.5 becomes 2.
const Case kCases[] = {
    // The kinds the data texts use, as printf would write them.
    {"NoDirective", "カビ防止剤を使用しました！", {}, "カビ防止剤を使用しました！", false},
    {"Text", "俺の彼女は%sなんだ！", {"ゴキ"}, "俺の彼女はゴキなんだ！", false},
    {"Integer", "所持数：%d", {3}, "所持数：3", false},
    {"NegativeInteger", "%d", {-42}, "-42", false},
    {"Long", "%ld/%lld", {INT64_MAX, INT64_MIN}, "9223372036854775807/-9223372036854775808", false},
    {"RealDefault", "%f", {1.5}, "1.500000", false},
    {"RealPrecision", "x%.1f", {1.25}, "x1.2", false},
    {"RealPrecisionZero", "%.0f", {2.5}, "2", false},
    {"RealLongModifiers", "%lf %.2lf %Lf", {1.0, 0.125, 2.0}, "1.000000 0.12 2.000000", false},
    {"RealFromFloat", "%.10f", {1.3f}, "1.2999999523", false},
    {"Percent", "100%% 天然", {}, "100% 天然", false},
    {"PercentBetweenValues", "%d%%%s", {50, "OFF"}, "50%OFF", false},
    {"Mixed",
     "%s が %d 分間 %.1f 倍 (所持 %d)",
     {"愛情/秒", 30, 1.5, 2},
     "愛情/秒 が 30 分間 1.5 倍 (所持 2)",
     false},
    {"MinutesSeconds", "残り%d分%d秒", {4, 59}, "残り4分59秒", false},
    {"LeftoverValueIgnored", "レビューしてね", {""}, "レビューしてね", false},
    {"EmptyTextValue", "[%s]", {std::string()}, "[]", false},
    {"NullTextValue", "[%s]", {static_cast<const char*>(nullptr)}, "[]", false},
    {"TextWithPercentInside", "%s", {"%d%n"}, "%d%n", false},
    // Faults in the data: written literally, one log line.
    {"SurplusDirective", "%d と %d", {1}, "1 と %d", true},
    {"NoValues", "%s%d%f", {}, "%s%d%f", true},
    {"KindMismatchSkipsValue", "%d / %s", {"a", "b"}, "%d / b", true},
    {"RealForInteger", "%d", {1.5}, "%d", true},
    {"IntegerForReal", "%.1f", {3}, "%.1f", true},
    {"UnknownDirective", "%x %d", {7}, "%x 7", true},
    {"WidthNotUnderstood", "%5d|%d", {1}, "%5d|1", true},
    {"WriteDirective", "%n%s", {"ok"}, "%nok", true},
    {"LonePercentAtEnd", "50%", {}, "50%", true},
    {"PercentBeforeText", "100% 天然", {}, "100% 天然", true},
    {"PrecisionTooLarge", "%.99f", {1.0}, "%.99f", true},
    {"PrecisionWithoutDigits", "%.f", {1.0}, "%.f", true},
    {"TwoLetterLongLongReal", "%llf", {1.0}, "%llf", true},
    {"SeveralFaultsOneLine", "%q %d %d", {1}, "%q 1 %d", true},
};

INSTANTIATE_TEST_SUITE_P(TextFormat, FormatCases, ::testing::ValuesIn(kCases), testnames::ByName());

// One value causes two faults: %d uses up "a" as the wrong kind, which leaves %s with none. Both
// directives must appear quoted in the same line, along with the whole pattern.
TEST(TextFormat, LogLineNamesTheFaultAndThePattern) {
    engine::LogCapture capture;
    formatText("%d / %s", {"a"});
    ASSERT_EQ(capture.lines().size(), 1u);
    const std::string& line = capture.lines()[0];
    EXPECT_NE(line.find("\"%d\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"%s\""), std::string::npos) << line;
    EXPECT_NE(line.find("%d / %s"), std::string::npos) << line;
}

TEST(TextFormat, HugeRealHasNoExponent) { EXPECT_EQ(formatText("%.0f", {1e20}), "100000000000000000000"); }

// ULLONG_MAX has no signed 64-bit equal; it is held at the largest signed value, where a plain
// cast would print -1.
TEST(TextFormat, UnsignedValuesSaturate) {
    EXPECT_EQ(formatText("%d", {static_cast<size_t>(7)}), "7");
    EXPECT_EQ(formatText("%d", {ULLONG_MAX}), "9223372036854775807");
}

}  // namespace
