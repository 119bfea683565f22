/*
 * Builds a scrolling page from JSON layouts, with three fixed sections above a block of class
 * rows, and opens the dialogs for its items. init loads and places the widgets and writes the
 * labels; the share, boost and item buttons are wired later, by setItemBtnEvent, once the screen
 * has come up and again on "updateBoostButton". The stored "is_boost" value decides whether
 * sharing and boosts can be tapped. Labels that change are swapped by tag, so a refresh does not
 * stack them. A dialog is made in two steps: loadDialog prepares it, and presentDialog puts it on
 * screen after it has been filled.
 */
#include "Scenes/ShopScene.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Core/FindNode.h"
#include "Core/PointManager.h"
#include "Core/Sounds.h"
#include "Core/TextFormat.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/scene/director.h"
#include "engine/scene/notification_center.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/scroll_view.h"

using engine::ui::Button;
using engine::ui::ScrollView;
using engine::ui::Widget;

namespace {

using TouchType = Widget::TouchEventType;

using find_node::childButton;
using find_node::childWidget;

// A section button's look and state: tinted grey when it is off.
void dressButton(Button* button, bool enabled, const engine::Color3B& tint) {
    button->setColor(tint);
    button->setEnabled(enabled);
}

}  // namespace

// When init fails there is no layer, and the caller still gets a scene, only an empty one.
engine::Ref<engine::Scene> ShopScene::createScene() {
    engine::Ref<engine::Scene> scene = engine::Scene::create();
    engine::Ref<ShopScene> layer = engine::createNode<ShopScene>();
    if (layer) scene->addChild(layer);
    return scene;
}

// Other code reaches the shop through these names, so they must match the posted strings exactly.
// Some differ from their handlers: "updateBoostButton" runs setItemBtnEvent, "defenseHeart" runs
// getDefense and "useCharges" runs getChargesItem. The callbacks hold a bare pointer to the scene
// and are registered under it.
ShopScene::ShopScene() {
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(
        this, [this](engine::RefCounted* s) { updateBoostLabel(s); }, "updateBoostLabel");
    centre->addObserver(
        this, [this](engine::RefCounted* s) { setItemBtnEvent(s); }, "updateBoostButton");
    centre->addObserver(
        this, [this](engine::RefCounted* s) { startShareBoost(s); }, "startShareBoost");
    centre->addObserver(
        this, [this](engine::RefCounted* s) { updateChargesDialog(s); }, "updateChargesDialog");
    centre->addObserver(
        this, [this](engine::RefCounted* s) { getItem(s); }, "getItem");
    centre->addObserver(
        this, [this](engine::RefCounted* s) { getBoost(s); }, "getBoost");
    centre->addObserver(
        this, [this](engine::RefCounted* s) { getDefense(s); }, "defenseHeart");
    centre->addObserver(
        this, [this](engine::RefCounted* s) { getChargesItem(s); }, "useCharges");
}

// One row holds four classes, and a part row counts as a whole one: 5 gives 1.25 and so 2 rows, 12
// gives 3, and 40 is first cut to 12. Zero or a negative count gives no rows.
int ShopScene::shopRows(int reincarnations) {
    // Twelve classes exist, whatever the stored count says.
    return static_cast<int>(std::ceil(std::clamp(reincarnations, 0, 12) * 0.25));
}

// Turns minutes into whole seconds and drops the fraction: 1.5 gives 90, 0.01 gives 0.
int ShopScene::boostSeconds(double minutes) {
    const double seconds = minutes * 60.0;
    if (!(seconds > 0)) return 0;  // negative or nan
    // Must come before the cast, because converting a double beyond the range of int is undefined.
    if (seconds >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(seconds);
}

bool ShopScene::init() {
    if (!Common::init()) return false;

    createTabBar(scene_id::shop);

    auto* reader = engine::ui::LayoutReader::getInstance();
    engine::Ref<Widget> page = reader->widgetFromJsonFile("cocostudio/Class.json");
    positionFillDefference(page);
    shopPage = page;
    // The cast gives null for a node of another type as well, so a wrong widget named "scrollMain"
    // is handled like a missing one.
    ScrollView* scroll = dynamic_cast<ScrollView*>(
        page->getChildByName("bg") ? page->getChildByName("bg")->getChildByName("scrollMain") : nullptr);
    if (!scroll) {
        engine::log("ShopScene: cocostudio/Class.json has no bg/scrollMain");
        return false;
    }
    scrollMain = scroll;

    engine::Ref<Widget> head = reader->widgetFromJsonFile("cocostudio/ShopHead.json");
    engine::Ref<Widget> boost = reader->widgetFromJsonFile("cocostudio/ShopBoost.json");
    engine::Ref<Widget> defense = reader->widgetFromJsonFile("cocostudio/ShopDefense.json");
    shopHead = head;
    shopBoost = boost;
    shopDefense = defense;
    Widget* heartBig = childWidget(head, "btnHeartBig");
    btnHeartBig = heartBig;
    imgCount = childWidget(heartBig, "imgCount");
    Button* share = childButton(head, "btnShare");
    btnShare = share;
    imgBoost = childWidget(share, "imgBoost");
    btnReview = childButton(head, "btnReview");
    btnPlumet = childButton(head, "btnPlumet");

    addChild(page, z_order::page, node_tag::shop_page);

    const int rows = shopRows(store->getIntegerForKey("reincarnation_cnt", 0));
    engine::log("ShopScene line:%d", rows);

    // The layouts are drawn for a height of 1136. On a window 960 high the shift is 176, and it is
    // added to each section, each row and the page height, so they move together.
    const float shift = 1136.0f - engine::Director::getInstance()->getWinSize().height;
    // The height of the class rows. The three sections are placed above it, so they rise as
    // classes are added.
    const float top = static_cast<float>(kRowHeight * rows);
    head->setPosition(engine::Vec2(0, top + 1045 + shift));
    scroll->addChild(head);
    boost->setPosition(engine::Vec2(0, top + 460 + shift));
    scroll->addChild(boost);
    defense->setPosition(engine::Vec2(0, top + 180 + shift));
    scroll->addChild(defense);

    for (int i = 0; i < rows; ++i) {
        engine::Ref<Widget> row = reader->widgetFromJsonFile("cocostudio/ClassLine.json");
        // Heights count from the bottom, so row 0 gets the largest: with two rows, row 0 sits at
        // twice kRowHeight and row 1 at once kRowHeight, both plus the shift.
        row->setPosition(engine::Vec2(0, static_cast<float>(kRowHeight * (rows - i)) + shift));
        scroll->addChild(row, 1, kRowTagBase + i);
        setBtnEvent(i);
    }

    // Grows by kRowHeight per row just as top does; if the two drifted apart, the head section
    // would leave the scrollable area or have a gap above it.
    int pageHeight = static_cast<int>(shift + 1390.0f);
    for (int i = 0; i < rows; ++i) pageHeight += kRowHeight;
    engine::log("shopLine:%d", pageHeight);
    scroll->setInnerContainerSize(engine::Size(640, static_cast<float>(pageHeight)));

    // The labels come last because they are put into the section widgets stored above.
    setHeadingLabel();
    setOtherLabel();
    updatePointLabel(0);
    return true;
}

void ShopScene::onEnterTransitionDidFinish() {
    Common::onEnterTransitionDidFinish();

    // This move is relative to the present position, while the other buttons get absolute ones, so
    // it counts on running once per scene.
    if (Widget* heartBig = btnHeartBig.get()) heartBig->setPositionX(heartBig->getPositionX() + 50);
    const float width = shopHead ? shopHead->getContentSize().width : 640.0f;
    if (Button* review = btnReview.get()) {
        review->setPositionX(width * 0.5f + 110);
        review->addTouchEventListener([this](engine::RefCounted*, TouchType type) {
            if (type != TouchType::ENDED) return;
            Sounds::playSE(21);
            createReviewDialog();
        });
    }
    if (Button* plumet = btnPlumet.get()) {
        plumet->setPositionX(width * 0.5f + 235);
        plumet->addTouchEventListener([this](engine::RefCounted*, TouchType type) {
            if (type != TouchType::ENDED) return;
            Sounds::playSE(21);
            createPlumetDialog(settingText({"dialog", "plumet1"}));
        });
    }
    // Only placed here; its handler depends on a running boost and is set in setItemBtnEvent.
    if (Button* share = btnShare.get()) share->setPositionX(width * 0.5f - 15);
    setItemBtnEvent(nullptr);
}

// Reads the boost state afresh at each call and sets the buttons to match, so a notification need
// not carry the state and the sender is ignored.
void ShopScene::setItemBtnEvent(engine::RefCounted*) {
    const bool running = boostRunning();
    const engine::Color3B grey(100, 100, 100);

    if (Button* share = btnShare.get()) {
        Widget* badge = imgBoost.get();
        if (running) {
            if (badge) badge->setVisible(true);
            share->setEnabled(false);
        } else {
            if (badge) {
                // The badge's children go as well, so nothing from the finished boost shows when
                // the badge is next made visible.
                badge->removeAllChildren();
                badge->setVisible(false);
            }
            share->setEnabled(true);
            share->addTouchEventListener([this](engine::RefCounted*, TouchType type) {
                if (type != TouchType::ENDED) return;
                Sounds::playSE(21);
                createShareDialog();
            });
        }
    }

    Widget* boosts = layoutBoost();
    for (int i = 1; i <= 3; ++i) {
        Button* button = childButton(boosts, engine::format("btnItem%02d", i));
        if (!button) continue;
        if (running) {
            // Disabling is enough to stop taps, so a handler set earlier can stay; the next call
            // without a boost enables the button again.
            dressButton(button, false, grey);
            continue;
        }
        dressButton(button, true, engine::Color3B::WHITE);
        // The number is captured by value, so each button keeps opening the dialog of its own item
        // after the loop has moved on.
        button->addTouchEventListener([this, i](engine::RefCounted*, TouchType type) {
            if (type != TouchType::ENDED) return;
            Sounds::playSE(21);
            createBoostDialog(i);
        });
    }

    // Proliferation items stay usable while a boost runs.
    Widget* items = layoutItem();
    // These buttons have the same names as the boost buttons, "btnItem01" and so on, so they must
    // be looked up under their own panel.
    for (int i = 1; i <= 4; ++i) {
        Button* button = childButton(items, engine::format("btnItem%02d", i));
        if (!button) continue;
        dressButton(button, true, engine::Color3B::WHITE);
        button->addTouchEventListener([this, i](engine::RefCounted*, TouchType type) {
            if (type != TouchType::ENDED) return;
            Sounds::playSE(21);
            createChargesDialog(i);
        });
    }

    // Outside the boost test, so it is done whether or not a boost runs.
    bindDefenseButton();
}

void ShopScene::setHeadingLabel() {
    // The order fixes the texts: the head takes "heading01", the boost section "heading02" and the
    // defence section "heading03".
    Widget* const sections[] = {shopHead.get(), shopBoost.get(), shopDefense.get()};
    for (int s = 1; s <= 3; ++s) {
        Widget* heading = childWidget(sections[s - 1], "heading");
        if (!heading) {
            engine::log("ShopScene: section %d has no \"heading\" widget", s);
            continue;
        }
        const engine::Size size = heading->getContentSize();
        engine::Ref<engine::Label> text =
            makeLabel(settingText({"shop", engine::format("heading%02d", s)}), 23, {0.5f, 0.5f},
                      {size.width * 0.5f, size.height * 0.5f + 20}, engine::TextHAlignment::CENTER,
                      engine::Color3B::WHITE, size.width);
        if (!text) continue;
        replaceByTag(heading, text, 2, node_tag::dialog_heading);
    }
}

void ShopScene::putCountLabel(Widget* panel, int i, int owned, float y) {
    // The columns are centred 156 apart, at 84, 240, 396 and 552 for items 1 to 4; a width of 150
    // leaves 6 between neighbours. The names in setOtherLabel use the same formula and must move
    // with these.
    engine::Ref<engine::Label> text =
        makeLabel(engine::format("所持数：%d", owned), 20, {0.5f, 1}, {static_cast<float>(156 * i - 72), y},
                  engine::TextHAlignment::CENTER, engine::Color3B::WHITE, 150);
    if (!text) return;
    text->setLineHeight(static_cast<float>(getLineHeight(20)));
    replaceByTag(panel, text, 2, kCountTagBase + i);
}

// Writes names and owned counts on the two item panels and the two lines of the defence panel. A
// missing item panel is logged and skipped, but a missing defence panel ends the method, which is
// why it comes last.
void ShopScene::setOtherLabel() {
    struct Panel {
        Widget* widget;
        const char* group;
        const char* countKey;
        int items;
        float countDrop;
    };
    // The count key is a pattern filled with the item number, so boost item 2 reads
    // "boost02_count".
    const Panel panels[] = {{layoutBoost(), "boost", "boost%02d_count", 3, 85},
                            {layoutItem(), "charges", "charges%02d_count", 4, 75}};
    for (const Panel& p : panels) {
        if (!p.widget) {
            engine::log("ShopScene: the %s panel is missing", p.group);
            continue;
        }
        const float h = p.widget->getContentSize().height;
        for (int i = 1; i <= p.items; ++i) {
            // The item count of 3 is what marks the boost panel here; only that one has time
            // labels to clear. Giving the panels other item counts means changing this test too.
            if (p.items == 3) removeTagged(p.widget, kTimeTagBase + i);
            engine::Ref<engine::Label> name =
                makeLabel(settingText({"item", p.group, std::to_string(i), "label"}), 18, {0.5f, 1},
                          {static_cast<float>(156 * i - 72), h * 0.5f - 40}, engine::TextHAlignment::CENTER,
                          engine::Color3B::WHITE, 150);
            // Name tags go up in steps of 10, count tags in steps of 1 from their own base.
            if (name) replaceByTag(p.widget, name, 2, kNameTagBase + 10 * i);
            putCountLabel(p.widget, i, count(engine::format(p.countKey, i)), h * 0.5f - p.countDrop);
        }
    }

    Widget* defense = layoutDefense();
    if (!defense) {
        engine::log("ShopScene: the defence panel is missing");
        return;
    }
    const engine::Size size = defense->getContentSize();
    // Unlike the item labels, an existing text is kept, so calling this again does not bring the
    // defence count up to date.
    if (!defense->getChildByTag(kDefenseCountTag)) {
        engine::Ref<engine::Label> text = makeLabel(
            formatText(settingText({"shop", "defense"}), {store->getIntegerForKey("defense_count", 0)}), 35,
            {0, 0.5f}, {30, size.height * 0.5f + 45}, engine::TextHAlignment::LEFT, engine::Color3B::WHITE,
            size.width);
        if (text) defense->addChild(text, 2, kDefenseCountTag);
    }
    if (!defense->getChildByTag(kDefenseLimitTag)) {
        // The limit text carries the cap's placeholder: filled here as after
        // a purchase, never shown as a raw "%d".
        engine::Ref<engine::Label> text = makeLabel(
            formatText(settingText({"shop", "defense_limit"}), {store->getIntegerForKey("defense_max", 0)}),
            20, {0, 0.5f}, {30, size.height * 0.5f - 20}, engine::TextHAlignment::LEFT,
            engine::Color3B::WHITE, 425);
        if (text) defense->addChild(text, 2, kDefenseLimitTag);
    }
}

// The argument is not used; init passes 0. The points are padded to two digits, so 3 is shown as
// "03".
void ShopScene::updatePointLabel(float) {
    Widget* display = imgCount.get();
    if (!display) return;
    const engine::Size size = display->getContentSize();
    engine::Ref<engine::Label> text =
        makeLabel(engine::format("残り\n%02d", common::PointManager::getPoint()), 20, {0.5f, 0.5f},
                  {size.width * 0.5f, size.height * 0.5f}, engine::TextHAlignment::CENTER,
                  engine::Color3B::BLACK, size.width);
    if (!text) return;
    text->setLineHeight(static_cast<float>(getLineHeight(20)));
    replaceByTag(display, text, 2, kPointsTag);
    engine::log("ポイントラベル更新!");
}

// ---- helpers ----

const engine::Value& ShopScene::setting(std::initializer_list<std::string> path) const {
    return engine::lookup(settings, path);
}

int ShopScene::count(const std::string& key) const { return store->getIntegerForKey(key, 0); }

// Adds in 64 bits and then limits the result to 0 up to INT_MAX, so the sum cannot overflow. A
// stored -5 plus 3 gives 3, a stored 2 minus 3 gives 0, and a full count stays at INT_MAX.
void ShopScene::addCount(const std::string& key, int delta) {
    // A damaged negative count counts as none, so a purchase is never lost to it.
    const long long next = static_cast<long long>(std::max(count(key), 0)) + delta;
    store->setIntegerForKey(key, next < 0 ? 0 : next > INT_MAX ? INT_MAX : static_cast<int>(next));
}

void ShopScene::removeTagged(engine::Node* parent, int tag) {
    if (parent && parent->getChildByTag(tag)) parent->removeChildByTag(tag);
}

// The old child goes first, so the tag still belongs to one child and later lookups find the new
// one. With no new child nothing is removed, and the old label stays.
void ShopScene::replaceByTag(engine::Node* parent, engine::Node* child, int z, int tag) {
    if (!parent || !child) return;
    removeTagged(parent, tag);
    parent->addChild(child, z, tag);
}

// Any value other than zero counts as running; a missing key does not.
bool ShopScene::boostRunning() const { return store->getIntegerForKey("is_boost", 0) != 0; }

Widget* ShopScene::layoutBoost() const { return childWidget(shopBoost.get(), "layoutBoost"); }

// The proliferation items sit in the boost section's layout, beside layoutBoost, not in a section
// of their own.
Widget* ShopScene::layoutItem() const { return childWidget(shopBoost.get(), "layoutItem"); }

Widget* ShopScene::layoutDefense() const { return childWidget(shopDefense.get(), "layoutDefense"); }

// First half of opening a dialog: takes down the one under node_tag::dialog and loads the new one
// without showing it. The root waits in buildingDialog_ while the caller fills it. After false the
// old dialog is already gone and buildingDialog_ is empty, so presentDialog does nothing.
bool ShopScene::loadDialog(const char* layout) {
    removeTagged(this, node_tag::dialog);
    engine::Ref<Widget> root = engine::ui::LayoutReader::getInstance()->widgetFromJsonFile(layout);
    positionFillDefference(root);
    dialog = root;
    buildingDialog_ = root;
    Widget* panel = childWidget(root, "imgDialog");
    imgDialog = panel;
    imgLabel = childWidget(panel, "imgLabel");
    if (!panel) {
        engine::log("ShopScene: %s has no imgDialog", layout);
        buildingDialog_.reset();
        return false;
    }
    return true;
}

// Second half: the local reference takes the root over before the member is cleared, so the root
// survives until it is added to the scene. A dialog presented under a tag other than
// node_tag::dialog is not taken down by the next loadDialog.
void ShopScene::presentDialog(int tag) {
    engine::Ref<Widget> root = buildingDialog_;
    buildingDialog_.reset();
    if (!root) return;
    addChild(root, z_order::dialog, tag);
    showDialog();
}

// Needs a successful loadDialog first, since the button is looked up in imgDialog. With clearBusy
// set, closing also resets dialogBusy.
void ShopScene::bindCloseButton(bool clearBusy) {
    btnClose = childButton(imgDialog.get(), "btnClose");
    Button* close = btnClose.get();
    if (!close) return;
    close->addTouchEventListener([this, clearBusy](engine::RefCounted* sender, TouchType type) {
        // While a confirmation is open, taps on this dialog's close button are ignored.
        if (type != TouchType::ENDED || !dialogIdle()) return;
        Sounds::playSE(22);
        if (clearBusy) dialogBusy = false;
        auto* button = dynamic_cast<Button*>(sender);
        // Switched off at once, so a second tap while the dialog is closing does not start the
        // closing again.
        if (button) button->setEnabled(false);
        hideDialogOf(button);
    });
}

bool ShopScene::dialogIdle() const { return !hasConfirmDialog(); }

// Call once after loadDialog, which sets the plate. The text is added, not replaced; each loaded
// dialog brings a new plate.
void ShopScene::addTitle(const std::string& title) {
    Widget* plate = imgLabel.get();
    if (!plate) return;
    const engine::Size size = plate->getContentSize();
    engine::Ref<engine::Label> text =
        makeLabel(title, 25, {0.5f, 0.5f}, {size.width * 0.5f, size.height * 0.5f - 5},
                  engine::TextHAlignment::CENTER, engine::Color3B::WHITE, size.width);
    if (!text) return;
    text->setLineHeight(static_cast<float>(getLineHeight(25)));
    plate->addChild(text, 2, node_tag::dialog_text);
}
