// The sound panel's music and effect switches, and the prestige button.
#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "Scenes/RecordScene.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/sprite.h"

using engine::ui::Widget;

namespace {

const engine::Color3B kDisabledTint(100, 100, 100);

}  // namespace

// Pressed and disabled use the same picture as normal, so the switch changes its look only with
// its state. Each of the three gets a sprite of its own, since a node can hang under only one
// parent. A null item is ignored, which covers a switch that was never built.
void RecordScene::setSoundEnableButton(engine::MenuItemSprite* item, bool on) {
    if (!item) return;
    const char* frame = on ? "volume_on.png" : "volume_off.png";
    item->setNormalImage(engine::Sprite::createWithSpriteFrameName(frame));
    item->setSelectedImage(engine::Sprite::createWithSpriteFrameName(frame));
    item->setDisabledImage(engine::Sprite::createWithSpriteFrameName(frame));
}

// The item is created without pictures and dressed by setSoundEnableButton, so the first look and
// later changes come from the same place. The callback holds a bare pointer to the scene, so the
// item must not be used after the scene is gone.
engine::Ref<engine::MenuItemSprite> RecordScene::makeSwitch(bool on,
                                                            void (RecordScene::*handler)(engine::RefCounted*),
                                                            const char* name, float x) {
    engine::Ref<engine::MenuItemSprite> item = engine::MenuItemSprite::create(
        nullptr, nullptr, [this, handler](engine::RefCounted* sender) { (this->*handler)(sender); });
    setSoundEnableButton(item, on);
    item->setName(name);
    item->setPosition(engine::Vec2(x, 245));
    return item;
}

// Builds captions and switches on one line at height 245, which makeSwitch repeats as its own
// constant; moving the line means changing both. Without the panel nothing is built and the switch
// pointers stay empty.
void RecordScene::setSoundPanel() {
    Widget* panel = soundPanel.get();
    if (!panel) return;
    GameManager* game = GameManager::getInstance();
    const float lineHeight = static_cast<float>(getLineHeight(20));
    const std::pair<const char*, float> captions[] = {{"BGM", 100.f}, {"SE", 370.f}};
    for (const auto& [text, x] : captions) {
        engine::Ref<engine::Label> caption = makeLabel(
            text, 30, {0.5f, 0.5f}, {x, 245}, engine::TextHAlignment::CENTER, engine::Color3B::BLACK);
        if (!caption) continue;
        caption->setLineHeight(lineHeight);
        // Compared as a string because text is a plain character pointer, and == on two of those
        // would compare addresses.
        caption->setName(std::string(text) == "BGM" ? "bgmLabel" : "seLabel");
        panel->addChild(caption);
    }

    engine::Ref<engine::MenuItemSprite> bgm =
        makeSwitch(game->isBgmEnable(), &RecordScene::onBGM, "bgmSwitch", 210);
    engine::Ref<engine::MenuItemSprite> se =
        makeSwitch(game->isSeEnable(), &RecordScene::onSE, "seSwitch", 470);
    // The members are weak, so the local references keep the items alive until the menu has taken
    // them.
    bgmSwitch = bgm;
    seSwitch = se;
    engine::Ref<engine::Menu> menu = engine::Menu::createWithArray({bgm.get(), se.get()});
    menu->setName("soundMenu");
    // With the menu at the origin, the switches' positions are panel coordinates, the same as the
    // captions'.
    menu->setPosition(engine::Vec2(0, 0));
    panel->addChild(menu);
}

// The old state is read before the flag is flipped, because the sound calls and the picture are
// both chosen from it.
void RecordScene::onBGM(engine::RefCounted*) {
    engine::log("SettingDialog::onBGM");
    GameManager* game = GameManager::getInstance();
    const bool wasOn = game->isBgmEnable();
    game->setBgmEnable(!wasOn);
    if (wasOn) {
        Sounds::stopBgm();
    } else {
        Sounds::playSE(21);
        Sounds::playBgm(1, true);
    }
    setSoundEnableButton(bgmSwitch.get(), !wasOn);
}

void RecordScene::onSE(engine::RefCounted*) {
    GameManager* game = GameManager::getInstance();
    const bool wasOn = game->isSeEnable();
    game->setSeEnable(!wasOn);
    // Heard only when effects are switched on, and called after the flag is stored, so the effect
    // is requested with effects already enabled.
    if (!wasOn) Sounds::playSE(21);
    setSoundEnableButton(seSwitch.get(), !wasOn);
}

// ---- prestige ----

void RecordScene::onEnterTransitionDidFinish() {
    Common::onEnterTransitionDidFinish();
    engine::ui::Button* button = btnNewGame.get();
    if (!button) return;
    // The button is wired or greyed once, from the flag as it stands now; newGameEvent reads the
    // flag again at each tap, since it can go while the screen is open.
    if (store->getBoolForKey("reincarnation_possible", false)) {
        button->addTouchEventListener(
            [this](engine::RefCounted* sender, Widget::TouchEventType type) { newGameEvent(sender, type); });
    } else {
        button->setEnabled(false);
        button->setColor(kDisabledTint);
    }
}

void RecordScene::newGameEvent(engine::RefCounted*, Widget::TouchEventType type) {
    // The listener is called for each phase of a touch; only the lifted finger counts, so one tap
    // asks once.
    if (type != Widget::TouchEventType::ENDED) return;
    // One confirmation at a time; after a confirmed reset the flag is gone
    // and the screen is on its way out.
    if (prestigeDialog_.get()) return;
    if (!store->getBoolForKey("reincarnation_possible", false)) return;
    Sounds::playSE(21);
    // Only the middle text depends on the ending flag; the header and the red line are the same in
    // both cases.
    const bool trueEnding = store->getBoolForKey("show_TrueEnding", false);
    createReincarnationDialog(
        settingText({"dialog", "reincarnation_header"}),
        settingText({"dialog", trueEnding ? "reincarnation_center2" : "reincarnation_center1"}),
        settingText({"dialog", "reincarnation_red"}));
    // Has to follow the call above, which leaves the new dialog in Common's dialog member. The
    // reference is weak, so it empties by itself when the dialog is destroyed and the button works
    // again.
    prestigeDialog_ = dialog;
}
