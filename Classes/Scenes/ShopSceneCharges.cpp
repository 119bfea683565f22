// Proliferation items: a one-shot gift of some seconds of production at the
// current rate. The detail dialog, using an item, buying one with points.
#include <cmath>
#include <cstdint>
#include <string>

#include "Core/Amount.h"
#include "Core/FindNode.h"
#include "Core/PointManager.h"
#include "Core/Sounds.h"
#include "Core/TextFormat.h"
#include "Native/GoogleAnalytics.h"
#include "Scenes/ShopScene.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/sprite.h"

using engine::ui::Button;
using engine::ui::Widget;

namespace {

using TouchType = Widget::TouchEventType;
const engine::Color3B kGrey(166, 166, 166);

using find_node::childButton;
using find_node::labelByTag;

std::string chargesKey(int id) { return engine::format("charges%02d_count", id); }

// Truncated toward zero, within the int64 range (nan reads 0).
int64_t truncateSaturating(double x) {
    // Only nan differs from itself. It has to be caught first: both range checks below are false
    // for nan, and casting it to an integer is undefined.
    if (!(x == x)) return 0;
    // INT64_MAX has no exact double; the literal rounds up to 2^63, the first value the cast
    // cannot hold, hence >= and not >. The next smaller double still fits.
    if (x >= 9223372036854775807.0) return INT64_MAX;
    if (x <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(x);
}

// Tint and disabled state go together, so whoever re-enables the button must also reset its
// colour, as getChargesItem does. Null is accepted, which lets callers pass btnHeart.get()
// directly.
void greyOut(Button* button) {
    if (!button) return;
    button->setColor(kGrey);
    button->setEnabled(false);
}

}  // namespace

std::string ShopScene::chargesMessage(int id, int owned) const {
    const double rate = amount::getRate();
    const int value = setting({"item", "charges", std::to_string(id), "value"}).asInt();
    const int64_t gift = truncateSaturating(rate * value);
    return formatText(
        settingText({"item", "charges", "dialog_text"}),
        {numberFormat(value, ""), value / 60, numberFormat(gift, settingText({"common", "unit"})), owned});
}

void ShopScene::createChargesDialog(int id) {
    // Remembered so that updateChargesDialog knows which item's text to rebuild; useCharges sets
    // it back to 0.
    chargesDialogItem = id;
    if (!loadDialog("cocostudio/Dialog.json")) return;
    Widget* panel = imgDialog.get();
    const engine::Size size = panel->getContentSize();
    const std::string idText = std::to_string(id);
    btnAction = childButton(panel, "btnUse");
    btnHeart = childButton(panel, "btnHeart");

    const int owned = count(chargesKey(id));
    if (Button* use = btnAction.get()) {
        use->setVisible(true);
        if (owned < 1)
            greyOut(use);
        else
            use->setEnabled(true);
        use->addTouchEventListener([this, id](engine::RefCounted*, TouchType type) {
            if (type == TouchType::ENDED) useCharges(id);
        });
    }

    addTitle(settingText({"item", "charges", idText, "name"}));

    if (engine::Ref<engine::Label> text = makeLabel(
            chargesMessage(id, owned), 25, {0.5f, 0.5f}, {size.width * 0.5f, size.height * 0.5f - 90},
            engine::TextHAlignment::CENTER, engine::Color3B::BLACK, size.width)) {
        text->setLineHeight(static_cast<float>(getLineHeight(25)));
        panel->addChild(text, 2, node_tag::dialog_text);
    }

    engine::Ref<engine::Sprite> picture =
        engine::Sprite::createWithSpriteFrameName(settingText({"item", "charges", idText, "path"}));
    if (picture) {
        picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        picture->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f + 115));
        panel->addChild(picture, 2, node_tag::dialog_picture);
    }

    const int price = setting({"item", "charges", idText, "price"}).asInt();
    if (Button* heart = btnHeart.get()) {
        const engine::Size hs = heart->getContentSize();
        if (engine::Ref<engine::Label> text =
                makeLabel(std::to_string(price), 35, {0, 0.5f}, {hs.width * 0.5f + 10, hs.height * 0.5f + 3},
                          engine::TextHAlignment::LEFT, engine::Color3B::BLACK, hs.width)) {
            text->setLineHeight(static_cast<float>(getLineHeight(25)));
            heart->addChild(text, 2, node_tag::dialog_text);
        }
        if (common::PointManager::getPoint() < price) greyOut(heart);
        heart->addTouchEventListener([this, price, id](engine::RefCounted*, TouchType type) {
            if (type == TouchType::ENDED) buyCharges(price, id);
        });
    }

    bindCloseButton(false);
    // Added under its own tag instead of presentDialog's default one, so this dialog can be told
    // apart from the others in the layer.
    presentDialog(kChargesDialogTag);
}

void ShopScene::useCharges(int id) {
    if (!dialogIdle()) return;
    Button* use = btnAction.get();
    // Checked at the tap: a second tap during the closing fade finds the
    // count already lowered.
    if (count(chargesKey(id)) < 1) {
        engine::log("useCharges: no item %d left", id);
        greyOut(use);
        return;
    }
    Sounds::playSE(22);
    if (use) use->setEnabled(false);

    // The rate is read again at the tap, so the gift follows a boost that started or ended while
    // the dialog was open. The gift keeps its fraction here: a rate of 0.5 and a value of 61 give
    // 30.5, while the dialog text is built from 30.
    const double rate = amount::getRate();
    const int value = setting({"item", "charges", std::to_string(id), "value"}).asInt();
    const double gift = rate * value;
    const double current =
        static_cast<double>(amount::readInteger(store->getStringForKey("current_count", "0")));
    const double total = static_cast<double>(amount::readInteger(store->getStringForKey("total_count", "0")));
    // Both counters grow by the same gift. The sums are made in double because an int64 addition
    // could overflow near the top of its range.
    store->setStringForKey("total_count", amount::fromDouble(total + gift));
    store->setStringForKey("current_count", amount::fromDouble(current + gift));
    addCount(chargesKey(id), -1);
    // Gift and count land in one flush.
    store->flush();

    // Disabled before hideDialog, as the dialog is already closing and must not be closed a second
    // time from its button.
    if (Button* close = btnClose.get()) close->setEnabled(false);
    hideDialog(settingText({"dialog", "charges_res_text"}));
    // With 0 here updateChargesDialog returns early and leaves the text of the closing dialog
    // alone.
    chargesDialogItem = 0;
    scheduleOnce([this](float dt) { updateChargesLabel(dt); }, 0.1f, "updateChargesLabel");
    ext::GoogleAnalytics::trackEvent("RESULT", "ITEM", engine::format("増殖%02d", id), 0);
}

void ShopScene::buyCharges(int price, int id) {
    if (!dialogIdle()) return;
    Sounds::playSE(21);
    if (common::PointManager::getPoint() < price) return;
    // No key is stored, unlike in buyBoost: getChargesItem builds it from pendingItem. The event
    // "useCharges" leads to getChargesItem, the purchase, and not to the method useCharges.
    pendingPrice = price;
    pendingItem = id;
    createConfirmDialog(settingText({"dialog", "heart_confirm"}), "useCharges");
}

void ShopScene::getChargesItem(engine::RefCounted*) {
    const int id = pendingItem;
    if (id < 1 || id > 4) {
        engine::log("getChargesItem: no item %d is pending", id);
        return;
    }
    const std::string key = chargesKey(id);
    if (!payPoints(pendingPrice, [&] { addCount(key, 1); })) {
        greyOut(btnHeart.get());
        updatePointLabel(0);
        return;
    }
    // The payment's callback has already raised the count, so the text shows the new stock: with
    // none owned before, it now says 1.
    if (engine::Label* message = labelByTag(imgDialog.get(), node_tag::dialog_text))
        message->setString(chargesMessage(id, count(key)));
    // The dialog may have opened with none owned and the button greyed out, so both the tint and
    // the disabled state are lifted.
    if (Button* use = btnAction.get()) {
        use->setColor(engine::Color3B::WHITE);
        use->setEnabled(true);
    }
    scheduleOnce([this](float dt) { updateChargesLabel(dt); }, 0.1f, "updateChargesLabel");
    // Points left over may not cover another one: 120 points less a price of 100 leave 20, and the
    // button greys out.
    if (common::PointManager::getPoint() < pendingPrice) greyOut(btnHeart.get());
    updatePointLabel(0);
}

// Rebuilds the message with the current rate and count. An id outside 1 to 4, such as the 0 left
// after an item was used, ends the call.
void ShopScene::updateChargesDialog(engine::RefCounted*) {
    const int id = chargesDialogItem;
    if (id < 1 || id > 4) return;
    if (engine::Label* message = labelByTag(imgDialog.get(), node_tag::dialog_text))
        message->setString(chargesMessage(id, count(chargesKey(id))));
}

// The tags 2101 to 2104 are looked up inside the items panel, so the boosts panel can use the same
// numbers for its own counts. A label that is not there is skipped, not created.
void ShopScene::updateChargesLabel(float) {
    Widget* items = layoutItem();
    if (!items) return;
    for (int i = 1; i <= 4; ++i)
        if (engine::Label* shown = labelByTag(items, kCountTagBase + i))
            shown->setString(engine::format("所持数：%d", count(chargesKey(i))));
}
