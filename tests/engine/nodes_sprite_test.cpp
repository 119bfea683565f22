// Sprites from frames and picture files, and nine-slice sprites.
#include <gtest/gtest.h>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/nodes/scale9_sprite.h"
#include "engine/nodes/sprite.h"

using namespace engine;

namespace {

// Checks the sizes, rectangles and frame names of sprites made from sheet frames, picture files
// and nine-slice frames, along with what they keep when a source is missing. SetUp fills the
// shared frame cache from one sheet, and the tests then look frames up by name. Where a failure is
// expected, a log capture counts the lines, so that a problem is reported once and not repeated.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setSearchPaths({TEST_FIXTURES});
        // The cache is a singleton and outlives each test, so it is emptied to keep earlier frames
        // from hiding a failed load.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/sheet.plist"));
    }
};

TEST_F(SpriteTest, FromAFrame) {
    Ref<Sprite> s = Sprite::createWithSpriteFrameName("walk_a.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getSpriteFrameName(), "walk_a.png");
    EXPECT_EQ(s->getContentSize(), Size(32, 44));  // untrimmed size
    // The frame's stored area is 30 x 40, smaller than the 32 x 44 content size, because the
    // trimmed border still counts towards the sprite's size.
    EXPECT_EQ(s->getTextureRect(), Rect(2, 4, 30, 40));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));

    s->setSpriteFrame("walk_b.png");
    EXPECT_EQ(s->getSpriteFrameName(), "walk_b.png");
    EXPECT_TRUE(s->isTextureRectRotated());
    // The frame lies rotated in the sheet, yet the content size is given upright.
    EXPECT_EQ(s->getContentSize(), Size(30, 40));
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("walk_b.png")));
}

TEST_F(SpriteTest, MissingFrameGivesAnEmptySpriteAndOneLine) {
    LogCapture logs;
    Ref<Sprite> s = Sprite::createWithSpriteFrameName("nowhere.png");
    // A missing frame still yields a usable sprite object, so callers needn't check for null;
    // hasPicture tells the difference.
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->hasPicture());
    EXPECT_EQ(s->getSpriteFrame(), nullptr);
    EXPECT_EQ(s->getSpriteFrameName(), "");
    EXPECT_EQ(s->getContentSize(), Size::ZERO);
    EXPECT_EQ(logs.lines().size(), 1u);

    // Changing to a missing frame keeps the frame shown.
    Ref<Sprite> t = Sprite::createWithSpriteFrameName("walk_a.png");
    // Clearing here makes the count below cover the failed change alone.
    logs.clear();
    t->setSpriteFrame("nowhere.png");
    EXPECT_EQ(t->getSpriteFrameName(), "walk_a.png");
    EXPECT_EQ(logs.lines().size(), 1u);
    // The cast picks the overload that takes a frame rather than a name. A null frame is ignored
    // like a missing one.
    t->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
    EXPECT_EQ(t->getSpriteFrameName(), "walk_a.png");
}

TEST_F(SpriteTest, PictureFileSizeComesFromItsHeader) {
    struct Case {
        const char* file;
        Size size;
        bool picture;
        size_t logLines;
    };
    // A file that exists but can't be read as a picture still counts as having one, with size
    // zero, while a missing file doesn't. Both log one line.
    const Case cases[] = {
        {"ui/picture.png", Size(3, 2), true, 0},
        {"ui/picture.jpg", Size(7, 5), true, 0},
        {"ui/not_a_picture.png", Size(0, 0), true, 1},
        {"ui/missing.png", Size(0, 0), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture logs;
        Ref<Sprite> s = Sprite::create(c.file);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->getContentSize(), c.size);
        EXPECT_EQ(s->hasPicture(), c.picture);
        EXPECT_EQ(s->getSpriteFrameName(), "");
        EXPECT_EQ(logs.lines().size(), c.logLines);
    }
}

TEST_F(SpriteTest, TextureRectSetsTheContentSize) {
    Ref<Sprite> s = Sprite::create("ui/picture.png", Rect(1, 0, 2, 2));
    EXPECT_EQ(s->getTextureRect(), Rect(1, 0, 2, 2));
    EXPECT_EQ(s->getContentSize(), Size(2, 2));
}

TEST_F(SpriteTest, Scale9InsetsAndSlices) {
    // The chat bubble's insets on a 70 x 58 frame.
    Ref<Scale9Sprite> s = Scale9Sprite::createWithSpriteFrameName("bubble.png", Rect(34, 28, 2, 2));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getSpriteFrameName(), "bubble.png");
    EXPECT_EQ(s->getPreferredSize(), Size(70, 58));
    // The insets are what the centre rectangle leaves of the 70 x 58 frame: right 70 - 34 - 2 =
    // 34, bottom 58 - 28 - 2 = 28.
    EXPECT_FLOAT_EQ(s->getInsetLeft(), 34);
    EXPECT_FLOAT_EQ(s->getInsetTop(), 28);
    EXPECT_FLOAT_EQ(s->getInsetRight(), 34);
    EXPECT_FLOAT_EQ(s->getInsetBottom(), 28);

    s->setPreferredSize(Size(434, 86));
    EXPECT_EQ(s->getContentSize(), Size(434, 86));
    std::array<Rect, 9> src, dst;
    // Slices run row by row from the top-left, so 0, 4 and 8 are the first corner, the centre and
    // the last corner. Source rectangles count y from the top, destinations from the bottom: the
    // top row lands at 86 - 28 = 58. The centre gets 434 - 68 = 366 by 86 - 56 = 30.
    s->getSlices(src, dst);
    EXPECT_EQ(src[0], Rect(0, 0, 34, 28));     // top-left corner keeps its size
    EXPECT_EQ(dst[0], Rect(0, 58, 34, 28));    // drawn at the top-left
    EXPECT_EQ(dst[4], Rect(34, 28, 366, 30));  // the centre stretches
    EXPECT_EQ(dst[8], Rect(400, 0, 34, 28));   // bottom-right corner

    // Zero insets: the middle third; oversized insets are clamped.
    s->setCapInsets(Rect::ZERO);
    EXPECT_FLOAT_EQ(s->getInsetLeft(), 70.f / 3.f);
    s->setCapInsets(Rect(60, 50, 100, 100));
    // The rectangle reaches far beyond the frame; 70 - 60 - 100 would be -90, so the inset stops
    // at 0.
    EXPECT_FLOAT_EQ(s->getInsetRight(), 0);
    EXPECT_FLOAT_EQ(s->getInsetBottom(), 0);

    LogCapture logs;
    Ref<Scale9Sprite> missing = Scale9Sprite::createWithSpriteFrameName("nowhere.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getContentSize(), Size::ZERO);
    EXPECT_EQ(logs.lines().size(), 1u);
}

}  // namespace
