// Progress timers: the bar's visible part and the actions that move the percentage.
#include <gtest/gtest.h>

#include <limits>

#include "engine/base/log.h"
#include "engine/nodes/progress_timer.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"

using namespace engine;

namespace {

// Checks how a progress timer turns a percentage, a midpoint and a change rate into a visible
// rectangle, and how actions move that percentage. Each test starts with a new timer on a 200 x 20
// sprite in a running scene. The scene matters to the action test, where the percentage changes
// only as the director is stepped by hand, which makes the timing exact.
class ProgressTest : public ::testing::Test {
protected:
    Director* director = Director::getInstance();
    Ref<Scene> scene;
    Ref<ProgressTimer> timer;

    void SetUp() override {
        director->reset();
        scene = Scene::create();
        director->runWithScene(scene);
        Ref<Sprite> sprite = Sprite::create();
        // The sprite has no picture; the texture rectangle alone gives it the size that the timer
        // takes over.
        sprite->setTextureRect(Rect(0, 0, 200, 20));
        timer = ProgressTimer::create(sprite);
        scene->addChild(timer);
    }
    void TearDown() override {
        timer = nullptr;
        scene = nullptr;
        director->reset();
    }
};

TEST_F(ProgressTest, DefaultsAndClamping) {
    EXPECT_EQ(timer->getContentSize(), Size(200, 20));
    EXPECT_EQ(timer->getType(), ProgressTimer::Type::RADIAL);
    EXPECT_EQ(timer->getPercentage(), 0.f);
    EXPECT_EQ(timer->getMidpoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(timer->getBarChangeRate(), Vec2(1, 1));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Pairs of the value set and the value read back. NaN has to be caught too, and ends up as 0.
    const std::pair<float, float> cases[] = {{-5.f, 0.f}, {37.5f, 37.5f}, {150.f, 100.f}, {nan, 0.f}};
    for (const auto& c : cases) {
        timer->setPercentage(c.first);
        EXPECT_EQ(timer->getPercentage(), c.second);
    }
    // Each component is clamped to 0..1 by itself, so -1 becomes 0 and 2 becomes 1.
    timer->setMidpoint(Vec2(-1, 2));
    EXPECT_EQ(timer->getMidpoint(), Vec2(0, 1));
}

TEST_F(ProgressTest, TheBarShowsItsPartAroundTheMidpoint) {
    struct Case {
        Vec2 midpoint;
        Vec2 rate;
        float percentage;
        Rect visible;
    };
    // An axis with rate 1 shrinks to the percentage and one with rate 0 stays full. The midpoint
    // shares out the hidden rest: at 25 percent the width is 50, and midpoint x 1 puts all 150
    // hidden units on the left, so the bar starts at x 150.
    const Case cases[] = {
        {Vec2(0, 0.5f), Vec2(1, 0), 25.f, Rect(0, 0, 50, 20)},       // grows from the left
        {Vec2(1, 0.5f), Vec2(1, 0), 25.f, Rect(150, 0, 50, 20)},     // from the right
        {Vec2(0.5f, 0.5f), Vec2(1, 0), 50.f, Rect(50, 0, 100, 20)},  // from the centre
        {Vec2(0, 0), Vec2(0, 1), 50.f, Rect(0, 0, 200, 10)},         // upwards only
        {Vec2(0, 0), Vec2(1, 0), 0.f, Rect(0, 0, 0, 20)},
        {Vec2(0, 0), Vec2(1, 0), 100.f, Rect(0, 0, 200, 20)},
    };
    // The timer starts out as RADIAL, so the bar type must be chosen before the rectangles mean
    // anything here.
    timer->setType(ProgressTimer::Type::BAR);
    for (const Case& c : cases) {
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.percentage);
        EXPECT_EQ(timer->getVisibleRect(), c.visible) << c.percentage;
    }
}

TEST_F(ProgressTest, ActionsMoveThePercentageOverTime) {
    timer->setPercentage(20.f);
    timer->runAction(ProgressTo::create(1.f, 80.f));
    // Half of the one second has passed: 20 + (80 - 20) * 0.5 = 50. The end value below is
    // compared exactly, as the action must land on it without rounding error.
    director->stepMicros(500000);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 50.f);
    director->stepMicros(500000);
    EXPECT_EQ(timer->getPercentage(), 80.f);

    Ref<ProgressFromTo> fromTo = ProgressFromTo::create(0.4f, 100.f, 0.f);
    Ref<Action> copy = fromTo->clone();
    // Only the clone runs, which proves that it carries the duration and both ends. It starts from
    // its own 100 and not from the timer's 80, so after 0.1 of 0.4 s it stands at 75.
    timer->runAction(copy);
    director->stepMicros(100000);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 75.f);
    director->stepMicros(300000);
    EXPECT_EQ(timer->getPercentage(), 0.f);
    EXPECT_EQ(timer->getNumberOfRunningActions(), 0u);

    // On another node the action only lasts.
    LogCapture logs;
    Ref<Node> other = Node::create();
    scene->addChild(other);
    other->runAction(ProgressTo::create(0.2f, 50.f));
    // The line is logged when the action starts, before any time has passed.
    EXPECT_EQ(logs.lines().size(), 1u);
    director->stepMicros(100000);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    director->stepMicros(100000);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
}

}  // namespace
