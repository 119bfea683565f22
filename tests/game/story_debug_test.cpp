// The debug test scene: its menus, the test chat list and the cut-scenes it
// pushes over itself, which give it back as it was when they end.
#include <functional>
#include <string>
#include <vector>

#include "Scenario/TestScene.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/particle_system.h"
#include "story_fixture.h"

namespace {

// Inside a fixture "Test" names the fixture base.
using DebugScene = ::Test::TestScene;

class DebugSceneTest : public StoryFixture {
protected:
    DebugScene* runTestScene() {
        runNow(DebugScene::createScene());
        engine::Scene* scene = director()->getRunningScene();
        return scene ? dynamic_cast<DebugScene*>(scene->getChildren().front().get()) : nullptr;
    }
    static engine::MenuItem* item(DebugScene* t, const char* name) {
        return dynamic_cast<engine::MenuItem*>(t->findByName(name));
    }
};

TEST_F(DebugSceneTest, TestMessagesAddUpToSixAndReset) {
    DebugScene* t = runTestScene();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->testScroll.get(), nullptr);
    for (const char* name : {"Prologue", "Ending", "TrueEnding", "Line TEST", "Line RESET"})
        ASSERT_NE(item(t, name), nullptr) << name;
    EXPECT_EQ(item(t, "Line TEST")->getTag(), 1);
    EXPECT_TRUE(endsWith(musicCalls().back().first, "sounds/bgm/game.mp3"));

    for (int i = 1; i <= 7; ++i) tap(item(t, "Line TEST"));
    EXPECT_EQ(t->lineCount, 6);
    ASSERT_EQ(t->testScroll->getChildrenCount(), 6u);
    // The newest message is lowest; the first one a left bubble, the second a right one.
    engine::Node* newest = t->testScroll->getChildren().front().get();
    engine::Node* oldest = t->testScroll->getChildren().back().get();
    EXPECT_EQ(newest->getName(), "lineStyleText6");
    EXPECT_LT(newest->getPositionY(), oldest->getPositionY());
    EXPECT_FLOAT_EQ(oldest->getPositionX(), 50);
    EXPECT_FLOAT_EQ(newest->getPositionX(), 630);

    tap(item(t, "Line RESET"));
    EXPECT_EQ(t->lineCount, 0);
    EXPECT_EQ(t->testScroll->getChildrenCount(), 0u);
}

struct PushCase {
    const char* item;
    const char* scene;
    int type;
    const char* recorded;  // the save key the end writes, or null
};
const PushCase kPushCases[] = {
    {"Prologue", "Prologue", 0, "show_prologue"},  // first viewing: recorded as ever
    {"Ending", "Ending", 1, nullptr},              // replays: no key
    {"TrueEnding", "Ending", 2, nullptr},
};

TEST_F(DebugSceneTest, TheSceneItemsPushTheCutScenesAsReplaysOverTheTestScene) {
    for (const PushCase& c : kPushCases) {
        DebugScene* t = runTestScene();
        ASSERT_NE(t, nullptr);
        engine::Scene* testScene = director()->getRunningScene();
        tap(item(t, c.item));
        EXPECT_EQ(game()->sceneId, 6);
        director()->step(0);
        EXPECT_EQ(runningClass(), c.scene) << c.item;
        EXPECT_EQ(director()->getCoveredSceneCount(), 1u);
        EXPECT_TRUE(testScene->isCovered());
        EXPECT_TRUE(t->isRunning());  // covered, not exited
        if (auto* e = running<Scenario::Ending>()) {
            EXPECT_EQ(e->endingType, c.type);
            EXPECT_FALSE(e->fromGame);
        }
        director()->popScene();
        director()->step(0);
    }
}

// Particle counts of the test scene's effects: they stand still while it is covered.
std::vector<int> particleCounts(engine::Node* root) {
    std::vector<int> counts;
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(n)) counts.push_back(p->getParticleCount());
        for (const auto& c : n->getChildren()) walk(c.get());
    };
    walk(root);
    return counts;
}

TEST_F(DebugSceneTest, WhenAPushedCutSceneEndsTheTestSceneIsBackAsItWas) {
    for (const PushCase& c : kPushCases) {
        store()->setBoolForKey("show_prologue", false);
        store()->setBoolForKey("show_ending", false);
        store()->setBoolForKey("show_TrueEnding", false);
        store()->flush();
        DebugScene* t = runTestScene();
        ASSERT_NE(t, nullptr);
        engine::Weak<DebugScene> weak(t);
        engine::Scene* testScene = director()->getRunningScene();
        tap(item(t, "Line TEST"));
        tap(item(t, "Line TEST"));
        run(1.0);  // the list has scrolled; the effects burn
        engine::ui::ScrollView* scroll = t->testScroll.get();
        const std::string tree = testScene->describeTree();
        const std::vector<int> particles = particleCounts(testScene);
        ASSERT_FALSE(particles.empty());

        tap(item(t, c.item));
        director()->step(0);
        auto* cut = running<Scenario::CutScene>();
        ASSERT_NE(cut, nullptr) << c.item;
        clearSounds();
        EXPECT_GT(tapThrough(cut), 5) << c.item;
        director()->step(1.0f / 60.0f);  // the pop

        ASSERT_TRUE(weak) << c.item;
        EXPECT_EQ(director()->getRunningScene(), testScene) << c.item;
        EXPECT_EQ(director()->getCoveredSceneCount(), 0u);
        EXPECT_FALSE(testScene->isCovered());
        // The same layer and list, never exited nor entered again, nothing moved on.
        EXPECT_EQ(t->testScroll.get(), scroll);
        EXPECT_EQ(t->lineCount, 2);
        EXPECT_EQ(testScene->describeTree(), tree) << c.item;
        EXPECT_EQ(particleCounts(testScene), particles) << c.item;
        ASSERT_FALSE(musicCalls().empty());
        EXPECT_TRUE(endsWith(musicCalls().back().first, "sounds/bgm/game.mp3"));
        for (const char* key : {"show_prologue", "show_ending", "show_TrueEnding"})
            EXPECT_EQ(store()->getBoolForKey(key, false), c.recorded && std::string(key) == c.recorded)
                << c.item << " " << key;

        // Nothing else follows (no fade to another scene), and the test scene works again.
        run(2.5);
        EXPECT_EQ(director()->getRunningScene(), testScene);
        tap(item(t, "Line TEST"));
        EXPECT_EQ(t->lineCount, 3);
    }
}

}  // namespace
