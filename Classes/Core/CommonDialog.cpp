// The open dialog's machinery: fades, the message dialog, the level-up
// celebration, the not-enough shake and the pay-with-points confirmation.
#include <string>

#include "Core/Common.h"
#include "Core/FindNode.h"
#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "engine/base/log.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/notification_center.h"
#include "engine/ui/layout_reader.h"

namespace {

// Builds the scene's dialog and the confirmation that can lie above it, both from the same layout.
// A confirmation records the open dialog and the pending offer when it is created; a scheduled
// watch and a last check after the Yes fade compare that record with the live state and drop the
// confirmation once they differ. An accepted answer leaves as a NotificationCenter post named by
// its kind, so the observers of that name carry it out. The celebration and the shake animate the
// panel of the open dialog and clear dialogBusy from their callbacks.
const char* const kDialogLayout = "cocostudio/DialogNormal.json";
// The key pairs schedule with unschedule; both must use the same string or the watch would outlive
// its confirmation.
const char* const kConfirmWatch = "confirmDialogWatch";

using TouchType = engine::ui::Widget::TouchEventType;

using find_node::findAs;

}  // namespace

// Expects adoptNormalDialog to have set the member. Opacity drops to 0 before the fade starts, so
// the dialog is not drawn at full strength first.
void Common::showDialog() {
    engine::ui::Widget* root = dialog.get();
    if (!root) return;
    root->setOpacity(0);
    root->runAction(engine::FadeIn::create(0.1f));
}

// The text sits 20 above the panel's middle and is kept 100 narrower than the panel: a panel of
// 600 by 400 gives position (300, 220) and width 500.
void Common::addMessageLabel(engine::ui::Widget* panel, const std::string& message) {
    if (!panel) return;
    const engine::Size size = panel->getContentSize();
    engine::Ref<engine::Label> label =
        makeLabel(message, 28, {0.5f, 0.5f}, {size.width / 2, size.height / 2 + 20},
                  engine::TextHAlignment::CENTER, engine::Color3B::BLACK, size.width - 100);
    if (!label) return;
    label->setLineHeight(GameManager::getInstance()->platform == 1 ? 52.f : 36.f);
    label->setName("messageLabel");
    panel->addChild(label);
}

// Points the dialog members at a freshly loaded layout and returns its panel; adding the root to
// the scene is left to the caller. From here on an older dialog that is still fading can't be
// reached through these members, which is why hideDialogOf starts from the pressed button instead.
engine::ui::Widget* Common::adoptNormalDialog(const engine::Ref<engine::ui::Widget>& root) {
    dialog = root;
    positionFillDefference(root);
    engine::ui::Widget* panel = findAs<engine::ui::Widget>(root, "imgDialog");
    imgDialog = panel;
    btnClose = findAs<engine::ui::Button>(panel, "btnClose");
    imgLabel = findAs<engine::ui::Widget>(panel, "imgLabel");
    btnYes = findAs<engine::ui::Button>(panel, "btnYes");
    btnNo = findAs<engine::ui::Button>(panel, "btnNo");
    return panel;
}

// Removes at once, without a fade, so the dialog tag is free for the caller's next dialog. With no
// dialog under the tag, the confirmation and chargesDialogItem stay as they are.
void Common::replaceOpenDialog() {
    if (getChildByTag(node_tag::dialog)) {
        // The dialog it replaces is gone, and with it its confirmation.
        removeConfirmDialog();
        chargesDialogItem = 0;
        removeChildByTag(node_tag::dialog, true);
    }
}

void Common::bindHideDialog(engine::ui::Button* button) {
    if (!button) return;
    button->addTouchEventListener([this](engine::RefCounted* sender, TouchType type) {
        if (type != TouchType::ENDED) return;
        Sounds::playSE(22);
        auto* pressed = dynamic_cast<engine::ui::Button*>(sender);
        // Disabled before the fade begins, so a second tap within the 0.1 seconds can't start
        // another hide.
        if (pressed) pressed->setEnabled(false);
        hideDialogOf(pressed);
    });
}

// A dialog that only informs: Yes and No are hidden and the close button is the way out. The scene
// owns the root after addChild; the local reference ends with this method.
void Common::createNormalDialog(const std::string& message) {
    engine::Ref<engine::ui::Widget> root =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonFile(kDialogLayout);
    engine::ui::Widget* panel = adoptNormalDialog(root);
    if (engine::ui::Button* yes = btnYes.get()) yes->setVisible(false);
    if (engine::ui::Button* no = btnNo.get()) no->setVisible(false);
    addMessageLabel(panel, message);
    bindHideDialog(btnClose.get());
    addChild(root, z_order::dialog, node_tag::dialog);
    showDialog();
}

void Common::hideDialog() {
    // Reset ahead of the null check, so the charges state and the confirmation are cleared even
    // when no dialog is left. The dialog node itself stays a child, and can still be found by its
    // tag, until the fade ends.
    chargesDialogItem = 0;
    removeConfirmDialog();
    engine::ui::Widget* root = dialog.get();
    if (!root) return;
    root->runAction(
        engine::Sequence::create({engine::FadeOut::create(0.1f), engine::RemoveSelf::create(true)}));
}

// Climbs from a node to the ancestor that is a direct child of this scene. A button inside
// imgDialog gives the dialog's root; a node whose chain of parents ends before reaching this scene
// gives null, as does null itself.
engine::Node* Common::dialogOf(engine::Node* member) const {
    engine::Node* own = member;
    while (own && own->getParent() != this) own = own->getParent();
    return own;
}

// Closes the dialog the member belongs to, which need not be the current one. Null falls back to
// the current dialog.
void Common::hideDialogOf(engine::Node* member) {
    if (!member) {
        hideDialog();
        return;
    }
    engine::Node* own = dialogOf(member);
    if (!own) return;  // its dialog is gone already
    if (own == dialog.get()) {
        hideDialog();
        return;
    }
    // An older dialog fades out alone: the confirmation and chargesDialogItem belong to the
    // current dialog and must survive this.
    own->runAction(
        engine::Sequence::create({engine::FadeOut::create(0.1f), engine::RemoveSelf::create(true)}));
}

// Swaps the open dialog for a message: the new one is created when the old one has faded, or
// immediately if none is open. The message is captured by value because the caller's string may be
// gone by then.
void Common::hideDialog(const std::string& message) {
    removeConfirmDialog();
    engine::ui::Widget* root = dialog.get();
    if (!root) {
        createNormalDialog(message);
        return;
    }
    engine::Weak<engine::ui::Widget> closing(root);
    root->runAction(engine::Sequence::create(
        {engine::FadeOut::create(0.1f), engine::CallFunc::create([this, closing, message] {
             // Copies first: removing the node ends this action.
             const std::string text = message;
             engine::Weak<engine::ui::Widget> node = closing;
             Common* self = this;
             // The old node leaves before the new one is added, so the two never share the dialog
             // tag.
             if (engine::ui::Widget* old = node.get()) old->removeFromParentAndCleanup(true);
             self->createNormalDialog(text);
         })}));
}

// ---- the confirmation ----

Common::PendingOffer Common::currentOffer() const {
    // Copies the live pending fields by value. createConfirmDialog keeps one such copy and
    // confirmationIsCurrent compares it with a new one, so a field has to be copied here to count
    // in that comparison.
    PendingOffer offer;
    offer.key = pendingKey;
    offer.item = pendingItem;
    offer.row = pendingRow;
    offer.price = pendingPrice;
    offer.klass = pendingClass;
    offer.level = pendingLevel;
    offer.previousLevel = previousLevel;
    offer.production = productionEntry;
    return offer;
}

// Turns false as soon as No is accepted, although the node is still fading out on screen.
bool Common::hasConfirmDialog() const { return static_cast<bool>(confirmDialog_); }

bool Common::confirmationIsCurrent() const {
    engine::ui::Widget* confirmation = confirmDialog_.get();
    if (!confirmation || confirmation->getParent() != this) return false;
    // The dialog it confirms must still be the open one, in this scene.
    engine::ui::Widget* confirmed = confirmedDialog_.get();
    // If the confirmed dialog has been destroyed and no other is open, both pointers are null and
    // the next comparison would pass; the flag catches that case.
    if (confirmsDialog_ && !confirmed) return false;
    if (dialog.get() != confirmed) return false;
    if (confirmed && confirmed->getParent() != this) return false;
    return currentOffer() == confirmedOffer_;
}

// Can be called with no confirmation open. It leaves confirmsDialog_ and confirmedOffer_ as they
// were, since they are read only while confirmDialog_ is set.
void Common::removeConfirmDialog() {
    unschedule(kConfirmWatch);
    // The strong reference keeps the node alive through its removal, while the members are already
    // cleared.
    engine::Ref<engine::ui::Widget> confirmation = confirmDialog_.lock();
    confirmDialog_.reset();
    confirmedDialog_.reset();
    if (confirmation && confirmation->getParent()) confirmation->removeFromParentAndCleanup(true);
}

// Keeps running during the Yes fade too, so an offer that changes in that time takes the
// confirmation down before the answer is posted.
void Common::watchConfirmDialog(float) {
    if (!confirmationIsCurrent()) {
        engine::log("confirmation dropped: the offer it confirms is gone");
        removeConfirmDialog();
    }
}

// Uses local pointers instead of adoptNormalDialog, so that dialog, btnYes and the other members
// go on naming the dialog underneath. The kind is captured by value and later becomes the name of
// the posted notification.
void Common::createConfirmDialog(const std::string& message, const std::string& kind) {
    removeConfirmDialog();
    engine::Ref<engine::ui::Widget> root =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonFile(kDialogLayout);
    root->setName("confirmDialog");
    positionFillDefference(root);
    engine::ui::Widget* panel = findAs<engine::ui::Widget>(root, "imgDialog");
    // Without a close button, Yes and No are the only answers a tap can give.
    if (engine::ui::Button* close = findAs<engine::ui::Button>(panel, "btnClose")) close->setVisible(false);
    engine::ui::Button* yes = findAs<engine::ui::Button>(panel, "btnYes");
    engine::ui::Button* no = findAs<engine::ui::Button>(panel, "btnNo");
    addMessageLabel(panel, message);
    if (yes) {
        yes->addTouchEventListener([this, kind](engine::RefCounted* sender, TouchType type) {
            if (type == TouchType::ENDED) confirmYes(dynamic_cast<engine::ui::Button*>(sender), kind);
        });
    }
    if (no) {
        no->addTouchEventListener([this](engine::RefCounted* sender, TouchType type) {
            if (type == TouchType::ENDED) confirmNo(dynamic_cast<engine::ui::Button*>(sender));
        });
    }
    // Touches that miss its buttons stop here, so nothing beneath acts.
    engine::Ref<engine::EventListenerTouchOneByOne> blocker = engine::EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    // Swallowing applies only to touches a listener has claimed, and returning true is the claim.
    blocker->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(blocker,
                                                                                                  root);

    addChild(root, z_order::confirm_dialog, node_tag::confirm_dialog);
    root->setOpacity(0);
    root->runAction(engine::FadeIn::create(0.1f));

    confirmDialog_ = root;
    confirmedDialog_ = dialog.get();
    // A null confirmedDialog_ could mean that none was open or that it has died since; this
    // records which.
    confirmsDialog_ = static_cast<bool>(confirmedDialog_);
    confirmedOffer_ = currentOffer();
    // Scheduled last, so the first check finds the whole record in place. An interval of 0 asks
    // for a check every frame.
    schedule([this](float dt) { watchConfirmDialog(dt); }, 0.f, kConfirmWatch);
}

// Only locks the buttons and starts the fade. confirmDialog_ stays set, because finishConfirmYes
// needs it for its check.
void Common::confirmYes(engine::ui::Button* yes, const std::string& kind) {
    engine::ui::Widget* root = confirmDialog_.get();
    if (!root || !yes) return;
    Sounds::playSE(22);
    // One answer per confirmation: a late tap on the other button would
    // undo or repeat the decision during the fade.
    yes->setEnabled(false);
    if (auto* no = findAs<engine::ui::Button>(root, "btnNo")) no->setEnabled(false);
    root->runAction(
        engine::Sequence::create({engine::FadeOut::create(0.1f), engine::CallFunc::create([this, kind] {
                                      // finishConfirmYes removes the node whose action owns these
                                      // captures, so it must be given a local string that outlives
                                      // them.
                                      const std::string name = kind;
                                      Common* self = this;
                                      self->finishConfirmYes(name);
                                  })}));
}

// Checks the offer again because the fade took 0.1 seconds, in which the dialog or the price may
// have changed.
void Common::finishConfirmYes(const std::string& kind) {
    if (!confirmationIsCurrent()) {
        engine::log("confirmation dropped: the offer it confirms is gone");
        removeConfirmDialog();
        return;
    }
    // Locks the buttons of the dialog underneath by kind: "getItem" and "classEvolution" disable
    // both action and heart, "useCharges", "getBoost" and "defenseHeart" disable neither, and
    // other kinds disable the heart alone.
    if (kind == "classEvolution" || kind == "getItem")
        if (engine::ui::Button* action = btnAction.get()) action->setEnabled(false);
    if (kind != "useCharges" && kind != "getBoost" && kind != "defenseHeart")
        if (engine::ui::Button* heart = btnHeart.get()) heart->setEnabled(false);
    // Cleared before the post, so an observer that opens a new confirmation doesn't have it
    // removed here.
    removeConfirmDialog();
    engine::NotificationCenter::getInstance()->post(kind);
}

// Declining posts nothing and leaves the dialog underneath as it was.
void Common::confirmNo(engine::ui::Button* no) {
    engine::ui::Widget* root = confirmDialog_.get();
    if (!root || !no) return;
    Sounds::playSE(22);
    no->setEnabled(false);
    if (auto* yes = findAs<engine::ui::Button>(root, "btnYes")) yes->setEnabled(false);
    // The fade is the confirmation's last act; it no longer watches the offer.
    unschedule(kConfirmWatch);
    // The members let go now, but the scene still owns the node, so root stays valid for the fade.
    confirmDialog_.reset();
    confirmedDialog_.reset();
    root->runAction(
        engine::Sequence::create({engine::FadeOut::create(0.1f), engine::RemoveSelf::create(true)}));
}

// ---- celebration and shake ----

void Common::classEvolution(engine::Label* heading) {
    Sounds::playSE(23);
    engine::ui::Widget* panel = imgDialog.get();
    if (!panel) {
        engine::log("classEvolution: no open dialog");
        // No action will run in this case, so the flag has to be cleared here.
        dialogBusy = false;
        return;
    }
    // Picture and placeholder cross-fade over the same second; when both exist the flag is cleared
    // twice, which changes nothing.
    auto clearBusy = [this] { dialogBusy = false; };
    if (engine::Node* picture = panel->getChildByTag(node_tag::dialog_picture)) {
        picture->setVisible(true);
        picture->setOpacity(0);
        picture->runAction(engine::Sequence::create(
            {engine::FadeTo::create(1.0f, 255), engine::CallFunc::create(clearBusy)}));
    }
    if (engine::Node* placeholder = panel->getChildByTag(node_tag::no_chara)) {
        placeholder->setVisible(true);
        placeholder->setOpacity(255);
        placeholder->runAction(
            engine::Sequence::create({engine::FadeTo::create(1.0f, 0), engine::CallFunc::create(clearBusy)}));
    }
    engine::ui::Widget* plate = imgLabel.get();
    if (!plate) return;
    if (engine::Node* oldHeading = plate->getChildByTag(node_tag::dialog_text)) {
        engine::Weak<engine::ui::Widget> weakPlate(plate);
        oldHeading->runAction(
            engine::Sequence::create({engine::FadeOut::create(0.5f), engine::CallFunc::create([weakPlate] {
                                          // Removing the heading ends this action and its
                                          // captures, so the weak pointer is copied to a local
                                          // first.
                                          engine::Weak<engine::ui::Widget> p = weakPlate;
                                          if (engine::ui::Widget* w = p.get())
                                              w->removeChildByTag(node_tag::dialog_text);
                                      })}));
    }
    if (heading) {
        const engine::Size size = plate->getContentSize();
        heading->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // Centred, then lowered by 5: a plate of 300 by 60 puts the heading at (150, 25).
        heading->setPosition(engine::Vec2(size.width / 2, size.height / 2 - 5));
        heading->setAlignment(engine::TextHAlignment::CENTER);
        heading->setColor(engine::Color3B::WHITE);
        heading->setWidth(size.width);
        heading->setOpacity(0);
        // The new heading has its own tag, so the removal by dialog_text half a second later takes
        // only the old one.
        plate->addChild(heading, 2, node_tag::dialog_heading);
        heading->runAction(engine::FadeIn::create(0.8f));
    }
}

// Shakes the panel for 0.32 seconds with the price in red, then turns the price black and clears
// dialogBusy.
void Common::canNotReleased() {
    if (!getChildByTag(node_tag::dialog)) return;
    engine::ui::Widget* panel = imgDialog.get();
    if (!panel) {
        dialogBusy = false;
        return;
    }
    engine::Weak<engine::ui::Widget> weakPanel(panel);
    // The moves are relative and add up to zero: a panel at x 100 goes to 125, 75 and back to 100.
    // Changing one step means changing the others, or the panel drifts.
    panel->runAction(engine::Sequence::create(
        {engine::MoveBy::create(0.08f, engine::Vec2(25, 0)),
         engine::MoveBy::create(0.16f, engine::Vec2(-50, 0)),
         engine::MoveBy::create(0.08f, engine::Vec2(25, 0)), engine::CallFunc::create([this, weakPanel] {
             engine::Weak<engine::ui::Widget> p = weakPanel;
             if (engine::ui::Widget* w = p.get())
                 if (engine::Node* price = w->getChildByTag(node_tag::dialog_price))
                     price->setColor(engine::Color3B::BLACK);
             dialogBusy = false;
             Sounds::playSE(24);
         })}));
    if (engine::Node* price = panel->getChildByTag(node_tag::dialog_price))
        price->setColor(engine::Color3B(255, 0, 0));
}

// ---- the unused Yes/No dialog ----

void Common::createDialog(int kind, const std::string& message) {
    engine::Ref<engine::ui::Widget> root =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonFile(kDialogLayout);
    engine::ui::Widget* panel = adoptNormalDialog(root);
    if (engine::ui::Button* close = btnClose.get()) close->setVisible(false);
    addMessageLabel(panel, message);
    if (engine::ui::Button* yes = btnYes.get()) {
        yes->addTouchEventListener([this, kind](engine::RefCounted* sender, TouchType type) {
            if (type != TouchType::ENDED || kind != 7) return;
            Sounds::playSE(22);
            auto* button = dynamic_cast<engine::ui::Button*>(sender);
            if (button) button->setEnabled(false);
            // Closing comes first, so the dialog's fade has started and its confirmation is gone
            // before reincarnation() runs.
            hideDialogOf(button);
            reincarnation();
        });
    }
    bindHideDialog(btnNo.get());
    addChild(root, z_order::dialog, node_tag::dialog);
    showDialog();
}
