/*
 * Hands Common the creators of five tab scenes as function pointers, so registering builds no
 * scene; it has to run before a tab's scene is first requested through the registry.
 */
#include "Core/TabScenes.h"

#include "Core/Common.h"
#include "Scenario/StoryScene.h"
#include "Scenes/ClassScene.h"
#include "Scenes/MainScene.h"
#include "Scenes/RecordScene.h"
#include "Scenes/ShopScene.h"

void registerTabScenes() {
    Common::setSceneFactory(Common::scene_id::home, &MainScene::createScene);
    Common::setSceneFactory(Common::scene_id::chara, &ClassScene::createScene);
    Common::setSceneFactory(Common::scene_id::shop, &ShopScene::createScene);
    Common::setSceneFactory(Common::scene_id::record, &RecordScene::createScene);
    Common::setSceneFactory(Common::scene_id::story, &StoryScene::createScene);
}
