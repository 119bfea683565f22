// The prestige reset and the Yes/No dialogs of the base layer: the prestige
// confirmation here, the two store promotions in CommonPromo.cpp.
#include <climits>
#include <cstdint>
#include <string>

#include "Core/Amount.h"
#include "Core/Common.h"
#include "Core/FindNode.h"
#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "Native/GoogleAnalytics.h"
#include "Native/LobiInterface.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/scene/director.h"
#include "engine/scene/transition.h"
#include "engine/ui/layout_reader.h"

namespace {

using find_node::childButton;

// The prestige dialog and the store-page dialogs are all built from this layout.
const char* const kDialogLayout = "cocostudio/DialogNormal.json";

using TouchType = engine::ui::Widget::TouchEventType;

// Classes in play after r resets: 8, 9, 10, 11, then 12.
int classesInPlay(int resets) {
    // A damaged negative count is treated like no reset. Two resets give 10; from the fourth on it
    // stays at 12, the highest class number that reincarnation() clears.
    if (resets <= 0) return 8;
    if (resets <= 3) return 8 + resets;
    return 12;
}

// The production level a reset lifts to: at least 5, one more from 5 to 7.
int levelAfterReset(int level) {
    // Levels up to 4 all become 5, 7 becomes 8, and 8 or more stays as it is, so repeated resets
    // stop lifting the level at 8.
    if (level <= 4) return 5;
    if (level <= 7) return level + 1;
    return level;
}

}  // namespace

// Starts the game over but does not touch "total_count", "highest_count", "raid_count" or the
// records of past raids. The store is written and flushed before the new home scene is created, so
// that scene finds the reset values.
void Common::reincarnation() {
    store->setStringForKey("current_count", "0");
    amount::setNumber("fecundity", 0.0);
    for (int n = 1; n <= 12; ++n) {
        store->setIntegerForKey(engine::format("class%02d_count", n), 0);
        store->setIntegerForKey(engine::format("class%02d_level", n), 1);
        store->setBoolForKey(engine::format("class%02d_item", n), false);
    }
    store->setBoolForKey("raid_now", false);
    store->setIntegerForKey("raid_attack", 5);
    // Zero means "not armed" to armRaidTimer, which then starts a fresh wait instead of counting
    // from an old moment.
    store->setIntegerForKey("raid_schedule", 0);
    store->setIntegerForKey("raid_schedule_time", 0);
    const int64_t now = engine::Clock::now();
    // The clock gives 64 bits and the store takes an int, so a time too large is capped rather
    // than cut to a wrong value.
    store->setIntegerForKey("game_start_time", now > INT_MAX ? INT_MAX : static_cast<int>(now));
    const int previous = store->getIntegerForKey("reincarnation", 0);
    // Stays at the largest int, where adding one would overflow.
    const int resets = previous < INT_MAX ? previous + 1 : INT_MAX;
    store->setIntegerForKey("reincarnation", resets);
    store->setBoolForKey("reincarnation_possible", false);
    store->setIntegerForKey("reincarnation_cnt", classesInPlay(resets));
    store->setIntegerForKey("fecundity_level",
                            levelAfterReset(store->getIntegerForKey("fecundity_level", 0)));
    store->flush();

    LobiInterface::sendReincarnationRanking();
    // Without a home scene to create, the reset is stored all the same and the present scene stays
    // on screen.
    if (hasSceneFactory(scene_id::home)) {
        // The new scene's constructor reads the scene id.
        GameManager::getInstance()->sceneId = scene_id::home;
        engine::Ref<engine::Scene> home = createTabScene(scene_id::home);
        if (home)
            engine::Director::getInstance()->replaceScene(
                engine::TransitionFade::create(2.0f, home, engine::Color3B::BLACK));
    } else {
        createTabScene(scene_id::home);  // logs the missing scene
    }
    ext::GoogleAnalytics::trackEvent("RESULT", "転生", engine::format("%02d回", resets), 0);
}

// ---- the shared Yes/No shape ----

engine::Ref<engine::ui::Widget> Common::buildYesNoDialog() {
    // Returns a dialog that is loaded but not yet on screen, or null when the layout does not
    // load. The caller binds the buttons, adds the labels, adds the root as a child and calls
    // showDialog. Use imgDialog, btnYes and btnNo for the new dialog only after this call.
    replaceOpenDialog();
    engine::Ref<engine::ui::Widget> root =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonFile(kDialogLayout);
    if (!root) {
        engine::log("Yes/No dialog: no %s", kDialogLayout);
        return nullptr;
    }
    adoptNormalDialog(root);
    // The dialog is to be answered with Yes or No, so the close button is hidden.
    if (engine::ui::Button* close = btnClose.get()) close->setVisible(false);
    return root;
}

// The position is the middle of the text's lower edge, because the anchor is {0.5, 0}. The label
// is 50 narrower than the panel: 450 in a panel 500 wide. The first line height is for platform 1,
// the second for the others.
void Common::addDialogLabel(const std::string& text, int size, const engine::Color3B& color,
                            float lineHeight1, float lineHeightOther, const engine::Vec2& position) {
    engine::ui::Widget* panel = imgDialog.get();
    if (!panel) return;
    engine::Ref<engine::Label> label =
        makeLabel(text, size, {0.5f, 0.f}, position, engine::TextHAlignment::CENTER, color,
                  panel->getContentSize().width - 50);
    if (!label) return;
    label->setLineHeight(GameManager::getInstance()->platform == 1 ? lineHeight1 : lineHeightOther);
    panel->addChild(label);
}

// Gives both buttons the same ending and Yes an action on top. The listeners hold copies of onYes
// and answer, since this call is long over when a tap comes.
void Common::bindYesNo(const std::function<void()>& onYes) {
    // The tapped button's own dialog, not the slot's: a tutorial step that a
    // game event opened may have taken the slot over this dialog.
    auto answer = [this](engine::RefCounted* sender) {
        auto* pressed = dynamic_cast<engine::ui::Button*>(sender);
        // One answer per dialog: the other button goes dead too, so a late
        // tap during the fade neither undoes nor repeats the decision.
        if (engine::Node* panel = pressed ? pressed->getParent() : nullptr) {
            for (const char* name : {"btnYes", "btnNo"})
                if (auto* button = childButton(panel, name)) button->setEnabled(false);
        }
        dialogBusy = false;
        hideDialogOf(pressed);
    };
    if (engine::ui::Button* yes = btnYes.get()) {
        yes->addTouchEventListener([this, onYes, answer](engine::RefCounted* sender, TouchType type) {
            if (type != TouchType::ENDED) return;
            Sounds::playSE(21);
            // The dialog is answered first, because onYes may replace the whole scene, as
            // reincarnation() does.
            answer(sender);
            if (onYes) onYes();
        });
    }
    if (engine::ui::Button* no = btnNo.get()) {
        no->addTouchEventListener([answer](engine::RefCounted* sender, TouchType type) {
            if (type != TouchType::ENDED) return;
            Sounds::playSE(22);
            answer(sender);
        });
    }
}

// Only opens the question: nothing is reset until Yes is tapped, and no dialog appears while the
// tutorial holds dialogs back.
void Common::createReincarnationDialog(const std::string& heading, const std::string& body,
                                       const std::string& warning) {
    if (tutorialHoldsDialogs()) return;
    engine::Ref<engine::ui::Widget> root = buildYesNoDialog();
    if (!root) return;
    root->setName("reincarnationDialog");
    bindYesNo([this] { reincarnation(); });
    if (engine::ui::Widget* panel = imgDialog.get()) {
        const engine::Size size = panel->getContentSize();
        // Heading and body are measured from the panel's top, the warning from its bottom. In a
        // panel 600 high the heading stands at 520, the body at 380 and the warning at 150.
        addDialogLabel(heading, 30, engine::Color3B::BLACK, 52, 39,
                       engine::Vec2(size.width / 2, size.height - 80));
        addDialogLabel(body, 24, engine::Color3B::BLACK, 51, 31,
                       engine::Vec2(size.width / 2, size.height - 220));
        addDialogLabel(warning, 22, engine::Color3B(255, 0, 0), 51, 28, engine::Vec2(size.width / 2, 150));
    }
    addChild(root, z_order::dialog, node_tag::dialog);
    showDialog();
}
