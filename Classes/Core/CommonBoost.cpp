// The boost countdown and the rewarded video's gift of love.
#include <cmath>
#include <cstdint>
#include <string>

#include "Core/Amount.h"
#include "Core/Common.h"
#include "Core/FindNode.h"
#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "Core/TextFormat.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/scene/action.h"
#include "engine/scene/notification_center.h"
#include "engine/ui/layout_reader.h"

namespace {

const char* const kDialogLayout = "cocostudio/DialogNormal.json";

using TouchType = engine::ui::Widget::TouchEventType;

using find_node::findAs;

// Seconds of production that one video is worth; missing reads 1.
double movieGiftSeconds(const engine::ValueMap& settings) {
    // A number or a numeric string is taken as stored; any other type, including the null of a
    // missing path, falls through to 1 second.
    const engine::Value& v = engine::lookup(settings, {"dialog", "movie_gift"});
    switch (v.getType()) {
        case engine::Value::Type::INTEGER:
        case engine::Value::Type::DOUBLE:
        case engine::Value::Type::STRING:
            return v.asDouble();
        default:
            return 1.0;
    }
}

// A gift never takes love away: a negative or nan product gives 0.
double giftOf(double fecundity, double seconds) {
    const double gift = fecundity * seconds;
    // The comparison is false for nan, so nan lands on the 0 branch without a separate test.
    return gift > 0 ? gift : 0.0;
}

// Truncation toward zero, saturating at the 64-bit range.
int64_t truncateAmount(double v) {
    // Written as a negation so that nan also returns 0; casting nan to an integer is undefined.
    if (!(v > 0)) return 0;
    // The literal is 2^63, the first double above INT64_MAX, so every value that passes this line
    // fits the cast below.
    if (v >= 9223372036854775808.0) return INT64_MAX;
    return static_cast<int64_t>(v);
}

}  // namespace

void Common::boostItemTimeCount(float) {
    const int sceneId = GameManager::getInstance()->sceneId;
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // 64-bit, so a corrupt minimum cannot overflow.
    const int64_t left = static_cast<int64_t>(store->getIntegerForKey("boost_time", 0)) - 1;
    // A stored 10 becomes 9 and the boost goes on. A stored 1, 0 or missing key gives 0 or -1 and
    // ends it.
    if (left >= 1) {
        store->setIntegerForKey("boost_time", static_cast<int>(left));
    } else {
        unschedule(&Common::boostItemTimeCount);
        store->setIntegerForKey("boost_time", 0);
        // Cleared before updateFecundity(), which reads the store afresh; in the other order the
        // new rate would still include the boost.
        store->setIntegerForKey("is_boost", 0);
        updateFecundity();
        if (sceneId == scene_id::shop && chargesDialogItem != 0) center->post("updateChargesDialog");
    }
    // Saves the countdown every second, so the remaining time outlives this scene and its timer.
    store->flush();
    if (sceneId == scene_id::shop) {
        center->post("updateBoostLabel");
        center->post("updateBoostButton");
    }
}

void Common::expItemPresentEvent(engine::RefCounted*) {
    engine::log("expItemPresentEvent end ");
    const double fecundity = amount::getNumber("fecundity");
    engine::log("expItemPresentEvent fecundity[%Lf]", static_cast<long double>(fecundity));
    // With a rate of 12.5 per second and a movie_gift of 600, the gift is 7500.
    const double gift = giftOf(fecundity, movieGiftSeconds(settings));
    engine::log("expItemPresentEvent sumCount[%Lf]", static_cast<long double>(gift));
    // The stored fractions are dropped; the gift keeps its own.
    const int64_t current = amount::getInteger("current_count");
    const int64_t total = amount::getInteger("total_count");
    // The sum is made in double, so a huge total cannot overflow an integer. A stored 100.75 and a
    // gift of 7500.5 give 7600.5.
    const double newTotal = gift + static_cast<double>(total);
    const double newCurrent = gift + static_cast<double>(current);
    amount::setNumber("total_count", newTotal > 0 ? newTotal : 0.0);
    amount::setNumber("current_count", newCurrent > 0 ? newCurrent : 0.0);
    // The gift is on disk before the pause starts, so losing the scene before the dialog opens
    // costs only the message.
    store->flush();

    // The layer draws nothing itself and does not cascade: this is a pause.
    // The dialog shows the gift just credited: the rate may change meanwhile.
    runAction(
        engine::Sequence::create({engine::FadeTo::create(0.5f, 0), engine::DelayTime::create(0.05f),
                                  engine::CallFunc::create([this, gift] { createMovieGiftDialog(gift); })}));
}

void Common::createMovieGiftDialog(double gift) {
    // Runs before the layout is loaded, so the previous dialog is gone even when the load fails.
    replaceOpenDialog();
    engine::Ref<engine::ui::Widget> root =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonFile(kDialogLayout);
    if (!root) {
        engine::log("createMovieGiftDialog: no %s", kDialogLayout);
        return;
    }
    root->setName("movieGiftDialog");
    // The member is only a weak handle; the local reference keeps the widget alive until
    // addChild() below.
    dialog = root;
    positionFillDefference(root);
    engine::ui::Widget* panel = findAs<engine::ui::Widget>(root, "imgDialog");
    imgDialog = panel;
    btnClose = findAs<engine::ui::Button>(panel, "btnClose");
    btnYes = findAs<engine::ui::Button>(panel, "btnYes");
    btnNo = findAs<engine::ui::Button>(panel, "btnNo");
    // The layout is shared with the Yes/No dialogs; here only the close button stays.
    if (engine::ui::Button* yes = btnYes.get()) yes->setVisible(false);
    if (engine::ui::Button* no = btnNo.get()) no->setVisible(false);

    // The text shows whole units, so a gift of 7500.9 reads 7,500 plus the unit while the store
    // keeps the fraction.
    const std::string text =
        formatText(settingText({"dialog", "movie_res"}),
                   {numberFormat(truncateAmount(gift), settingText({"common", "unit"}))});
    if (panel) {
        const engine::Size size = panel->getContentSize();
        // Anchored at its top centre, the text grows downward from 127 above the panel's middle. A
        // panel 500 wide wraps it at 400, leaving 50 on each side.
        engine::Ref<engine::Label> label =
            makeLabel(text, 25, {0.5f, 1.f}, {size.width * 0.5f, size.height * 0.5f + 127},
                      engine::TextHAlignment::CENTER, engine::Color3B::BLACK, size.width - 100);
        if (label) {
            label->setLineHeight(GameManager::getInstance()->platform == 1 ? 52.f : 32.f);
            label->setName("messageLabel");
            panel->addChild(label);
        }
    }
    bindHideDialog(btnClose.get());
    addChild(root, z_order::dialog, node_tag::dialog);
    // Fades in whatever the dialog member points to, so that member must be set and the widget
    // attached first.
    showDialog();
}
