// The header of the tab scenes and the production tick.
#include <cstdint>
#include <string>

#include "Core/Amount.h"
#include "Core/Common.h"
#include "Core/FindNode.h"
#include "Core/GameManager.h"
#include "Native/LobiInterface.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/notification_center.h"
#include "engine/ui/layout_reader.h"

namespace {

// The production label takes this colour while "is_boost" is non-zero; updateNaviBarLabel sets it
// back to white afterwards.
const engine::Color3B kBoostColor(255, 248, 0);

// A direct child of that name, else the first descendant of that name.
using find_node::findChild;
using find_node::labelByTag;

}  // namespace

// Gives the distance from the header's centre to the icon's right edge, as half of an estimated
// text width. Each full group of four letters counts 2.7 units, each leftover letter 0.8, and a
// unit is 28 wide. Six letters give q = 1 and r = 2, so w = 4.3, scaled = 120.4, k = 120 and the
// result is 60.
int Common::loveIconOffset(int letterCount) {
    const int q = letterCount / 4;
    const int r = letterCount % 4;
    const double w = (q * 2.4 + r * 0.8) + q * 0.3;
    // The step width is single precision, as the icon was tuned.
    const float scaled = static_cast<float>(w) * 28.0f;
    // The cast and the halving both drop fractions: four letters scale to 75.6, become 75 and
    // yield 37.
    const int k = static_cast<int>(scaled);
    return k / 2;
}

// Has to run again whenever the amount text changes, because the position follows from the letter
// count; createNaviBar and updateNaviBarLabel both see to that. Returns early while the header,
// its layout or one of the two tagged children is missing.
void Common::placeLoveIcon() {
    engine::ui::Widget* root = header.get();
    engine::ui::Widget* layout = layoutHeader.get();
    if (!root || !layout) return;
    engine::Label* amountLabel = labelByTag(layout, node_tag::amount_label);
    engine::Node* icon = layout->getChildByTag(node_tag::love_icon);
    if (!amountLabel || !icon) return;
    const float headerWidth = root->getContentSize().width;
    const int offset = loveIconOffset(amountLabel->getStringLength());
    // The icon is anchored at its bottom right corner, so this x is its right edge. With a header
    // 640 wide and six letters it ends at 320 - 60 = 260.
    icon->setPosition(
        engine::Vec2(headerWidth * 0.5f - static_cast<float>(offset), amountLabel->getContentSize().height));
}

// Loads the header and adds the labels and the icon by code under fixed tags, by which the tick
// finds them again. A header without layoutHeader still gets the schedule, so production is
// counted even when there is nothing to show it.
void Common::createNaviBar(int sceneId) {
    engine::Ref<engine::ui::Widget> root =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonFile("cocostudio/Header.json");
    header = root;
    addChild(root, z_order::bar, node_tag::header);
    // With the anchor at the top left, the window height as y puts the bar's upper edge on the
    // window's upper edge.
    root->setAnchorPoint(engine::Vec2(0, 1));
    root->setPositionY(engine::Director::getInstance()->getWinSize().height);

    engine::ui::Widget* layout = dynamic_cast<engine::ui::Widget*>(findChild(root, "layoutHeader"));
    layoutHeader = layout;
    const engine::Size size = root->getContentSize();
    if (layout) {
        const std::string unit = settingText({"common", "unit"});
        engine::Ref<engine::Label> amountLabel =
            makeLabel(numberFormat(amount::getInteger("current_count"), unit), 28, {0.5f, 0.5f},
                      {size.width * 0.5f, size.height * 0.5f + 10}, engine::TextHAlignment::CENTER,
                      engine::Color3B::WHITE);
        if (amountLabel) {
            amountLabel->setName("amountLabel");
            layout->addChild(amountLabel, z_order::page, node_tag::amount_label);
        }

        engine::Ref<engine::Sprite> icon = engine::Sprite::createWithSpriteFrameName("love_icon.png");
        icon->setAnchorPoint(engine::Vec2(1, 0));
        icon->setName("loveIcon");
        layout->addChild(icon, 0, node_tag::love_icon);
        // Comes after both children are added, since the icon's place needs the amount label's
        // letter count and height.
        placeLoveIcon();

        engine::Ref<engine::Label> productionLabel =
            makeLabel(numberFormatDouble(amount::getRate(), settingText({"common", "unit_power"})) + "/秒",
                      20, {0.5f, 0.5f}, {size.width * 0.5f, size.height * 0.5f - 25},
                      engine::TextHAlignment::CENTER, engine::Color3B::WHITE);
        if (productionLabel) {
            productionLabel->setName("productionLabel");
            layout->addChild(productionLabel, z_order::page, node_tag::production_label);
        }

        // A node that is missing or of another type leaves the handle empty; the code below and
        // setNaviButtonEvent test for that.
        btnFl = dynamic_cast<engine::ui::Button*>(findChild(layout, "btnFl"));
        btnApp = dynamic_cast<engine::ui::Button*>(findChild(layout, "btnApp"));
    } else {
        engine::log("createNaviBar: the header has no layoutHeader");
    }
    // Scenes outside this id range leave both buttons as the layout has them and bind no listener
    // here.
    if (sceneId >= scene_id::home && sceneId <= scene_id::story) {
        if (engine::ui::Button* fl = btnFl.get()) fl->setVisible(true);
        if (engine::ui::Button* app = btnApp.get()) app->setVisible(true);
        setNaviButtonEvent();
    }
    // The interval and the division by 20 in updateNaviBarLabel belong together: 20 ticks of 0.05
    // s make one second of production. Change one and the other must follow.
    schedule(&Common::updateNaviBarLabel, 0.05f);
}

// Both buttons act when the touch ends on them and ignore the other phases.
void Common::setNaviButtonEvent() {
    if (engine::ui::Button* fl = btnFl.get()) {
        fl->addTouchEventListener([this](engine::RefCounted*, engine::ui::Widget::TouchEventType type) {
            if (type != engine::ui::Widget::TouchEventType::ENDED) return;
            createFernLoopDialog(settingText({"dialog", "fernLoop"}));
        });
    }
    if (engine::ui::Button* app = btnApp.get()) {
        app->addTouchEventListener([](engine::RefCounted*, engine::ui::Widget::TouchEventType type) {
            if (type != engine::ui::Widget::TouchEventType::ENDED) return;
            LobiInterface::sendRanking();
            LobiInterface::presentRanking();
        });
    }
}

// Books one tick of production into the store, then redraws the labels from the stored values, and
// last handles a return from the background.
void Common::updateNaviBarLabel(float) {
    GameManager* game = GameManager::getInstance();
    const int sceneId = game->sceneId;

    // A damaged negative rate makes nothing: "total_count" never falls.
    const double made = amount::getRate() / 20;
    const double current = amount::getNumber("current_count") + made;
    const double total = amount::getNumber("total_count") + made;
    // The highest amount moves only when the current one passes it, so a raid loss, which lowers
    // "current_count", leaves it alone.
    if (current > amount::getNumber("highest_count")) {
        amount::setNumber("highest_count", current);
        if (sceneId == scene_id::record)
            engine::NotificationCenter::getInstance()->post("updateHighestStatus");
    }
    amount::setNumber("current_count", current);
    amount::setNumber("total_count", total);
    store->flush();

    engine::ui::Widget* layout = layoutHeader.get();
    if (engine::Label* amountLabel = labelByTag(layout, node_tag::amount_label)) {
        amountLabel->setString(
            numberFormat(amount::getInteger("current_count"), settingText({"common", "unit"})));
        placeLoveIcon();
    }
    if (engine::Label* production = labelByTag(layout, node_tag::production_label)) {
        production->setString(numberFormatDouble(amount::getRate(), settingText({"common", "unit_power"})) +
                              "/秒");
        if (store->getIntegerForKey("is_boost", 0) != 0) {
            production->setColor(kBoostColor);
            // The tick comes 20 times a second; the check keeps it from scheduling the pulse again
            // each time.
            if (!isScheduled(&Common::fecundityLabelScalAnimation))
                schedule(&Common::fecundityLabelScalAnimation, 0.5f, engine::kRepeatForever, 0.5f);
        } else {
            // Runs once when a boost ends: after the unschedule the next tick finds this false, so
            // the label is scaled back a single time.
            if (isScheduled(&Common::fecundityLabelScalAnimation)) {
                unschedule(&Common::fecundityLabelScalAnimation);
                production->runAction(engine::ScaleTo::create(0.4f, game->platform == 1 ? 0.625f : 1.0f));
            }
            production->setColor(engine::Color3B::WHITE);
        }
    }

    if (sceneId == scene_id::record) engine::NotificationCenter::getInstance()->post("updateStatus");

    // While an in-scene story plays the raid holds; the mark waits for the
    // tick after the story has closed, which resumes or re-arms the raid.
    if (!isScenarioPlaying && store->getBoolForKey("will_enter_foreground", false) &&
        sceneId >= scene_id::chara && sceneId <= scene_id::story) {
        if (store->getBoolForKey("raid_now", false)) {
            addBatch(1);
            moveEnemy(0);
            engine::log("復帰！敵襲撃中!");
        } else {
            // The raid that ran went with the background, and so does its
            // badge; the home tab's badge for a due boss (no raid then) stays.
            if (!store->getBoolForKey("boss_battle", false)) hideBatch(1);
            rearmRaidAfterReturn();
            engine::log("復帰！敵襲撃まで:%d秒", 100);
        }
        // Cleared only after the raid has been resumed or re-armed, so each return is handled
        // once.
        store->setBoolForKey("will_enter_foreground", false);
        store->flush();
    }
}

// Reads the present scale and heads for the other end, so successive calls alternate. Where
// platform is not 1, a label at 1.0 grows to 1.2, and the next call finds 1.2 and returns it to
// 1.0.
void Common::fecundityLabelScalAnimation(float) {
    engine::log("fontSIZE:%d", 20);
    engine::Label* production = labelByTag(layoutHeader.get(), node_tag::production_label);
    if (!production) return;
    const float s = production->getScaleX();
    float to;
    if (GameManager::getInstance()->platform == 1)
        to = s > 0.5f ? 0.5f : 0.575f;
    else
        to = s > 1.0f ? 1.0f : 1.2f;
    // The 0.4 s action is over before the next call 0.5 s later, so that call reads a settled
    // scale.
    production->runAction(engine::ScaleTo::create(0.4f, to));
}
