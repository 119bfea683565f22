// Particle systems: the particle count over game time, stopping, restarting,
// capacity and duration.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/nodes/particle_system.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "scene_fixture.h"

using namespace engine;

namespace {

// A clean Director with one running scene.
class ParticleTest : public SceneTest {
protected:
    // 10 particles a second, each living 1 s.
    Ref<ParticleSystem> system(int total = 100, float duration = ParticleSystem::kDurationInfinity) {
        Ref<ParticleSystem> p = ParticleSystem::create();
        p->setTotalParticles(total);
        p->setEmissionRate(10.f);
        p->setLife(1.f);
        p->setDuration(duration);
        scene->addChild(p);
        return p;
    }
    // Runs until `seconds` after the start in steps of `step` microseconds.
    void runTo(ParticleSystem* p, double seconds, int64_t step) {
        int64_t target = static_cast<int64_t>(seconds * 1e6 + 0.5);
        while (p->getElapsedMicros() < target)
            director->stepMicros(std::min(step, target - p->getElapsedMicros()));
    }
};

TEST_F(ParticleTest, CountRisesHoldsAndFallsAfterStopWhateverTheSteps) {
    // Births at 0.1, 0.2, ... s; each dies 1 s after its birth; stopped at 1.5 s.
    struct Point {
        double at;
        int count;
        bool active;
    };
    const std::vector<Point> points = {
        {0.05, 0, true},  {0.1, 1, true},   {0.55, 5, true}, {1.0, 10, true}, {1.05, 10, true},
        {1.5, 10, false}, {2.05, 5, false}, {2.5, 0, false}, {3.0, 0, false},
    };
    for (int64_t step : {int64_t(16667), int64_t(50000), int64_t(250000), int64_t(3000000)}) {
        SCOPED_TRACE(step);
        Ref<ParticleSystem> p = system();
        for (const Point& pt : points) {
            runTo(p, pt.at, step);
            if (pt.at == 1.5) p->stopSystem();
            EXPECT_EQ(p->getParticleCount(), pt.count) << "at " << pt.at;
            EXPECT_EQ(p->isActive(), pt.active) << "at " << pt.at;
        }
        p->removeFromParent();
    }
}

TEST_F(ParticleTest, AFullSystemLosesTheParticlesDueMeanwhile) {
    Ref<ParticleSystem> p = system(5);
    runTo(p, 0.5, 16667);
    EXPECT_EQ(p->getParticleCount(), 5);
    runTo(p, 1.05, 16667);
    EXPECT_EQ(p->getParticleCount(), 5);
    // At 1.1 s the first dies and the one born at that instant takes its place;
    // those due at 0.6 .. 1.0 s were lost, so no burst follows.
    runTo(p, 1.15, 16667);
    EXPECT_EQ(p->getParticleCount(), 5);
    p->stopSystem();
    runTo(p, 1.65, 16667);  // those born at 0.2 .. 0.5 s are gone; the one of 1.1 s lives on
    EXPECT_EQ(p->getParticleCount(), 1);
}

TEST_F(ParticleTest, ADurationEndsTheEmission) {
    Ref<ParticleSystem> p = system(100, 0.5f);
    runTo(p, 0.45, 16667);
    EXPECT_TRUE(p->isActive());
    runTo(p, 0.5, 16667);
    EXPECT_EQ(p->getParticleCount(), 5);
    EXPECT_FALSE(p->isActive());
    runTo(p, 1.25, 16667);
    EXPECT_EQ(p->getParticleCount(), 3);  // born at 0.3, 0.4, 0.5
    runTo(p, 1.5, 16667);
    EXPECT_EQ(p->getParticleCount(), 0);
}

TEST_F(ParticleTest, ResetRestartsFromTheBeginning) {
    Ref<ParticleSystem> p = system();
    runTo(p, 0.75, 16667);
    p->stopSystem();
    EXPECT_EQ(p->getParticleCount(), 7);
    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    EXPECT_EQ(p->getParticleCount(), 0);
    EXPECT_EQ(p->getElapsedMicros(), 0);
    runTo(p, 0.25, 16667);
    EXPECT_EQ(p->getParticleCount(), 2);
    // Restarting a running system also starts over.
    p->resetSystem();
    runTo(p, 0.15, 16667);
    EXPECT_EQ(p->getParticleCount(), 1);
}

TEST_F(ParticleTest, TimePassesOnlyInTheRunningScene) {
    Ref<ParticleSystem> p = ParticleSystem::create();
    for (int i = 0; i < 30; ++i) director->stepMicros(16667);
    EXPECT_EQ(p->getParticleCount(), 0);
    EXPECT_EQ(p->getElapsedMicros(), 0);
    scene->addChild(p);
    director->stepMicros(500000);
    EXPECT_EQ(p->getParticleCount(), 50);  // default: 100 a second for 1 s each
}

TEST_F(ParticleTest, AutoRemoveTakesAFinishedSystemAway) {
    Weak<ParticleSystem> weak;
    {
        Ref<ParticleSystem> p = system(100, 0.2f);
        p->setAutoRemoveOnFinish(true);
        weak = p;
    }
    for (int i = 0; i < 60; ++i) director->stepMicros(16667);
    ASSERT_TRUE(weak.get());
    EXPECT_EQ(weak->getParticleCount(), 2);
    for (int i = 0; i < 20; ++i) director->stepMicros(16667);
    EXPECT_FALSE(weak.get());
}

TEST_F(ParticleTest, BadSettingsAreClamped) {
    Ref<ParticleSystem> p = system();
    p->setEmissionRate(-3.f);
    p->setLife(std::numeric_limits<float>::quiet_NaN());
    p->setTotalParticles(-1);
    p->setDuration(-7.f);
    EXPECT_EQ(p->getEmissionRate(), 0.f);
    EXPECT_EQ(p->getLife(), 0.f);
    EXPECT_EQ(p->getTotalParticles(), 0);
    EXPECT_EQ(p->getDuration(), ParticleSystem::kDurationInfinity);
    director->stepMicros(1000000);
    EXPECT_EQ(p->getParticleCount(), 0);

    // At most one particle per microsecond: a full system's count of lost
    // particles stays in range.
    Ref<ParticleSystem> q = system();
    q->setEmissionRate(1e38f);
    q->setTotalParticles(2);
    q->setLife(0.5f);
    EXPECT_EQ(q->getEmissionRate(), 1e6f);
    director->stepMicros(1000000);
    EXPECT_EQ(q->getParticleCount(), 2);
}

}  // namespace
