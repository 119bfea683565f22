// The home screen on the bundled resources, as the launch leaves it: every
// sheet the loading scene loads is in the frame cache, the scene id is 1 and
// MainScene is registered with Common's scene registry.
#pragma once

#include <string>
#include <vector>

#include "Core/LoadingScene.h"
#include "Scenes/MainScene.h"
#include "common_fixture.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_helper.h"

class HomeFixture : public CommonFixture {
protected:
    void SetUp() override {
        CommonFixture::SetUp();
        loadSheets();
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

    static MainScene* homeLayer() { return layerOf<MainScene>(director()->getRunningScene()); }

    static engine::Node* find(const std::string& path) {
        return engine::ui::findVisibleNodeByPath(director()->getRunningScene(), path);
    }

    // A touch on the node's centre, one phase.
    static void touch(engine::TouchPhase phase, const engine::Vec2& p) {
        director()->getEventDispatcher()->dispatchTouch(phase, p);
    }

    static std::string text(const char* key) { return store()->getStringForKey(key, "(unset)"); }

    // One girl in each of the classes 1 to n (at that level), none beyond.
    static void ownClasses(int n, int level = 1) {
        for (int i = 1; i <= 12; ++i) {
            store()->setIntegerForKey(engine::format("class%02d_count", i), i <= n ? 1 : 0);
            store()->setIntegerForKey(engine::format("class%02d_level", i), level);
        }
        store()->flush();
    }

    // The square's children whose tags are walker tags (6001 and up, below 9000).
    static std::vector<engine::Node*> walkers(MainScene* home) {
        std::vector<engine::Node*> found;
        engine::Node* square = home ? home->imgSquare.get() : nullptr;
        if (!square) return found;
        for (const auto& child : square->getChildren())
            if (child->getTag() > MainScene::kWalkerTagBase && child->getTag() < MainScene::kMouldTag)
                found.push_back(child.get());
        return found;
    }

    static engine::Node* squareChild(MainScene* home, int tag) {
        engine::Node* square = home ? home->imgSquare.get() : nullptr;
        return square ? square->getChildByTag(tag) : nullptr;
    }
    static int squareChildren(MainScene* home, int tag) {
        engine::Node* square = home ? home->imgSquare.get() : nullptr;
        int n = 0;
        if (square)
            for (const auto& child : square->getChildren())
                if (child->getTag() == tag) ++n;
        return n;
    }
};
