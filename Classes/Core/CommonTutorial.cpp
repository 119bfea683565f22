// The tutorial's dialogs and the pointer arrows.
//
// Each dialog's OK advances the tutorial; the home and class screens open
// the steps that follow the player's own actions. Delayed steps run as
// actions on this layer, so they end with the scene.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "Core/Amount.h"
#include "Core/Common.h"
#include "Core/FindNode.h"
#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "Native/GoogleAnalytics.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/armature.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/action.h"
#include "engine/ui/layout_reader.h"

namespace {

const char* const kTutorialLayout = "cocostudio/DialogTutorial.json";
const char* const kArrowSheet = "cocostudio/animation/ArrowAnimation0.plist";
const char* const kArrowData = "cocostudio/animation/ArrowAnimation.ExportJson";
const char* const kArrowArmature = "ArrowAnimation";
// Added in full to both saved counts when step 8 is confirmed.
const int64_t kTutorialGift = 1500;

using TouchType = engine::ui::Widget::TouchEventType;

using find_node::findAs;

// Compares with the maximum less the gift before adding, because signed overflow is undefined in
// C++. A count of 200 gives 1700, while one less than 1500 below the maximum gives the maximum.
int64_t plusGift(int64_t value) {
    if (value > std::numeric_limits<int64_t>::max() - kTutorialGift)
        return std::numeric_limits<int64_t>::max();
    return value + kTutorialGift;
}

// Adds a new arrow to the parent at the shared tag and z; nothing without a parent or data.
void addArrow(engine::Node* parent, float rotation, const engine::Vec2& position) {
    if (!parent) return;
    engine::Ref<engine::Armature> arrow = Common::getArrowAnimation(rotation);
    if (!arrow) return;
    arrow->setPosition(position);
    parent->addChild(arrow, Common::z_order::overlay, Common::node_tag::arrow);
}

}  // namespace

// Registers the sprite sheet and the armature data before create, which looks the armature up by
// name. Gives null when the armature can't be made, so callers check, as addArrow does.
engine::Ref<engine::Armature> Common::getArrowAnimation(float rotation) {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kArrowSheet);
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(kArrowData);
    engine::Ref<engine::Armature> arrow = engine::Armature::create(kArrowArmature);
    if (!arrow) return nullptr;
    arrow->setName("arrowAnimation");
    // Index 0 exists only when the data holds at least one movement; without one the arrow is
    // returned unplayed.
    if (arrow->getAnimation()->getMovementCount() > 0) arrow->getAnimation()->playWithIndex(0);
    arrow->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    arrow->setRotation(rotation);
    return arrow;
}

bool Common::tutorialHoldsDialogs() const {
    if (tutorialStepPending_) return true;
    // The newest tutorial dialog's OK: enabled until it is tapped, gone with its dialog.
    engine::ui::Button* ok = btnOk.get();
    return ok && ok->isEnabled();
}

void Common::createTutorialDialog(int step) {
    // The step that was due is here.
    tutorialStepPending_ = false;
    engine::Ref<engine::ui::Widget> root =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonFile(kTutorialLayout);
    dialog = root;
    positionFillDefference(root);
    engine::ui::Widget* panel = findAs<engine::ui::Widget>(root, "imgDialog");
    imgDialog = panel;
    engine::ui::Button* ok = findAs<engine::ui::Button>(panel, "btnOk");
    btnOk = ok;
    if (!panel || !ok) engine::log("createTutorialDialog: %s lacks imgDialog or btnOk", kTutorialLayout);

    const std::string key = "dialog_text" + std::to_string(step);
    const std::string text = engine::lookup(settings, {"tutorial", key}).asString();
    if (panel) {
        const engine::Size size = panel->getContentSize();
        const float raise = (step == 4 || step == 6) ? 172.f : 120.f;
        engine::Ref<engine::Label> label =
            makeLabel(text, 25, {0.5f, 1.f}, {size.width / 2, size.height / 2 + raise},
                      engine::TextHAlignment::CENTER, engine::Color3B::BLACK, size.width - 50);
        if (label) {
            label->setName("tutorialText");
            label->setLineHeight(GameManager::getInstance()->platform == 1 ? 56.f : 36.f);
            if (step == 10) label->setVisible(false);
            panel->addChild(label);
        }
    }

    if (step == 1) {
        const engine::Size size = root->getContentSize();
        addArrow(root, 0, engine::Vec2(size.width / 2, size.height - 150));
    }
    if (step == 10 && panel) {
        engine::Ref<engine::Sprite> picture = engine::Sprite::createWithSpriteFrameName("ed_clear.png");
        if (picture) {
            const engine::Size size = panel->getContentSize();
            picture->setName("edClear");
            picture->setAnchorPoint(engine::Vec2(0.5f, 0.f));
            picture->setPosition(engine::Vec2(size.width / 2, size.height / 2));
            panel->addChild(picture, 2, node_tag::dialog_picture);
        }
    }

    if (ok)
        ok->addTouchEventListener([this, step](engine::RefCounted* sender, TouchType type) {
            tutorialOkEvent(sender, type, step);
        });

    addChild(root, z_order::dialog, node_tag::dialog);
    showDialog();
}

// Closes the confirmed dialog and runs what follows its step. Steps 1, 4, 6 and 7 lead to the next
// dialog after a delay, 2 and 5 save progress and point an arrow at what to tap, 8 pays the gift
// and 10 opens the reincarnation dialog.
void Common::tutorialOkEvent(engine::RefCounted* sender, TouchType type, int step) {
    // The listener is also called for the other phases of a touch; acting on those would run the
    // step more than once per tap.
    if (type != TouchType::ENDED) return;
    Sounds::playSE(22);
    // The tapped button and its own dialog: a dialog opened over this one
    // has its own OK.
    auto* button = dynamic_cast<engine::ui::Button*>(sender);
    // Disabled before the dialog is hidden, so a second tap can't repeat the step; at step 8 that
    // would pay the gift twice.
    if (button) button->setEnabled(false);
    hideDialogOf(button);
    tutorialStep_ = step;
    switch (step) {
        case 1:
            openTutorialDialogLater([this] { createTutorialDialog(2); });
            break;
        case 2:
            store->setIntegerForKey("tutorial_progress", 2);
            store->flush();
            addArrow(imgSquare.get(), 180, engine::Vec2(588, -15));
            break;
        case 4:
            openTutorialDialogLater([this] { createTutorialDialog(5); });
            break;
        case 5:
            store->setIntegerForKey("tutorial_progress", 5);
            store->flush();
            addArrow(footer.get(), 180, engine::Vec2(195, 170));
            releasingClass = 0;
            // Only this tab opens at step 5; tutorialGift enables all four.
            if (engine::ui::Button* chara = btnChara.get()) chara->setEnabled(true);
            break;
        case 6:
            openTutorialDialogLater([this] { createTutorialDialog(7); });
            break;
        case 7:
            openTutorialDialogLater([this] { createTutorialDialog(8); });
            break;
        case 8:
            tutorialGift();
            break;
        case 10:
            openTutorialDialogLater([this] {
                createReincarnationDialog(settingText({"dialog", "reincarnation_header"}),
                                          settingText({"dialog", "reincarnation_center1"}),
                                          settingText({"dialog", "reincarnation_red"}));
            });
            break;
        default:  // 3 and 9 end with the dialog
            break;
    }
}

// Runs open half a second later and keeps tutorialStepPending_ true in between. The callback holds
// its own copy of open, because the caller's temporary is gone by then.
void Common::openTutorialDialogLater(const std::function<void()>& open) {
    tutorialStepPending_ = true;
    runAction(
        engine::Sequence::create({engine::DelayTime::create(0.5f), engine::CallFunc::create([this, open] {
                                      // Cleared first, so that code run by open no longer sees a
                                      // step as pending.
                                      tutorialStepPending_ = false;
                                      open();
                                  })}));
}

// Saves step 8, pays the gift, enables the tabs and ends the tutorial at once, leaving only the
// story for later.
void Common::tutorialGift() {
    store->setIntegerForKey("tutorial_progress", 8);
    store->flush();

    // Both counts are saved as text and start from 0 when missing. They get the same gift, so 200
    // and 900 become 1700 and 2400.
    const int64_t current = amount::readInteger(store->getStringForKey("current_count", "0"));
    const int64_t total = amount::readInteger(store->getStringForKey("total_count", "0"));
    store->setStringForKey("current_count", amount::fromInt64(plusGift(current)));
    store->setStringForKey("total_count", amount::fromInt64(plusGift(total)));
    store->flush();

    for (engine::ui::Button* tab : {btnHome.get(), btnChara.get(), btnShop.get(), btnRecord.get()})
        if (tab) tab->setEnabled(true);

    ext::GoogleAnalytics::trackEvent("RESULT", "END", "チュートリアル", 0);

    // The tabs are open now, so the player may leave before the delay runs:
    // the tutorial ends here, only the first story waits for the delay (it
    // ends with this scene). Ended later, a scene change left it at step 8
    // for good, on a footer whose tabs every new scene disables.
    finishTutorial();
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { scenarioStart(1, 2); })}));
}

// Resets the step to 0 and sets the end flag before a single flush, so both are written out
// together.
void Common::finishTutorial() {
    store->setIntegerForKey("tutorial_progress", 0);
    store->setBoolForKey("tutorial_end", true);
    store->flush();
}
