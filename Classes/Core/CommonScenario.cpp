// The in-scene scenario player: script lines, typing, skipping and closing.
//
// A script is a map of numbered lines (settings scenario.<class>.<number>);
// every tap that the touch listener takes completes the typing or runs the
// next line. Every timed effect is an action on a node of the scenario
// layer, and the listener belongs to this layer: all of it ends with the
// scene, so nothing reaches a layer that is gone.
#include <algorithm>
#include <string>
#include <vector>

#include "Core/Common.h"
#include "Core/FindNode.h"
#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/bmfont.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/ui/layout_reader.h"

namespace {

using find_node::labelByTag;

const char* const kScenarioLayout = "cocostudio/ScenarioLayer.json";
// Name of the overlay picture that a line's "mousou" entry fades in or out.
const char* const kMousou = "kaiwa_mousou";
const char* const kScenarioSheets[] = {
    "cocostudio/common/scenarioCommon.plist", "cocostudio/common/scenario01.plist",
    "cocostudio/common/scenario02.plist",     "cocostudio/common/scenario03.plist",
    "cocostudio/common/scenario04.plist",     "cocostudio/common/scenario05.plist",
    "cocostudio/common/scenario06.plist",     "cocostudio/common/scenario07.plist",
    "cocostudio/common/scenario08.plist",     "cocostudio/common/scenario09.plist",
    "cocostudio/common/scenario10.plist",     "cocostudio/common/scenario11.plist",
    "cocostudio/common/scenario12.plist",
};
// Ten letters a second: the letter at index i appears i * 0.1 s after the line starts, so the
// twentieth comes at 1.9 s.
const float kLetterDelay = 0.1f;
const engine::Color3B kGrey(150, 150, 150);
// Serves the log line in closeScenario only. The real wait is kNextRaidDelay in CommonRaid.cpp, so
// the two numbers have to be changed together.
const int kRaidDelayAfterScenario = 100;

using TouchType = engine::ui::Widget::TouchEventType;

using find_node::findAs;

// The optional entry of a line map, or null.
const engine::Value* entry(const engine::ValueMap& map, const char* key) {
    // Tells a missing key from one that holds false, which updateScenario relies on: without
    // "mousou" the overlay is left alone, while false fades it out.
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// A picture of the scenario layer by name; null for an empty name or one the layout lacks.
engine::Node* picture(engine::Node* layer, const std::string& name) {
    if (!layer || name.empty()) return nullptr;
    return layer->getChildByName(name);
}

}  // namespace

// ---- starting and running lines ----

void Common::scenarioStart(int klass, int number) {
    // Opens one script over the current scene and shows its first line. The script is looked up
    // before the music or an older layer is touched, so an unknown class or number leaves both as
    // they are.
    engine::log("addEnemy止めまーす");
    isScenarioPlaying = true;
    // No raid may begin in the middle of a story; closeScenario arms the timer again on its
    // ordinary way out.
    unschedule(&Common::addEnemy);
    scenarioClass = klass;

    const engine::Value& scenarios = engine::lookup(settings, {"scenario"});
    const engine::ValueMap& byClass = scenarios.asValueMap();
    auto klassIt = byClass.find(std::to_string(klass));
    if (klassIt == byClass.end()) {
        releasingClass = 0;
        return;
    }
    // A script that is not there would open a layer with nothing to show and no way out.
    const engine::ValueMap& byNumber = klassIt->second.asValueMap();
    auto scriptIt = byNumber.find(std::to_string(number));
    // The type check keeps a stray plain value from being taken for a map of lines.
    if (scriptIt == byNumber.end() || scriptIt->second.getType() != engine::Value::Type::MAP) {
        engine::log("scenarioStart: no script scenario.%d.%d", klass, number);
        releasingClass = 0;
        return;
    }

    Sounds::playBgm(2, true);

    // One scenario at a time: an older layer, its listener and its loops go first.
    removeTouchEvent();
    // Loops are sounds and not children of the layer, so removing the layer would not silence
    // them.
    stopScenarioLoops();
    if (getChildByTag(node_tag::scenario_layer)) removeChildByTag(node_tag::scenario_layer, true);

    // The layout's pictures are frames of these sheets (loaded once).
    for (const char* sheet : kScenarioSheets)
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    engine::Ref<engine::ui::Widget> root =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonFile(kScenarioLayout);
    scenarioLayer = root;
    imgNameFrame = findAs<engine::ui::Widget>(root, "imgNameFrame");
    imgTextBox = findAs<engine::ui::Widget>(root, "imgTextBox");
    engine::ui::Widget* textBox = imgTextBox.get();
    // Only logged, because the later steps test both handles and the script can run without them.
    if (!imgNameFrame || !textBox)
        engine::log("scenarioStart: %s lacks imgNameFrame or imgTextBox", kScenarioLayout);

    if (textBox) {
        if (engine::Ref<engine::ui::Button> skip = createSkipButton())
            textBox->addChild(skip, z_order::skip_button, node_tag::skip_button);
    }

    // The dimmer goes one step below the text box and the fade one step above it: the first leaves
    // the text readable, the second covers the text as well.
    const int boxZ = textBox ? textBox->getLocalZOrder() : 0;
    engine::Ref<engine::LayerColor> dimmer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 127));
    dimmer->setName("scenarioDimmer");
    dimmer->setVisible(false);
    root->addChild(dimmer, boxZ - 1);
    scenarioDimmer = dimmer;
    engine::Ref<engine::LayerColor> fade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    fade->setName("scenarioFade");
    fade->setVisible(false);
    root->addChild(fade, boxZ + 1);
    scenarioFade = fade;

    // Starts transparent, so the layer does not flash at full opacity before the fade-in begins.
    root->setOpacity(0);
    addChild(root, z_order::scenario_layer, node_tag::scenario_layer);
    root->runAction(engine::FadeIn::create(0.3f));

    // Kept in a member because the lines are fetched one at a time on later taps.
    scenarioScript = scriptIt->second.asValueMap();
    // Lines are numbered from 1. The call below shows this one and leaves the counter at 2, ready
    // for the next tap.
    scenarioLineNo = 1;
    updateScenario();
    // Listening starts last, so there is already a line on screen for the first tap to act on.
    addTouchEvent(0);
}

// Runs the line that scenarioLineNo points to and moves the counter on. A line is a set of
// optional entries, and their order here matters: the characters need the delay set by "AllFade",
// and the greying needs the names set by the characters.
void Common::updateScenario() {
    GameManager* game = GameManager::getInstance();
    engine::log("left:%s right:%s", game->leftCharacter.c_str(), game->rightCharacter.c_str());

    engine::ui::Widget* layer = scenarioLayer.get();
    engine::ui::Widget* textBox = imgTextBox.get();
    engine::ui::Widget* nameFrame = imgNameFrame.get();
    if (textBox) {
        // Removes the previous text with the pending actions of its letters. The skip button is a
        // child of the box too and goes with them, so a new one is made.
        textBox->removeAllChildren();
        if (engine::Ref<engine::ui::Button> skip = createSkipButton())
            textBox->addChild(skip, z_order::skip_button, node_tag::skip_button);
    }

    auto lineIt = scenarioScript.find(std::to_string(scenarioLineNo));
    const bool lineFound =
        lineIt != scenarioScript.end() && lineIt->second.getType() == engine::Value::Type::MAP;
    if (lineFound) {
        scenarioLine = lineIt->second.asValueMap();
    } else {
        engine::log("scenario clear");
        // An empty line sends the steps below down their no-entry paths: text box and name frame
        // are hidden, the characters return to full colour and the dimmer goes.
        scenarioLine.clear();
    }
    const engine::ValueMap& line = scenarioLine;

    if (const engine::Value* contents = entry(line, "contents")) {
        if (nameFrame) nameFrame->setVisible(true);
        if (textBox) textBox->setVisible(true);
        scenarioText = contents->asString();
        showText();
        engine::log("%s", scenarioText.c_str());
    } else {
        // The skip button sits in the text box and is hidden with it, so a line without text is
        // left by an ordinary tap.
        if (nameFrame) nameFrame->setVisible(false);
        if (textBox) textBox->setVisible(false);
    }

    // A name holds for one line; a line without "name" shows no speaker.
    if (nameFrame && nameFrame->getChildByTag(node_tag::speaker_label))
        nameFrame->removeChildByTag(node_tag::speaker_label, true);
    if (const engine::Value* name = entry(line, "name")) changeSpeaker(name->asString());

    float delay = 0;
    engine::LayerColor* fade = scenarioFade.get();
    // The value picks the colour, true for black and false for white. The effect takes 3 s: one to
    // cover the screen, one covered, one to clear. Its last step frees the taps.
    if (const engine::Value* allFade = entry(line, "AllFade")) {
        canTouch = false;
        // Lets the characters wait until the screen is covered. A fade-in by action 1 then runs
        // from 1.0 to 1.6 s, finished before the cover starts to clear at 2.0 s.
        delay = 1.0f;
        if (fade) {
            // A fade left over from an earlier line would drive the same opacity and free the taps
            // at its own end.
            fade->stopAllActions();
            fade->setColor(allFade->asBool() ? engine::Color3B::BLACK : engine::Color3B::WHITE);
            fade->setVisible(true);
            fade->setOpacity(0);
            fade->runAction(engine::Sequence::create(
                {engine::FadeTo::create(1.0f, 255), engine::DelayTime::create(1.0f),
                 engine::FadeTo::create(1.0f, 0), engine::CallFunc::create([this] { canTouch = true; })}));
        } else {
            // With no fade node there is no sequence to end the lock, so it is lifted at once.
            canTouch = true;
        }
    } else if (fade) {
        fade->setVisible(false);
    }

    if (const engine::Value* left = entry(line, "leftCharacter")) {
        leftCharacterMap = left->asValueMap();
        characterAction(leftCharacterMap, true, delay);
    }
    if (const engine::Value* right = entry(line, "rightCharacter")) {
        rightCharacterMap = right->asValueMap();
        characterAction(rightCharacterMap, false, delay);
    }

    // Has to follow characterAction, which may just have put a new name on either side.
    applyGrayout();

    if (const engine::Value* mousou = entry(line, "mousou")) {
        if (engine::Node* overlay = picture(layer, kMousou)) {
            if (mousou->asBool()) {
                overlay->setVisible(true);
                overlay->setOpacity(0);
                overlay->runAction(engine::FadeIn::create(0.6f));
            } else {
                overlay->runAction(engine::FadeOut::create(0.6f));
            }
        }
    }

    if (const engine::Value* veil = entry(line, "onTextBoxFade")) {
        applyTextBoxFade(veil->asValueMap());
    } else if (engine::LayerColor* dimmer = scenarioDimmer.get()) {
        // A veil is not carried over: a line without "onTextBoxFade" hides the one from the line
        // before.
        dimmer->setVisible(false);
    }

    playLineSounds();

    // Past the script's last line the scene has nothing more to show: the
    // next tap closes it instead of running empty lines for ever.
    const engine::Value* finished = entry(line, "finished");
    // On an existing line only a true "finished" ends the script; a missing line ends it by
    // itself.
    scenarioFinished = lineFound ? (finished && finished->asBool()) : true;

    scenarioLineNo += 1;
    engine::log("----- test %d test -----", scenarioLineNo);
}

// Renames the label if the frame already has one, else creates it under the tag by which
// updateScenario removes it.
void Common::changeSpeaker(const std::string& name) {
    engine::ui::Widget* frame = imgNameFrame.get();
    if (!frame) return;
    if (auto* label = labelByTag(frame, node_tag::speaker_label)) {
        label->setString(name);
        return;
    }
    engine::Ref<engine::Label> label = makeLabel(name, 25, {0, 0}, {20, 15}, engine::TextHAlignment::LEFT,
                                                 engine::Color3B::WHITE, frame->getContentSize().width + 10);
    if (!label) return;
    label->setName("speakerLabel");
    frame->addChild(label, 1, node_tag::speaker_label);
}

// Applies one side's character entry. The side's picture name lives in GameManager; it is read
// first, so that an action can deal with the old picture, and replaced last. Only actions 1 and 2
// use the delay. Without "actionId" just the name changes.
void Common::characterAction(const engine::ValueMap& command, bool left, float delay) {
    GameManager* game = GameManager::getInstance();
    std::string& sideName = left ? game->leftCharacter : game->rightCharacter;
    const engine::Value* image = entry(command, "image");
    // An entry without a usable image returns early, and the side keeps its old name.
    if (!image || image->getType() != engine::Value::Type::STRING) {
        engine::log("scenario: a %s character without an image", left ? "left" : "right");
        return;
    }
    const std::string name = image->asString();
    engine::Node* layer = scenarioLayer.get();
    engine::Node* pic = picture(layer, name);
    engine::Node* previous = picture(layer, sideName);

    if (const engine::Value* action = entry(command, "actionId")) {
        const int id = action->asInt();
        // Jumps 1 to 3 times in place, 20 high, 0.3 s per jump.
        auto jump = [](int jumps) {
            return engine::JumpBy::create(0.3f * static_cast<float>(jumps), engine::Vec2(0, 0), 20, jumps);
        };
        auto freeTaps = [this] { return engine::CallFunc::create([this] { canTouch = true; }); };
        switch (id) {
            // Hides the side's old picture; the new one is recorded as the side's name but not
            // shown here.
            case 0:
                if (previous) previous->setVisible(false);
                break;
            case 1:
                if (pic) {
                    pic->setVisible(true);
                    // Visible yet transparent, so the picture stays unseen through the delay and
                    // the fade has something to raise.
                    pic->setOpacity(0);
                    pic->runAction(engine::Sequence::create(
                        {engine::DelayTime::create(delay), engine::FadeIn::create(0.6f)}));
                }
                break;
            case 2:
                if (pic)
                    pic->runAction(engine::Sequence::create(
                        {engine::DelayTime::create(delay), engine::FadeOut::create(0.6f)}));
                break;
            case 3:
                // Hiding comes before showing: when the side keeps its picture, both pointers are
                // the same node and it must end up visible.
                if (previous) previous->setVisible(false);
                if (pic) pic->setVisible(true);
                break;
            case 4:
                if (pic) pic->setVisible(true);
                break;
            case 5:
            case 6:
            case 7:
                if (pic) {
                    // Locked only when there is a picture, since the unlocking step runs on it. Id
                    // 6 gives 6 - 4 = 2 jumps, so taps return after 0.6 s.
                    canTouch = false;
                    pic->setVisible(true);
                    pic->setOpacity(255);
                    pic->runAction(engine::Sequence::create({jump(id - 4), freeTaps()}));
                }
                break;
            case 8:
            case 9:
            case 10:
                if (pic) {
                    // Fades in, then jumps. Id 10 takes 0.6 s for the fade and 3 jumps of 0.3 s,
                    // so 1.5 s in all.
                    canTouch = false;
                    pic->setVisible(true);
                    pic->setOpacity(0);
                    pic->runAction(engine::Sequence::create(
                        {engine::FadeTo::create(0.6f, 255), jump(id - 7), freeTaps()}));
                }
                break;
            case 11:
            case 12:
            case 13:
                if (pic) {
                    // The reverse order, jumping first and then fading out. Id 11 makes one jump
                    // and holds the taps for 0.3 + 0.6 = 0.9 s.
                    canTouch = false;
                    pic->setVisible(true);
                    pic->setOpacity(255);
                    pic->runAction(engine::Sequence::create(
                        {jump(id - 10), engine::FadeTo::create(0.6f, 0), freeTaps()}));
                }
                break;
            default:
                break;
        }
    }
    // Stored even if the layout has no such picture; a later lookup by this name then gives null
    // and is passed over.
    sideName = name;
}

// The entry has three readings: true greys the right character, false greys the left one, and a
// missing entry gives both their full colour back.
void Common::applyGrayout() {
    GameManager* game = GameManager::getInstance();
    engine::Node* layer = scenarioLayer.get();
    engine::Node* left = picture(layer, game->leftCharacter);
    engine::Node* right = picture(layer, game->rightCharacter);
    const engine::Value* grayout = entry(scenarioLine, "grayout");
    if (!grayout) {
        if (left) left->setColor(engine::Color3B::WHITE);
        if (right) right->setColor(engine::Color3B::WHITE);
        return;
    }
    const bool greyRight = grayout->asBool();
    engine::log("grayout:%d", greyRight ? 1 : 0);
    if (right) right->setColor(greyRight ? kGrey : engine::Color3B::WHITE);
    if (left) left->setColor(greyRight ? engine::Color3B::WHITE : kGrey);
}

// The first key found wins, in the order tested below. For "black", "white" and "naishin" being
// present is enough. For the two fades the value gives the direction: true goes from clear to
// solid within 1 s, false from solid to clear.
void Common::applyTextBoxFade(const engine::ValueMap& veil) {
    canTouch = false;
    engine::LayerColor* dimmer = scenarioDimmer.get();
    auto fadeVeil = [this, dimmer](const engine::Color3B& colour, bool in) {
        // Without a dimmer no action would call back, so the taps are freed straight away.
        if (!dimmer) {
            canTouch = true;
            return;
        }
        dimmer->setColor(colour);
        dimmer->setVisible(true);
        dimmer->setOpacity(in ? 0 : 255);
        dimmer->runAction(engine::Sequence::create({engine::FadeTo::create(1.0f, in ? 255 : 0),
                                                    engine::CallFunc::create([this] { canTouch = true; })}));
    };
    if (entry(veil, "black")) {
        if (dimmer) {
            dimmer->setColor(engine::Color3B::BLACK);
            dimmer->setVisible(true);
        }
    } else if (const engine::Value* blackFade = entry(veil, "blackFade")) {
        fadeVeil(engine::Color3B::BLACK, blackFade->asBool());
    } else if (entry(veil, "white")) {
        if (dimmer) {
            dimmer->setColor(engine::Color3B::WHITE);
            dimmer->setVisible(true);
        }
    } else if (const engine::Value* whiteFade = entry(veil, "whiteFade")) {
        fadeVeil(engine::Color3B::WHITE, whiteFade->asBool());
    } else if (entry(veil, "naishin")) {
        // There is no fade to wait for here, so taps return at once; 127 of 255 makes the black
        // about half transparent.
        canTouch = true;
        if (dimmer) {
            dimmer->setColor(engine::Color3B::BLACK);
            dimmer->setOpacity(127);
            dimmer->setVisible(true);
        }
    }
}

// The entries are independent of each other, but their order counts: "stopBgm" comes last, so a
// line that also has "playBgmId" ends without music. Its value is not read, only its presence.
void Common::playLineSounds() {
    const engine::ValueMap& line = scenarioLine;
    if (const engine::Value* id = entry(line, "playSeId")) Sounds::playSE(id->asInt());
    if (const engine::Value* id = entry(line, "playSeId2")) Sounds::playSE(id->asInt());
    if (const engine::Value* id = entry(line, "playLoopSeId")) {
        // Ours is the handle this play returns, never one read from the save:
        // an earlier launch's handle may equal a new one. 0: nothing sounds
        // (the switch or a missing file).
        if (const unsigned handle = Sounds::playSE(id->asInt(), true)) scenarioLoops_.push_back(handle);
    }
    if (const engine::Value* id = entry(line, "stopSeId")) {
        // The script names a sound id while the list holds handles, so the handle that stopSe
        // returns is the one to take out. Left in, it would be stopped a second time on closing.
        const unsigned handle = Sounds::stopSe(id->asInt());
        if (handle != 0)
            scenarioLoops_.erase(std::remove(scenarioLoops_.begin(), scenarioLoops_.end(), handle),
                                 scenarioLoops_.end());
    }
    if (const engine::Value* id = entry(line, "playBgmId")) Sounds::playBgm(id->asInt(), true);
    if (entry(line, "stopBgm")) Sounds::stopBgm();
}

// ---- typing ----

engine::Ref<engine::Label> Common::makeScenarioTextLabel() {
    // Used by both showText and showTextAll, so the completed text stands exactly where the typed
    // letters stood. Anchored at its top left, it hangs 40 below the box's upper edge: at y = 160
    // in a box 200 high.
    engine::ui::Widget* textBox = imgTextBox.get();
    const float height = textBox ? textBox->getContentSize().height : 0.f;
    engine::Ref<engine::Label> label = makeLabel(scenarioText, 24, {0, 1}, {20, height - 40},
                                                 engine::TextHAlignment::LEFT, engine::Color3B::WHITE);
    if (!label) return nullptr;
    label->setName("scenarioText");
    label->setLineHeight(GameManager::getInstance()->platform == 1 ? 56.f : 28.f);
    return label;
}

// Types the text by hiding each letter and giving it its own timed action. isTyping stays true
// until the last letter's action, a tap or the skip button. If there is no box, label or letter,
// only the latter two end it.
void Common::showText() {
    isTyping = true;
    engine::ui::Widget* textBox = imgTextBox.get();
    engine::Ref<engine::Label> label = makeScenarioTextLabel();
    if (!textBox || !label) return;
    textBox->addChild(label, 0);
    scenarioTextLabel_ = label;

    // Letters are indexed in UTF-16 units; a 4-byte character's sprite sits
    // at its first unit and the character ends with its second.
    std::vector<int> lastUnit;
    // A plain letter followed by a 4-byte character fills lastUnit with 0, 2, 2. The length is 3,
    // so the sprite at index 1 has end = 2 and counts as the last. A test of the index alone would
    // miss it, and isTyping would not clear when the typing is done.
    for (char32_t cp : engine::utf8ToCodePoints(scenarioText)) {
        const int first = static_cast<int>(lastUnit.size());
        for (int u = 0; u < engine::utf16Units(cp); ++u)
            lastUnit.push_back(first + engine::utf16Units(cp) - 1);
    }
    const int length = label->getStringLength();
    for (int i = 0; i < length; ++i) {
        engine::Sprite* letter = label->getLetter(i);
        // A position without a sprite still takes its 0.1 s, as the delays go by index.
        if (!letter) continue;
        const int end = i < static_cast<int>(lastUnit.size()) ? lastUnit[static_cast<size_t>(i)] : i;
        const bool last = end + 1 >= length;
        letter->setVisible(false);
        letter->runAction(
            engine::Sequence::create({engine::DelayTime::create(kLetterDelay * static_cast<float>(i)),
                                      engine::Show::create(), engine::CallFunc::create([this, last] {
                                          if (last) isTyping = false;
                                      })}));
    }
}

// Replaces the half-typed label with a complete one instead of showing the hidden letters. The old
// letters' actions go with the old label, so none of them can clear isTyping later, in the middle
// of another line.
void Common::showTextAll() {
    engine::ui::Widget* textBox = imgTextBox.get();
    if (textBox) {
        textBox->removeAllChildren();
        if (engine::Ref<engine::ui::Button> skip = createSkipButton())
            textBox->addChild(skip, z_order::skip_button, node_tag::skip_button);
        if (engine::Ref<engine::Label> label = makeScenarioTextLabel()) {
            textBox->addChild(label, 0);
            scenarioTextLabel_ = label;
        }
    }
    // Stands outside the box check, so that a missing text box cannot keep every tap at the typing
    // step.
    isTyping = false;
}

// ---- skip, touches and closing ----

engine::Ref<engine::ui::Button> Common::createSkipButton() {
    engine::Ref<engine::ui::Button> button =
        engine::ui::Button::create("skip_button.png", "", "", engine::ui::TextureResType::PLIST);
    button->setName("skipButton");
    const engine::Size size = button->getContentSize();
    const float boxWidth = imgTextBox ? imgTextBox->getContentSize().width : 0.f;
    // Places the button half its own size in from the box's right and bottom edges: a button of
    // 100 by 40 in a box 600 wide goes to (550, 20).
    button->setPosition(engine::Vec2(boxWidth - size.width / 2, size.height / 2));
    button->addTouchEventListener(
        [this](engine::RefCounted* sender, TouchType type) { skipButtonEvent(sender, type); });
    skipButton_ = button;
    return button;
}

void Common::skipButtonEvent(engine::RefCounted*, TouchType type) {
    // The skip acts as the finger goes down, whatever canTouch says.
    if (type != TouchType::BEGAN) return;
    engine::log("ぷしゅ。");
    Sounds::playSE(22);
    // Together these two values take scenarioTouchEnded past the typing and the next line straight
    // to closing, from whatever line the script is on.
    isTyping = false;
    scenarioFinished = true;
    scenarioTouchEnded();
}

// Removes the previous listener first, so one tap cannot run two lines. Touches are not swallowed,
// which lets the skip button receive them as well.
void Common::addTouchEvent(float) {
    removeTouchEvent();
    engine::Ref<engine::EventListenerTouchOneByOne> listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    // The listener belongs to this layer (the dispatcher drops it with the
    // layer); the weak handle keeps a late touch from reaching a dead layer.
    engine::Weak<Common> self(this);
    listener->onTouchBegan = [self](engine::Touch* touch, engine::Event* event) {
        Common* layer = self.get();
        return layer ? layer->onTouchBegan(touch, event) : false;
    };
    listener->onTouchMoved = [self](engine::Touch* touch, engine::Event* event) {
        if (Common* layer = self.get()) layer->onTouchMoved(touch, event);
    };
    listener->onTouchEnded = [self](engine::Touch* touch, engine::Event* event) {
        if (Common* layer = self.get()) layer->onTouchEnded(touch, event);
    };
    listener->onTouchCancelled = [self](engine::Touch* touch, engine::Event* event) {
        if (Common* layer = self.get()) layer->onTouchCancelled(touch, event);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -100,
                                                                                             this);
    touchListener = listener;
}

void Common::removeTouchEvent() {
    if (engine::EventListenerTouchOneByOne* listener = touchListener.get())
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    // Emptied so that another call finds nothing to remove; the callers do not check beforehand.
    touchListener.reset();
}

// The lock is tested only as a touch begins. A touch declined here brings no onTouchEnded, so a
// finger put down during an effect does nothing, even if it is lifted after the effect is over.
bool Common::onTouchBegan(engine::Touch*, engine::Event*) { return canTouch; }

void Common::onTouchMoved(engine::Touch*, engine::Event*) {}

void Common::onTouchEnded(engine::Touch*, engine::Event*) { scenarioTouchEnded(); }

void Common::onTouchCancelled(engine::Touch*, engine::Event*) { engine::log("scenario touch cancelled"); }

// Decides what a tap does, in this order: complete the typing, run the next line, close. On the
// last line a tap during typing therefore only completes the text, and the one after it closes the
// layer.
void Common::scenarioTouchEnded() {
    if (isTyping) {
        engine::log("show string stop");
        showTextAll();
        return;
    }
    if (!scenarioFinished) {
        updateScenario();
        return;
    }
    beginCloseScenario();
}

// Fades the layer out and lets the end of that action call closeScenario. Without a layer there is
// no node to carry the action, so the closing is done directly.
void Common::beginCloseScenario() {
    // No tap reaches the player during the closing fade.
    removeTouchEvent();
    engine::ui::Widget* layer = scenarioLayer.get();
    if (!layer) {
        closeScenario();
        return;
    }
    layer->runAction(engine::Sequence::create(
        {engine::FadeOut::create(0.3f), engine::CallFunc::create([this] { closeScenario(); })}));
}

// Takes down the picture and the sounds first; after that the stored tutorial progress decides
// what follows.
void Common::closeScenario() {
    // Removing the layer ends its actions, so a second closing fade never gets here.
    if (getChildByTag(node_tag::scenario_layer)) removeChildByTag(node_tag::scenario_layer, true);
    // A scene skipped between a loop's start and its stop leaves it to us.
    stopScenarioLoops();
    releasingClass = 0;
    Sounds::playBgm(1, true);

    const int progress = store->getIntegerForKey("tutorial_progress", 0);
    // This way out and the next one return before isScenarioPlaying is cleared and the raid timer
    // is armed below.
    if (progress == 1) {
        createTutorialDialog(3);
        return;
    }
    if (progress == 8 || scenarioClass == 100) return;

    // From here on updateNaviBarLabel may again act on a return from the background, which it puts
    // off while this is true.
    isScenarioPlaying = false;
    // Asks for no flush of its own; the header's tick flushes the store anyway.
    rearmRaidTimer(false);
    engine::log("敵の攻撃時間のセットやり直し -> 敵襲撃まで:%d秒", kRaidDelayAfterScenario);
}

void Common::stopScenarioLoops() {
    // Stops by handle, so only loops started by the script end and other effects play on. With the
    // list emptied afterwards, a repeated call does nothing.
    for (unsigned handle : scenarioLoops_) engine::AudioEngine::getInstance()->stopEffect(handle);
    scenarioLoops_.clear();
}
