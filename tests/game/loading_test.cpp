// The splash and loading scenes: timing of the hand-overs, the sheets and
// the scene id.
#include <filesystem>
#include <fstream>
#include <string>

#include "Core/SplashScene.h"
#include "Scenario/Prologue.h"
#include "engine/nodes/armature.h"
#include "home_fixture.h"

namespace {

// A loading animation of one looping 1.0 s movement: START at the first
// step, LOOP_COMPLETE at the end of every round.
const char* const kAnimation = R"({"armatures": {"MossVeilLoading": {"size": [200, 200],
    "movements": [{"name": "loading", "duration": 1.0, "loop": true}]}}})";

// The tests step the director by hand at 60 steps a second, so a hand-over can be pinned to one
// step. A requested scene is first pending and becomes the running one on the next step.
class LoadingTest : public HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        // The manager is a shared instance, so an animation cached by an earlier test could hide
        // the file that the next test writes.
        engine::ArmatureDataManager::getInstance()->removeAll();
        // Only the hand-over may load the sheets.
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        // With the flag set, the hand-over leads to the home scene, id 1. The test for the opening
        // clears it and expects id 6.
        store()->setBoolForKey("show_prologue", true);
        store()->flush();
    }
    void TearDown() override {
        engine::ArmatureDataManager::getInstance()->removeAll();
        HomeFixture::TearDown();
    }

    // Call this before the loading scene is created: a scene that cannot make its animation hands
    // over immediately and would not wait for a later file.
    void writeAnimation(const std::string& json) {
        std::filesystem::create_directories(dir_ / "overlay" / "cocostudio" / "animation");
        std::ofstream(dir_ / "overlay" / "cocostudio" / "animation" / "MossVeilLoading.ExportJson") << json;
    }

    // Runs a loading scene at scene id 0, as the splash leaves it.
    LoadingScene* runLoading() {
        // The id is reset first, so a later 1 or 6 can only come from the hand-over. The result is
        // null if the running scene has no loading layer.
        game()->sceneId = 0;
        director()->runWithScene(LoadingScene::createScene());
        return loadingLayer();
    }
    static LoadingScene* loadingLayer() {
        engine::Scene* scene = director()->getRunningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren())
            if (auto* layer = dynamic_cast<LoadingScene*>(child.get())) return layer;
        return nullptr;
    }
    static const char* runningClass() {
        engine::Scene* scene = director()->getRunningScene();
        if (!scene || scene->getChildren().empty()) return "";
        // Children that are not Common layers are passed over. The empty string for a missing
        // scene makes a string comparison fail instead of reading a null pointer.
        for (const auto& child : scene->getChildren())
            if (dynamic_cast<Common*>(child.get())) return child->getClassName();
        return "";
    }
};

TEST_F(LoadingTest, SplashHandsOverAfterTwoSeconds) {
    writeAnimation(kAnimation);
    game()->sceneId = 0;
    director()->runWithScene(SplashScene::createScene());
    EXPECT_STREQ(runningClass(), "SplashScene");
    // Touches do nothing here.
    tapAt(engine::Vec2(320, 568));
    // 119 steps stop one short of 2.0 s, so the hand-over must not be pending yet. Step 120
    // requests it and step 121 makes the loading scene the running one.
    run(119.0 / 60.0);
    EXPECT_FALSE(director()->hasPendingScene());
    director()->step(1.0f / 60.0f);  // 2.0 s
    EXPECT_TRUE(director()->hasPendingScene());
    director()->step(1.0f / 60.0f);
    EXPECT_STREQ(runningClass(), "LoadingScene");
    EXPECT_EQ(director()->getRunningScene()->getName(), "loading");
    EXPECT_EQ(game()->sceneId, 0);
}

TEST_F(LoadingTest, HandsOverToHomeOnTheSecondMovementEvent) {
    writeAnimation(kAnimation);
    store()->setBoolForKey("did_finish_launching", true);
    store()->flush();
    LoadingScene* loading = runLoading();
    ASSERT_NE(loading, nullptr);
    // The default passed is true, so a missing key would read as true. Getting false proves that
    // the flag was stored as false.
    EXPECT_FALSE(store()->getBoolForKey("did_finish_launching", true));  // consumed here

    director()->step(1.0f / 60.0f);  // START
    // START is the first event and is merely counted. Sheets, music and scene id have to wait for
    // the second one.
    EXPECT_EQ(loading->eventCount, 1);
    EXPECT_FALSE(director()->hasPendingScene());
    EXPECT_EQ(game()->sceneId, 0);
    EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->isLoaded("cocostudio/stage/record.plist"));

    clearSounds();
    // These 59 steps and the one above make 60, which is the full 1.0 s round, so its end arrives
    // as the second event.
    run(59.0 / 60.0);  // 1.0 s: LOOP_COMPLETE
    EXPECT_TRUE(director()->hasPendingScene());
    EXPECT_TRUE(loading->hasHandedOver());
    EXPECT_EQ(game()->sceneId, 1);
    // The size is asserted before the loop because an empty or shortened list would let the loop
    // pass without checking much.
    ASSERT_EQ(LoadingScene::sheetPaths().size(), 35u);
    for (const std::string& sheet : LoadingScene::sheetPaths())
        EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isLoaded(sheet)) << sheet;
    ASSERT_FALSE(musicPlayed().empty());
    EXPECT_NE(musicPlayed().back().find("bgm_1"), std::string::npos);

    // Later events do nothing: no second home scene, no count.
    engine::Scene* next = loading->nextScene.get();
    ASSERT_NE(next, nullptr);
    // The events are fed in by hand while the next scene is still pending. The count stays at 2
    // and the scene pointer stays the same, so a late event cannot replace the scene about to run.
    loading->onMovementEvent(nullptr, engine::MovementEventType::LOOP_COMPLETE, "loading");
    loading->onMovementEvent(nullptr, engine::MovementEventType::START, "loading");
    EXPECT_EQ(loading->nextScene.get(), next);
    EXPECT_EQ(loading->eventCount, 2);

    director()->step(1.0f / 60.0f);
    EXPECT_STREQ(runningClass(), "MainScene");
    EXPECT_EQ(director()->getRunningScene(), next);
    EXPECT_EQ(game()->sceneId, 1);
}

TEST_F(LoadingTest, WithoutTheOpeningWatchedItHandsOverToTheOpening) {
    writeAnimation(kAnimation);
    store()->setBoolForKey("show_prologue", false);
    store()->flush();
    LoadingScene* loading = runLoading();
    // One full round brings both START and LOOP_COMPLETE, so the hand-over is complete without
    // stepping between them.
    run(1.0);
    EXPECT_TRUE(loading->hasHandedOver());
    EXPECT_EQ(game()->sceneId, 6);
    EXPECT_TRUE(director()->hasPendingScene());
    engine::Scene* next = loading->nextScene.get();

    director()->step(1.0f / 60.0f);
    EXPECT_STREQ(runningClass(), "Prologue");
    EXPECT_EQ(director()->getRunningScene(), next);
    EXPECT_EQ(game()->sceneId, 6);
    ASSERT_FALSE(musicPlayed().empty());
    EXPECT_NE(musicPlayed().back().find("bgm/op.mp3"), std::string::npos);
    // Starting the opening does not mark it as watched: the flag still reads false while Prologue
    // is running.
    EXPECT_FALSE(store()->getBoolForKey("show_prologue", false));
}

TEST_F(LoadingTest, HandsOverAtOnceWhenTheAnimationCannotBeMade) {
    // Text that does not parse gives no armature and so no movement events. The scene must not
    // wait for them: the next scene is pending before the first step, and the sheets are loaded
    // all the same.
    writeAnimation("not an animation");
    runLoading();
    EXPECT_TRUE(director()->hasPendingScene());
    EXPECT_EQ(game()->sceneId, 1);
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isLoaded("cocostudio/classes/class_dialog01.plist"));
    director()->step(1.0f / 60.0f);
    EXPECT_STREQ(runningClass(), "MainScene");
}

}  // namespace
