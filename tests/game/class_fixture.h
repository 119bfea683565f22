// The class screen on the bundled resources: an empty save store in a
// directory of its own, a fixed clock, a seeded random source, a silent audio
// engine and a reset director. build() runs a fresh ClassScene as the
// running scene; tap() touches a node's centre as a player would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "Core/Amount.h"
#include "Core/GameManager.h"
#include "Core/PointManager.h"
#include "Scenes/ClassScene.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/armature.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/director.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_helper.h"
#include "game_test_env.h"

class ClassFixture : public GameTestEnv {
protected:
    void SetUp() override {
        makeTestDir("class-tests");
        resetPlatform(dir_, {TEST_RESOURCES}, 1767225600);
        // A finished tutorial unless a test says otherwise; no raid soon.
        store()->setBoolForKey("tutorial_end", true);
        store()->setIntegerForKey("raid_schedule", 1767225600);
        store()->setIntegerForKey("raid_schedule_time", 100000);
    }

    void TearDown() override { restorePlatform(); }

    // Girls owned and level of a class.
    static void own(int classId, int count, int level = 1) {
        store()->setIntegerForKey(engine::format("class%02d_count", classId), count);
        store()->setIntegerForKey(engine::format("class%02d_level", classId), level);
    }
    static int level(int classId) {
        return store()->getIntegerForKey(engine::format("class%02d_level", classId), 1);
    }
    static void setLove(const std::string& amount) { store()->setStringForKey("current_count", amount); }
    static std::string love() { return store()->getStringForKey("current_count", "0"); }

    // A new class screen as the running scene.
    ClassScene* build() {
        store()->flush();
        GameManager::getInstance()->sceneId = 2;
        engine::Ref<engine::Scene> scene = ClassScene::createScene();
        runNow(scene);
        return layerOf<ClassScene>(scene);
    }

    static engine::ui::Button* rowButton(ClassScene* scene, int classId, int level) {
        engine::ui::ScrollView* scroll = scene->scrollMain.get();
        if (!scroll) return nullptr;
        engine::Node* row = scroll->getChildByTag(ClassScene::kRowTagBase + classId);
        engine::Node* layout = row ? row->getChildByName("layoutClass") : nullptr;
        return layout ? layout->getChildByName<engine::ui::Button>(engine::format("btnClass%02d", level))
                      : nullptr;
    }
    static engine::ui::Button* productionButton(ClassScene* scene, int row, int index) {
        engine::ui::Widget* panel = scene->productionPanel.get();
        engine::Node* layout =
            panel ? panel->getChildByName(engine::format("layoutProduction%02d", row)) : nullptr;
        return layout ? layout->getChildByName<engine::ui::Button>(engine::format("btnProduction%02d", index))
                      : nullptr;
    }
    static engine::ui::Button* dialogButton(ClassScene* scene, const char* name) {
        engine::ui::Widget* panel = scene->imgDialog.get();
        return panel ? panel->getChildByName<engine::ui::Button>(name) : nullptr;
    }
    static engine::Node* dialogChild(ClassScene* scene, int tag) {
        engine::ui::Widget* panel = scene->imgDialog.get();
        return panel ? panel->getChildByTag(tag) : nullptr;
    }
    static std::string dialogText(ClassScene* scene, int tag) {
        engine::Node* node = dialogChild(scene, tag);
        return node ? node->getDescriptionText() : std::string();
    }
    static bool lockShown(engine::ui::Button* button) {
        engine::Node* lock = button ? button->getChildByName("imgLock") : nullptr;
        return lock && lock->isVisible();
    }
    // A button of the open confirmation.
    static engine::Node* confirmButton(ClassScene* scene, const char* name) {
        engine::Node* root = scene->getChildByTag(Common::node_tag::confirm_dialog);
        return root ? root->findByName(name) : nullptr;
    }
    // The tutorial arrow on a node (its child with tag 1500), or null.
    static engine::Armature* arrowOf(engine::Node* node) {
        return node ? dynamic_cast<engine::Armature*>(node->getChildByTag(Common::node_tag::arrow)) : nullptr;
    }
    // Checks an arrow's rotation, place and drawing order.
    static void expectArrow(engine::Node* node, float rotation, const engine::Vec2& at) {
        engine::Armature* arrow = arrowOf(node);
        ASSERT_NE(arrow, nullptr);
        EXPECT_FLOAT_EQ(arrow->getRotation(), rotation);
        EXPECT_FLOAT_EQ(arrow->getPositionX(), at.x);
        EXPECT_FLOAT_EQ(arrow->getPositionY(), at.y);
        EXPECT_EQ(arrow->getLocalZOrder(), 1500);
        EXPECT_TRUE(arrow->getAnimation()->isPlaying());
    }
    // Which frame the sprite with the tag in the widget shows ("" none).
    static std::string frameOf(engine::Node* widget, int tag) {
        auto* sprite = widget ? dynamic_cast<engine::Sprite*>(widget->getChildByTag(tag)) : nullptr;
        return sprite ? sprite->getSpriteFrameName() : std::string();
    }
};
