// MainScene registers itself with Common's scene registry when the program
// starts, as soon as the launch path (the loading scene) is linked in. This
// test uses no fixture, which would clear the registry; building the scene
// through the registry is covered with the footer in home_tab_test.cpp.
#include <gtest/gtest.h>

#include "Core/LoadingScene.h"

TEST(HomeRegistry, TheLaunchPathRegistersTheHomeScene) {
    // What the game's launch links: the loading scene.
    volatile auto launch = &LoadingScene::createScene;
    (void)launch;
    EXPECT_TRUE(Common::hasSceneFactory(Common::scene_id::home));
}
