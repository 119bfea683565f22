// Class items: one per class, multiplying that class's production once
// owned. Offered once a girl of the class has reached level 2; bought with
// love or with points.
#include <string>

#include "Core/Amount.h"
#include "Core/FindNode.h"
#include "Core/PointManager.h"
#include "Core/Reveal.h"
#include "Core/Sounds.h"
#include "Core/TextFormat.h"
#include "Scenes/ShopScene.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/action_interval.h"
#include "engine/ui/scroll_view.h"

using engine::ui::Button;
using engine::ui::Widget;

namespace {

using TouchType = Widget::TouchEventType;
const engine::Color3B kCoverTint(49, 29, 16);

using find_node::childButton;

// Key of the owned flag: class 7 gives "class07_item". The flag is a bool, so a class has its item
// or not; there is no count.
std::string itemKey(int classId) { return engine::format("class%02d_item", classId); }

// A sprite of the frame centred in the widget at z 1.
engine::Sprite* addCentred(Widget* widget, const std::string& frame, int tag) {
    // Returns null when the frame yields no sprite. The returned pointer does not own the sprite;
    // the widget holds it as a child, so it is valid only while it stays attached.
    engine::Ref<engine::Sprite> sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    const engine::Size size = widget->getContentSize();
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    sprite->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    widget->addChild(sprite, 1, tag);
    return sprite.get();
}

// Disables the button and shows its padlock. Nothing in this class-item code hides the padlock
// again, so a locked heart button stays locked until the dialog is built anew.
void showLock(Button* button) {
    if (!button) return;
    button->setEnabled(false);
    if (engine::Node* lock = button->getChildByName("imgLock")) lock->setVisible(true);
}

}  // namespace

int ShopScene::itemIconOffset(int letterCount) {
    // Each full group of four letters adds 2.7 units, each remaining letter 0.8, and a unit is 25.
    // Seven letters give q = 1 and r = 3: 5.1 * 25 = 127.5, cut to 127, and the integer division
    // by 2 returns 63.
    const int q = letterCount / 4;
    const int r = letterCount % 4;
    return static_cast<int>((0.3 * q + 2.4 * q + 0.8 * r) * 25) / 2;
}

// Rows are found by tag, so row 1 is the child tagged 5001, and k runs from 1 to 4 within a row.
// If the scroll view or the row does not exist, a null layout is passed on to childButton.
Button* ShopScene::classButton(int row, int k) const {
    engine::ui::ScrollView* scroll = scrollMain.get();
    engine::Node* line = scroll ? scroll->getChildByTag(kRowTagBase + row) : nullptr;
    engine::Node* layout = line ? line->getChildByName("layoutClass") : nullptr;
    return childButton(layout, engine::format("btnClass%02d", k));
}

void ShopScene::setBtnEvent(int row) {
    const int inPlay = store->getIntegerForKey("reincarnation_cnt", 0);
    for (int k = 1; k <= 4; ++k) {
        // Rows count from 0 and buttons from 1: row 2 and k = 3 give class 11. updateItemIcon
        // reverses this formula, so the two must stay in step.
        const int classId = 4 * row + k;
        const int girls = store->getIntegerForKey(engine::format("class%02d_count", classId), 0);
        const int level = store->getIntegerForKey(engine::format("class%02d_level", classId), 1);
        const bool owned = store->getBoolForKey(itemKey(classId), false);
        engine::log("*** count:%d level:%d haveItem:%d classId:%d ***", girls, level, owned ? 1 : 0, classId);
        Button* button = classButton(row, k);
        if (!button) {
            engine::log("ShopScene: row %d has no class button %d", row, k);
            continue;
        }
        if (classId > inPlay) button->setVisible(false);
        // A class without girls keeps the button as the layout made it: no icon is drawn and no
        // handler is attached.
        if (girls < 1) continue;

        // Clears icons from an earlier call, so a redraw does not stack sprites under the same
        // tags.
        button->removeAllChildren();
        const std::string icon = engine::format("%02ditem.png", classId);
        if (owned) {
            addCentred(button, icon, kIconTag);
            button->loadTextureNormal("box_on.png", engine::ui::TextureResType::PLIST);
        } else if (level < 2) {
            addCentred(button, "hatena2.png", kIconTag);
        } else {
            // For sale: the real icon is already in place but hidden, with the tinted question
            // mark over it. Both tags are needed later, when updateItemIcon uncovers the icon
            // after the purchase.
            if (engine::Sprite* hidden = addCentred(button, icon, kIconTag)) hidden->setVisible(false);
            if (engine::Sprite* cover = addCentred(button, "hatena2.png", kCoverTag))
                cover->setColor(kCoverTint);
            button->loadTextureNormal("box_on.png", engine::ui::TextureResType::PLIST);
        }
        button->addTouchEventListener([this, classId, row](engine::RefCounted*, TouchType type) {
            if (type != TouchType::ENDED) return;
            Sounds::playSE(21);
            engine::log("class%d:%d", classId, row);
            createItemDialog(classId, row);
        });
    }
}

void ShopScene::createItemDialog(int classId, int row) {
    if (!loadDialog("cocostudio/Dialog.json")) return;
    const bool owned = store->getBoolForKey(itemKey(classId), false);
    // Has to run before the dialog is presented: it chooses the state and binds the buttons that
    // classItemLove, getItem and applyClassItem work with later.
    setLabelItemDialog(classId, owned, row);

    Widget* panel = imgDialog.get();
    const engine::Size size = panel->getContentSize();
    engine::Ref<engine::Sprite> placeholder = engine::Sprite::createWithSpriteFrameName("no_chara.png");
    if (placeholder) {
        placeholder->setAnchorPoint(engine::Vec2(0.5f, 0));
        placeholder->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f + 10));
        // Placeholder and picture are both added in every state with opposite visibility, each
        // under its own tag. A purchase can thus swap them in the open dialog without building it
        // again.
        placeholder->setVisible(!owned);
        panel->addChild(placeholder, 2, node_tag::no_chara);
    }
    engine::Ref<engine::Sprite> picture =
        engine::Sprite::createWithSpriteFrameName(engine::format("%02d_item_on.png", classId));
    if (picture) {
        picture->setAnchorPoint(engine::Vec2(0.5f, 0));
        picture->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f + 20));
        picture->setVisible(owned);
        panel->addChild(picture, 2, node_tag::dialog_picture);
    }
    // Passing true makes the close button clear dialogBusy, which both purchase routes leave set
    // after a success. Otherwise the next class item dialog would ignore its purchase buttons.
    bindCloseButton(true);
    presentDialog();
}

void ShopScene::setLabelItemDialog(int classId, bool owned, int row) {
    Widget* panel = imgDialog.get();
    if (!panel) return;
    const engine::Size size = panel->getContentSize();
    const std::string id = std::to_string(classId);
    const int level = store->getIntegerForKey(engine::format("class%02d_level", classId), 1);
    enum class State { Locked, ForSale, Owned };
    // Ownership is tested first, so an owned item counts as Owned whatever the level. A class with
    // no stored level reads as level 1 and is Locked.
    const State state = owned ? State::Owned : level >= 2 ? State::ForSale : State::Locked;

    btnHeart = childButton(panel, "btnHeart");
    if (Button* heart = btnHeart.get()) heart->setVisible(false);

    const engine::Value& group = setting({"classes", id, "group"});
    // A class without a "group" entry takes the name stored under its entry "1" instead.
    const std::string className =
        group.isNull() ? settingText({"classes", id, "1", "name"}) : group.asString();
    const std::string description = formatText(
        settingText({"item", "class", "dialog_text3"}),
        {className, settingText({"common", "unit_power"}), setting({"item", "class", "mag"}).asDouble()});

    std::string title, priceLine, text;
    switch (state) {
        case State::Locked:
            title = settingText({"classes", "unknow"});
            text = formatText(settingText({"item", "class", "dialog_text1"}), {className});
            btnAction = childButton(panel, "btnBuy");
            if (Button* buy = btnAction.get()) {
                if (engine::Node* lock = buy->getChildByName("imgLock")) lock->setVisible(true);
                buy->setEnabled(false);
                buy->setVisible(true);
                // The heart button is hidden in this state, so the disabled buy button moves to
                // the middle of the panel.
                buy->setPositionX(size.width * 0.5f);
            }
            break;
        case State::ForSale: {
            title = settingText({"classes", "unknow"});
            // The love price is read from text into an int64, so it may be larger than an int. The
            // points price further down is a plain int.
            const int64_t release = amount::readInteger(settingText({"item", "class", id, "release"}));
            priceLine = formatText(settingText({"item", "class", "dialog_text2"}),
                                   {numberFormat(release, settingText({"common", "unit"}))});
            text = description;
            btnAction = childButton(panel, "btnBuy");
            if (Button* buy = btnAction.get()) {
                buy->addTouchEventListener([this, classId, row](engine::RefCounted*, TouchType type) {
                    if (type == TouchType::ENDED) classItemLove(classId, row);
                });
                buy->setVisible(true);
            }
            const int price = setting({"item", "class", id, "price"}).asInt();
            if (Button* heart = btnHeart.get()) {
                const engine::Size hs = heart->getContentSize();
                if (engine::Ref<engine::Label> points = makeLabel(
                        std::to_string(price), 35, {0, 0.5f}, {hs.width * 0.5f + 10, hs.height * 0.5f + 3},
                        engine::TextHAlignment::LEFT, engine::Color3B::BLACK)) {
                    points->setMaxLineWidth(hs.width);
                    heart->addChild(points, 2, node_tag::dialog_text);
                }
                // Too few points lock only the heart button; the love route stays open, as it
                // draws on a different balance.
                if (common::PointManager::getPoint() < price) showLock(heart);
                heart->setVisible(true);
                heart->addTouchEventListener(
                    [this, price, classId, row](engine::RefCounted*, TouchType type) {
                        if (type == TouchType::ENDED) classItemPoints(price, classId, row);
                    });
            }
            break;
        }
        case State::Owned:
            title = settingText({"item", "class", id, "name"});
            text = description;
            break;
    }

    if (Widget* plate = imgLabel.get()) {
        const engine::Size ps = plate->getContentSize();
        if (engine::Ref<engine::Label> heading =
                makeLabel(title, 25, {0.5f, 0.5f}, {ps.width * 0.5f, ps.height * 0.5f - 5},
                          engine::TextHAlignment::CENTER, engine::Color3B::WHITE)) {
            heading->setMaxLineWidth(ps.width);
            plate->addChild(heading, 2, node_tag::dialog_text);
        }
    }

    if (!priceLine.empty()) {
        if (engine::Ref<engine::Label> line =
                makeLabel(priceLine, 25, {0.5f, 1}, {size.width * 0.5f, size.height * 0.5f - 50},
                          engine::TextHAlignment::CENTER, engine::Color3B::BLACK)) {
            line->setLineHeight(static_cast<float>(getLineHeight(25)));
            line->setMaxLineWidth(size.width);
            panel->addChild(line, 2, node_tag::dialog_price);
            if (engine::Ref<engine::Sprite> icon =
                    engine::Sprite::createWithSpriteFrameName("love_icon.png")) {
                // An anchor x of 1.5 puts the whole icon left of its position, with its right edge
                // half an icon width away. On a panel 600 wide with a price line of seven letters,
                // that position is 300 - 63 = 237.
                icon->setAnchorPoint(engine::Vec2(1.5f, 0.8f));
                icon->setPosition(engine::Vec2(
                    size.width * 0.5f - static_cast<float>(itemIconOffset(line->getStringLength())),
                    size.height * 0.5f - 50));
                panel->addChild(icon, 0, node_tag::love_icon);
            }
        }
    }

    if (!text.empty()) {
        // Both texts hang from their top edge. Without a price line the body starts 50 below the
        // middle; with one it starts at 85, which leaves the price line its own 35 above it.
        if (engine::Ref<engine::Label> body =
                makeLabel(text, 25, {0.5f, 1},
                          {size.width * 0.5f, size.height * 0.5f - (priceLine.empty() ? 50.0f : 85.0f)},
                          engine::TextHAlignment::CENTER, engine::Color3B::BLACK)) {
            body->setLineHeight(static_cast<float>(getLineHeight(25)));
            body->setMaxLineWidth(size.width - 50);
            panel->addChild(body, 2, node_tag::dialog_text);
        }
    }
}

void ShopScene::classItemLove(int classId, int row) {
    if (dialogBusy || !dialogIdle()) return;
    Sounds::playSE(21);
    // Set before anything is paid, so a second tap returns at the check above. If the item turns
    // out to be owned already, the flag is released at once.
    dialogBusy = true;
    const std::string key = itemKey(classId);
    if (store->getBoolForKey(key, false)) {
        engine::log("classItemLove: class %d already has its item", classId);
        dialogBusy = false;
        return;
    }
    // The item is written first so that the payment's flush saves both.
    store->setBoolForKey(key, true);
    if (!subtractCurrentCount(
            amount::readInteger(settingText({"item", "class", std::to_string(classId), "release"})))) {
        // The love did not suffice, so the flag written in advance is taken back; otherwise a
        // later flush would save an item that was never paid for.
        store->setBoolForKey(key, false);
        canNotReleased();
        return;
    }
    applyClassItem(classId, row);
}

void ShopScene::classItemPoints(int price, int classId, int row) {
    if (dialogBusy || !dialogIdle()) return;
    Sounds::playSE(21);
    // getItem reads price, class and row from these members, so they are set before the
    // confirmation opens. dialogBusy stays untouched here, since the player may still decline;
    // getItem sets it once the payment has gone through.
    pendingPrice = price;
    pendingClass = classId;
    pendingRow = row;
    createConfirmDialog(settingText({"dialog", "heart_confirm"}), "getItem");
}

void ShopScene::getItem(engine::RefCounted*) {
    const int classId = pendingClass;
    const std::string key = itemKey(classId);
    // Still for sale: not owned yet, its class at level 2 or more.
    if (classId < 1 || classId > 12 || store->getBoolForKey(key, false) ||
        store->getIntegerForKey(engine::format("class%02d_level", classId), 1) < 2) {
        engine::log("getItem: the item of class %d is not for sale", classId);
        return;
    }
    // The owned flag is set in the payment's callback, so a refused payment leaves the item
    // unowned.
    if (!payPoints(pendingPrice, [&] { store->setBoolForKey(key, true); })) {
        // Love can still buy it; points cannot.
        if (Button* buy = btnAction.get()) buy->setEnabled(true);
        showLock(btnHeart.get());
        updatePointLabel(0);
        return;
    }
    // Keeps the love and points handlers from acting again while the celebration runs; the
    // dialog's close button clears it.
    dialogBusy = true;
    updatePointLabel(0);
    applyClassItem(classId, pendingRow);
}

// Expects the item to be paid for and its flag already stored. The purchase buttons go first,
// since there is nothing left to buy in this dialog.
void ShopScene::applyClassItem(int classId, int row) {
    if (Button* buy = btnAction.get()) buy->setVisible(false);
    if (Button* heart = btnHeart.get()) heart->setVisible(false);
    // Recomputes production now that the owned flag is set; called before that, it would miss the
    // new item's multiplier.
    updateFecundity();
    engine::Ref<engine::Label> heading =
        createWithFont(settingText({"item", "class", std::to_string(classId), "name"}), kGameFont, 25);
    if (heading) heading->setLineHeight(static_cast<float>(getLineHeight(25)));
    classEvolution(heading);
    updateItemIcon(classId, row);
}

void ShopScene::updateItemIcon(int classId, int row) {
    // Turns the class back into its button number: class 7 in row 1 gives 3. Class 7 with row 0
    // would give 7, which no row has, so it is logged and dropped.
    const int k = classId - 4 * row;
    if (k < 1 || k > 4) {
        engine::log("updateItemIcon: class %d is not in row %d", classId, row);
        return;
    }
    Button* button = classButton(row, k);
    if (!button) return;
    // Works on the hidden icon and the cover that setBtnEvent put on the button for an item on
    // sale. The button is not rebuilt here; the next setBtnEvent draws it in its owned form.
    revealUnderCover(button->getChildByTag(kIconTag), button->getChildByTag(kCoverTag), 1.0f);
}
