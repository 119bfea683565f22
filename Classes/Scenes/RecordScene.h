// The records screen, tab 4 of the footer: one scrolling page of five
// panels, from the top: the prestige button, the music and effect switches,
// the last four raids, the completion of the current cycle and ten lifetime
// statistics.
//
// Four statistics follow the game while the tab is shown: the production
// tick posts "updateStatus" and "updateHighestStatus", the raid timer
// "updateAttackStatus" and "updateLostStatus". The rows change only while
// this screen is the current one (GameManager::sceneId 4).
//
// Raid records are read as stored; a record that is missing or malformed
// shows its defaults ("00/00 00:00", no loss). The prestige button is wired
// once the screen has come up, only when "reincarnation_possible" is set; it
// opens Common's prestige confirmation, and does nothing more while that
// dialog is open or once the flag has gone.
//
// Files: RecordScene.cpp (page, headings, statistics), RecordSceneHistory.cpp
// (raid rows, completion), RecordSceneSound.cpp (switches, prestige button).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "Core/Common.h"
#include "engine/base/ref.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/widget.h"

class RecordScene : public Common {
public:
    // A new scene holding one set-up RecordScene; empty when the set-up fails.
    static engine::Ref<engine::Scene> createScene();

    RecordScene();
    const char* getClassName() const override { return "RecordScene"; }
    bool init() override;
    // Wires or greys the prestige button.
    void onEnterTransitionDidFinish() override;

    // ---- page and statistics ----
    // The four panel headings (prestige, sound, raids, completion).
    void setHeadingLabel();
    // The ten statistics rows.
    void setStatusLabel();
    // The value text of statistics row 1 to 10 from the save data ("" for
    // another row).
    std::string statusText(int row) const;
    // Observers: rows 1, 2, 5 and 8.
    void updateStatusLabel(engine::RefCounted* sender);
    void updateHighestStatusLabel(engine::RefCounted* sender);
    void updateAttackStatusLabel(engine::RefCounted* sender);
    void updateLostStatusLabel(engine::RefCounted* sender);

    // ---- raid history and completion ----
    // The last four raids, newest in row 1.
    void setEnemyLabel();
    // Levels, production level and class items of the classes in play.
    void setCompleteLabel();

    // One raid's record as shown: the stored values, or their defaults
    // where they are missing or malformed.
    struct RaidRecord {
        std::string date = "00/00 00:00";
        int64_t lost = 0;
        int pattern = 0;
    };
    RaidRecord raidRecord(int raid) const;
    // The result text of a raid record.
    std::string raidResultText(const RaidRecord& record) const;

    // ---- sound switches ----
    // Captions and the two switches on the sound panel.
    void setSoundPanel();
    // The switch's three pictures: "volume_on.png" or "volume_off.png".
    static void setSoundEnableButton(engine::MenuItemSprite* item, bool on);
    void onBGM(engine::RefCounted* sender);
    void onSE(engine::RefCounted* sender);

    // ---- prestige ----
    // Opens the prestige confirmation (the button's handler).
    void newGameEvent(engine::RefCounted* sender, engine::ui::Widget::TouchEventType type);

    // Tags of this screen's labels.
    static constexpr int kCaptionTag = 2100;  // statistics captions, completion labels
    static int statusValueTag(int row) { return 9999 - row; }

    engine::Weak<engine::ui::Widget> sharePanel;
    engine::Weak<engine::ui::Widget> enemyPanel;
    engine::Weak<engine::ui::Widget> completePanel;
    engine::Weak<engine::ui::Widget> statusPanel;
    engine::Weak<engine::ui::Widget> soundPanel;
    engine::Weak<engine::ui::Widget> layoutComplete;
    engine::Weak<engine::ui::Widget> layoutStatus;
    engine::Weak<engine::ui::Button> btnNewGame;
    engine::Weak<engine::MenuItemSprite> bgmSwitch;
    engine::Weak<engine::MenuItemSprite> seSwitch;

private:
    // Rebuilds one live row, only while this screen is current.
    void refreshStatusRow(int row);
    engine::Ref<engine::MenuItemSprite> makeSwitch(bool on, void (RecordScene::*handler)(engine::RefCounted*),
                                                   const char* name, float x);

    // The prestige confirmation this screen opened, while it is open.
    engine::Weak<engine::ui::Widget> prestigeDialog_;
};
