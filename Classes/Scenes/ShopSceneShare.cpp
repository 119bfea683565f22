// The head's two free rewards: the share boost (boost 99, started when the
// platform's share pop-up has closed) and the review reward (10 points,
// once per save).
#include <string>

#include "Core/FindNode.h"
#include "Core/PointManager.h"
#include "Core/Sounds.h"
#include "Core/TextFormat.h"
#include "Core/UrlEncode.h"
#include "Native/OpenUrl.h"
#include "Scenes/ShopScene.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"

using engine::ui::Button;
using engine::ui::Widget;

namespace {

using TouchType = Widget::TouchEventType;
// Used by reviewUrl when the settings name no store host; the package below is the matching
// fallback for the app id.
const char* const kDefaultStoreHost = "https://play.google.com";
const char* const kDefaultPackage = "jp.purumabecchi.game";

using find_node::childButton;

}  // namespace

// Builds the share dialog but starts no boost; that is left to startShareBoost. The two button
// members are set before setShareBtnEvent is called.
void ShopScene::createShareDialog() {
    if (!loadDialog("cocostudio/DialogShare.json")) return;
    Widget* panel = imgDialog.get();
    const engine::Size size = panel->getContentSize();
    btnTwitter = childButton(panel, "btnTwitter");
    btnFacebook = childButton(panel, "btnFacebook");

    // The values go in by position: duration, then unit, then strength. Their order has to match
    // the placeholders in the settings text.
    const std::string message = formatText(
        settingText({"item", "boost", "99", "dialog_text"}),
        {setting({"item", "boost", "99", "effect_time"}).asInt(), settingText({"common", "unit_power"}),
         static_cast<double>(setting({"item", "boost", "99", "effect_mag"}).asFloat())});
    if (engine::Ref<engine::Label> text =
            makeLabel(message, 28, {0.5f, 0.5f}, {size.width * 0.5f, size.height * 0.5f + 20},
                      engine::TextHAlignment::CENTER, engine::Color3B::BLACK, size.width)) {
        text->setLineHeight(static_cast<float>(getLineHeight(28)));
        panel->addChild(text, 2, node_tag::dialog_text);
    }
    setShareBtnEvent();
    bindCloseButton(false);
    presentDialog();
}

void ShopScene::startShareBoost(engine::RefCounted*) {
    engine::log("boost start");
    // A late report must not cut short (or stretch) a boost already running.
    if (boostRunning()) {
        engine::log("startShareBoost: boost %d is running; no share boost",
                    store->getIntegerForKey("is_boost", 0));
        return;
    }
    hideDialog();
    // Boost number and remaining time belong together, so both are written before the one flush.
    // The buttons, the production rate and the countdown are refreshed only after the save holds
    // the new boost.
    store->setIntegerForKey("is_boost", 99);
    store->setIntegerForKey("boost_time",
                            boostSeconds(setting({"item", "boost", "99", "effect_time"}).asDouble()));
    store->flush();
    setItemBtnEvent(nullptr);
    updateFecundity();
    startBoostCountdown();
}

// Builds the store page's address from the settings, with a fallback for host and package
// separately. Trailing slashes are dropped from the host because the path added below begins with
// one.
std::string ShopScene::reviewUrl() const {
    std::string host = settingText({"url", "store"});
    std::string package = settingText({"url", "app_package"});
    if (host.empty()) host = kDefaultStoreHost;
    while (!host.empty() && host.back() == '/') host.pop_back();
    if (package.empty()) package = kDefaultPackage;
    // The package is encoded because it is a query value: a raw "&" in it would end the id early.
    return host + "/store/apps/details?id=" + percentEncode(package);
}

// Opens the review dialog; the page and the reward wait for reviewStep, which runs when the press
// ends.
void ShopScene::createReviewDialog() {
    if (!loadDialog("cocostudio/DialogReview.json")) return;
    Widget* panel = imgDialog.get();
    const engine::Size size = panel->getContentSize();
    if (Button* review = childButton(panel, "btnReview")) {
        review->addTouchEventListener([this](engine::RefCounted* sender, TouchType type) {
            if (type != TouchType::ENDED) return;
            // One press per dialog: the dialog is closing.
            if (auto* button = dynamic_cast<Button*>(sender)) button->setEnabled(false);
            reviewStep();
        });
    }
    const std::string message = formatText(settingText({"dialog", "review"}), {""});
    if (engine::Ref<engine::Label> text =
            makeLabel(message, 28, {0.5f, 0.5f}, {size.width * 0.5f, size.height * 0.5f - 40},
                      engine::TextHAlignment::CENTER, engine::Color3B::BLACK, size.width)) {
        text->setLineHeight(static_cast<float>(getLineHeight(28)));
        panel->addChild(text, 2, node_tag::dialog_text);
    }
    bindCloseButton(false);
    presentDialog();
}

// Opening the page and closing the dialog happen on every call, while the points are given once. A
// first call with 40 points ends at 50; a later one opens the page again and leaves the balance
// alone.
void ShopScene::reviewStep() {
    Sounds::playSE(21);
    OpenUrl::show(reviewUrl());
    hideDialog(settingText({"dialog", "review_res_text"}));
    if (store->getBoolForKey("get_review_item", false)) return;
    // The flag first: setAddPoint's flush then saves flag and points together.
    store->setBoolForKey("get_review_item", true);
    common::PointManager::setAddPoint(10);
    updateBoostLabel(nullptr);
    updatePointLabel(0);
}
