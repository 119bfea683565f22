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
#include "engine/armature.h"
#include "engine/audio_engine.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_helper.h"
#include "engine/user_default.h"

class ClassFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = std::filesystem::path(TEST_BINARY_DIR) / "class-tests" / name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        director()->reset();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(dir_.string());
        engine::FileUtils::getInstance()->setSearchPaths({TEST_RESOURCES});
        engine::Clock::setFixed(1767225600);
        engine::Random::seed(7);
        engine::AudioEngine::getInstance()->reset();
        GameManager::getInstance()->platform = 1;
        GameManager::getInstance()->sceneId = 0;
        // A finished tutorial unless a test says otherwise; no raid soon.
        store()->setBoolForKey("tutorial_end", true);
        store()->setIntegerForKey("raid_schedule", 1767225600);
        store()->setIntegerForKey("raid_schedule_time", 100000);
    }

    void TearDown() override {
        director()->reset();
        engine::UserDefault::destroyInstance();
        engine::AudioEngine::getInstance()->reset();
        engine::Clock::useSystem();
        GameManager::getInstance()->sceneId = 0;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
    static engine::Director* director() { return engine::Director::getInstance(); }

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
        if (director()->getRunningScene())
            director()->replaceScene(scene);
        else
            director()->runWithScene(scene);
        if (director()->hasPendingScene()) director()->step(0);
        for (const auto& child : scene->getChildren())
            if (auto* layer = dynamic_cast<ClassScene*>(child.get())) return layer;
        return nullptr;
    }

    // Steps the director in 1/60 s steps for about `seconds`.
    static void run(double seconds) {
        const int steps = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < steps; ++i) director()->step(1.0f / 60.0f);
    }

    static void tap(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Vec2 p = engine::ui::worldCenterOf(node);
        director()->getEventDispatcher()->dispatchTouch(engine::TouchPhase::Began, p);
        director()->getEventDispatcher()->dispatchTouch(engine::TouchPhase::Ended, p);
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

    std::filesystem::path dir_;
};
