// The debug test scene: its menus, the test chat list and the cut-scenes it starts.
#include <string>

#include "Scenario/TestScene.h"
#include "engine/menu.h"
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

TEST_F(DebugSceneTest, TheSceneItemsStartTheCutScenesAsReplays) {
    struct Case {
        const char* item;
        const char* scene;
        int type;
    } cases[] = {{"Prologue", "Prologue", 0}, {"Ending", "Ending", 1}, {"TrueEnding", "Ending", 2}};
    for (const Case& c : cases) {
        DebugScene* t = runTestScene();
        ASSERT_NE(t, nullptr);
        tap(item(t, c.item));
        EXPECT_EQ(game()->sceneId, 6);
        director()->step(0);
        EXPECT_EQ(runningClass(), c.scene);
        if (auto* e = running<Scenario::Ending>()) {
            EXPECT_EQ(e->endingType, c.type);
            EXPECT_FALSE(e->fromGame);
        }
    }
}

}  // namespace
