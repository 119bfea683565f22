// The Animate action: frames swapped by time, the original frame restored.
#include <gtest/gtest.h>

#include "engine/animate.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"

using namespace engine;

namespace {

// Runs Animate on a sprite and reads back the shown frame name after exact amounts of simulated
// time. SetUp refills the shared frame cache, resets the Director and puts a sprite showing
// bubble.png into a running scene, so bubble.png is the frame a restoring animation must bring
// back. walk builds a two-frame animation, and framesAfterSteps moves the Director on and samples
// the sprite after each step. The sprite has to be in the running scene before time is stepped,
// since its actions advance with the Director.
class AnimateTest : public ::testing::Test {
protected:
    Director* director = Director::getInstance();
    Ref<Scene> scene;
    Ref<Sprite> sprite;

    void SetUp() override {
        FileUtils::getInstance()->setSearchPaths({TEST_FIXTURES});
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        // A fatal failure here leaves SetUp at once and gtest skips the test body, so no test goes
        // on with a null sprite.
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/sheet.plist"));
        director->reset();
        scene = Scene::create();
        director->runWithScene(scene);
        sprite = Sprite::createWithSpriteFrameName("bubble.png");
        scene->addChild(sprite);
    }
    void TearDown() override {
        sprite = nullptr;
        scene = nullptr;
        director->reset();
    }
    // walk_a for `unitsA`, walk_b for `unitsB`, at `delay` seconds per unit.
    static Ref<Animation> walk(float delay, bool restore, unsigned loops = 1, float unitsA = 1,
                               float unitsB = 1) {
        Ref<Animation> a = Animation::create();
        a->addSpriteFrameWithName("walk_a.png", unitsA);
        a->addSpriteFrameWithName("walk_b.png", unitsB);
        a->setDelayPerUnit(delay);
        a->setLoops(loops);
        a->setRestoreOriginalFrame(restore);
        return a;
    }
    // Steps of `ms` milliseconds; the frame shown after each.
    std::vector<std::string> framesAfterSteps(int count, int ms) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            // 250 ms becomes 250000 microseconds. The sample follows the step, so the first entry
            // is the state at `ms`, not at 0.
            director->stepMicros(ms * 1000);
            out.push_back(sprite->getSpriteFrameName());
        }
        return out;
    }
};

TEST_F(AnimateTest, SwapsFramesOnTimeAndRestoresTheOriginal) {
    // The game's walk: 0.5 s per frame, back to the frame shown before.
    sprite->runAction(Animate::create(walk(0.5f, true)));
    EXPECT_EQ(sprite->getSpriteFrameName(), "walk_a.png");  // shown at once
    // Samples at 0.25, 0.5, 0.75 and 1.0 s: a sample on a border already shows what comes next,
    // walk_b at 0.5 s and the restored frame at 1.0 s.
    EXPECT_EQ(framesAfterSteps(4, 250),
              (std::vector<std::string>{"walk_a.png", "walk_b.png", "walk_b.png", "bubble.png"}));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(sprite->getContentSize(), Size(70, 58));
}

TEST_F(AnimateTest, WithoutRestoreEndsOnTheLastFrame) {
    sprite->runAction(Animate::create(walk(0.5f, false)));
    // Five steps reach 1.25 s, past the end at 1.0 s.
    EXPECT_EQ(framesAfterSteps(5, 250).back(), "walk_b.png");
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, DelayUnitsAndLoops) {
    // walk_a 1 unit, walk_b 3 units, 0.25 s each: b from 0.25 s; two rounds of 1 s.
    sprite->runAction(Animate::create(walk(0.25f, false, 2, 1, 3)));
    // The eighth sample, at 1.0 s, already belongs to the second round and shows walk_a again.
    EXPECT_EQ(framesAfterSteps(9, 125),
              (std::vector<std::string>{"walk_a.png", "walk_b.png", "walk_b.png", "walk_b.png", "walk_b.png",
                                        "walk_b.png", "walk_b.png", "walk_a.png", "walk_a.png"}));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
    // Sixteen steps of 0.125 s make 2.0 s, the end of the second round.
    framesAfterSteps(7, 125);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, StoppingEarlyRestoresAndRepeatForeverCycles) {
    Ref<Animate> animate = Animate::create(walk(0.5f, true));
    animate->setTag(7);
    sprite->runAction(animate);
    // 0.6 s is before the end at 1.0 s, so the restore below can come only from the stop.
    director->stepMicros(600000);
    EXPECT_EQ(sprite->getSpriteFrameName(), "walk_b.png");
    sprite->stopActionByTag(7);
    EXPECT_EQ(sprite->getSpriteFrameName(), "bubble.png");

    sprite->runAction(RepeatForever::create(Animate::create(walk(0.5f, false))));
    EXPECT_EQ(framesAfterSteps(6, 250), (std::vector<std::string>{"walk_a.png", "walk_b.png", "walk_b.png",
                                                                  "walk_a.png", "walk_a.png", "walk_b.png"}));
}

TEST_F(AnimateTest, OnANodeThatIsNotASpriteItOnlyLasts) {
    Ref<Node> plain = Node::create();
    scene->addChild(plain);
    LogCapture logs;
    plain->runAction(Animate::create(walk(0.5f, true)));
    // The one line reports the node without frames; the action still lasts its full 2 x 0.5 s.
    EXPECT_EQ(logs.lines().size(), 1u);
    director->stepMicros(999000);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 1u);
    director->stepMicros(1000);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);

    // A null animation: nothing to play, no crash.
    sprite->runAction(Animate::create(nullptr));
    director->stepMicros(1000);
    EXPECT_EQ(sprite->getSpriteFrameName(), "bubble.png");
}

}  // namespace
