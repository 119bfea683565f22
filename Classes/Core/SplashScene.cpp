#include "Core/SplashScene.h"

engine::Ref<engine::Scene> SplashScene::createScene() {
    auto scene = engine::Scene::create();
    auto layer = create();
    if (layer) scene->addChild(layer);
    return scene;
}

engine::Ref<SplashScene> SplashScene::create() { return engine::createNode<SplashScene>(); }

bool SplashScene::init() { return engine::Layer::init(); }
