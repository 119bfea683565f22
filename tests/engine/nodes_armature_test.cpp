// Armatures: movement events over stepped game time, handlers that stop or
// remove the armature, the data files and the bundled loading animation.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/nodes/armature.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"

using namespace engine;

namespace {

constexpr int64_t kFrame = 16667;  // one 1/60 s step

struct Seen {
    int step;
    MovementEventType type;
    std::string movement;
    bool operator==(const Seen& o) const {
        return step == o.step && type == o.type && movement == o.movement;
    }
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{" << s.step << ", " << movementEventName(s.type) << ", " << s.movement << "}";
}

class ArmatureTest : public ::testing::Test {
protected:
    Director* director = Director::getInstance();
    Ref<Scene> scene;
    std::vector<Seen> seen;
    int step = 0;

    void SetUp() override {
        FileUtils::getInstance()->setSearchPaths({TEST_FIXTURES});
        director->reset();
        scene = Scene::create();
        director->runWithScene(scene);
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        ArmatureDataManager::getInstance()->removeAll();
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("anim/frames.plist"));
        LogCapture quiet;
        ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo("anim/armatures.ExportJson"));
    }
    void TearDown() override {
        scene = nullptr;
        director->reset();
    }
    // A Walker in the scene whose events are recorded with the step number.
    Ref<Armature> walker() {
        Ref<Armature> a = Armature::create("Walker");
        EXPECT_TRUE(a);
        if (a) scene->addChild(a);
        return a;
    }
    void record(Armature* a) {
        a->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType type, const std::string& id) {
                seen.push_back({step, type, id});
            });
    }
    void steps(int n, int64_t micros = kFrame) {
        for (int i = 0; i < n; ++i) {
            ++step;
            director->stepMicros(micros);
        }
    }
};

using E = MovementEventType;

TEST_F(ArmatureTest, EventsComeInTheirFixedOrderAsTimePasses) {
    struct Case {
        const char* name;
        const char* movement;
        int durationTo;
        int loop;
        int steps;
        int64_t stepMicros;
        std::vector<Seen> expected;
        bool playingAfter;
    };
    // clang-format off
    const Case cases[] = {
        // 0.5 s rounds: 30 steps of 16667 us pass 0.5 s, 60 pass 1.0 s.
        {"looping", "walk", -1, -1, 70, kFrame,
         {{1, E::START, "walk"}, {30, E::LOOP_COMPLETE, "walk"}, {60, E::LOOP_COMPLETE, "walk"}}, true},
        {"once", "wave", -1, -1, 40, kFrame, {{1, E::START, "wave"}, {18, E::COMPLETE, "wave"}}, false},
        {"looping played once", "walk", -1, 0, 70, kFrame, {{1, E::START, "walk"}, {30, E::COMPLETE, "walk"}},
         false},
        {"once played looping", "wave", -1, 1, 40, kFrame,
         {{1, E::START, "wave"}, {18, E::LOOP_COMPLETE, "wave"}, {36, E::LOOP_COMPLETE, "wave"}}, true},
        // 6 frames of blending (0.1 s) before the first round.
        {"blend given", "walk", 6, -1, 40, kFrame, {{1, E::START, "walk"}, {36, E::LOOP_COMPLETE, "walk"}}, true},
        {"blend from the data", "slow", -1, -1, 50, kFrame, {{1, E::START, "slow"}, {45, E::COMPLETE, "slow"}},
         false},
        {"zero duration", "blink", -1, -1, 5, kFrame, {{1, E::START, "blink"}, {1, E::COMPLETE, "blink"}}, false},
        // One end event per step; the overshoot carries over.
        {"long steps", "walk", -1, -1, 3, 1200000,
         {{1, E::START, "walk"},
          {1, E::LOOP_COMPLETE, "walk"},
          {2, E::LOOP_COMPLETE, "walk"},
          {3, E::LOOP_COMPLETE, "walk"}},
         true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        step = 0;
        Ref<Armature> a = walker();
        ASSERT_TRUE(a);
        a->getAnimation()->play(c.movement, c.durationTo, c.loop);
        // Registered after play, as the loading scene does: START still arrives.
        record(a);
        EXPECT_TRUE(seen.empty());
        steps(c.steps, c.stepMicros);
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(a->getAnimation()->isPlaying(), c.playingAfter);
        a->removeFromParent();
    }
}

TEST_F(ArmatureTest, TheDisplayFollowsTheMovement) {
    Ref<Armature> a = walker();
    ASSERT_TRUE(a->getDisplay());
    EXPECT_EQ(a->getContentSize(), Size(40, 40));
    EXPECT_EQ(a->getDisplay()->getPosition(), Vec2(20, 20));
    a->getAnimation()->play("walk");
    EXPECT_EQ(a->getDisplay()->getSpriteFrameName(), "pose_a.png");
    steps(15);  // 0.25 s
    EXPECT_EQ(a->getDisplay()->getSpriteFrameName(), "pose_b.png");
    steps(15);  // the next round begins
    EXPECT_EQ(a->getDisplay()->getSpriteFrameName(), "pose_a.png");

    // A non-looping movement keeps its last frame when it completes.
    a->getAnimation()->play("wave");
    EXPECT_EQ(a->getDisplay()->getSpriteFrameName(), "pose_b.png");
    steps(30);
    EXPECT_FALSE(a->getAnimation()->isPlaying());
    EXPECT_EQ(a->getDisplay()->getSpriteFrameName(), "pose_b.png");
}

TEST_F(ArmatureTest, StopInsideTheHandlerEndsTheEvents) {
    // A long step queues START and LOOP_COMPLETE together: stopping at START drops the second.
    Ref<Armature> a = walker();
    a->getAnimation()->play("walk");
    a->getAnimation()->setMovementEventCallFunc(
        [this](Armature* arm, MovementEventType type, const std::string& id) {
            seen.push_back({step, type, id});
            arm->getAnimation()->stop();
        });
    steps(1, 600000);
    steps(60);
    EXPECT_EQ(seen, (std::vector<Seen>{{1, E::START, "walk"}}));
    EXPECT_FALSE(a->getAnimation()->isPlaying());
}

TEST_F(ArmatureTest, TheHandlerMayRemoveTheArmature) {
    // As the loading scene: count events, and at the second stop and let the armature go.
    Weak<Armature> weak;
    int events = 0;
    {
        Ref<Armature> a = walker();
        weak = a;
        a->getAnimation()->playWithIndex(0);
        a->getAnimation()->setMovementEventCallFunc(
            [&](Armature* arm, MovementEventType, const std::string&) {
                if (++events == 2) {
                    arm->getAnimation()->stop();
                    arm->removeFromParent();  // its last owner
                }
            });
    }
    steps(1, 600000);  // START and LOOP_COMPLETE in one step
    EXPECT_EQ(events, 2);
    EXPECT_FALSE(weak.get());
    steps(10);
    EXPECT_EQ(events, 2);

    // Removal without stop: the events left of that step are not delivered to a dead armature.
    Ref<Armature> b = walker();
    weak = b;
    b->getAnimation()->play("blink");
    events = 0;
    b->getAnimation()->setMovementEventCallFunc([&](Armature* arm, MovementEventType, const std::string&) {
        ++events;
        arm->removeFromParent();
    });
    b = nullptr;
    steps(2);
    EXPECT_FALSE(weak.get());
    EXPECT_EQ(events, 2);  // START, then COMPLETE of the same step: the armature lives through the step
}

TEST_F(ArmatureTest, PlayingAgainInsideTheHandlerStartsAfresh) {
    Ref<Armature> a = walker();
    a->getAnimation()->play("blink");
    a->getAnimation()->setMovementEventCallFunc(
        [this](Armature* arm, MovementEventType type, const std::string& id) {
            seen.push_back({step, type, id});
            if (type == E::START && id == "blink") arm->getAnimation()->play("wave");
        });
    steps(20);
    // blink's COMPLETE of step 1 is dropped; wave starts at the next step.
    EXPECT_EQ(seen,
              (std::vector<Seen>{{1, E::START, "blink"}, {2, E::START, "wave"}, {19, E::COMPLETE, "wave"}}));
}

TEST_F(ArmatureTest, TimePassesOnlyInTheRunningSceneAndUnpaused) {
    Ref<Armature> a = Armature::create("Walker");
    a->getAnimation()->play("wave");
    record(a);
    steps(30);
    EXPECT_TRUE(seen.empty());
    scene->addChild(a);
    a->getAnimation()->pause();
    steps(30);
    EXPECT_TRUE(seen.empty());
    a->getAnimation()->resume();
    steps(18);
    EXPECT_EQ(seen, (std::vector<Seen>{{61, E::START, "wave"}, {78, E::COMPLETE, "wave"}}));

    // Cleaned up and added again, it still runs.
    seen.clear();
    a->removeFromParent();
    scene->addChild(a);
    a->getAnimation()->play("wave");
    steps(1);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ArmatureTest, UnknownNamesLogAndChangeNothing) {
    LogCapture logs;
    EXPECT_FALSE(Armature::create("Nobody"));
    EXPECT_EQ(logs.lines().size(), 1u);

    Ref<Armature> a = walker();
    a->getAnimation()->play("walk");
    logs.clear();
    a->getAnimation()->play("run");
    a->getAnimation()->playWithIndex(4);
    a->getAnimation()->playWithIndex(-1);
    EXPECT_EQ(logs.lines().size(), 3u);
    EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), "walk");
    EXPECT_TRUE(a->getAnimation()->isPlaying());
}

TEST_F(ArmatureTest, DataFiles) {
    ArmatureDataManager* m = ArmatureDataManager::getInstance();
    // Bad entries are skipped; the rest of the file loads.
    std::shared_ptr<const ArmatureData> walkerData = m->getArmatureData("Walker");
    ASSERT_TRUE(walkerData);
    EXPECT_EQ(walkerData->movements.size(), 4u);
    std::shared_ptr<const ArmatureData> broken = m->getArmatureData("Broken");
    ASSERT_TRUE(broken);
    ASSERT_EQ(broken->movements.size(), 1u);
    EXPECT_EQ(broken->movements[0].name, "bad");
    EXPECT_EQ(broken->movements[0].durationMicros, 0);
    EXPECT_FALSE(broken->movements[0].loop);

    // A second add is a no-op.
    {
        LogCapture logs;
        EXPECT_TRUE(m->addArmatureFileInfo("anim/armatures.ExportJson"));
        EXPECT_TRUE(logs.lines().empty());
        EXPECT_EQ(m->getArmatureData("Walker"), walkerData);
    }
    struct Bad {
        const char* text;
        const char* source;
    };
    const Bad bad[] = {
        {"", "empty"}, {"{\"armatures\": [", "cut short"}, {"[]", "a list"}, {"{}", "no armatures"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.source);
        LogCapture logs;
        EXPECT_FALSE(m->addArmatureFileContent(b.text, b.source));
        EXPECT_EQ(logs.lines().size(), 1u);
    }
    LogCapture logs;
    EXPECT_FALSE(m->addArmatureFileInfo("anim/missing.ExportJson"));
    EXPECT_EQ(logs.lines().size(), 1u);
}

// Numbers at the edge of their range: a size beyond float saturates, and
// the longest times (each near the int64 microsecond range) do not wrap
// when added, so the movement runs on instead of completing at once.
TEST_F(ArmatureTest, HugeNumbersInTheDataStayInRange) {
    ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileContent(
        R"({"armatures": {"Huge": {"size": [1e39, 5], "movements": [
            {"name": "long", "duration": 9e12, "durationTo": 9e12, "loop": true,
             "frames": [{"time": 0, "display": "pose_a.png"}]}]}}})",
        "huge"));
    std::shared_ptr<const ArmatureData> data = ArmatureDataManager::getInstance()->getArmatureData("Huge");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size, Size(FLT_MAX, 5));
    Ref<Armature> a = Armature::create("Huge");
    ASSERT_TRUE(a);
    scene->addChild(a);
    record(a);
    a->getAnimation()->play("long");
    steps(3, 1000000000);
    EXPECT_EQ(seen, (std::vector<Seen>{{1, E::START, "long"}}));
}

TEST_F(ArmatureTest, TheBundledLoadingAnimationHandsOverAtItsSecondEvent) {
    FileUtils::getInstance()->setSearchPaths({TEST_RESOURCES});
    LogCapture logs;
    ASSERT_TRUE(
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("cocostudio/animation/loading.plist"));
    ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "cocostudio/animation/MossVeilLoading.ExportJson"));
    Ref<Armature> a = Armature::create("MossVeilLoading");
    ASSERT_TRUE(a);
    scene->addChild(a);
    a->getAnimation()->playWithIndex(0);
    record(a);
    steps(70);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], (Seen{1, E::START, "loading"}));
    EXPECT_EQ(seen[1], (Seen{60, E::LOOP_COMPLETE, "loading"}));
    EXPECT_TRUE(a->getDisplay()->hasPicture());
    EXPECT_TRUE(logs.lines().empty()) << logs.lines().front();
}

}  // namespace
