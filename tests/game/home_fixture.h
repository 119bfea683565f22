// The home screen on the bundled resources, as the launch leaves it: every
// sheet the loading scene loads is in the frame cache, the scene id is 1 and
// MainScene is registered with Common's scene registry.
#pragma once

#include <string>

#include "Core/LoadingScene.h"
#include "Scenes/MainScene.h"
#include "common_fixture.h"
#include "engine/sprite_frame_cache.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_helper.h"

class HomeFixture : public CommonFixture {
protected:
    void SetUp() override {
        CommonFixture::SetUp();
        for (const std::string& sheet : LoadingScene::sheetPaths())
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        Common::setSceneFactory(Common::scene_id::home, &MainScene::createScene);
        store()->setBoolForKey("tutorial_end", true);
        store()->setIntegerForKey("reincarnation_cnt", 8);
        store()->flush();
    }

    // Builds and runs the home screen (scene id 1), entered and ready.
    MainScene* runHome() {
        game()->sceneId = Common::scene_id::home;
        engine::Ref<engine::Scene> scene = MainScene::createScene();
        if (director()->getRunningScene())
            director()->replaceScene(scene);
        else
            director()->runWithScene(scene);
        director()->step(0);
        return homeLayer();
    }

    static MainScene* homeLayer() {
        engine::Scene* scene = director()->getRunningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren())
            if (auto* layer = dynamic_cast<MainScene*>(child.get())) return layer;
        return nullptr;
    }

    static engine::Node* find(const std::string& path) {
        return engine::ui::findVisibleNodeByPath(director()->getRunningScene(), path);
    }

    // A touch on the node's centre, one phase.
    static void touch(engine::TouchPhase phase, const engine::Vec2& p) {
        director()->getEventDispatcher()->dispatchTouch(phase, p);
    }

    static std::string text(const char* key) { return store()->getStringForKey(key, "(unset)"); }
};
