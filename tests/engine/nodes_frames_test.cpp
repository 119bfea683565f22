// Sprite-frame cache (sheet plists) and the animation cache.
#include <gtest/gtest.h>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/nodes/animation_cache.h"
#include "engine/nodes/sprite_frame_cache.h"

using namespace engine;

namespace {

// Loads sprite sheets from the fixtures folder or from inline plist text into the shared frame
// cache, then checks what lookups by name return and how many log lines each call leaves. Both
// caches are singletons that outlive a test, so SetUp empties them first; otherwise a sheet left
// by an earlier test would turn the next load into a no-op. The log counts depend on order too: a
// LogCapture has to exist, or be cleared, just before the call being measured. The last test feeds
// cached frames into animations and stores those by name.
class FramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setSearchPaths({TEST_FIXTURES});
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        AnimationCache::getInstance()->removeAllAnimations();
    }
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
};

TEST_F(FramesTest, ReadsEveryFieldOfTheSheetFormat) {
    LogCapture logs;
    ASSERT_TRUE(cache->addSpriteFramesWithFile("ui/sheet.plist"));
    EXPECT_TRUE(cache->isLoaded("ui/sheet.plist"));

    SpriteFrame* a = cache->getSpriteFrameByName("walk_a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getName(), "walk_a.png");
    EXPECT_EQ(a->getRect(), Rect(2, 4, 30, 40));
    EXPECT_EQ(a->getOffset(), Vec2(1, -2));
    EXPECT_EQ(a->getOriginalSize(), Size(32, 44));
    EXPECT_FALSE(a->isRotated());
    // The page is named relative to the sheet's folder.
    EXPECT_EQ(a->getTextureFilename(), std::string(TEST_FIXTURES) + "/ui/sheet.png");

    EXPECT_TRUE(cache->getSpriteFrameByName("walk_b.png")->isRotated());
    // No sourceSize: the frame's own size; no offset: zero.
    SpriteFrame* bubble = cache->getSpriteFrameByName("bubble.png");
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getOriginalSize(), Size(70, 58));
    EXPECT_EQ(bubble->getOffset(), Vec2::ZERO);
    // Leaving out the optional fields is not an error, so a sheet with such a frame still loads
    // without a log line.
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(FramesTest, AMalformedFrameIsSkippedWithOneLine) {
    // Three frames are bad in different ways: a size that is not a pair of numbers, a negative
    // width, and 1e39, which passes the largest float (about 3.4e38). The good frame comes last,
    // so it is found only if parsing carries on after the bad ones.
    const char* text =
        "<plist><dict><key>frames</key><dict>"
        "<key>broken.png</key><dict><key>frame</key><string>{{0,0},{wide}}</string></dict>"
        "<key>negative.png</key><dict><key>frame</key><string>{{0,0},{-4,4}}</string></dict>"
        "<key>huge.png</key><dict><key>frame</key><string>{{0,0},{1e39,4}}</string></dict>"
        "<key>fine.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>"
        "</dict></dict></plist>";
    LogCapture logs;
    // Bad frames do not fail the sheet: the call still returns true.
    ASSERT_TRUE(cache->addSpriteFramesWithFileContent(text, "mixed.plist", "mixed.png"));
    EXPECT_FALSE(cache->hasSpriteFrame("broken.png"));
    EXPECT_FALSE(cache->hasSpriteFrame("negative.png"));
    EXPECT_FALSE(cache->hasSpriteFrame("huge.png")) << "beyond the float range: inf as a float";
    EXPECT_TRUE(cache->hasSpriteFrame("fine.png"));
    // One line for each of the three bad frames, none for the good one.
    EXPECT_EQ(logs.lines().size(), 3u);
    EXPECT_TRUE(logs.contains("broken.png"));
}

TEST_F(FramesTest, AddingASheetTwiceIsANoOp) {
    ASSERT_TRUE(cache->addSpriteFramesWithFile("ui/sheet.plist"));
    SpriteFrame* first = cache->getSpriteFrameByName("walk_a.png");
    size_t count = cache->getFrameCount();

    // Capturing starts after the first load, so only the second call's lines count.
    LogCapture logs;
    EXPECT_TRUE(cache->addSpriteFramesWithFile("ui/sheet.plist"));
    EXPECT_EQ(cache->getFrameCount(), count);
    // The same frame object: nothing was re-read.
    EXPECT_EQ(cache->getSpriteFrameByName("walk_a.png"), first);
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(FramesTest, MissingFramesAndSheetsGiveNullAndOneLine) {
    LogCapture logs;
    EXPECT_EQ(cache->getSpriteFrameByName("nowhere.png"), nullptr);
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_TRUE(logs.contains("nowhere.png"));

    logs.clear();
    // Unlike getSpriteFrameByName, asking whether a frame exists logs nothing, so it suits names
    // that may be absent.
    EXPECT_FALSE(cache->hasSpriteFrame("nowhere.png"));
    EXPECT_TRUE(logs.lines().empty());

    EXPECT_FALSE(cache->addSpriteFramesWithFile("ui/missing.plist"));
    EXPECT_FALSE(cache->isLoaded("ui/missing.plist"));
    EXPECT_EQ(logs.lines().size(), 1u);

    // A plist without a "frames" map is refused.
    logs.clear();
    EXPECT_FALSE(cache->addSpriteFramesWithFileContent(
        "<plist><dict><key>other</key><string>x</string></dict></plist>", "nf.plist"));
    EXPECT_FALSE(cache->isLoaded("nf.plist"));
    EXPECT_TRUE(logs.contains("frames"));
}

TEST_F(FramesTest, RemovingASheetKeepsFramesALaterSheetReplaced) {
    ASSERT_TRUE(cache->addSpriteFramesWithFile("ui/sheet.plist"));
    const char* other =
        "<plist><dict><key>frames</key><dict>"
        "<key>walk_a.png</key><dict><key>frame</key><string>{{0,0},{5,5}}</string></dict>"
        "</dict></dict></plist>";
    // Reusing the name walk_a.png replaces the first sheet's entry: its rect goes from (2, 4, 30,
    // 40) to (0, 0, 5, 5).
    ASSERT_TRUE(cache->addSpriteFramesWithFileContent(other, "other.plist", "other.png"));
    EXPECT_EQ(cache->getSpriteFrameByName("walk_a.png")->getRect(), Rect(0, 0, 5, 5));
    EXPECT_EQ(cache->getSpriteFrameByName("walk_a.png")->getTextureFilename(), "other.png");

    // Removal has to go by which sheet a frame now comes from, not by the names the sheet lists,
    // or the replaced walk_a.png would vanish as well.
    cache->removeSpriteFramesFromFile("ui/sheet.plist");
    EXPECT_FALSE(cache->isLoaded("ui/sheet.plist"));
    EXPECT_FALSE(cache->hasSpriteFrame("walk_b.png"));
    EXPECT_TRUE(cache->hasSpriteFrame("walk_a.png"));  // now the other sheet's

    // Loading again after removal reads the sheet again.
    ASSERT_TRUE(cache->addSpriteFramesWithFile("ui/sheet.plist"));
    EXPECT_TRUE(cache->hasSpriteFrame("walk_b.png"));
}

TEST_F(FramesTest, AnimationDurationAndCache) {
    ASSERT_TRUE(cache->addSpriteFramesWithFile("ui/sheet.plist"));
    Ref<Animation> anim = Animation::create();
    // The name is looked up among the cached frames, so the sheet must be loaded first. Without a
    // delay argument the frame lasts one unit.
    EXPECT_TRUE(anim->addSpriteFrameWithName("walk_a.png"));
    {
        LogCapture logs;
        EXPECT_FALSE(anim->addSpriteFrameWithName("nowhere.png"));
        EXPECT_EQ(logs.lines().size(), 1u);
    }
    anim->addSpriteFrame(cache->getSpriteFrameByName("walk_b.png"), 3.f);
    anim->setDelayPerUnit(0.5f);
    anim->setLoops(2);
    // The failed lookup added no empty frame.
    EXPECT_EQ(anim->getFrames().size(), 2u);
    // The two loops are not counted; they would make it 4.0.
    EXPECT_FLOAT_EQ(anim->getDuration(), 2.0f);  // (1 + 3) units x 0.5 s, one round

    AnimationCache* animations = AnimationCache::getInstance();
    EXPECT_EQ(animations->getAnimation("walk"), nullptr);
    animations->addAnimation(anim, "walk");
    EXPECT_EQ(animations->getAnimation("walk"), anim.get());
    Ref<Animation> other = Animation::create();
    animations->addAnimation(other, "walk");
    // anim is still held here, so other must have a different address, and a match proves the
    // entry was replaced.
    EXPECT_EQ(animations->getAnimation("walk"), other.get());
}

}  // namespace
