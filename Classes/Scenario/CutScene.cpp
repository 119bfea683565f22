/*
 * Plays a scripted cut-scene in which a timeline animation and the player's taps advance a
 * numbered script. Timeline callbacks run updateScenario(), which types narration letter by letter
 * or adds a chat bubble; stepCompleted() then moves scenarioLineNo on. The flags touchReady,
 * typing and leaving_ decide what a tap or callback may still do. loadTimeline() must succeed
 * before createLineList(), and beginCutScene() comes last because it starts the animation and the
 * script.
 */
#include "Scenario/CutScene.h"

#include <vector>

#include "Core/Sounds.h"
#include "engine/base/log.h"
#include "engine/nodes/bmfont.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/transition.h"
#include "engine/timeline/node_loader.h"
#include "engine/timeline/timeline_reader.h"

namespace Scenario {

namespace {

const float kLetterDelay = 0.1f;
const float kMessageGap = 30.f;
const float kLeftX = 50.f;
const float kRightInset = 10.f;
const engine::Color3B kTextColour(0, 0, 0);
const engine::Color3B kLeftBubble(255, 255, 255);
const engine::Color3B kRightBubble(102, 204, 51);

// Null means that the key is absent. Callers that test only the pointer react to the key's
// presence, whatever its value.
const engine::Value* entry(const engine::ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

CutScene::CutScene(const char* name, const char* section, int listenerPriority)
    : scriptSection_(section), name_(name), listenerPriority_(listenerPriority) {}

bool CutScene::initCutScene() {
    if (!engine::Layer::init()) return false;
    engine::Ref<engine::EventListenerTouchOneByOne> listener = engine::EventListenerTouchOneByOne::create();
    // Touches are not swallowed, so listeners after this one still get them.
    listener->setSwallowTouches(false);
    // The listener belongs to this layer: the dispatcher drops it with the layer.
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        listener, listenerPriority_, this);
    // Kept so that removeStepListener() can take it off before the layer itself goes.
    stepListener = listener;
    return true;
}

bool CutScene::loadTimeline(const std::string& file, std::initializer_list<const char*> classNames) {
    engine::Ref<engine::NodeLoaderLibrary> library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    for (const char* className : classNames) {
        engine::Ref<TimelineScenarioLoader> loader = TimelineScenarioLoader::create();
        // The loaders must be registered before the file is read, since the reader builds its
        // nodes through this library.
        library->registerNodeLoader(className, loader.get());
    }
    // The chat bubble's sheet also holds the cut-scenes' pictures.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(Line::LineStyleText::kSheet);
    engine::Ref<engine::TimelineReader> reader = engine::makeRef<engine::TimelineReader>(library.get());
    engine::Ref<engine::Node> root = reader->readNodeGraphFromFile(file);
    // The cast gives null both for a missing root and for a root of another class.
    engine::Ref<TimelineScenario> layer(dynamic_cast<TimelineScenario*>(root.get()));
    if (!layer) {
        engine::log("%s: %s has no timeline scenario root", name_, file.c_str());
        return false;
    }
    // runTimelineAnime() plays sequences through this manager, so without it no animation would be
    // found.
    layer->setAnimationManager(reader->getAnimationManager());
    layer->setCallBackHandlerEnd(this, TimelineScenario::handler(&CutScene::__callBackAnime));
    layer->setCallBackTextStart(this, TimelineScenario::handler(&CutScene::__callBackTextStart));
    layer->setCallBackHandlerAllEnd(this, TimelineScenario::handler(&CutScene::__callbackWhiteOut));
    layer->setIgnoreAnchorPointForPosition(false);
    // The anchor is the top left corner, placed at the window's height, so the timeline hangs from
    // the top edge whatever the height.
    layer->setAnchorPoint(engine::Vec2(0, 1));
    layer->setPosition(engine::Vec2(0, engine::Director::getInstance()->getWinSize().height));
    if (layer->getName().empty()) layer->setName("timeline");
    addChild(layer);
    // Set only on success; the other methods take an empty timeline to mean that none was loaded.
    timeline = layer;
    return true;
}

void CutScene::createLineList() {
    TimelineScenario* root = timeline.get();
    engine::Layer* frame = root ? root->lineLayer.get() : nullptr;
    // Without a frame lineScroll stays unset; chat steps then show nothing but still complete.
    if (!frame) {
        engine::log("%s: the timeline has no lineLayer: no chat list", name_);
        return;
    }
    engine::Ref<engine::ui::ScrollView> scroll = engine::ui::ScrollView::create();
    scroll->setName("lineScroll");
    scroll->setContentSize(frame->getContentSize());
    scroll->setInnerContainerSize(frame->getContentSize());
    scroll->setClippingEnabled(true);
    scroll->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    frame->addChild(scroll);
    lineScroll = scroll;
}

void CutScene::beginCutScene() {
    if (!timeline) {
        // Nothing could ever call the exit: leave at the next frame.
        engine::log("%s: no timeline: leaving", name_);
        scheduleOnce([this](float) { __callbackWhiteOut(nullptr); }, 0, "leaveWithoutTimeline");
        return;
    }
    touchReady = false;
    // If this sequence is missing, touches are turned on at once and the script can still be
    // tapped through.
    runTimelineAnime("animeStart");
    startScenario();
}

void CutScene::runTimelineAnime(const std::string& name) {
    if (leaving_) return;
    touchReady = false;
    TimelineScenario* root = timeline.get();
    engine::AnimationManager* manager = root ? root->mAnimationManager.get() : nullptr;
    // A negative duration is taken to mean that no sequence has this name.
    if (!manager || manager->getSequenceDuration(name) < 0) {
        engine::log("%s: no sequence \"%s\" to play", name_, name.c_str());
        if (name == "animeEnd")
            __callbackWhiteOut(nullptr);  // the only way out
        else
            touchReady = true;
        return;
    }
    // touchReady stays false while the sequence plays, until __callBackAnime() sets it.
    manager->runAnimationsForSequenceNamed(name);
}

void CutScene::startScenario() {
    engine::log("%s::startScenario", name_);
    scenarioScript = engine::lookup(settings, {scriptSection_, "scenario"}).asValueMap();
    // Steps count from 1 and are looked up under the text keys "1", "2" and so on.
    scenarioLineNo = 1;
}

const engine::ValueMap* CutScene::currentStep() const {
    auto it = scenarioScript.find(std::to_string(scenarioLineNo));
    // An entry that is not a map is treated like a missing step. The returned pointer leads into
    // scenarioScript and must not outlive a change to it.
    if (it == scenarioScript.end() || it->second.getType() != engine::Value::Type::MAP) return nullptr;
    return &it->second.asValueMap();
}

int CutScene::stepToPlay() const {
    if (currentStep()) return scenarioLineNo;
    engine::log("%s: the script has no step %d: to the end", name_, scenarioLineNo);
    // Numbering starts at 1, so 0 is free to mean that the script has run out.
    return 0;
}

void CutScene::__callBackAnime(engine::Node*) {
    if (leaving_) return;
    engine::log("canTouch ok");
    touchReady = true;
}

void CutScene::__callBackTextStart(engine::Node*) {
    if (leaving_) return;
    engine::log("__callBackTextStart");
    updateScenario();
}

bool CutScene::onTouchBegan(engine::Touch*, engine::Event*) { return touchReady && !leaving_; }

void CutScene::onTouchEnded(engine::Touch*, engine::Event*) {
    if (leaving_) return;
    // showText() turns touches off, so a tap gets here in mid-text only if it began earlier or
    // touches were turned on again since, as at the end of a sequence.
    if (typing) {
        showTextAll();
        return;
    }
    engine::log("カレントナンバー:%d", scenarioLineNo);
    playStep(stepToPlay());
}

void CutScene::updateScenario() {
    if (logsUpdateStart_) engine::log("%s::updateScenario", name_);
    const engine::ValueMap* step = currentStep();
    if (!step) return;
    // Clearing comes first, so one step can remove the old narration and show its own text.
    if (entry(*step, "remove")) {
        engine::log("%s::remove", name_);
        if (TimelineScenario* root = timeline.get())
            if (engine::Node* area = root->textArea.get()) area->removeAllChildren();
    }
    const engine::Value* content = entry(*step, "content");
    // A step without content leaves scenarioLineNo where it is; so does one with neither show01
    // nor show02.
    if (!content) return;
    if (entry(*step, "show01")) {
        engine::log("Prologue::content show01");
        scenarioText = content->asString();
        showText();
    } else if (entry(*step, "show02")) {
        // Counted before the list is built, because __setLineLayer() draws messages 1 to
        // lineCount.
        ++lineCount;
        engine::log("+++ %s::content show02 lineCnt:%d +++", name_, lineCount);
        // Letters still pending from a narration then find typing off and do not advance the
        // script a second time.
        typing = false;
        __setLineLayer();
    }
}

// Used for both the typed and the whole text, so the narration does not move when a tap completes
// it.
engine::Ref<engine::Label> CutScene::makeNarrationLabel() const {
    engine::Ref<engine::Label> label = createWithFont(scenarioText, kNarrationFont, kNarrationSize);
    if (!label) return nullptr;
    label->setName("narration");
    label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    label->setLineHeight(static_cast<float>(getLineHeight(25, 3)));
    label->setAnchorPoint(engine::Vec2(0.5f, 1));
    TimelineScenario* root = timeline.get();
    engine::Node* area = root ? root->textArea.get() : nullptr;
    const engine::Size size = area ? area->getContentSize() : engine::Size();
    // The anchor is the top centre, so the text starts 50 points below the area's top edge: at 250
    // in an area 300 high.
    label->setPosition(engine::Vec2(size.width * 0.5f, size.height - 50));
    return label;
}

// Must run once per finished step. It is reached from the last typed letter, from showTextAll()
// and from the chat list.
void CutScene::stepCompleted() {
    typing = false;
    ++scenarioLineNo;
}

void CutScene::showText() {
    engine::log("canTouch ng");
    touchReady = false;
    typing = true;
    TimelineScenario* root = timeline.get();
    engine::Node* area = root ? root->textArea.get() : nullptr;
    engine::Ref<engine::Label> label = makeNarrationLabel();
    if (!area || !label) {
        engine::log("%s: no narration area", name_);
        return;  // typing stays set: the next tap shows the text whole
    }
    area->addChild(label);

    // Letters are indexed in UTF-16 units; the last character's sprite sits
    // at its first unit (the second unit of a 4-byte character has none).
    const std::u32string cps = engine::utf8ToCodePoints(scenarioText);
    const int length = label->getStringLength();
    // Two plain letters and one 4-byte character have length 4; the last takes 2 units, so its
    // sprite is at index 2.
    const int lastLetter = cps.empty() ? -1 : length - engine::utf16Units(cps.back());
    // The letter actions run later, when the scene may be gone, so they hold only a weak
    // reference.
    engine::Weak<CutScene> self(this);
    for (int i = 0; i < length; ++i) {
        engine::Sprite* letter = label->getLetter(i);
        if (!letter) continue;
        const bool last = i == lastLetter;
        letter->setVisible(false);
        // Each letter waits for its own index: letter 0 appears at once, letter 5 after 0.5
        // seconds.
        letter->runAction(engine::Sequence::create(
            {engine::DelayTime::create(kLetterDelay * static_cast<float>(i)), engine::Show::create(),
             engine::CallFuncN::create([self, last](engine::Node* node) {
                 node->setColor(engine::Color3B::WHITE);
                 CutScene* scene = self.get();
                 // typing is tested because a tap or a chat message may already have ended this
                 // text.
                 if (last && scene && scene->typing) scene->stepCompleted();
             })}));
    }
}

void CutScene::showTextAll() {
    TimelineScenario* root = timeline.get();
    engine::Node* area = root ? root->textArea.get() : nullptr;
    if (area) {
        // Removes the half-typed label before the whole text takes its place; both would overlap
        // otherwise.
        area->removeAllChildren();
        if (engine::Ref<engine::Label> label = makeNarrationLabel()) {
            label->setColor(engine::Color3B::WHITE);
            area->addChild(label);
        }
    }
    // Runs even without an area or a label, so the script cannot stall here.
    stepCompleted();
}

engine::ValueMap CutScene::__lineStyleValueMap(int n) {
    // Message numbers and script steps differ; a result of 0 or less means that message n has no
    // step.
    const int step = messageStep(n);
    if (step <= 0) return {};
    auto it = scenarioScript.find(std::to_string(step));
    if (it == scenarioScript.end()) return {};
    return it->second.asValueMap();
}

bool CutScene::__lineStyleTextBool(int n) {
    const engine::ValueMap map = __lineStyleValueMap(n);
    if (map.empty()) return false;
    const engine::Value* show = entry(map, "show02");
    if (!show) return false;
    // The side is read from inside show02: a true lineItem puts the bubble on the left, a false or
    // missing one on the right.
    const engine::Value* left = entry(show->asValueMap(), "lineItem");
    return left ? left->asBool() : false;
}

engine::Ref<Line::LineStyleText> CutScene::__lineStyleText(int n) {
    const engine::ValueMap map = __lineStyleValueMap(n);
    const engine::Value* content = entry(map, "content");
    const std::string text = content ? content->asString() : std::string();
    // Null is a valid result here; stackMessages() keeps only the gap for it.
    if (text.empty()) return nullptr;
    const bool left = __lineStyleTextBool(n);
    engine::Ref<Line::LineStyleText> bubble =
        Line::LineStyleText::create(text, left, kTextColour, left ? kLeftBubble : kRightBubble);
    if (bubble) bubble->setName(engine::format("lineStyleText%d", n));
    return bubble;
}

void CutScene::__setLineLayer() {
    engine::ui::ScrollView* scroll = lineScroll.get();
    TimelineScenario* root = timeline.get();
    engine::Layer* frame = root ? root->lineLayer.get() : nullptr;
    if (!scroll || !frame) {
        engine::log("%s: no chat list", name_);
        // Completed even with nothing to draw, so that the script goes on.
        stepCompleted();
        return;
    }
    // Newest first; a message without text has no bubble but keeps its 30-point gap.
    std::vector<ChatMessage> messages;
    // The whole list is rebuilt for each new message, since every older bubble moves up.
    for (int n = lineCount; n >= 1; --n) messages.push_back({__lineStyleText(n), __lineStyleTextBool(n)});
    stackMessages(scroll, messages, frame->getContentSize().height, 0.3f);
    stepCompleted();
}

// Places the bubbles from the bottom up and returns the height of the scrolled area.
float CutScene::stackMessages(engine::ui::ScrollView* scroll, const std::vector<ChatMessage>& newestFirst,
                              float viewHeight, float scrollTime) {
    scroll->removeAllChildren();
    const float h = viewHeight;
    float total = 0;
    const auto height = [](const ChatMessage& m) {
        return m.bubble ? m.bubble->getLineContentSizeHeight() : 0.0f;
    };
    for (const ChatMessage& m : newestFirst) total += height(m) + kMessageGap;

    float inner = total;
    float y = 0;
    // A short list is pushed to the top. With a view of 600 and two bubbles of 50, total is 160,
    // inner becomes 570 and y starts at 410, so the tops are at 490 and 570. Above 540 inner is
    // the total and y starts at 0.
    if (total <= h - 60 && (h - 30) - total > 0) {
        inner = h - 30;
        y = (h - 30) - total;
    }
    engine::log("//---- インナー高さ:%f アイテム高さ:%f ----//", inner, y);

    // y is a bubble's top edge: the newest is lowest, 30 points under each.
    const float rightX = engine::Director::getInstance()->getWinSize().width - kRightInset;
    for (const ChatMessage& m : newestFirst) {
        // Advanced before placing, because y has to be this bubble's top edge; a message without a
        // bubble still adds 30.
        y += height(m) + kMessageGap;
        if (!m.bubble) continue;
        // On a window 640 wide, x is 50 for the left side and 630 for the right.
        m.bubble->setPosition(engine::Vec2(m.left ? kLeftX : rightX, y));
        scroll->addChild(m.bubble);
    }

    engine::log("////// インナー高さ:%f アイテム高さ:%f //////", inner, y);
    scroll->setInnerContainerSize(engine::Size(640, inner));
    // The newest message is at the bottom, so the view moves there.
    scroll->scrollToBottom(scrollTime, true);
    return inner;
}

// True only for the first call, so an exit asked for by both a tap and a callback runs once.
// leaving_ also makes the touch and timeline handlers ignore whatever arrives later.
bool CutScene::beginLeaving(const char* logLine) {
    if (leaving_) return false;
    engine::log("%s", logLine);
    leaving_ = true;
    removeStepListener();
    touchReady = false;
    return true;
}

void CutScene::removeStepListener() {
    if (engine::EventListenerTouchOneByOne* listener = stepListener.get())
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

bool CutScene::returnToCoveredScene() {
    engine::Director* director = engine::Director::getInstance();
    // False when no scene lies beneath or when this one is not the running scene, since popScene()
    // would then remove another; the caller has to leave in a different way.
    if (!director->hasCoveredScenes() || getScene() != director->getRunningScene()) return false;
    director->popScene();
    Sounds::playBgm("sounds/bgm/game.mp3", true);
    return true;
}

void CutScene::leaveTo(engine::Scene* next, const engine::Color3B& colour) {
    // A null next skips the two-second fade, but the game music still starts.
    if (next)
        engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(2.0f, next, colour));
    Sounds::playBgm("sounds/bgm/game.mp3", true);
}

}  // namespace Scenario
