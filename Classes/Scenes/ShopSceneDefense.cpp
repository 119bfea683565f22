// Defence items: each stops the next mould raid at its first attack. Bought
// with love (steeply dearer per item owned) or with points, up to
// "defense_max".
#include <string>

#include "Core/FindNode.h"
#include "Core/PointManager.h"
#include "Core/Sounds.h"
#include "Core/TextFormat.h"
#include "Scenes/ShopScene.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/sprite.h"

using engine::ui::Button;
using engine::ui::Widget;

namespace {

using TouchType = Widget::TouchEventType;

using find_node::childButton;
using find_node::labelByTag;

// Does nothing for a null button, so callers can pass whatever childButton found. It only locks:
// nothing in this path enables a button again, so a button locked once stays locked while its
// dialog is up.
void lockButton(Button* button) {
    if (!button) return;
    button->setEnabled(false);
    // The lock picture is optional; a button without that child is still disabled.
    if (engine::Node* lock = button->getChildByName("imgLock")) lock->setVisible(true);
}

}  // namespace

// Takes the number of items already owned and returns the love price of the next one. With 0 owned
// the default case gives 100, with 1 owned the second item costs 500, with 4 owned the fifth costs
// 100000. The step from 9 to 10 owned leaves the price at 1000000000.
int64_t ShopScene::buyItemPay(int n) {
    switch (n) {
        case 1:
            return 500;
        case 2:
            return 5000;
        case 3:
            return 10000;
        case 4:
            return 100000;
        case 5:
            return 5000000;
        case 6:
            return 10000000;
        case 7:
            return 100000000;
        case 8:
            return 500000000;
        case 9:
            return 1000000000;
        case 10:
            return 1000000000;
        default:
            return 100;
    }
}

void ShopScene::bindDefenseButton() {
    Button* button = childButton(layoutDefense(), "btnDefense");
    if (!button) return;
    button->addTouchEventListener([this](engine::RefCounted*, TouchType type) {
        if (type != TouchType::ENDED) return;
        Sounds::playSE(21);
        // Read at the press, not at binding, so a cap raised while the shop is open takes effect
        // on the next tap. A missing key counts as 0 and leads to the dialog that sells nothing.
        if (store->getIntegerForKey("defense_max", 0) != 0)
            createDefenseDialog(1);
        else
            createDefenseItemNoneDialog();
    });
}

// The order matters: loadDialog supplies the panel in imgDialog, setLabelDefenseDialog fills it,
// and presentDialog comes last, once the content and the close button are in place. Only form 1
// exists, and any other is turned away before a dialog is loaded.
void ShopScene::createDefenseDialog(int form) {
    if (form != 1) {
        engine::log("createDefenseDialog: no defence form %d", form);
        return;
    }
    if (!loadDialog("cocostudio/Dialog.json")) return;
    setLabelDefenseDialog(form);

    Widget* panel = imgDialog.get();
    const engine::Size size = panel->getContentSize();
    engine::Ref<engine::Sprite> picture =
        engine::Sprite::createWithSpriteFrameName(settingText({"item", "defense", "1", "path"}));
    // The sprite may be missing; the dialog is then shown without a picture. The anchor is the
    // bottom centre, so on a panel 600 high the picture stands on y = 320.
    if (picture) {
        picture->setAnchorPoint(engine::Vec2(0.5f, 0));
        picture->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f + 20));
        panel->addChild(picture, 2, node_tag::dialog_picture);
    }
    bindCloseButton(false);
    presentDialog();
}

// Locks the two purchase buttons from the current save and point balance. With 2 of 3 owned, a
// price of 50 and 40 points, the love button stays open and the points button is locked. The love
// balance is not looked at here; defenseLove learns of a shortage when it tries to pay.
void ShopScene::applyDefenseStates() {
    const int owned = store->getIntegerForKey("defense_count", 0);
    const int cap = store->getIntegerForKey("defense_max", 0);
    const int price = setting({"item", "defense", "1", "price"}).asInt();
    if (owned >= cap || cap <= 0) lockButton(btnAction.get());
    if (owned >= cap || price > common::PointManager::getPoint()) lockButton(btnHeart.get());
}

// Fills the freshly loaded panel: buttons and their listeners, title, message, love price and
// icon. The tags set here are how updateDefenseLabel finds the labels again after a purchase.
void ShopScene::setLabelDefenseDialog(int form) {
    Widget* panel = imgDialog.get();
    if (!panel || form != 1) return;
    const engine::Size size = panel->getContentSize();
    const engine::ValueMap entry = setting({"item", "defense", "1"}).asValueMap();

    // Both members must be set before applyDefenseStates runs, because it locks the buttons
    // through them.
    btnHeart = childButton(panel, "btnHeart");
    btnAction = childButton(panel, "btnBuy");
    if (Button* buy = btnAction.get()) buy->setVisible(true);
    applyDefenseStates();
    if (Button* buy = btnAction.get())
        buy->addTouchEventListener([this](engine::RefCounted*, TouchType type) {
            if (type == TouchType::ENDED) defenseLove();
        });

    const int price = engine::lookup(entry, {"price"}).asInt();
    if (Button* heart = btnHeart.get()) {
        heart->addTouchEventListener([this](engine::RefCounted*, TouchType type) {
            if (type == TouchType::ENDED) defensePoints();
        });
        const engine::Size hs = heart->getContentSize();
        engine::Ref<engine::Label> text =
            makeLabel(std::to_string(price), 35, {0, 0.5f}, {hs.width * 0.5f + 10, hs.height * 0.5f + 3},
                      engine::TextHAlignment::LEFT, engine::Color3B::BLACK, hs.width);
        // The message label on the panel carries the same tag. updateDefenseLabel tells the two
        // apart by the node it searches from: btnHeart for this price, the panel for the message.
        if (text) heart->addChild(text, 2, node_tag::dialog_text);
    }

    addTitle(engine::lookup(entry, {"name"}).asString());

    const int owned = store->getIntegerForKey("defense_count", 0);
    const std::string message = formatText(engine::lookup(entry, {"dialog_text"}).asString(), {owned});
    if (!message.empty()) {
        if (engine::Ref<engine::Label> text =
                makeLabel(message, 28, {0.5f, 0.5f}, {size.width * 0.5f, size.height * 0.5f - 115},
                          engine::TextHAlignment::CENTER, engine::Color3B::BLACK, size.width - 50)) {
            text->setLineHeight(static_cast<float>(getLineHeight(28)));
            panel->addChild(text, 2, node_tag::dialog_text);
        }
    }

    // The price shown is for the next item: with 2 owned, buyItemPay gives 5000, the same amount
    // defenseLove will charge.
    const std::string loveLine =
        formatText(settingText({"classes", "dialog_text1"}),
                   {numberFormat(buyItemPay(owned), settingText({"common", "unit"}))});
    // Without a price line there is no icon either, since the icon is placed by the length of that
    // line.
    if (loveLine.empty()) return;
    engine::Ref<engine::Label> line =
        makeLabel(loveLine, 28, {0.5f, 0.5f}, {size.width * 0.5f, size.height * 0.5f - 75},
                  engine::TextHAlignment::CENTER, engine::Color3B::BLACK, size.width);
    if (!line) return;
    line->setLineHeight(static_cast<float>(getLineHeight(28)));
    panel->addChild(line, 2, node_tag::dialog_price);

    engine::Ref<engine::Sprite> icon = engine::Sprite::createWithSpriteFrameName("love_icon.png");
    if (!icon) return;
    // An x anchor of 1.5 lies outside the sprite and puts it wholly to the left of its position:
    // an icon 40 wide spans from 60 to 20 left of that point, which leaves a gap before the text.
    icon->setAnchorPoint(engine::Vec2(1.5f, 0.3f));
    icon->setPosition(
        engine::Vec2(size.width * 0.5f - static_cast<float>(loveIconOffset(line->getStringLength())),
                     size.height * 0.5f - 75));
    panel->addChild(icon, 0, node_tag::love_icon);
}

// Buys one item with love at once, without a confirmation dialog. The dialog stays open afterwards
// and shows the price of the next item.
void ShopScene::defenseLove() {
    if (dialogBusy || !dialogIdle()) return;
    Sounds::playSE(21);
    const int owned = store->getIntegerForKey("defense_count", 0);
    // The cap is checked again from the save, whatever state the button is in, so a press at the
    // cap takes no love and adds no item.
    if (owned >= store->getIntegerForKey("defense_max", 0)) {
        engine::log("defenseLove: %d defence items are the most one may hold", owned);
        applyDefenseStates();
        return;
    }
    // The item is written first so that the payment's flush saves both.
    addCount("defense_count", 1);
    // The price comes from the count read before the item was added. With 2 owned the save now
    // says 3, but the charge is 5000 as displayed; reading the count again here would charge
    // 10000.
    if (!subtractCurrentCount(buyItemPay(owned))) {
        // A refused payment puts the old count back, so no item is kept unpaid.
        store->setIntegerForKey("defense_count", owned);
        canNotReleased();
        return;
    }
    updateDefenseLabel(1);
}

// Pays nothing itself: it checks price and cap, notes the purchase in pendingPrice and pendingItem
// and asks for confirmation. getDefense works from those two fields.
void ShopScene::defensePoints() {
    if (dialogBusy || !dialogIdle()) return;
    Sounds::playSE(21);
    const int price = setting({"item", "defense", "1", "price"}).asInt();
    if (price > common::PointManager::getPoint()) return;
    if (store->getIntegerForKey("defense_count", 0) >= store->getIntegerForKey("defense_max", 0)) return;
    // The price is fixed here, before the question is put, and getDefense charges this value
    // without reading the setting again.
    pendingPrice = price;
    pendingItem = 1;
    createConfirmDialog(settingText({"dialog", "heart_confirm"}), "defenseHeart");
}

// Completes the points purchase noted by defensePoints. The cap is tested again because the count
// is read afresh from the save and need not be what it was when the question was asked.
void ShopScene::getDefense(engine::RefCounted*) {
    if (pendingItem != 1) {
        engine::log("getDefense: no defence form %d", pendingItem);
        return;
    }
    const int owned = store->getIntegerForKey("defense_count", 0);
    if (owned >= store->getIntegerForKey("defense_max", 0)) {
        engine::log("getDefense: %d defence items are the most one may hold", owned);
        applyDefenseStates();
        return;
    }
    // The item is added only through the callback handed to payPoints. When that returns false,
    // the buttons and the point display are brought up to date and the item labels are left alone.
    if (!payPoints(pendingPrice, [&] { addCount("defense_count", 1); })) {
        applyDefenseStates();
        updatePointLabel(0);
        return;
    }
    updatePointLabel(0);
    updateDefenseLabel(pendingItem);
}

// Brings the open dialog and the shop's defence section in line with the save after a purchase.
// Going from 1 to 2 owned, the love line changes from 500 to 5000 and both count texts show 2.
void ShopScene::updateDefenseLabel(int form) {
    if (form != 1) return;
    applyDefenseStates();
    const int owned = store->getIntegerForKey("defense_count", 0);
    const int cap = store->getIntegerForKey("defense_max", 0);
    const engine::ValueMap entry = setting({"item", "defense", "1"}).asValueMap();

    if (engine::Label* price = labelByTag(btnHeart.get(), node_tag::dialog_text))
        price->setString(std::to_string(engine::lookup(entry, {"price"}).asInt()));
    Widget* panel = imgDialog.get();
    const std::string loveLine =
        formatText(settingText({"classes", "dialog_text1"}),
                   {numberFormat(buyItemPay(owned), settingText({"common", "unit"}))});
    // The line was created only if its text was not empty, so the label may be absent and is
    // looked up before use.
    if (!loveLine.empty())
        if (engine::Label* line = labelByTag(panel, node_tag::dialog_price)) line->setString(loveLine);
    const std::string message = formatText(engine::lookup(entry, {"dialog_text"}).asString(), {owned});
    if (!message.empty())
        if (engine::Label* text = labelByTag(panel, node_tag::dialog_text)) text->setString(message);

    Widget* section = layoutDefense();
    // The dialog is already up to date here; a missing section skips only the shop's own labels.
    if (!section) return;
    if (engine::Label* text = labelByTag(section, kDefenseCountTag))
        text->setString(formatText(settingText({"shop", "defense"}), {owned}));
    if (engine::Label* text = labelByTag(section, kDefenseLimitTag))
        text->setString(formatText(settingText({"shop", "defense_limit"}), {cap}));
    if (section->getChildByName("btnDefenseLimit"))
        if (Button* button = childButton(section, "btnDefense")) button->setColor(engine::Color3B::WHITE);
}

// Shown while defense_max is 0. It reuses the purchase dialog's layout, so the plate and the
// points button have to be hidden; the buy button is left as the layout has it, since
// setLabelDefenseDialog is what makes it visible.
void ShopScene::createDefenseItemNoneDialog() {
    if (!loadDialog("cocostudio/Dialog.json")) return;
    Widget* panel = imgDialog.get();
    const engine::Size size = panel->getContentSize();
    if (Widget* plate = imgLabel.get()) plate->setVisible(false);
    btnHeart = childButton(panel, "btnHeart");
    if (Button* heart = btnHeart.get()) {
        heart->setEnabled(false);
        heart->setVisible(false);
    }
    if (engine::Ref<engine::Label> text = makeLabel(
            settingText({"dialog", "attack_item"}), 28, {0.5f, 0.5f}, {size.width * 0.5f, size.height * 0.5f},
            engine::TextHAlignment::CENTER, engine::Color3B::BLACK, size.width)) {
        text->setLineHeight(static_cast<float>(getLineHeight(28)));
        panel->addChild(text, 2, node_tag::dialog_price);
    }
    bindCloseButton(false);
    presentDialog();
}
