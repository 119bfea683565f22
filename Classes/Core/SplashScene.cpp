/*
 * Shows a picture layer and leaves it by a timer: init places the picture, the end of the entering
 * transition starts the wait, and the callback swaps the scene.
 */
#include "Core/SplashScene.h"

#include "Core/LoadingScene.h"
#include "engine/base/log.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/director.h"

engine::Ref<engine::Scene> SplashScene::createScene() {
    engine::Ref<engine::Scene> scene = engine::Scene::create();
    engine::Ref<SplashScene> layer = create();
    // When no layer could be made, the scene is still returned, without it.
    if (layer) scene->addChild(layer);
    return scene;
}

engine::Ref<SplashScene> SplashScene::create() { return engine::createNode<SplashScene>(); }

bool SplashScene::init() {
    if (!engine::Layer::init()) return false;
    engine::Ref<engine::Sprite> picture = engine::Sprite::create("splash_1136_h.png");
    picture->setName("splash");
    positionFillDefference(picture);
    addChild(picture);
    return true;
}

void SplashScene::onEnterTransitionDidFinish() {
    Common::onEnterTransitionDidFinish();
    // Started here rather than in init, so time spent entering does not shorten the wait.
    scheduleOnce(&SplashScene::replaceLoadScene, 2.0f);
}

void SplashScene::replaceLoadScene(float) {
    engine::Director::getInstance()->replaceScene(LoadingScene::createScene());
    engine::log("splashおわり");
}
