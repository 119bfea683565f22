/*
 * Checks the text helpers of Common: grouped integers and decimals, Japanese number units, line
 * heights, pinning a node to the window and building labels from a font. The number and
 * line-height tests run tables of inputs and expected results, and a failing row prints its input.
 * Tests whose result depends on GameManager::platform set it through a scope object that puts the
 * old value back. The label tests also point the file search paths at the fixture folder for their
 * duration.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "Core/Common.h"
#include "Core/GameManager.h"
#include "engine/base/file_utils.h"
#include "engine/nodes/label.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"

namespace {

// Restores GameManager::platform, which the helpers read.
class PlatformScope {
public:
    // The initializer list reads the current platform before the body overwrites it, so nested
    // scopes unwind to the right value.
    explicit PlatformScope(int platform) : saved_(GameManager::getInstance()->platform) {
        GameManager::getInstance()->platform = platform;
    }
    // Also runs when a failed ASSERT returns early, so the next test starts with the platform it
    // expects.
    ~PlatformScope() { GameManager::getInstance()->platform = saved_; }

private:
    int saved_;
};

struct IntCase {
    int64_t n;
    const char* expected;
};

TEST(NumberFormat, GroupsThousandsFromOneThousandOn) {
    // Negative numbers get no separators: -1234 stays as it is. INT64_MIN is the hardest row,
    // because its magnitude does not fit in int64_t and plain negation would overflow. 1000005
    // checks that inner groups keep their leading zeros.
    const IntCase cases[] = {
        {0, "0個"},
        {7, "7個"},
        {999, "999個"},
        {1000, "1,000個"},
        {999999, "999,999個"},
        {1000000, "1,000,000個"},
        {1000005, "1,000,005個"},
        {1234567, "1,234,567個"},
        {-1, "-1個"},
        {-1234, "-1234個"},
        {-1234567, "-1234567個"},
        {INT64_MAX, "9,223,372,036,854,775,807個"},
        {INT64_MIN, "-9223372036854775808個"},
    };
    for (const IntCase& c : cases) EXPECT_EQ(Common::numberFormat(c.n, "個"), c.expected) << c.n;
    EXPECT_EQ(Common::numberFormat(1234, ""), "1,234");
}

// The expected text leaves out the suffix; the loop appends it to both sides.
struct DoubleCase {
    double x;
    const char* expected;
};

TEST(NumberFormatDouble, OneRoundedDecimalAndSeparatorsFromOneThousand) {
    // 0.15f widened to double is slightly above 0.15 and rounds up to 0.2, while the double 0.15
    // is slightly below and gives 0.1. The product 1.3f x 1000 is just under 1300, yet at least
    // 1000, so it rounds to 1300.0 and is grouped.
    const DoubleCase cases[] = {
        {0.0, "0.0"},
        {0.05, "0.1"},
        {0.04, "0.0"},
        {1.25, "1.2"},  // exactly half: rounds to even, as printf does
        {999.94, "999.9"},
        {999.96, "1000.0"},  // below 1000 before rounding: no separator
        {1000.0, "1,000.0"},
        {1234.04, "1,234.0"},
        {1234.56, "1,234.6"},
        {1234.96, "1,235.0"},
        {999999.96, "1,000,000.0"},
        {1000000.04, "1,000,000.0"},
        {-0.04, "-0.0"},
        {-1234.56, "-1234.6"},
        {-99999.0, "-99999.0"},
        // Single-precision constants used in double arithmetic keep their error.
        {static_cast<double>(0.15f), "0.2"},
        {0.15, "0.1"},
        {static_cast<double>(1.3f) * 1000.0, "1,300.0"},
        // Beyond the 64-bit range: still grouped, no exponent.
        {9223372036854775808.0, "9,223,372,036,854,775,808.0"},
        {1e20, "100,000,000,000,000,000,000.0"},
    };
    for (const DoubleCase& c : cases)
        EXPECT_EQ(Common::numberFormatDouble(c.x, "/秒"), std::string(c.expected) + "/秒") << c.x;
}

TEST(NumberFormatDouble, NonFiniteValuesDoNotCrash) {
    EXPECT_EQ(Common::numberFormatDouble(HUGE_VAL, ""), "inf");
    EXPECT_EQ(Common::numberFormatDouble(-HUGE_VAL, ""), "-inf");
    // Only searched for, since the C library may print a sign before nan.
    EXPECT_NE(Common::numberFormatDouble(NAN, "").find("nan"), std::string::npos);
}

TEST(NumberFormatMeisu, LeadingGroupAndItsUnitWithoutRounding) {
    // Groups are four digits wide and everything below the leading one is dropped: 12345678 /
    // 10000 gives 1234, and the remaining 5678 is not rounded in. Negative numbers are written out
    // in plain digits with no unit.
    const IntCase cases[] = {
        {0, "0個"},
        {9999, "9999個"},
        {10000, "1万個"},
        {19999, "1万個"},
        {12345678, "1234万個"},
        {99999999, "9999万個"},
        {100000000, "1億個"},
        {123456789, "1億個"},
        {999999999999LL, "9999億個"},
        {1000000000000LL, "1兆個"},
        {10000000000000000LL, "1京個"},
        {INT64_MAX, "922京個"},
        {-50000, "-50000個"},
        {INT64_MIN, "-9223372036854775808個"},
    };
    for (const IntCase& c : cases) EXPECT_EQ(Common::numberFormatMeisu(c.n, "個"), c.expected) << c.n;
}

TEST(NumberFormatMeisu, EveryUnitName) {
    // Index k names 10^(4k), so index 0, below ten thousand, is empty. An int64_t reaches only
    // index 4, which is why the higher names are asked for directly.
    const char* const names[] = {
        "",   "万", "億", "兆", "京",     "垓",     "𥝱",     "穣",       "溝",
        "澗", "正", "載", "極", "恒河沙", "阿僧祇", "那由他", "不可思議", "無量大数",
    };
    for (int k = 0; k < 18; ++k) EXPECT_EQ(Common::meisuUnitName(k), names[k]) << k;
    // U+25771, outside the BMP: four bytes of UTF-8.
    EXPECT_EQ(Common::meisuUnitName(6), "\xF0\xA5\x9D\xB1");
    // The nearest indexes on either side of the valid range 0 to 17.
    EXPECT_EQ(Common::meisuUnitName(-1), "");
    EXPECT_EQ(Common::meisuUnitName(18), "");
}

struct HeightCase {
    float size;
    int expected;
};

// The product is cut to an integer, not rounded, so an error in the last bit costs a whole unit.
// Reordering the factors or computing in double would change the 51 rows.
TEST(LineHeight, BitmapMetricsInSinglePrecision) {
    PlatformScope platform(1);
    // 51 where (40 / size) x 1.3 x size rounds just below 52 in floats.
    const HeightCase cases[] = {{20, 52}, {28, 52}, {30, 52}, {40, 52}, {18, 52}, {25, 52},
                                {22, 51}, {24, 51}, {12, 51}, {21, 51}, {27, 51}, {45, 51}};
    for (const HeightCase& c : cases) EXPECT_EQ(Common::getLineHeight(c.size), c.expected) << c.size;
}

TEST(LineHeight, OtherPlatformsUseOnePointThreeTimesSize) {
    PlatformScope platform(0);
    // 1.3f x 10 rounds to exactly 13 in floats (12.9999995 in doubles).
    const HeightCase cases[] = {{10, 13}, {20, 26}, {22, 28}, {24, 31}, {30, 39}, {45, 58}, {40, 52}};
    for (const HeightCase& c : cases) EXPECT_EQ(Common::getLineHeight(c.size), c.expected) << c.size;
}

TEST(LineHeight, ProductOfTwoInSinglePrecision) {
    EXPECT_EQ(Common::getLineHeight(10.0f, 1.3f), 13);
    EXPECT_EQ(Common::getLineHeight(1.3f, 45.0f), 58);
    EXPECT_EQ(Common::getLineHeight(30.0f, 1.5f), 45);
    // -7.5 becomes -7, so the cut goes toward zero and not down to -8.
    EXPECT_EQ(Common::getLineHeight(-2.5f, 3.0f), -7);
}

TEST(LineHeight, ZeroOrHugeSizeDoesNotCrash) {
    {
        PlatformScope platform(1);
        EXPECT_EQ(Common::getLineHeight(0.0f), 0);  // 40 / 0 x 0 is nan
    }
    // 1e60 exceeds the float range and becomes infinity. Converting that, or nan, straight to int
    // is undefined in C++, so the helper has to settle on a limit first.
    EXPECT_EQ(Common::getLineHeight(1e30f, 1e30f), INT_MAX);
    EXPECT_EQ(Common::getLineHeight(-1e30f, 1e30f), INT_MIN);
}

TEST(PositionFillDefference, PinsTopLeftToTheWindow) {
    engine::Ref<engine::Node> node = engine::Node::create();
    // Neither the position nor the anchor starts at its expected value, so both have to be
    // written. With y growing upward, anchor (0, 1) at the window's height is the top left corner.
    node->setPosition(10, 20);
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    Common::positionFillDefference(node);
    EXPECT_EQ(node->getAnchorPoint(), engine::Vec2(0, 1));
    EXPECT_EQ(node->getPosition(), engine::Vec2(0, engine::Director::getInstance()->getWinSize().height));
    Common::positionFillDefference(nullptr);  // logs, no crash
}

}  // namespace

namespace {

const char* const kFont = "fonts/test.fnt";

class CreateWithFont : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = engine::FileUtils::getInstance()->getSearchPaths();
        // Replaces the whole list, so the relative font path can be found only in the fixture
        // folder.
        engine::FileUtils::getInstance()->setSearchPaths({std::string(TEST_FIXTURES) + "/game/"});
    }
    void TearDown() override { engine::FileUtils::getInstance()->setSearchPaths(saved_); }

    std::vector<std::string> saved_;
};

TEST_F(CreateWithFont, BitmapLabelScaledFromFortyPointsOnPlatformOne) {
    PlatformScope platform(1);
    struct {
        int size;
        float scale;
    } const cases[] = {{40, 1.0f}, {22, 0.55f}, {20, 0.5f}, {60, 1.5f}, {25, 0.625f}};
    // The scale is size / 40, for example 22 / 40 = 0.55.
    for (const auto& c : cases) {
        engine::Ref<engine::Label> label = Common::createWithFont("AB", kFont, c.size);
        ASSERT_TRUE(label) << c.size;
        EXPECT_EQ(label->getLabelType(), engine::Label::LabelType::BMFONT);
        EXPECT_EQ(label->getString(), "AB");
        EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
        EXPECT_EQ(label->getWidth(), 0.0f);
        EXPECT_EQ(label->getMaxLineWidth(), 0.0f);
        // Exactly the single-precision quotient.
        EXPECT_EQ(label->getScaleX(), c.scale) << c.size;
        EXPECT_EQ(label->getScaleY(), c.scale) << c.size;
    }
}

TEST_F(CreateWithFont, TrueTypeLabelAtTheSizeOnOtherPlatforms) {
    PlatformScope platform(2);
    engine::Ref<engine::Label> label = Common::createWithFont("カビ", kFont, 22);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getLabelType(), engine::Label::LabelType::TTF);
    // Only part of the path is compared, as the label may report it with the search folder in
    // front.
    EXPECT_EQ(label->getFontFilePath().find("fonts/test.fnt") != std::string::npos, true)
        << label->getFontFilePath();
    EXPECT_EQ(label->getFontSize(), 22.0f);
    EXPECT_EQ(label->getScale(), 1.0f);
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
    EXPECT_EQ(label->getWidth(), 0.0f);
}

// A font that cannot be found still yields a label that keeps its string.
TEST_F(CreateWithFont, MissingFontGivesALabelNotACrash) {
    PlatformScope platform(1);
    engine::Ref<engine::Label> label = Common::createWithFont("x", "fonts/none.fnt", 22);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), "x");
}

}  // namespace
