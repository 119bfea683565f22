// The records screen on the bundled resources: an empty save store in a
// directory of its own, a fixed clock, a seeded random source, a silent audio
// engine and a reset director. build() runs a fresh RecordScene as the
// running scene (its enter step done); tap() touches a node's centre as a
// player would. overlay() puts a layout in front of the bundled ones.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Amount.h"
#include "Core/GameManager.h"
#include "Scenes/RecordScene.h"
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

constexpr int64_t kRecordEpoch = 1767225600;  // 2026-01-01 00:00:00 UTC

class RecordFixture : public GameTestEnv {
protected:
    void SetUp() override {
        makeTestDir("record-tests", {"save", "overlay/cocostudio"});
        resetPlatform(dir_ / "save", {(dir_ / "overlay").string(), TEST_RESOURCES}, kRecordEpoch);
        for (int id = 1; id <= 5; ++id) Common::setSceneFactory(id, nullptr);
        // A finished tutorial and eight classes in play; no raid soon.
        store()->setBoolForKey("tutorial_end", true);
        store()->setIntegerForKey("reincarnation_cnt", 8);
        store()->setIntegerForKey("raid_schedule", static_cast<int>(kRecordEpoch));
        store()->setIntegerForKey("raid_schedule_time", 100000);
    }

    void TearDown() override {
        restorePlatform();
        for (int id = 1; id <= 5; ++id) Common::setSceneFactory(id, nullptr);
    }

    // A layout file searched before the bundled one of the same name.
    void overlay(const std::string& name, const std::string& json) {
        std::ofstream(dir_ / "overlay" / "cocostudio" / name) << json;
    }

    // A new records screen as the running scene.
    RecordScene* build() {
        store()->flush();
        game()->sceneId = Common::scene_id::record;
        engine::Ref<engine::Scene> scene = RecordScene::createScene();
        runNow(scene);
        return layerOf<RecordScene>(scene);
    }

    // ---- what the screen shows ----
    static engine::Label* labelOf(engine::Node* parent, int tag) {
        return parent ? dynamic_cast<engine::Label*>(parent->getChildByTag(tag)) : nullptr;
    }
    static std::string statusValue(RecordScene* s, int row) {
        engine::Label* label = labelOf(s->layoutStatus.get(), RecordScene::statusValueTag(row));
        return label ? label->getString() : "<none>";
    }
    static engine::ui::Widget* raidRow(RecordScene* s, int row) {
        engine::Node* list = s->enemyPanel ? s->enemyPanel->getChildByName("layoutEnemy") : nullptr;
        return list ? list->getChildByName<engine::ui::Widget>(engine::format("layoutRaid%02d", row))
                    : nullptr;
    }
    static std::string childText(engine::Node* parent, const char* name) {
        auto* label = parent ? parent->getChildByName<engine::Label>(name) : nullptr;
        return label ? label->getString() : "<none>";
    }
    static bool childVisible(engine::Node* parent, const char* name) {
        engine::Node* node = parent ? parent->getChildByName(name) : nullptr;
        return node && node->isVisible();
    }
    // Texts of the labels with that name in the completion layout, in order.
    static std::vector<std::string> completeTexts(RecordScene* s, const char* name) {
        std::vector<std::string> out;
        if (engine::ui::Widget* layout = s->layoutComplete.get())
            for (const auto& child : layout->getChildren())
                if (auto* label = dynamic_cast<engine::Label*>(child.get());
                    label && label->getName() == name)
                    out.push_back(label->getString());
        return out;
    }
    // Frame shown by a switch ("" when none).
    static std::string switchFrame(engine::MenuItemSprite* item) {
        auto* sprite = item ? dynamic_cast<engine::Sprite*>(item->getNormalImage()) : nullptr;
        return sprite ? sprite->getSpriteFrameName() : std::string();
    }
    // Texts of the labels on the open dialog's panel.
    static std::vector<std::string> dialogTexts(RecordScene* s) {
        std::vector<std::string> out;
        if (engine::ui::Widget* panel = s->imgDialog.get())
            for (const auto& child : panel->getChildren())
                if (auto* label = dynamic_cast<engine::Label*>(child.get()))
                    out.push_back(label->getString());
        return out;
    }
    static std::string setting(RecordScene* s, std::initializer_list<std::string> path) {
        return engine::lookup(s->settings, path).asString();
    }

    // ---- sounds ----
    static std::vector<engine::RecordingAudioBackend::Call> musicCalls(const char* op) {
        engine::RecordingAudioBackend* rec = engine::AudioEngine::getInstance()->recorder();
        return rec ? rec->callsOf(op) : std::vector<engine::RecordingAudioBackend::Call>{};
    }
};
