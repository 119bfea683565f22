// Boosts: the detail dialog, buying with points, starting a boost and the
// remaining-time labels while one runs.
#include <string>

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

using find_node::childButton;
using find_node::labelByTag;

// Changes only the padlock picture; callers switch the button itself with setEnabled. A null
// button or one without an "imgLock" child is accepted and left as it is.
void setLock(Button* button, bool locked) {
    if (!button) return;
    if (engine::Node* lock = button->getChildByName("imgLock")) lock->setVisible(locked);
}

// Key of the owned count in the save data: id 2 gives "boost02_count". Buying, using and
// displaying a boost all build the key here, so they work on the same count.
std::string boostKey(int id) { return engine::format("boost%02d_count", id); }

}  // namespace

void ShopScene::createBoostDialog(int id) {
    // loadDialog returns false when the layout has no panel, so past this point imgDialog can be
    // used without a null check.
    if (!loadDialog("cocostudio/Dialog.json")) return;
    setLabelBoostDialog(id);

    Widget* panel = imgDialog.get();
    const engine::Size size = panel->getContentSize();
    engine::Ref<engine::Sprite> picture =
        engine::Sprite::createWithSpriteFrameName(settingText({"item", "boost", std::to_string(id), "path"}));
    if (picture) {
        picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        picture->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f + 115));
        panel->addChild(picture, 2, node_tag::dialog_picture);
    }
    bindCloseButton(false);
    // Comes last, once labels, picture and handlers are in place; buildingDialog_ holds the dialog
    // up to this call.
    presentDialog();
}

void ShopScene::setLabelBoostDialog(int id) {
    Widget* panel = imgDialog.get();
    if (!panel) return;
    const std::string idText = std::to_string(id);
    const int owned = count(boostKey(id));

    btnHeart = childButton(panel, "btnHeart");
    btnAction = childButton(panel, "btnUse");
    if (Button* use = btnAction.get()) {
        use->setVisible(true);
        // Starting needs at least one owned boost and no boost already running. getBoost lifts
        // this lock after a purchase, but only if nothing is running then.
        if (owned < 1 || boostRunning()) {
            use->setEnabled(false);
            setLock(use, true);
        }
        use->addTouchEventListener([this, id](engine::RefCounted*, TouchType type) {
            if (type == TouchType::ENDED) useBoost(id);
        });
    }

    const int price = setting({"item", "boost", idText, "price"}).asInt();
    if (Button* heart = btnHeart.get()) {
        // A balance equal to the price is enough: at a price of 100, 100 points leave the button
        // open and 99 lock it. The handler below captures the same price, so the purchase asks for
        // the amount printed on the button.
        if (common::PointManager::getPoint() < price) {
            heart->setEnabled(false);
            setLock(heart, true);
        }
        const engine::Size hs = heart->getContentSize();
        if (engine::Ref<engine::Label> text =
                makeLabel(std::to_string(price), 35, {0, 0.5f}, {hs.width * 0.5f + 10, hs.height * 0.5f - 5},
                          engine::TextHAlignment::LEFT, engine::Color3B::BLACK, hs.width)) {
            text->setLineHeight(static_cast<float>(getLineHeight(35)));
            heart->addChild(text, 2, node_tag::dialog_text);
        }
        heart->addTouchEventListener([this, price, id](engine::RefCounted*, TouchType type) {
            if (type == TouchType::ENDED) buyBoost(price, id);
        });
    }

    addTitle(settingText({"item", "boost", idText, "name"}));
    updateBoostDialogLabel(id);
}

// Runs when the dialog is built and again after a purchase. replaceByTag swaps the old message for
// the new one, so repeated calls do not stack labels. The count on the page behind is redrawn from
// the same value, even when no dialog panel is there.
void ShopScene::updateBoostDialogLabel(int id) {
    const std::string idText = std::to_string(id);
    const int owned = count(boostKey(id));
    if (Widget* panel = imgDialog.get()) {
        const engine::Size size = panel->getContentSize();
        const std::string message = formatText(
            settingText({"item", "boost", idText, "dialog_text"}),
            {settingText({"common", "unit_power"}), setting({"item", "boost", idText, "effect_time"}).asInt(),
             static_cast<double>(setting({"item", "boost", idText, "effect_mag"}).asFloat()), owned});
        if (engine::Ref<engine::Label> text =
                makeLabel(message, 28, {0.5f, 0.5f}, {size.width * 0.5f, size.height * 0.5f - 90},
                          engine::TextHAlignment::CENTER, engine::Color3B::BLACK, size.width)) {
            text->setLineHeight(static_cast<float>(getLineHeight(28)));
            replaceByTag(panel, text, 2, node_tag::dialog_text);
        }
    }
    if (Widget* boosts = layoutBoost())
        putCountLabel(boosts, id, owned, boosts->getContentSize().height * 0.5f - 85);
}

void ShopScene::buyBoost(int price, int id) {
    if (!dialogIdle()) return;
    Sounds::playSE(21);
    if (common::PointManager::getPoint() < price) return;
    // getBoost ignores its argument: price, id and key reach it through the pending members, which
    // must therefore be set before the confirmation opens.
    pendingPrice = price;
    pendingItem = id;
    pendingKey = boostKey(id);
    createConfirmDialog(settingText({"dialog", "heart_confirm"}), "getBoost");
}

void ShopScene::getBoost(engine::RefCounted*) {
    const int id = pendingItem;
    // buyCharges writes pendingItem too, so the id alone does not prove that a boost is pending;
    // the key has to match as well, "boost02_count" for id 2.
    if (id < 1 || id > 3 || pendingKey != boostKey(id)) {
        engine::log("getBoost: no boost %d is pending", id);
        return;
    }
    const std::string key = pendingKey;
    Button* heart = btnHeart.get();
    // The count is raised inside the payment's callback, so a refused payment adds nothing. The
    // heart button is then locked and the points display redrawn with the real balance.
    if (!payPoints(pendingPrice, [&] { addCount(key, 1); })) {
        if (heart) {
            heart->setEnabled(false);
            setLock(heart, true);
        }
        updatePointLabel(0);
        return;
    }
    const int price = setting({"item", "boost", std::to_string(id), "price"}).asInt();
    // One purchase can use up the points for the next: 150 points less a price of 100 leave 50, so
    // the button locks.
    if (heart && common::PointManager::getPoint() < price) {
        heart->setEnabled(false);
        setLock(heart, true);
    }
    updatePointLabel(0);
    updateBoostDialogLabel(id);
    if (!boostRunning()) {
        if (Button* use = btnAction.get()) {
            use->setEnabled(true);
            setLock(use, false);
        }
    }
}

void ShopScene::useBoost(int id) {
    if (!dialogIdle()) return;
    Button* use = btnAction.get();
    // The dialog may have been opened before another boost started.
    if (boostRunning() || count(boostKey(id)) < 1) {
        engine::log("useBoost: boost %d cannot start (running %d, owned %d)", id,
                    store->getIntegerForKey("is_boost", 0), count(boostKey(id)));
        if (use) {
            use->setEnabled(false);
            setLock(use, true);
        }
        return;
    }
    Sounds::playSE(21);
    if (use) use->setEnabled(false);
    if (Widget* root = dialog.get()) root->setVisible(false);

    // Stock, running id and remaining time are all written before the one flush, so they are saved
    // together. The label, button and production updates further down come after these writes
    // because they depend on the boost state.
    addCount(boostKey(id), -1);
    store->setIntegerForKey("is_boost", id);
    store->setIntegerForKey(
        "boost_time", boostSeconds(setting({"item", "boost", std::to_string(id), "effect_time"}).asDouble()));
    store->flush();
    ext::GoogleAnalytics::trackEvent("RESULT", "ITEM", engine::format("ブースト%02d", id), 0);

    updateBoostLabel(nullptr);
    setItemBtnEvent(nullptr);
    updateFecundity();
    startBoostCountdown();
}

void ShopScene::startBoostCountdown() { schedule(&Common::boostItemTimeCount, 1.0f); }

// The time label is created on the first call for a running boost and only given new text
// afterwards, so repeated calls do not pile up labels.
void ShopScene::updateBoostLabel(engine::RefCounted*) {
    const int running = store->getIntegerForKey("is_boost", 0);
    if (running == 0) {
        setOtherLabel();
        return;
    }
    // A negative stored time counts as 0. For 125 seconds the text receives 2 minutes and 5
    // seconds.
    int left = store->getIntegerForKey("boost_time", 0);
    if (left < 0) left = 0;
    const std::string text =
        formatText(settingText({"item", "boost", "common_text"}), {left / 60, left % 60});

    // The share boost shows its time on its own badge, not in the boosts panel. It has to be
    // handled before the range check below, which accepts only 1 to 3.
    if (running == 99) {
        Widget* badge = imgBoost.get();
        if (!badge) return;
        if (engine::Label* shown = labelByTag(badge, kTimeTagBase)) {
            shown->setString(text);
            return;
        }
        const engine::Size size = badge->getContentSize();
        engine::Ref<engine::Label> time =
            makeLabel(text, 20, {0.5f, 0.5f}, {size.width * 0.5f, size.height * 0.5f},
                      engine::TextHAlignment::CENTER, engine::Color3B::BLACK, size.width);
        if (!time) return;
        time->setLineHeight(static_cast<float>(getLineHeight(20)));
        badge->addChild(time, 2, kTimeTagBase);
        return;
    }
    if (running < 1 || running > 3) {
        engine::log("updateBoostLabel: unknown boost %d", running);
        return;
    }
    Widget* boosts = layoutBoost();
    if (!boosts) return;
    if (engine::Label* shown = labelByTag(boosts, kTimeTagBase + running)) {
        shown->setString(text);
        return;
    }
    const float h = boosts->getContentSize().height;
    // The columns lie 156 apart: boosts 1, 2 and 3 get x = 90, 246 and 402, under the tags 2201,
    // 2202 and 2203.
    engine::Ref<engine::Label> time =
        makeLabel(text, 21, {0.5f, 0.5f}, {static_cast<float>(156 * running - 66), h * 0.5f + 45},
                  engine::TextHAlignment::CENTER, engine::Color3B(255, 248, 0), 180);
    if (!time) return;
    time->setLineHeight(static_cast<float>(getLineHeight(21)));
    boosts->addChild(time, 2, kTimeTagBase + running);
}
