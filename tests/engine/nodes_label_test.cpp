// Bitmap-font and TrueType labels: parsing, letters by UTF-16 index,
// wrapping, alignment, line height, colour.
#include <gtest/gtest.h>

#include <climits>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/nodes/label.h"

using namespace engine;

namespace {

// Fixture font (ui/font.fnt): line height 40; "A" and "B" 20 x 30 glyphs
// (yoffset 4, advance 20), "C" 18 x 30 (xoffset 1), kerning A->B -5;
// "あ", "い" and the 4-byte "𥝱" 40 x 40 (advance 40); space advance 10.
const char* kFont = "ui/font.fnt";

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setSearchPaths({TEST_FIXTURES});
        BMFontConfiguration::purgeCache();
    }
    static Vec2 letterAt(Label* l, int i) {
        Sprite* s = l->getLetter(i);
        return s ? s->getPosition() : Vec2(-999, -999);
    }
};

TEST_F(LabelTest, ParsesTheFontFile) {
    LogCapture logs;
    auto font = BMFontConfiguration::cache(kFont);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getFace(), "Test Font");  // quoted value with a space
    EXPECT_FLOAT_EQ(font->getLineHeight(), 40);
    EXPECT_FLOAT_EQ(font->getBase(), 32);
    EXPECT_FLOAT_EQ(font->getScaleW(), 256);
    EXPECT_EQ(font->getPages().at(0), std::string(TEST_FIXTURES) + "/ui/font.png");
    EXPECT_EQ(font->getGlyphCount(), 7u);
    EXPECT_TRUE(logs.lines().empty());
    const BMFontGlyph* g = font->glyph(0x25771);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->rect, Rect(140, 0, 40, 40));
    EXPECT_FLOAT_EQ(font->kerning('A', 'B'), -5);
    EXPECT_FLOAT_EQ(font->kerning('B', 'A'), 0);
    // Cached: the same object the second time.
    EXPECT_EQ(BMFontConfiguration::cache(kFont), font);
}

TEST_F(LabelTest, BadFontLinesAreSkipped) {
    LogCapture logs;
    auto font = BMFontConfiguration::parse(
        "common lineHeight=abc\n"
        "char x=0 y=0 width=1 height=1\n"
        "char id=-3 x=0\n"
        "char id=65 x=1 y=2 width=3 height=4 xadvance=5 unknown=7\n"
        "kerning first=65\n"
        "mystery tag=1\n",
        "dir/f.fnt");
    EXPECT_EQ(font->getGlyphCount(), 1u);
    EXPECT_EQ(font->glyph('A')->rect, Rect(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(font->getLineHeight(), 0);
    EXPECT_EQ(logs.lines().size(), 1u);  // one line for the two char lines without a usable id

    logs.clear();
    EXPECT_FALSE(BMFontConfiguration::cache("ui/none.fnt"));
    EXPECT_EQ(logs.lines().size(), 1u);
}

// Numbers beyond what the fields hold: ints saturate, floats count as missing.
TEST_F(LabelTest, NumbersBeyondTheirFieldsAreBounded) {
    struct {
        const char* line;
        int page;
        Rect rect;
        float xAdvance;
    } cases[] = {
        {"char id=65 page=88e8", INT_MAX, Rect(), 0},
        {"char id=65 page=-1e30", INT_MIN, Rect(), 0},
        {"char id=65 page=2.9 x=1e39 y=-1e39 width=5 xadvance=3.5e38", 2, Rect(0, 0, 5, 0), 0},
        {"char id=65 x=3e38 width=1e300 height=1e-50 xadvance=7", 0, Rect(3e38f, 0, 0, 0), 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto font = BMFontConfiguration::parse(c.line, "f.fnt");
        const BMFontGlyph* g = font->glyph('A');
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->page, c.page);
        EXPECT_EQ(g->rect, c.rect);
        EXPECT_EQ(g->xAdvance, c.xAdvance);
    }
    auto font = BMFontConfiguration::parse(
        "page id=99999999999 file=a.png\npage id=-99999999999 file=b.png\n", "f.fnt");
    EXPECT_EQ(font->getPages(), (std::map<int, std::string>{{INT_MIN, "b.png"}, {INT_MAX, "a.png"}}));

    // The minimised input that found it: a label on it lays out a glyph of no page.
    Ref<Label> label = Label::createWithBMFont("ui/bmfont_page_overflow.fnt", std::string(1, '\x05'));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getStringLength(), 1);
}

TEST_F(LabelTest, Utf8Decoding) {
    struct Case {
        const char* text;
        std::u32string cps;
        size_t units;
    };
    const Case cases[] = {
        {"A\xE3\x81\x82", U"A\u3042", 2},           {"\xF0\xA5\x9D\xB1", U"\U00025771", 2},
        {"\xC0\xAF", U"\uFFFD\uFFFD", 2},            // overlong
        {"\xE3\x81", U"\uFFFD\uFFFD", 2},            // truncated
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", 3},  // encoded surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf8ToCodePoints(c.text), c.cps);
        EXPECT_EQ(utf16Length(c.text), c.units);
    }
}

TEST_F(LabelTest, LettersAreIndexedInUtf16Units) {
    LogCapture logs;
    // A=0, space=1, Z (not in the font)=2, newline=3, 𥝱=4 and 5, あ=6.
    Ref<Label> l = Label::createWithBMFont(kFont, "A Z\n\xF0\xA5\x9D\xB1\xE3\x81\x82");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getStringLength(), 7);
    EXPECT_EQ(l->getStringNumLines(), 2);
    const bool present[] = {true, false, false, false, true, false, true};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(l->getLetter(i) != nullptr, present[i]) << "index " << i;
    EXPECT_EQ(l->getLetter(7), nullptr);
    EXPECT_EQ(l->getLetter(-1), nullptr);
    EXPECT_EQ(l->getMissingGlyphIndices(), std::vector<int>{2});

    // One line for the missing glyph, and no more for this label.
    EXPECT_EQ(logs.lines().size(), 1u);
    l->setString("ZZ top");
    EXPECT_EQ(logs.lines().size(), 1u);

    // Letters are made on demand: only those asked for are children.
    Ref<Label> fresh = Label::createWithBMFont(kFont, "ABC");
    EXPECT_EQ(fresh->getChildrenCount(), 0u);
    fresh->getLetter(1);
    EXPECT_EQ(fresh->getChildrenCount(), 1u);
}

TEST_F(LabelTest, GlyphPositionsAndContentSize) {
    Ref<Label> l = Label::createWithBMFont(kFont, "A Z\n\xF0\xA5\x9D\xB1\xE3\x81\x82");
    // Two lines of 40: the longest is the second (two 40-wide glyphs).
    EXPECT_EQ(l->getContentSize(), Size(80, 80));
    EXPECT_EQ(letterAt(l, 0), Vec2(10, 61));  // top 80 - yoffset 4, centre 15 lower
    EXPECT_EQ(letterAt(l, 4), Vec2(20, 20));
    EXPECT_EQ(letterAt(l, 6), Vec2(60, 20));
    EXPECT_EQ(l->getLetter(0)->getContentSize(), Size(20, 30));

    // Kerning moves B 5 left and shortens the line.
    Ref<Label> k = Label::createWithBMFont(kFont, "AB");
    EXPECT_EQ(letterAt(k, 1), Vec2(25, 21));
    EXPECT_EQ(k->getContentSize(), Size(35, 40));
}

TEST_F(LabelTest, HorizontalAlignmentPlacesEachLine) {
    struct Case {
        TextHAlignment align;
        float x;
    };
    // Line 0 ("A", 20 wide) within the 80 of the longest line.
    for (const Case& c : {Case{TextHAlignment::LEFT, 10}, Case{TextHAlignment::CENTER, 40},
                          Case{TextHAlignment::RIGHT, 70}}) {
        Ref<Label> l = Label::createWithBMFont(kFont, "A\n\xE3\x81\x82\xE3\x81\x84", c.align);
        EXPECT_EQ(letterAt(l, 0), Vec2(c.x, 61)) << static_cast<int>(c.align);
        EXPECT_EQ(letterAt(l, 2).x, 20);  // the longest line starts at 0 in every case
    }
}

TEST_F(LabelTest, VerticalAlignmentWithinFixedDimensions) {
    struct Case {
        TextVAlignment align;
        float y;
    };
    for (const Case& c : {Case{TextVAlignment::TOP, 181}, Case{TextVAlignment::CENTER, 101},
                          Case{TextVAlignment::BOTTOM, 21}}) {
        Ref<Label> l = Label::createWithBMFont(kFont, "A", TextHAlignment::CENTER);
        l->setDimensions(100, 200);
        l->setVerticalAlignment(c.align);
        EXPECT_EQ(l->getContentSize(), Size(100, 200));
        EXPECT_EQ(letterAt(l, 0), Vec2(50, c.y)) << static_cast<int>(c.align);
    }
}

TEST_F(LabelTest, WrapsBetweenLettersWithoutSpaces) {
    // Five 40-wide Japanese letters in 100: two per line.
    Ref<Label> l =
        Label::createWithBMFont(kFont, "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x82\xE3\x81\x84\xE3\x81\x82");
    l->setWidth(100);
    EXPECT_EQ(l->getStringNumLines(), 3);
    EXPECT_EQ(l->getContentSize(), Size(100, 120));  // setWidth fixes the width
    EXPECT_EQ(letterAt(l, 2), Vec2(20, 60));
    EXPECT_EQ(letterAt(l, 4), Vec2(20, 20));

    // A word longer than the line breaks between its letters: "AB" | "CA" | "B".
    Ref<Label> word = Label::createWithBMFont(kFont, "ABCABC");
    word->setMaxLineWidth(50);
    EXPECT_EQ(word->getStringNumLines(), 3);
    EXPECT_EQ(letterAt(word, 2).x, 10);  // C starts line 1 (xoffset 1, 18 wide)
    // The longest line is "CA" (A ends at 40); a max line width does not fix the width.
    EXPECT_EQ(word->getContentSize().width, 40);
}

TEST_F(LabelTest, WrapsAtSpacesBeforeBreakingWords) {
    // "AB" is 35 wide, a space 10: "AB AB " fits 100, the third "AB" moves down.
    Ref<Label> l = Label::createWithBMFont(kFont, "AB AB AB", TextHAlignment::LEFT, 100);
    EXPECT_EQ(l->getStringNumLines(), 2);
    EXPECT_EQ(l->getContentSize(), Size(80, 80));
    EXPECT_EQ(letterAt(l, 6), Vec2(10, 21));
    EXPECT_EQ(letterAt(l, 3).y, 61);  // the second word stays on line 0

    // Japanese after a Latin word breaks at the letter that passes the width.
    Ref<Label> mixed = Label::createWithBMFont(kFont, "AB \xE3\x81\x82\xE3\x81\x84");
    mixed->setWidth(100);
    EXPECT_EQ(mixed->getStringNumLines(), 2);
    EXPECT_EQ(letterAt(mixed, 3), Vec2(65, 60));
    EXPECT_EQ(letterAt(mixed, 4), Vec2(20, 20));
}

// The Japanese line-start and line-end rules, on a font whose glyphs are all
// 10 x 10 (ui/kinsoku.fnt) and on a TrueType label of size 10 (the same
// advance): no line begins with a closing mark, ー or a small kana, none
// ends with an opening mark. A closing mark hangs past the width; anything
// else takes the letter before it to the next line.
TEST_F(LabelTest, WrapKeepsTheJapaneseLineStartAndEndRules) {
    struct Case {
        const char* text;
        float width;
        std::vector<int> breaks;  // UTF-16 index where each wrapped line begins
    };
    const Case cases[] = {
        {"あいうあいう", 30, {3}},                // plain letters break anywhere
        {"あいうあい。", 50, {}},                 // 。 hangs just past the width
        {"あいうあい！あ", 50, {6}},              // ！ hangs; the next letter starts a line
        {"あいうあい!", 50, {}},                  // half-width ! hangs too
        {"あいうあい｡", 50, {}},                  // and the half-width 。
        {"あいうあい」", 50, {}},                 // a closing bracket
        {"あいうあいー", 50, {4}},                // ー takes い down with it
        {"あいうあいょ", 50, {4}},                // a small kana too
        {"あいうあいッ", 50, {4}},                //
        {"あいうあいｯ", 50, {4}},                 // half-width small kana
        {"あいうあい～", 50, {4}},                //
        {"あいうあい！」", 50, {4}},              // only one mark may hang
        {"あいうあ「い", 50, {4}},                // 「 may not end a line: it goes down
        {"あいうあ(い", 50, {4}},                 //
        {"あいうあちょっと", 50, {4}},            // ちょっ stays together
        {"チュートリアルはおしまい！", 120, {}},  //
        {"チュートリアルはおしまい！", 60, {6}},  //
        {"チュートリアルはおしまい！", 50, {5, 10}},
        {"チュートリアルはおしまい！", 30, {3, 6, 9}},
        {"下のボタンをタップしてね。", 60, {6}},  // タップ: ッ keeps タ
        {"下のボタンをタップしてね。", 70, {6}},  // タッ moves down whole
        {"下のボタンをタップしてね。", 40, {4, 8}},
        {"\xF0\xA5\x9D\xB1あいー", 30, {3}},  // indices are UTF-16 units
        {"あい\nうあいうあい", 30, {6}},      // a newline of the text is no wrap break
        {"ちょ", 10, {1}},                    // nowhere else to break: the rule gives way
        {"あ。", 10, {}},                     //
        {"AB AB!", 40, {3}},                  // Latin words still break at spaces
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(int(c.width)));
        Ref<Label> bm = Label::createWithBMFont("ui/kinsoku.fnt", c.text);
        ASSERT_TRUE(bm);
        ASSERT_TRUE(bm->getMissingGlyphIndices().empty());
        Ref<Label> ttf = Label::createWithTTF(c.text, "fonts/any.ttf", 10);
        const int length = bm->getStringLength();
        int newlines = 0;
        for (const char* p = c.text; *p; ++p) newlines += *p == '\n';
        for (Label* l : {bm.get(), ttf.get()}) {
            EXPECT_TRUE(l->getWrapBreaks().empty());  // no wrap width: no wrap
            l->setWidth(c.width);
            EXPECT_EQ(l->getWrapBreaks(), c.breaks);
            EXPECT_EQ(l->getStringNumLines(), 1 + newlines + int(c.breaks.size()));
            EXPECT_EQ(l->getStringLength(), length);  // letters keep their indices
            l->setWidth(0);
            l->setMaxLineWidth(c.width);
            EXPECT_EQ(l->getWrapBreaks(), c.breaks);
        }
    }

    // The hanging mark is drawn past the width, on the line it closes.
    Ref<Label> l = Label::createWithBMFont("ui/kinsoku.fnt", "あいうあい！あ");
    l->setWidth(50);
    Label::GlyphQuad mark, next;
    ASSERT_TRUE(l->getGlyphQuad(5, &mark));
    ASSERT_TRUE(l->getGlyphQuad(6, &next));
    EXPECT_EQ(mark.center, Vec2(55, 15));
    EXPECT_EQ(next.center, Vec2(5, 5));
}

TEST_F(LabelTest, LineHeight) {
    Ref<Label> l = Label::createWithBMFont(kFont, "A\nA");
    EXPECT_FLOAT_EQ(l->getLineHeight(), 40);
    l->setLineHeight(52);
    EXPECT_FLOAT_EQ(l->getLineHeight(), 52);
    EXPECT_EQ(l->getContentSize().height, 104);
    EXPECT_EQ(letterAt(l, 0).y, 104 - 4 - 15);
    EXPECT_EQ(letterAt(l, 2).y, 52 - 4 - 15);

    LogCapture logs;
    l->setLineHeight(-1);
    EXPECT_FLOAT_EQ(l->getLineHeight(), 52);
    EXPECT_EQ(logs.lines().size(), 1u);
}

TEST_F(LabelTest, LettersKeepTheirStateThroughLayouts) {
    Ref<Label> l = Label::createWithBMFont(kFont, "AB AB");
    Sprite* first = l->getLetter(0);
    ASSERT_NE(first, nullptr);
    first->setVisible(false);
    l->setAlignment(TextHAlignment::RIGHT);
    l->setWidth(200);
    EXPECT_EQ(l->getLetter(0), first);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->getPosition(), Vec2(200 - 80 + 10, 21));

    // When the index no longer shows a glyph, its sprite goes.
    l->setString(" B");
    EXPECT_EQ(l->getLetter(0), nullptr);
    EXPECT_EQ(l->getChildrenCount(), 0u);
    EXPECT_EQ(l->getString(), " B");
    EXPECT_EQ(l->getDescriptionText(), " B");
}

TEST_F(LabelTest, ColourAndOpacityReachTheLetters) {
    Ref<Label> l = Label::createWithBMFont(kFont, "AB");
    l->setTextColor(Color4B(0, 0, 0, 255));
    EXPECT_EQ(l->getLetter(0)->getDisplayedColor(), Color3B(0, 0, 0));
    l->setColor(Color3B(255, 248, 0));
    l->setOpacity(128);
    EXPECT_EQ(l->getLetter(1)->getDisplayedColor(), Color3B(255, 248, 0));
    EXPECT_EQ(l->getLetter(1)->getDisplayedOpacity(), 128);
}

TEST_F(LabelTest, MissingFontGivesAnEmptyLabelAndOneLine) {
    LogCapture logs;
    Ref<Label> l = Label::createWithBMFont("ui/none.fnt", "AB");
    ASSERT_TRUE(l);
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(l->getString(), "AB");
    EXPECT_EQ(l->getStringLength(), 2);
    EXPECT_EQ(l->getLetter(0), nullptr);
    EXPECT_EQ(l->getContentSize(), Size::ZERO);
    l->setWidth(100);
    l->setString("ABC");
    EXPECT_EQ(l->getContentSize(), Size(100, 0));
}

TEST_F(LabelTest, TrueTypeIsMeasuredWithAFixedAdvance) {
    Ref<Label> l = Label::createWithTTF("AB C", "fonts/any.ttf", 20);
    EXPECT_EQ(l->getLabelType(), Label::LabelType::TTF);
    EXPECT_FLOAT_EQ(l->getLineHeight(), 20);
    EXPECT_EQ(l->getContentSize(), Size(80, 20));
    EXPECT_EQ(l->getLetter(2), nullptr);
    ASSERT_NE(l->getLetter(3), nullptr);
    EXPECT_EQ(l->getLetter(3)->getContentSize(), Size(20, 20));
    EXPECT_EQ(letterAt(l, 3), Vec2(70, 10));

    l->setWidth(50);  // two characters per line
    EXPECT_EQ(l->getStringNumLines(), 2);
    EXPECT_EQ(letterAt(l, 3), Vec2(10, 10));
}

}  // namespace
