// The Animate action: frames swapped by time, the original frame restored;
// and the lifetime of a scene whose sprites run repeating Animate actions:
// built, entered, exited, dropped before it entered, destroyed.
#include <gtest/gtest.h>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/nodes/animate.h"
#include "engine/scene/director.h"

using namespace engine;

namespace {

class AnimateTest : public ::testing::Test {
protected:
    Director* director = Director::getInstance();
    Ref<Scene> scene;
    Ref<Sprite> sprite;

    void SetUp() override {
        FileUtils::getInstance()->setSearchPaths({TEST_FIXTURES});
        SpriteFrameCache::getInstance()->removeSpriteFrames();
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
    void steps(int n, int64_t micros) {
        for (int i = 0; i < n; ++i) director->stepMicros(micros);
    }

public:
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

protected:
    // Steps of `ms` milliseconds; the frame shown after each.
    std::vector<std::string> framesAfterSteps(int count, int ms) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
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
    EXPECT_EQ(framesAfterSteps(4, 250),
              (std::vector<std::string>{"walk_a.png", "walk_b.png", "walk_b.png", "bubble.png"}));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(sprite->getContentSize(), Size(70, 58));
}

TEST_F(AnimateTest, WithoutRestoreEndsOnTheLastFrame) {
    sprite->runAction(Animate::create(walk(0.5f, false)));
    EXPECT_EQ(framesAfterSteps(5, 250).back(), "walk_b.png");
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, DelayUnitsAndLoops) {
    // walk_a 1 unit, walk_b 3 units, 0.25 s each: b from 0.25 s; two rounds of 1 s.
    sprite->runAction(Animate::create(walk(0.25f, false, 2, 1, 3)));
    EXPECT_EQ(framesAfterSteps(9, 125),
              (std::vector<std::string>{"walk_a.png", "walk_b.png", "walk_b.png", "walk_b.png", "walk_b.png",
                                        "walk_b.png", "walk_b.png", "walk_a.png", "walk_a.png"}));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
    framesAfterSteps(7, 125);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, StoppingEarlyRestoresAndRepeatForeverCycles) {
    Ref<Animate> animate = Animate::create(walk(0.5f, true));
    animate->setTag(7);
    sprite->runAction(animate);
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

// ---- lifetime ----

// Counts stop() calls: a stop that reaches a target being destroyed would touch freed memory.
class StopSpy : public ActionInterval {
public:
    explicit StopSpy(int* stops) : ActionInterval(1.f), stops_(stops) {}
    void stop() override {
        ++*stops_;
        ActionInterval::stop();
    }
    Ref<Action> clone() const override { return makeRef<StopSpy>(stops_); }

private:
    int* stops_;
};

// A home square in small: walkers with repeating walk animations, a walk
// back and forth, and a timer on the scene.
struct Walkers {
    Ref<Scene> scene = Scene::create();
    std::vector<Weak<Sprite>> sprites;
    Ref<Sprite> kept;  // held from outside: it outlives the scene
    int ticks = 0;

    explicit Walkers(int count = 3) {
        for (int i = 0; i < count; ++i) {
            Ref<Sprite> s = Sprite::createWithSpriteFrameName("bubble.png");
            scene->addChild(s);
            s->runAction(RepeatForever::create(Animate::create(AnimateTest::walk(0.5f, true))));
            s->runAction(RepeatForever::create(
                Sequence::create({MoveBy::create(1.f, Vec2(10, 0)), MoveBy::create(1.f, Vec2(-10, 0))})));
            sprites.emplace_back(s.get());
            if (i == 0) kept = s;
        }
        scene->schedule([this](float) { ++ticks; }, 0.1f, "tick");
    }
    bool allGone() const {
        for (const auto& w : sprites)
            if (w.get() && w.get() != kept.get()) return false;
        return true;
    }
};

// The walkers' scene has ended while whole: the walk put the kept sprite's
// original frame back and nothing of the scene runs any more.
void expectEndedWhole(const Walkers& w, Director* director) {
    EXPECT_TRUE(w.allGone());
    EXPECT_EQ(w.kept->getSpriteFrameName(), "bubble.png");
    EXPECT_EQ(w.kept->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(director->getActionManager()->actionCount(), 0u);
    EXPECT_EQ(director->getScheduler()->timerCount(), 0u);
}

TEST_F(AnimateTest, ABuiltSceneRunsNothing) {
    Walkers w;
    // The first frame shows at once; nothing advances.
    EXPECT_EQ(w.kept->getSpriteFrameName(), "walk_a.png");
    steps(3, 250000);
    EXPECT_EQ(w.kept->getSpriteFrameName(), "walk_a.png");
    EXPECT_EQ(w.kept->getPosition(), Vec2(0, 0));
    EXPECT_EQ(w.ticks, 0);
    EXPECT_EQ(director->getActionManager()->actionCount(), 6u);
}

TEST_F(AnimateTest, AnEnteredSceneRunsFromTheStepThatEntersIt) {
    Walkers w;
    steps(2, 250000);  // built meanwhile: does not count
    director->replaceScene(w.scene);
    director->stepMicros(0);  // enters
    steps(3, 250000);
    EXPECT_EQ(w.kept->getSpriteFrameName(), "walk_b.png");
    EXPECT_EQ(w.kept->getPosition(), Vec2(7.5f, 0));
    EXPECT_EQ(w.ticks, 3);  // at most once a step
}

TEST_F(AnimateTest, AnExitedSceneEndsItsActionsWhileWholeAndIsDestroyed) {
    Walkers w;
    Weak<Scene> weak(w.scene.get());
    director->replaceScene(w.scene);
    director->stepMicros(0);
    director->stepMicros(600000);
    ASSERT_EQ(w.kept->getSpriteFrameName(), "walk_b.png");
    w.scene = nullptr;

    director->replaceScene(Scene::create());
    director->stepMicros(0);
    EXPECT_FALSE(weak);
    expectEndedWhole(w, director);
}

TEST_F(AnimateTest, ACoveredSceneFreezesItsWalksAndAPopResumesThem) {
    Walkers w;
    director->replaceScene(w.scene);
    director->stepMicros(0);
    director->stepMicros(600000);
    ASSERT_EQ(w.kept->getSpriteFrameName(), "walk_b.png");
    director->pushScene(Scene::create());
    steps(4, 250000);
    // Not stopped (no frame put back), not advanced.
    EXPECT_EQ(w.kept->getSpriteFrameName(), "walk_b.png");
    EXPECT_EQ(w.kept->getPosition(), Vec2(6, 0));
    EXPECT_EQ(w.ticks, 1);
    director->popScene();
    director->stepMicros(400000);  // 1.0 s of walking in all: the next round begins
    EXPECT_EQ(w.kept->getSpriteFrameName(), "walk_a.png");
    EXPECT_EQ(w.kept->getPosition(), Vec2(10, 0));
    EXPECT_EQ(w.ticks, 2);
}

// Every way a scene can be dropped before it ever entered.
enum class Drop { ByReplace, ByPush, ByPop, ByReset, ByReplaceWhileStopped };

const char* dropName(Drop how) {
    switch (how) {
        case Drop::ByReplace:
            return "ByReplace";
        case Drop::ByPush:
            return "ByPush";
        case Drop::ByPop:
            return "ByPop";
        case Drop::ByReset:
            return "ByReset";
        case Drop::ByReplaceWhileStopped:
            return "ByReplaceWhileStopped";
    }
    return "Unknown";
}
void PrintTo(Drop how, std::ostream* os) { *os << dropName(how); }

class DroppedUnenteredTest : public AnimateTest, public ::testing::WithParamInterface<Drop> {};

TEST_P(DroppedUnenteredTest, IsReleasedCleanlyAtOnce) {
    Ref<Scene> other = Scene::create();
    Walkers w;
    Weak<Scene> weak(w.scene.get());
    const Drop how = GetParam();
    if (how == Drop::ByPop) {
        director->pushScene(other);
        director->stepMicros(0);
    }
    if (how == Drop::ByReplaceWhileStopped) director->stopAnimation();
    if (how == Drop::ByPush)
        director->pushScene(w.scene);
    else
        director->replaceScene(w.scene);
    w.scene = nullptr;
    ASSERT_TRUE(weak);  // pending

    switch (how) {
        case Drop::ByReplace:
        case Drop::ByReplaceWhileStopped:
            director->replaceScene(Scene::create());
            break;
        case Drop::ByPush:
            director->pushScene(Scene::create());
            break;
        case Drop::ByPop:
            director->popScene();
            break;
        case Drop::ByReset:
            director->reset();
            break;
    }
    EXPECT_FALSE(weak);
    expectEndedWhole(w, director);

    director->startAnimation();
    steps(3, 250000);
    EXPECT_EQ(w.ticks, 0);
    EXPECT_EQ(w.kept->getSpriteFrameName(), "bubble.png");
}

INSTANTIATE_TEST_SUITE_P(Ways, DroppedUnenteredTest,
                         ::testing::Values(Drop::ByReplace, Drop::ByPush, Drop::ByPop, Drop::ByReset,
                                           Drop::ByReplaceWhileStopped),
                         [](const auto& info) { return std::string(dropName(info.param)); });

TEST_F(AnimateTest, ADestroyedNodeIsNotTouchedByTheStopOfItsActions) {
    int stops = 0;
    {
        // Built and let go without a clean-up: the destructor ends what is left.
        Ref<Sprite> lone = Sprite::createWithSpriteFrameName("bubble.png");
        lone->runAction(RepeatForever::create(Animate::create(walk(0.5f, true))));
        lone->runAction(Sequence::create({Animate::create(walk(0.5f, true)), makeRef<StopSpy>(&stops)}));
        lone->runAction(makeRef<StopSpy>(&stops));
        ASSERT_EQ(director->getActionManager()->actionCount(), 3u);
    }
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(director->getActionManager()->actionCount(), 0u);

    // Inside a running scene: a removed child dies with its parent's tree.
    Ref<Node> holder = Node::create();
    scene->addChild(holder);
    Ref<Sprite> child = Sprite::createWithSpriteFrameName("bubble.png");
    holder->addChild(child);
    child->runAction(
        RepeatForever::create(Spawn::create({Animate::create(walk(0.5f, true)), makeRef<StopSpy>(&stops)})));
    child->runAction(EaseOut::create(makeRef<StopSpy>(&stops), 2.f));
    child = nullptr;
    director->stepMicros(250000);
    holder->removeFromParentAndCleanup(false);  // exits, no clean-up
    holder = nullptr;
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(director->getActionManager()->actionCount(), 0u);
}

}  // namespace
