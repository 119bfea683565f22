/*
 * Builds a scrolling grid of buttons from the save data and wires each open one to an episode or a
 * cut-scene. init loads the page, hangs the status panel and the rows in its scroll view, and has
 * setBtnEvent fill each row as soon as it is added. Rows must be filled from the top down, since
 * three flags shared between the calls record which replay slots have been handed out after the
 * last class. openEpisode and placeReplay then dress the single buttons and attach their touch
 * listeners.
 */
#include "Scenario/StoryScene.h"

#include <algorithm>

#include "Core/FindNode.h"
#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "Scenario/Ending.h"
#include "Scenario/Prologue.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/director.h"
#include "engine/scene/transition.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/scroll_view.h"

using engine::ui::Widget;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {

const float kRowHeight = 193.f;

using find_node::childButton;
using find_node::childWidget;

}  // namespace

engine::Ref<engine::Scene> StoryScene::createScene() {
    engine::Ref<engine::Scene> scene = engine::Scene::create();
    if (engine::Ref<StoryScene> layer = engine::createNode<StoryScene>()) scene->addChild(layer);
    return scene;
}

// Twelve classes exist, whatever a damaged save says is in play.
static int boundedClasses(int classesInPlay) { return std::clamp(classesInPlay, 0, 12); }

// Two buttons per class and three for replays, rounded up to full rows of four. With 5 classes
// that is 13 buttons, and (13 + 3) / 4 gives 4 rows; with none, 3 buttons still need 1 row.
int StoryScene::rowCount(int classesInPlay) {
    const int buttons = 2 * boundedClasses(classesInPlay) + 3;
    return buttons <= 0 ? 0 : (buttons + 3) / 4;
}

// Without a prestige nothing is carried over. Otherwise the newest class is left out, so 5 in play
// carry 4, except at 12, where all twelve count and setBtnEvent decides about the last one.
int StoryScene::carriedClasses(int classesInPlay, int prestigeCount) {
    if (prestigeCount == 0) return 0;
    const int classes = boundedClasses(classesInPlay);
    return classes == 12 ? 12 : classes - 1;
}

bool StoryScene::init() {
    if (!Common::init()) return false;
    createTabBar(scene_id::story);

    auto* reader = engine::ui::LayoutReader::getInstance();
    engine::Ref<Widget> page = reader->widgetFromJsonFile("cocostudio/Class.json");
    positionFillDefference(page);
    storyPage = page;
    // childWidget guards the chained lookup against a missing "bg". A missing "scrollMain" or one
    // of another type also ends as null, because dynamic_cast passes null through, so one check
    // covers all three cases.
    auto* scroll = dynamic_cast<engine::ui::ScrollView*>(
        childWidget(page, "bg") ? page->getChildByName("bg")->getChildByName("scrollMain") : nullptr);
    if (!scroll) {
        engine::log("StoryScene: cocostudio/Class.json has no bg/scrollMain");
        return false;
    }
    scrollMain = scroll;

    engine::Ref<Widget> status = reader->widgetFromJsonFile("cocostudio/StoryStatus.json");
    // statusPanel is a weak handle, so the local Ref has to hold the panel until the scroll view
    // takes it further down.
    statusPanel = status;
    layoutStatus = childWidget(status, "layoutStatus");
    addChild(page, z_order::page, node_tag::story_page);

    setHeadingLabel();

    const int rows = rowCount(store->getIntegerForKey("reincarnation_cnt", 0));
    // The layout is measured for a window 1136 high; shift is the difference to the real height.
    // At 1136 with 4 rows, shift is 0, the status panel sits at 952, row 0 at 772 and row 3 at
    // 193.
    const float shift = 1136.0f - engine::Director::getInstance()->getWinSize().height;
    status->setPosition(engine::Vec2(0, kRowHeight * static_cast<float>(rows) + 180 + shift));
    scroll->addChild(status);

    // Reset before the loop because the flags carry over from one setBtnEvent call to the next.
    prologuePlaced = false;
    trueEndingPlaced = false;
    endingPlaced = false;
    for (int i = 0; i < rows; ++i) {
        engine::Ref<Widget> row = reader->widgetFromJsonFile("cocostudio/ClassLine.json");
        row->setPosition(engine::Vec2(0, kRowHeight * static_cast<float>(rows - i) + shift));
        // The row needs its tag in the scroll view before setBtnEvent runs, which finds it by that
        // tag.
        scroll->addChild(row, 1, kRowTagBase + i);
        setBtnEvent(i);
    }
    const float inner =
        static_cast<float>(static_cast<int>(shift + 360)) + kRowHeight * static_cast<float>(rows);
    scroll->setInnerContainerSize(engine::Size(640, inner));
    return true;
}

void StoryScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }

void StoryScene::setHeadingLabel() {
    Widget* heading = childWidget(statusPanel.get(), "heading");
    if (!heading) {
        engine::log("StoryScene: cocostudio/StoryStatus.json has no \"heading\" widget");
        return;
    }
    const engine::Size size = heading->getContentSize();
    engine::Ref<engine::Label> label =
        makeLabel(engine::lookup(settings, {"story", "heading01"}).asString(), 23, {0.5f, 0.5f},
                  {size.width * 0.5f, size.height * 0.5f + 20}, engine::TextHAlignment::CENTER,
                  engine::Color3B::WHITE, size.width);
    if (!label) return;
    label->setName("headingLabel");
    heading->addChild(label, 2, node_tag::dialog_heading);
}

void StoryScene::setBtnEvent(int row) {
    engine::ui::ScrollView* scroll = scrollMain.get();
    engine::Node* line = scroll ? scroll->getChildByTag(kRowTagBase + row) : nullptr;
    Widget* layout = childWidget(line, "layoutClass");
    if (!layout) {
        engine::log("StoryScene: row %d has no layoutClass", row);
        return;
    }
    const int inPlay = store->getIntegerForKey("reincarnation_cnt", 0);
    const int carried = carriedClasses(inPlay, store->getIntegerForKey("reincarnation", 0));
    const bool trueEndingSeen = store->getBoolForKey("show_TrueEnding", false);

    for (int k = 1; k <= 4; ++k) {
        engine::ui::Button* button = childButton(layout, engine::format("btnClass%02d", k));
        if (!button) {
            engine::log("StoryScene: row %d has no btnClass%02d", row, k);
            continue;
        }
        // Buttons 1 and 2 belong to the row's first class, 3 and 4 to its second; odd ones are
        // level 2, even ones level 4. Row 3, button 4 is class 8 at level 4.
        const int klass = 2 * row + (k <= 2 ? 1 : 2);
        const int level = k % 2 == 1 ? 2 : 4;
        if (klass <= inPlay) {
            // A class with no saved level counts as level 1, below both episode levels.
            const int classLevel = store->getIntegerForKey(engine::format("class%02d_level", klass), 1);
            // The exclusion matters at 12 classes, where carried includes the newest one: until
            // the true ending is seen, class 12 must reach the level itself while 1 to 11 are
            // open.
            const bool carriedOver = klass <= carried && !(klass == inPlay && !trueEndingSeen);
            if (carriedOver || classLevel >= level) openEpisode(button, klass, level);
            continue;  // closed: as the layout draws it
        }
        // Slots after the last class go to opening, normal ending and true ending in turn. With 5
        // classes, row 2 holds class 5, the opening and the normal ending; row 3 starts with the
        // true ending and hides the rest. An ending's flag is set even when it is still unseen, so
        // its slot stays reserved and the next replay does not move up.
        if (!prologuePlaced) {
            prologuePlaced = true;
            placeReplay(button, "prologue_icon.png", 0);
        } else if (!endingPlaced) {
            endingPlaced = true;
            if (store->getBoolForKey("show_ending", false)) placeReplay(button, "ending_icon.png", 1);
        } else if (!trueEndingPlaced) {
            trueEndingPlaced = true;
            if (trueEndingSeen) placeReplay(button, "ending2_icon.png", 2);
        } else {
            button->setVisible(false);
        }
    }
}

// The frame name pads the class to two digits: class 3 at level 2 uses "03_lv2_on_icon.png".
void StoryScene::openEpisode(engine::ui::Button* button, int klass, int level) {
    button->removeAllChildren();
    engine::Ref<engine::Sprite> icon =
        engine::Sprite::createWithSpriteFrameName(engine::format("%02d_lv%d_on_icon.png", klass, level));
    icon->setName("icon");
    icon->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Size size = button->getContentSize();
    icon->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    button->addChild(icon, 1, kIconTag);
    button->loadTextureNormal("box_on.png", engine::ui::TextureResType::PLIST);
    button->addTouchEventListener([this, klass, level](engine::RefCounted*, TouchType type) {
        if (type != TouchType::ENDED) return;
        Sounds::playSE(21);
        scenarioStart(klass, level);
    });
}

// The listener captures only `which`, so it does not depend on this scene; sceneId is set before
// the cut-scene is created, as Prologue::createScene requires.
void StoryScene::placeReplay(engine::ui::Button* button, const char* frame, int which) {
    button->removeAllChildren();
    button->loadTextureNormal(frame, engine::ui::TextureResType::PLIST);
    button->addTouchEventListener([which](engine::RefCounted*, TouchType type) {
        if (type != TouchType::ENDED) return;
        Sounds::playSE(21);
        GameManager::getInstance()->sceneId = scene_id::cutscene;
        engine::Ref<engine::Scene> next =
            which == 0 ? Scenario::Prologue::createScene() : Scenario::Ending::createScene(which, false);
        engine::Director::getInstance()->replaceScene(
            engine::TransitionFade::create(1.5f, next, engine::Color3B::BLACK));
    });
}
