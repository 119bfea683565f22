/*
 * Builds the scrolling class page from layout files and keeps its level buttons in step with the
 * save data. init loads the page, stores scrollMain, adds the two panels and then one row per
 * class, and setBtnEvent fills a row as soon as it hangs in the scroll view. classDialogType turns
 * the stored level and count into a state, setLevelLook draws it, and a tap opens the class
 * dialog. After an evolution updateClassIcon touches just the bought level and the one after it,
 * relying on the tags given to picture and cover when they were drawn.
 */
#include "Scenes/ClassScene.h"

#include <algorithm>
#include <cmath>

#include "Core/Amount.h"
#include "Core/FindNode.h"
#include "Core/Reveal.h"
#include "Core/Sounds.h"
#include "Core/TextFormat.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/action_interval.h"
#include "engine/scene/director.h"
#include "engine/scene/notification_center.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/scroll_view.h"

using engine::ui::Button;
using engine::ui::ScrollView;
using engine::ui::Widget;
using find_node::childAs;
using find_node::childButton;
using find_node::childWidget;

namespace {

const engine::Color3B kCoverTint(49, 29, 16);

// The footer's class tab builds this scene through Common's registry.
const bool registered = [] {
    // Runs during static initialisation; the bool gives the call a place at namespace scope.
    Common::setSceneFactory(Common::scene_id::chara, &ClassScene::createScene);
    return true;
}();

}  // namespace

engine::Ref<engine::Scene> ClassScene::createScene() {
    (void)registered;
    engine::Ref<engine::Scene> scene = engine::Scene::create();
    engine::Ref<ClassScene> layer = engine::createNode<ClassScene>();
    if (layer) scene->addChild(layer);
    return scene;
}

ClassScene::ClassScene() {
    auto* centre = engine::NotificationCenter::getInstance();
    // The name must equal the one classPointsEvolution passes to createConfirmDialog, or a
    // confirmed purchase never reaches classHeartEvolution.
    centre->addObserver(
        this, [this](engine::RefCounted* sender) { classHeartEvolution(sender); }, "classEvolution");
    centre->addObserver(
        this, [this](engine::RefCounted* sender) { productionEvolution(sender); }, "productionEvolution");
}

bool ClassScene::init() {
    if (!Common::init()) return false;

    // Rows of the classes in play; twelve exist, whatever the stored count says.
    const int reincarnations = std::clamp(store->getIntegerForKey("reincarnation_cnt", 0), 0, 12);
    const float windowHeight = engine::Director::getInstance()->getWinSize().height;
    // Zero at a window height of 1136; at 960 it is 176, and the panels, the rows and the page
    // height all move up by it.
    const float shift = 1136.0f - windowHeight;

    createTabBar(scene_id::chara);

    auto* reader = engine::ui::LayoutReader::getInstance();
    engine::Ref<Widget> page = reader->widgetFromJsonFile("cocostudio/Class.json");
    positionFillDefference(page);
    classPage = page;
    Widget* bg = childWidget(page, "bg");
    ScrollView* scroll = childAs<ScrollView>(bg, "scrollMain");
    if (!scroll) {
        engine::log("ClassScene: cocostudio/Class.json has no bg/scrollMain");
        return false;
    }
    scrollMain = scroll;

    engine::Ref<Widget> heading = reader->widgetFromJsonFile("cocostudio/ClassHeader.json");
    // The panels sit above the rows, so their height depends on the row count. With three rows and
    // no shift the rows take 3 * 193 = 579, which puts this panel at 1224 and the production panel
    // at 759.
    heading->setPosition(engine::Vec2(0, reincarnations * kRowHeight + 645 + shift));
    scroll->addChild(heading);
    classHeader = heading;

    engine::Ref<Widget> production = reader->widgetFromJsonFile("cocostudio/ClassProduction.json");
    production->setPosition(engine::Vec2(0, reincarnations * kRowHeight + 180 + shift));
    scroll->addChild(production);
    productionPanel = production;

    setBtnEvent();
    // Needs classHeader and productionPanel, so both panels must be loaded before this call.
    setHeadingLabel();
    addChild(page, z_order::page, node_tag::class_page);

    // Starts with the room for the two panels, to which the loop adds 193 per row: three rows
    // without shift end at 820 + 579 = 1399.
    int pageHeight = static_cast<int>(shift + 820.0f);
    for (int k = 0; k < reincarnations; ++k) {
        engine::Ref<Widget> row = reader->widgetFromJsonFile("cocostudio/ClassLine.json");
        // Class 1 gets the highest position and the last class the lowest: of three rows without
        // shift, they stand at 579, 386 and 193.
        row->setPosition(engine::Vec2(0, (reincarnations - k) * kRowHeight + shift));
        scroll->addChild(row, 1, kRowTagBase + 1 + k);
        // Must follow addChild, because levelButton finds the row through its tag in the scroll
        // view. The tag is kRowTagBase plus the class id, here k + 1.
        setBtnEvent(k + 1);
        pageHeight += kRowHeight;
    }
    engine::log("classLine:%d", pageHeight);
    scroll->setInnerContainerSize(engine::Size(640, static_cast<float>(pageHeight)));
    return true;
}

// Panel 1 takes the text "heading01" and panel 2 "heading02"; a panel without its widget is logged
// and the other still gets its label.
void ClassScene::setHeadingLabel() {
    for (int i = 1; i <= 2; ++i) {
        Widget* owner = i == 1 ? classHeader.get() : productionPanel.get();
        Widget* heading = childWidget(owner, "heading");
        if (!heading) {
            engine::log("ClassScene: heading %d has no \"heading\" widget", i);
            continue;
        }
        const engine::Size size = heading->getContentSize();
        engine::Ref<engine::Label> label =
            makeLabel(settingText({"classes", engine::format("heading%02d", i)}), 23, {0.5f, 0.5f},
                      {size.width * 0.5f, size.height * 0.5f + 20}, engine::TextHAlignment::CENTER,
                      engine::Color3B::WHITE, size.width);
        heading->addChild(label, 2, node_tag::dialog_heading);
    }
}

// ---- class rows ----

int ClassScene::classDialogType(int level, int count, int unlock, int target) {
    if (level >= target) return kReached;
    if (count < unlock || level < target - 1) return kLocked;
    return kCanBuy;
}

void ClassScene::setBtnEvent(int classId) {
    const int count = classCount(classId);
    const int level = classLevel(classId);
    // A class without girls keeps the row as the layout made it, with no pictures and no handlers.
    if (count < 1) return;
    const bool tutorialEnd = store->getBoolForKey("tutorial_end", false);
    const bool pointAtNext = !tutorialEnd && store->getIntegerForKey("tutorial_progress", 0) == 5;

    for (int i = 1; i <= 4; ++i) {
        const int unlock = unlockOf(classLevelEntry(classId, i));
        Button* button = levelButton(classId, i);
        if (!button) {
            engine::log("ClassScene: class %d has no level button %d", classId, i);
            continue;
        }
        // Clears sprites and arrow of an earlier call, so a repeated call does not stack them or
        // leave two children under one tag.
        button->removeAllChildren();
        const int type = classDialogType(level, count, unlock, i);
        const LevelLook look = type == kReached  ? LevelLook::Reached
                               : type == kLocked ? LevelLook::Locked
                                                 : LevelLook::Next;
        setLevelLook(button, classId, i, look);
        bindLevelButton(button, classId, i);
        // Once the tutorial has ended, a locked button stays tappable and its dialog tells how
        // many girls are needed.
        if (look == LevelLook::Locked && !tutorialEnd) button->setEnabled(false);
        if (look == LevelLook::Next && pointAtNext)
            addTutorialArrow(button, 180, engine::Vec2(button->getContentSize().width * 0.5f, kRowArrowY));
    }
}

// Reached and Next switch to the open box texture; Locked leaves the button's texture alone and
// puts the question mark under the picture tag, without a cover.
void ClassScene::setLevelLook(Button* button, int classId, int level, LevelLook look) {
    const std::string picture = engine::format("%02d_lv%d_on_icon.png", classId, level);
    switch (look) {
        case LevelLook::Reached:
            addCentredSprite(button, picture, kPictureTag);
            button->loadTextureNormal("box_on.png", engine::ui::TextureResType::PLIST);
            break;
        case LevelLook::Next:
            addCoveredPicture(button, picture);
            break;
        case LevelLook::Locked:
            addCentredSprite(button, "hatena2.png", kPictureTag);
            break;
    }
}

void ClassScene::bindLevelButton(Button* button, int classId, int level) {
    button->addTouchEventListener([this, classId, level](engine::RefCounted*, Widget::TouchEventType type) {
        // The listener is also told of other touch phases; acting on ENDED alone opens one dialog
        // per tap.
        if (type != Widget::TouchEventType::ENDED) return;
        Sounds::playSE(21);
        engine::log("class%d:%d", classId, level);
        createClassListDialog(classId, level);
    });
}

// Expects the button of the given level to have the Next look, since the reveal needs both picture
// and cover. For level 2 it lifts that cover, then gives level 3 the Next look if the count meets
// its unlock; after level 4 nothing follows.
void ClassScene::updateClassIcon(int classId, int level) {
    if (Button* button = levelButton(classId, level)) revealButton(button);
    if (level >= 4) return;
    const int unlock = unlockOf(classLevelEntry(classId, level + 1));
    if (classCount(classId) < unlock) return;
    Button* next = levelButton(classId, level + 1);
    if (!next) return;
    // Takes away the locked question mark, which holds the same tag the new picture will get.
    next->removeAllChildren();
    setLevelLook(next, classId, level + 1, LevelLook::Next);
}

void ClassScene::revealButton(Widget* button) {
    revealUnderCover(button->getChildByTag(kPictureTag), button->getChildByTag(kCoverTag), 1.0f);
}

void ClassScene::addTutorialArrow(engine::Node* parent, float rotation, const engine::Vec2& position) {
    if (!parent) return;
    engine::Ref<engine::Armature> arrow = getArrowAnimation(rotation);
    if (!arrow) {
        engine::log("ClassScene: no tutorial arrow (its data is missing)");
        return;
    }
    arrow->setPosition(position);
    parent->addChild(arrow, z_order::overlay, node_tag::arrow);
}

void ClassScene::addCoveredPicture(Button* button, const std::string& picture) {
    if (engine::Sprite* hidden = addCentredSprite(button, picture, kPictureTag)) {
        // Starts invisible and fully transparent, the state from which the reveal can fade it in.
        hidden->setVisible(false);
        hidden->setOpacity(0);
    }
    if (engine::Sprite* cover = addCentredSprite(button, "hatena2.png", kCoverTag))
        cover->setColor(kCoverTint);
    button->loadTextureNormal("box_on.png", engine::ui::TextureResType::PLIST);
}

// Returns null when the frame gives no sprite. Otherwise the widget holds the sprite, and the
// returned pointer is for immediate adjustments, not for ownership.
engine::Sprite* ClassScene::addCentredSprite(Widget* widget, const std::string& frame, int tag) {
    engine::Ref<engine::Sprite> sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    const engine::Size size = widget->getContentSize();
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    sprite->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    widget->addChild(sprite, 1, tag);
    return sprite.get();
}

// ---- data ----

int ClassScene::classLevel(int classId) const {
    return store->getIntegerForKey(engine::format("class%02d_level", classId), 1);
}

int ClassScene::classCount(int classId) const {
    return store->getIntegerForKey(engine::format("class%02d_count", classId), 0);
}

// The settings use plain numbers as keys ("3", "2"), unlike the save data, whose keys are padded
// ("class03_level").
const engine::ValueMap& ClassScene::classLevelEntry(int classId, int level) const {
    return engine::lookup(settings, {"classes", std::to_string(classId), std::to_string(level)}).asValueMap();
}

int ClassScene::unlockOf(const engine::ValueMap& entry) {
    auto it = entry.find("unlock");
    return it == entry.end() ? 0 : it->second.asInt();
}

// Goes from the row's tag to its layout and then to the button by name. Callers must expect null,
// for instance for a class that has no row.
Button* ClassScene::levelButton(int classId, int level) const {
    ScrollView* scroll = scrollMain.get();
    if (!scroll) return nullptr;
    engine::Node* row = scroll->getChildByTag(kRowTagBase + classId);
    engine::Node* layout = row ? row->getChildByName("layoutClass") : nullptr;
    if (!layout) return nullptr;
    return childButton(layout, engine::format("btnClass%02d", level));
}
