// The chat bubble: its measured size, its two sides, and wrapping.
// plumetTalk.fnt advances a full-width character by 24 and a half-width one
// by 12; lines are 29 apart.
#include <string>

#include "Scenario/LineStyleText.h"
#include "engine/nodes/label.h"
#include "story_fixture.h"

namespace {

using Line::LineStyleText;

// Adds nothing to StoryFixture; the separate type gives these tests a suite name of their own.
class ChatBubbleTest : public StoryFixture {};

// Appends whole copies of the string, so multi-byte letters stay intact. A count of zero or less
// gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Unwrapped text adds 44 to its width, and short text gets the minimum of 63: two full-width
// letters and a half-width one are 24 + 24 + 12 = 60. Wrapping starts beyond 400, so 16 letters
// (384) stay on one line and 17 (408) take two, with a fixed width of 434. Forty letters break
// into 16, 16 and 8, which gives 3 * 29 + 28 = 115 in height.
TEST_F(ChatBubbleTest, BubbleSizeFollowsTheText) {
    struct Case {
        std::string text;
        float width, height;
    } cases[] = {
        {"", 63, 56},                          // empty: the minimum
        {"あ", 63, 56},                        // one letter
        {"ああa", 63, 56},                     // 60 wide: still the minimum
        {repeat("あ", 4), 96 + 44, 56},        // 96 + 44
        {repeat("あ", 16), 384 + 44, 56},      // 384: not wrapped
        {repeat("あ", 17), 434, 2 * 29 + 28},  // wraps: 400 + 34, two lines
        {repeat("あ", 40), 434, 3 * 29 + 28},  // three lines
        {"あ\nい", 63, 2 * 29 + 28},           // two short lines: 58 high
    };
    for (const Case& c : cases) {
        engine::Ref<LineStyleText> bubble =
            LineStyleText::create(c.text, true, engine::Color3B(0, 0, 0), engine::Color3B(255, 255, 255));
        ASSERT_NE(bubble, nullptr) << c.text;
        EXPECT_FLOAT_EQ(bubble->getLineContentSizeWidth(), c.width) << c.text;
        EXPECT_FLOAT_EQ(bubble->getLineContentSizeHeight(), c.height) << c.text;
        // The bubble sprite has the measured size, while the node around it stays at zero size.
        // Code that lays out bubbles must therefore ask for getLineContentSize(), not
        // getContentSize().
        EXPECT_EQ(bubble->getBubble()->getContentSize(), bubble->getLineContentSize()) << c.text;
        EXPECT_EQ(bubble->getContentSize(), engine::Size(0, 0)) << c.text;
    }
}

TEST_F(ChatBubbleTest, LeftAndRightSides) {
    engine::Ref<LineStyleText> left =
        LineStyleText::create("おーい", true, engine::Color3B(0, 0, 0), engine::Color3B(255, 255, 255));
    engine::Ref<LineStyleText> right =
        LineStyleText::create("おーい", false, engine::Color3B(0, 0, 0), engine::Color3B(102, 204, 51));
    ASSERT_TRUE(left && right);

    engine::Scale9Sprite* bubble = left->getBubble();
    EXPECT_EQ(bubble->getSpriteFrameName(), "talk_bg.png");
    EXPECT_EQ(bubble->getCapInsets(), engine::Rect(34, 28, 2, 2));
    // Anchored at its top left corner, the bubble extends right and down from the node's origin.
    EXPECT_EQ(bubble->getAnchorPoint(), engine::Vec2(0, 1));
    EXPECT_FLOAT_EQ(bubble->getScaleX(), 1.f);
    EXPECT_EQ(bubble->getColor(), engine::Color3B(255, 255, 255));
    engine::Label* text = left->getTextLabel();
    EXPECT_EQ(text->getAnchorPoint(), engine::Vec2(0, 1));
    // The text starts 24 in from the side and 14 below the top; y grows upwards, hence the minus
    // sign.
    EXPECT_EQ(text->getPosition(), engine::Vec2(24, -14));
    EXPECT_EQ(text->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_FLOAT_EQ(text->getLineHeight(), 29.f);
    // The text is drawn above the bubble.
    EXPECT_GT(text->getOrderOfArrival(), bubble->getOrderOfArrival());

    // On the right the bubble is mirrored: it lies left of the origin.
    bubble = right->getBubble();
    EXPECT_FLOAT_EQ(bubble->getScaleX(), -1.f);
    EXPECT_EQ(bubble->getColor(), engine::Color3B(102, 204, 51));
    // The bounding box includes the scale. Flipping around the left anchor turns the span from 0
    // to width into one from -width to 0.
    const engine::Rect box = bubble->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMaxX(), 0.f);
    EXPECT_FLOAT_EQ(box.getMinX(), -right->getLineContentSizeWidth());
    EXPECT_FLOAT_EQ(box.getMaxY(), 0.f);
    text = right->getTextLabel();
    // The text isn't mirrored, or it would read backwards. It is anchored at its top right corner
    // instead, which keeps the same insets of 24 and 14 on the other side.
    EXPECT_EQ(text->getAnchorPoint(), engine::Vec2(1, 1));
    EXPECT_FLOAT_EQ(text->getBoundingBox().getMaxX(), -24.f);
    EXPECT_FLOAT_EQ(text->getBoundingBox().getMaxY(), -14.f);
}

TEST_F(ChatBubbleTest, WrappingNeverSplitsAFourByteCharacter) {
    // 16 full-width letters fill 384 of the 400 points; the 4-byte letter
    // (two UTF-16 units, 16 and 17) goes whole to the second line.
    const std::string text = repeat("あ", 16) + "𥝱" + "い";
    engine::Ref<LineStyleText> bubble = LineStyleText::create(text, true);
    ASSERT_NE(bubble, nullptr);
    engine::Label* label = bubble->getTextLabel();
    // Length is counted in UTF-16 units: 16 letters, 2 units for the four-byte one and 1 for the
    // last make 19.
    EXPECT_EQ(label->getStringLength(), 19);
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_FLOAT_EQ(bubble->getLineContentSizeWidth(), 434.f);
    engine::Sprite* first = label->getLetter(0);
    engine::Sprite* wide = label->getLetter(16);
    engine::Sprite* after = label->getLetter(18);
    ASSERT_TRUE(first && wide && after);
    // The second unit of the pair has no sprite of its own, so the letter after it is found at
    // index 18.
    EXPECT_EQ(label->getLetter(17), nullptr);
    EXPECT_LT(wide->getPositionY(), first->getPositionY());  // second line
    EXPECT_FLOAT_EQ(wide->getPositionY(), after->getPositionY());
    EXPECT_LT(wide->getPositionX(), after->getPositionX());
}

TEST_F(ChatBubbleTest, ShortFormsDefaultToBlackTextInAWhiteBubbleOnTheLeft) {
    engine::Ref<LineStyleText> plain = LineStyleText::create("はい");
    engine::Ref<LineStyleText> right = LineStyleText::create("はい", false);
    // The third argument sets the text colour and leaves the bubble white.
    engine::Ref<LineStyleText> red = LineStyleText::create("はい", true, engine::Color3B(255, 0, 0));
    ASSERT_TRUE(plain && right && red);
    EXPECT_FLOAT_EQ(plain->getBubble()->getScaleX(), 1.f);
    EXPECT_EQ(plain->getTextLabel()->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(plain->getBubble()->getColor(), engine::Color3B(255, 255, 255));
    EXPECT_FLOAT_EQ(right->getBubble()->getScaleX(), -1.f);
    EXPECT_EQ(right->getBubble()->getColor(), engine::Color3B(255, 255, 255));
    EXPECT_EQ(red->getTextLabel()->getColor(), engine::Color3B(255, 0, 0));
}

}  // namespace
