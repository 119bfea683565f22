/*
 * Builds the record page, a scrolling column of five panels with headings and ten rows of
 * statistics, and keeps some of those rows current. Creation loads the layouts, remembers the
 * panels in members, lets the helpers fill them from those members, and then stacks them in the
 * scroll view. Later changes arrive as notifications: a handler names its row, refreshStatusRow
 * finds that row's label by tag, and statusText reads the stored figure again. Since the first
 * fill and the refresh share statusText, a row looks the same either way.
 */
#include "Scenes/RecordScene.h"

#include "Core/Amount.h"
#include "Core/FindNode.h"
#include "Core/GameManager.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/scene/director.h"
#include "engine/scene/notification_center.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/scroll_view.h"

using engine::ui::Widget;

namespace {

using find_node::childButton;
using find_node::childWidget;
using find_node::labelByTag;

}  // namespace

// If the layer cannot be created, the caller still gets a scene, just an empty one.
engine::Ref<engine::Scene> RecordScene::createScene() {
    engine::Ref<engine::Scene> scene = engine::Scene::create();
    engine::Ref<RecordScene> layer = engine::createNode<RecordScene>();
    if (layer) scene->addChild(layer);
    return scene;
}

// Subscribes before init has built any rows; refreshStatusRow copes with that, as it does nothing
// until the scene is running. The object sent along is ignored, because the handlers read the
// store.
RecordScene::RecordScene() {
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(
        this, [this](engine::RefCounted* s) { updateStatusLabel(s); }, "updateStatus");
    centre->addObserver(
        this, [this](engine::RefCounted* s) { updateHighestStatusLabel(s); }, "updateHighestStatus");
    centre->addObserver(
        this, [this](engine::RefCounted* s) { updateLostStatusLabel(s); }, "updateLostStatus");
    centre->addObserver(
        this, [this](engine::RefCounted* s) { updateAttackStatusLabel(s); }, "updateAttackStatus");
}

bool RecordScene::init() {
    if (!Common::init()) return false;

    const float windowHeight = engine::Director::getInstance()->getWinSize().height;
    // How much shorter the window is than 1136. At a height of 960 it is 176, which moves the
    // first panel to 1616 and makes the page 1936 high; at 1136 they are 1440 and 1760.
    const float shift = 1136.0f - windowHeight;

    createTabBar(scene_id::record);

    auto* reader = engine::ui::LayoutReader::getInstance();
    engine::Ref<Widget> page = reader->widgetFromJsonFile("cocostudio/Class.json");
    positionFillDefference(page);
    recordPage = page;
    // The check for "bg" comes first because the chained calls would otherwise go through a null
    // pointer.
    auto* scroll = dynamic_cast<engine::ui::ScrollView*>(
        childWidget(page, "bg") ? page->getChildByName("bg")->getChildByName("scrollMain") : nullptr);
    if (!scroll) {
        engine::log("RecordScene: cocostudio/Class.json has no bg/scrollMain");
        return false;
    }
    scrollMain = scroll;

    engine::Ref<Widget> share = reader->widgetFromJsonFile("cocostudio/RecordShare.json");
    engine::Ref<Widget> sound = reader->widgetFromJsonFile("cocostudio/RecordSound.json");
    engine::Ref<Widget> enemy = reader->widgetFromJsonFile("cocostudio/RecordEnemy.json");
    engine::Ref<Widget> complete = reader->widgetFromJsonFile("cocostudio/RecordComplete.json");
    engine::Ref<Widget> status = reader->widgetFromJsonFile("cocostudio/RecordStatus.json");
    // The helpers below work on these members, so they must be set before the helpers are called.
    // The local references keep the panels alive until the scroll view takes them as children.
    sharePanel = share;
    soundPanel = sound;
    enemyPanel = enemy;
    completePanel = complete;
    statusPanel = status;
    layoutComplete = childWidget(complete, "layoutComplete");
    layoutStatus = childWidget(status, "layoutStatus");

    addChild(page, z_order::page, node_tag::record_page);

    // A missing button is just logged and the page still opens, unlike a missing scroll view,
    // which makes init fail.
    if (engine::ui::Button* newGame = childButton(share, "btnNewGame")) {
        btnNewGame = newGame;
        newGame->setPositionX(newGame->getPositionX() + 20);
    } else {
        engine::log("RecordScene: cocostudio/RecordShare.json has no btnNewGame");
    }

    setHeadingLabel();
    setEnemyLabel();
    setCompleteLabel();
    setStatusLabel();

    // Heights count upwards, so the share panel is at the top of the column and the status panel,
    // at shift + 180, at the bottom.
    share->setPosition(engine::Vec2(0, shift + 1440));
    scroll->addChild(share);
    sound->setPosition(engine::Vec2(0, shift + 1160));
    scroll->addChild(sound);
    setSoundPanel();
    enemy->setPosition(engine::Vec2(0, shift + 910));
    scroll->addChild(enemy);
    complete->setPosition(engine::Vec2(0, shift + 640));
    scroll->addChild(complete);
    status->setPosition(engine::Vec2(0, shift + 180));
    scroll->addChild(status);

    const float pageHeight = shift + 1760;
    scroll->setInnerContainerSize(engine::Size(640, pageHeight));
    engine::log("shopLine:%d", static_cast<int>(pageHeight));
    return true;
}

// The array order ties each panel to its text: the enemy panel is third and takes "heading03". The
// status panel is not in the list and gets no heading here. A panel without the widget is logged
// and skipped, so the others still get theirs.
void RecordScene::setHeadingLabel() {
    const engine::Weak<Widget> panels[] = {sharePanel, soundPanel, enemyPanel, completePanel};
    for (int n = 1; n <= 4; ++n) {
        Widget* heading = childWidget(panels[n - 1].get(), "heading");
        if (!heading) {
            engine::log("RecordScene: panel %d has no \"heading\" widget", n);
            continue;
        }
        // The sound panel alone has its heading raised, by 80.
        if (n == 2) heading->setPositionY(heading->getPositionY() + 80);
        const engine::Size size = heading->getContentSize();
        engine::Ref<engine::Label> label =
            makeLabel(settingText({"record", engine::format("heading%02d", n)}), 23, {0.5f, 0.5f},
                      {size.width * 0.5f, size.height * 0.5f + 20}, engine::TextHAlignment::CENTER,
                      engine::Color3B::WHITE, size.width);
        if (!label) continue;
        label->setName("headingLabel");
        heading->addChild(label, 2, node_tag::dialog_heading);
    }
}

// ---- statistics ----

std::string RecordScene::statusText(int row) const {
    const std::string unit = settingText({"common", "unit"});
    auto count = [this](const char* key) { return static_cast<int64_t>(store->getIntegerForKey(key, 0)); };
    switch (row) {
        case 1:
            return numberFormat(amount::getInteger("total_count"), unit);
        case 2:
            return numberFormat(amount::getInteger("highest_count"), unit);
        case 3:
            return numberFormat(amount::getInteger("tap_fecundity_count"), unit);
        case 4:
            return numberFormat(amount::getInteger("tap_count"), "回");
        case 5:
            return numberFormat(count("raid_count"), "回");
        case 6:
            return numberFormat(count("beat_off_count"), "回");
        case 7:
            return numberFormat(count("beat_off_item_count"), "回");
        case 8:
            return numberFormat(amount::getInteger("raid_lost_total_count"), unit);
        case 9:
            return numberFormat(count("reincarnation"), "回");
        case 10:
            // The bonus the production rate applies (none for a damaged negative count).
            return numberFormatDouble(prestigeFactor(store->getIntegerForKey("reincarnation", 0)), "倍");
        default:
            return std::string();
    }
}

void RecordScene::setStatusLabel() {
    Widget* layout = layoutStatus.get();
    if (!layout) {
        engine::log("RecordScene: cocostudio/RecordStatus.json has no layoutStatus");
        return;
    }
    const float width = layout->getContentSize().width;
    const float lineHeight = static_cast<float>(getLineHeight(20));
    for (int row = 1; row <= 10; ++row) {
        // Rows run downwards 34 apart: row 1 sits at 326 and row 10 at 20.
        const float y = static_cast<float>(326 - 34 * (row - 1));
        engine::Ref<engine::Label> caption =
            makeLabel(settingText({"record", "status", std::to_string(row)}), 20, {0, 0}, {17, y},
                      engine::TextHAlignment::LEFT, engine::Color3B::WHITE, width);
        if (caption) {
            caption->setLineHeight(lineHeight);
            caption->setName("captionLabel");
            // All captions share one tag, as nothing here looks them up again; the values get a
            // tag per row so that refreshStatusRow can find them.
            layout->addChild(caption, 2, kCaptionTag);
        }
        // Anchored at its right edge, 15 inside the layout, so a growing number extends to the
        // left.
        engine::Ref<engine::Label> value =
            makeLabel(statusText(row), 20, {1, 0}, {width - 15, y}, engine::TextHAlignment::RIGHT,
                      engine::Color3B::WHITE, width);
        if (value) {
            value->setLineHeight(lineHeight);
            value->setName("valueLabel");
            layout->addChild(value, 2, statusValueTag(row));
        }
    }
}

// Rewrites the text of an existing label and creates none, so a row whose label was not made is
// passed over.
void RecordScene::refreshStatusRow(int row) {
    // A scene that is no longer the current one (on its way out) keeps its rows.
    if (GameManager::getInstance()->sceneId != scene_id::record || !isRunning()) return;
    Widget* layout = layoutStatus.get();
    if (engine::Label* label = labelByTag(layout, statusValueTag(row))) label->setString(statusText(row));
}

void RecordScene::updateStatusLabel(engine::RefCounted*) { refreshStatusRow(1); }

void RecordScene::updateHighestStatusLabel(engine::RefCounted*) { refreshStatusRow(2); }

// Row 5 shows raid_count, so the sender has to store the new count before it notifies.
void RecordScene::updateAttackStatusLabel(engine::RefCounted*) { refreshStatusRow(5); }

// Row 8 is the total lost to raids, read afresh from raid_lost_total_count.
void RecordScene::updateLostStatusLabel(engine::RefCounted*) { refreshStatusRow(8); }
