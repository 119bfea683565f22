/*
 * Puts two menus, two particle effects and a chat list on one layer, so that cut-scenes and chat
 * bubbles can be tried by hand. init builds the menus and effects, while onEnter adds the list's
 * frame and scroll view once. Every menu item shares one callback, which leads to __testMenu and
 * is told apart by tag. That method either pushes a cut-scene or changes lineCount, from which
 * layOutMessages builds the bubbles anew.
 */
#include "Scenario/TestScene.h"

#include <vector>

#include "Core/FxNode.h"
#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "Scenario/CutScene.h"
#include "Scenario/Ending.h"
#include "Scenario/LineStyleText.h"
#include "Scenario/Prologue.h"
#include "engine/base/log.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu.h"
#include "engine/scene/director.h"

namespace Test {

namespace {

const char* const kFont = "ccbResources/fonts/plumet.fnt";
// Also the size of the array below, so it must change with the rows: a row too many does not
// compile, and a row too few leaves an entry with null text.
const int kMessages = 6;

struct Message {
    const char* text;
    bool left;
};
// Message 3 carries its own line break, which tries a bubble with more than one line.
const Message kTestMessages[kMessages] = {
    {"ねえ、その装置なに？", true},
    {"プルマベッチ装置だよ", false},
    {"食べ物が女の子になるって\nほんと？", true},
    {"ほんとほんと！", false},
    {"すごーい！見せて見せて！", true},
    {"今度うちにおいでよ", false},
};

// The tag is what __testMenu switches on, so it has to be unique across both menus; the text
// doubles as the node's name.
engine::Ref<engine::MenuItemLabel> menuItem(const char* text, int tag, const engine::Color3B& colour,
                                            const engine::MenuCallback& callback) {
    engine::Ref<engine::Label> label = engine::Label::createWithBMFont(kFont, text);
    label->setScale(0.75f);
    label->setColor(colour);
    engine::Ref<engine::MenuItemLabel> item = engine::MenuItemLabel::create(label, callback);
    item->setTag(tag);
    item->setName(text);
    return item;
}

}  // namespace

engine::Ref<engine::Scene> TestScene::createScene() {
    engine::log("TestScene::createScene");
    engine::Ref<engine::Scene> scene = engine::Scene::create();
    if (engine::Ref<TestScene> layer = engine::createNode<TestScene>()) scene->addChild(layer);
    return scene;
}

// Messages count from 1; outside 1 to 6 the text is empty and messageLeft answers false, the right
// side.
const char* TestScene::messageText(int n) {
    return n >= 1 && n <= kMessages ? kTestMessages[n - 1].text : "";
}

bool TestScene::messageLeft(int n) { return n >= 1 && n <= kMessages && kTestMessages[n - 1].left; }

bool TestScene::init() {
    if (!engine::Layer::init()) return false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    engine::Ref<engine::LayerColor> background =
        engine::LayerColor::create(engine::Color4B(200, 200, 200, 255));
    background->setName("background");
    addChild(background);

    // The items keep the callback and the scene's tree keeps the items, so a strong reference here
    // would form a cycle and the scene would never be freed. With the weak one, a call after the
    // scene is gone does nothing.
    engine::Weak<TestScene> self(this);
    engine::MenuCallback callback = [self](engine::RefCounted* item) {
        if (TestScene* scene = self.get()) scene->__testMenu(item);
    };
    const engine::Color3B yellow(255, 255, 0);
    const engine::Color3B magenta(255, 0, 255);

    engine::Ref<engine::Menu> scenes = engine::Menu::create();
    scenes->setName("sceneMenu");
    scenes->addItem(menuItem("Prologue", 10, yellow, callback));
    scenes->addItem(menuItem("Ending", 20, yellow, callback));
    scenes->addItem(menuItem("TrueEnding", 30, yellow, callback));
    scenes->alignItemsHorizontallyWithPadding(30);
    // The cut-scene menu sits 100 points below the centre, leaving the centre itself to the chat
    // menu.
    scenes->setPosition(engine::Vec2(win.width / 2, win.height / 2 - 100));
    background->addChild(scenes);

    engine::Ref<engine::Menu> lines = engine::Menu::create();
    lines->setName("lineMenu");
    lines->addItem(menuItem("Line TEST", 1, magenta, callback));
    lines->addItem(menuItem("Line RESET", 2, magenta, callback));
    lines->alignItemsHorizontallyWithPadding(30);
    lines->setPosition(engine::Vec2(win.width / 2, win.height / 2));
    background->addChild(lines);

    // An effect that cannot be created is left out, and the scene still initialises.
    if (engine::Ref<Fx::FxNode> fire = Fx::FxNodeCreator::createFireNode()) {
        fire->setName("fireNode");
        fire->setPosition(engine::Vec2(0, 200));
        background->addChild(fire);
        fire->startParticle();
    }
    if (engine::Ref<Fx::FxNode> mould = Fx::FxNodeCreator::createKabiNode()) {
        mould->setName("kabiNode");
        mould->setPosition(engine::Vec2(win.width / 2, 400));
        background->addChild(mould);
        mould->startParticle();
    }
    return true;
}

void TestScene::onEnter() {
    engine::Layer::onEnter();
    // Entering again happens when a pushed cut-scene ends. Without this check a second frame with
    // an empty list would be laid over the first one, and testScroll would point to the new list.
    if (testScroll) return;  // entered again: the list is there
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Ref<engine::LayerColor> frame =
        engine::LayerColor::create(engine::Color4B(100, 100, 100, 255), 640, 400);
    frame->setName("lineFrame");
    // The anchor counts, so the frame hangs from the window's top edge.
    frame->setIgnoreAnchorPointForPosition(false);
    frame->setAnchorPoint(engine::Vec2(0, 1));
    // With the anchor at the top left, the frame reaches 400 points down: in a window 1136 high it
    // covers 736 to 1136.
    frame->setPosition(engine::Vec2(0, win.height));
    addChild(frame);

    // The inner container starts as large as the view itself, 640 x 400, so the empty list has
    // nothing to scroll.
    engine::Ref<engine::ui::ScrollView> scroll = engine::ui::ScrollView::create();
    scroll->setName("testScroll");
    scroll->setContentSize(engine::Size(640, 400));
    scroll->setInnerContainerSize(engine::Size(640, 400));
    scroll->setClippingEnabled(true);
    frame->addChild(scroll);
    testScroll = scroll;
}

void TestScene::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    Sounds::playBgm("sounds/bgm/game.mp3", true);
}

void TestScene::__testMenu(engine::RefCounted* sender) {
    // A null sender or one that is no node gives tag 0, which falls to the default branch and does
    // nothing but the log line.
    auto* item = dynamic_cast<engine::Node*>(sender);
    const int tag = item ? item->getTag() : 0;
    engine::log("__MenuCallback tag[%d]", tag);
    engine::Director* director = engine::Director::getInstance();
    switch (tag) {
        // Pushed over this scene, which waits, untouched, until the cut-scene pops it back.
        case 10:
            GameManager::getInstance()->sceneId = 6;
            director->pushScene(Scenario::Prologue::createScene());
            break;
        case 20:
            GameManager::getInstance()->sceneId = 6;
            director->pushScene(Scenario::Ending::createScene(1, false));
            break;
        case 30:
            GameManager::getInstance()->sceneId = 6;
            director->pushScene(Scenario::Ending::createScene(2, false));
            break;
        case 1:
            // The count stops at six; a further press lays out the same six messages again.
            if (lineCount < kMessages) ++lineCount;
            layOutMessages();
            break;
        case 2:
            // The bubbles, the count and the offset are cleared together, so that the next press
            // starts over with message 1.
            if (engine::ui::ScrollView* scroll = testScroll.get()) scroll->removeAllChildren();
            lineCount = 0;
            testOffset = 0;
            break;
        default:
            break;
    }
}

// Creates fresh bubbles for all messages shown so far instead of adding one to the old ones.
void TestScene::layOutMessages() {
    engine::ui::ScrollView* scroll = testScroll.get();
    if (!scroll) return;
    std::vector<Scenario::CutScene::ChatMessage> messages;
    // Runs from the newest message to the oldest: with lineCount 3 the vector holds 3, 2, 1.
    // stackMessages receives them in that order.
    for (int n = lineCount; n >= 1; --n) {
        const bool left = messageLeft(n);
        // The text is black on both sides; only the bubble's colour follows the side.
        engine::Ref<Line::LineStyleText> bubble = Line::LineStyleText::create(
            messageText(n), left, engine::Color3B(0, 0, 0),
            left ? engine::Color3B(255, 255, 255) : engine::Color3B(102, 204, 51));
        // A bubble that could not be created is skipped, and the others are still stacked.
        if (!bubble) continue;
        bubble->setName(engine::format("lineStyleText%d", n));
        messages.push_back({bubble, left});
    }
    testOffset = Scenario::CutScene::stackMessages(scroll, messages, 400, 0.2f);
}

}  // namespace Test
