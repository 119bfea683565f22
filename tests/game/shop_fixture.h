// The shop on the bundled resources: an empty save store in a directory of
// its own, a fixed clock, a seeded random source, a silent audio engine and
// a reset director. build() runs a fresh ShopScene as the running scene and
// lets its enter step run; tap() touches a node's centre as a player would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Amount.h"
#include "Core/GameManager.h"
#include "Core/PointManager.h"
#include "Scenes/ShopScene.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/director.h"
#include "engine/scene/notification_center.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_helper.h"
#include "game_test_env.h"

class ShopFixture : public GameTestEnv {
protected:
    void SetUp() override {
        makeTestDir("shop-tests");
        resetPlatform(dir_, {TEST_RESOURCES}, 1767225600);
        // A finished tutorial, two rows of classes, the launch's defence cap;
        // no raid soon.
        store()->setBoolForKey("tutorial_end", true);
        store()->setIntegerForKey("reincarnation_cnt", 8);
        store()->setIntegerForKey("defense_max", 10);
        store()->setIntegerForKey("raid_schedule", 1767225600);
        store()->setIntegerForKey("raid_schedule_time", 100000);
    }

    void TearDown() override { restorePlatform(); }

    static int integer(const char* key) { return store()->getIntegerForKey(key, 0); }
    static void setLove(const std::string& amount) { store()->setStringForKey("current_count", amount); }
    static std::string love() { return store()->getStringForKey("current_count", "0"); }
    static int points() { return common::PointManager::getPoint(); }
    static void setPoints(int n) { common::PointManager::setPoint(n); }

    // A new shop as the running scene, its enter step done.
    ShopScene* build() {
        store()->flush();
        GameManager::getInstance()->sceneId = 3;
        engine::Ref<engine::Scene> scene = ShopScene::createScene();
        runNow(scene);
        return layerOf<ShopScene>(scene);
    }

    // Scrolls the page so that the node's centre is at the list's centre.
    static void scrollTo(ShopScene* s, engine::Node* node) {
        engine::ui::ScrollView* scroll = s->scrollMain.get();
        if (!scroll || !node) return;
        const float dy = engine::ui::worldCenterOf(scroll).y - engine::ui::worldCenterOf(node).y;
        const engine::Vec2 at = scroll->getInnerContainerPosition();
        scroll->setInnerContainerPosition(engine::Vec2(at.x, at.y + dy));
    }
    // Scrolls to the node and taps it.
    static void tapInList(ShopScene* s, engine::Node* node) {
        scrollTo(s, node);
        tap(node);
    }

    // ---- the page ----
    static engine::ui::Widget* panel(ShopScene* s, const char* name) {
        engine::ui::Widget* root =
            std::string(name) == "layoutDefense" ? s->shopDefense.get() : s->shopBoost.get();
        return root ? root->getChildByName<engine::ui::Widget>(name) : nullptr;
    }
    static engine::ui::Button* boostButton(ShopScene* s, int i) {
        engine::ui::Widget* p = panel(s, "layoutBoost");
        return p ? p->getChildByName<engine::ui::Button>(engine::format("btnItem%02d", i)) : nullptr;
    }
    static engine::ui::Button* itemButton(ShopScene* s, int i) {
        engine::ui::Widget* p = panel(s, "layoutItem");
        return p ? p->getChildByName<engine::ui::Button>(engine::format("btnItem%02d", i)) : nullptr;
    }
    static engine::ui::Button* defenseButton(ShopScene* s) {
        engine::ui::Widget* p = panel(s, "layoutDefense");
        return p ? p->getChildByName<engine::ui::Button>("btnDefense") : nullptr;
    }
    static engine::ui::Button* classButton(ShopScene* s, int row, int k) {
        engine::ui::ScrollView* scroll = s->scrollMain.get();
        engine::Node* line = scroll ? scroll->getChildByTag(ShopScene::kRowTagBase + row) : nullptr;
        engine::Node* layout = line ? line->getChildByName("layoutClass") : nullptr;
        return layout ? layout->getChildByName<engine::ui::Button>(engine::format("btnClass%02d", k))
                      : nullptr;
    }
    static std::string textOf(engine::Node* parent, int tag) {
        engine::Node* node = parent ? parent->getChildByTag(tag) : nullptr;
        return node ? node->getDescriptionText() : std::string();
    }
    static std::string pointsText(ShopScene* s) { return textOf(s->imgCount.get(), ShopScene::kPointsTag); }

    // ---- the open dialog ----
    static engine::ui::Button* dialogButton(ShopScene* s, const char* name) {
        engine::ui::Widget* p = s->imgDialog.get();
        return p ? p->getChildByName<engine::ui::Button>(name) : nullptr;
    }
    static std::string dialogText(ShopScene* s, int tag) { return textOf(s->imgDialog.get(), tag); }
    static bool lockShown(engine::ui::Button* button) {
        engine::Node* lock = button ? button->getChildByName("imgLock") : nullptr;
        return lock && lock->isVisible();
    }
    static engine::Node* confirmButton(ShopScene* s, const char* name) {
        engine::Node* root = s->getChildByTag(Common::node_tag::confirm_dialog);
        return root ? root->findByName(name) : nullptr;
    }
    // Taps the points button, then Yes (or No), and lets the 0.1 s fade end.
    void confirm(ShopScene* s, bool yes = true) {
        tap(dialogButton(s, "btnHeart"));
        run(0.2);
        engine::Node* answer = confirmButton(s, yes ? "btnYes" : "btnNo");
        ASSERT_NE(answer, nullptr);
        tap(answer);
        run(0.2);
    }
    static std::string frameOf(engine::Node* widget, int tag) {
        auto* sprite = widget ? dynamic_cast<engine::Sprite*>(widget->getChildByTag(tag)) : nullptr;
        return sprite ? sprite->getSpriteFrameName() : std::string();
    }

    // Replaces (or adds) one game data value of a scene, by key path.
    static void setSetting(engine::ValueMap& map, const std::vector<std::string>& path,
                           const engine::Value& value, size_t at = 0) {
        if (at + 1 == path.size()) {
            map[path[at]] = value;
            return;
        }
        engine::ValueMap inner = map[path[at]].asValueMap();
        setSetting(inner, path, value, at + 1);
        map[path[at]] = engine::Value(std::move(inner));
    }
    static void eraseSetting(engine::ValueMap& map, const std::vector<std::string>& path) {
        engine::ValueMap copy =
            engine::lookup(map, std::vector<std::string>(path.begin(), path.end() - 1)).asValueMap();
        copy.erase(path.back());
        setSetting(map, std::vector<std::string>(path.begin(), path.end() - 1),
                   engine::Value(std::move(copy)));
    }
};
