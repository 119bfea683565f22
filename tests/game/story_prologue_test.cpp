// The opening cut-scene on the bundled timeline and script: the launch's
// way into it, the step cycle, typing, the chat list and the two exits.
// Opening.ccbi: a step's sequence shows its text at 0.1 s and takes taps
// again at 0.5 s; "animeStart" takes taps at 1.2 s; "animeEnd" whites out
// at 1.6 s. The chat frame (lineLayer) is 640 x 600, the narration area 600
// x 280.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/SplashScene.h"
#include "engine/base/log.h"
#include "story_fixture.h"

namespace {

using Scenario::Prologue;

class PrologueTest : public StoryFixture {
protected:
    // The narration label in the timeline's text area, or null.
    static engine::Label* narration(Prologue* p) {
        engine::Node* area = p->timeline->textArea.get();
        if (!area || area->getChildren().empty()) return nullptr;
        return dynamic_cast<engine::Label*>(area->getChildren().back().get());
    }
    // Waits until the cut-scene takes a tap (at most `seconds`).
    static void waitForTap(Prologue* p, double seconds = 3) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !p->touchReady; ++i)
            director()->step(1.0f / 60.0f);
    }
    static std::vector<engine::Node*> bubbles(Prologue* p) {
        std::vector<engine::Node*> out;
        for (const auto& child : p->lineScroll->getChildren()) out.push_back(child.get());
        return out;
    }
};

TEST_F(PrologueTest, AFreshInstallGoesThroughTheOpeningToTheHomeScreen) {
    store()->setIntegerForKey("reincarnation_cnt", 0);
    store()->flush();
    game()->sceneId = 0;
    director()->runWithScene(SplashScene::createScene());
    run(2.1);
    EXPECT_EQ(runningClass(), "LoadingScene");
    run(1.5);  // the loading animation's second movement event
    ASSERT_EQ(runningClass(), "Prologue");
    EXPECT_EQ(game()->sceneId, 6);
    Prologue* prologue = running<Prologue>();
    ASSERT_NE(prologue->timeline.get(), nullptr);
    ASSERT_NE(prologue->lineScroll.get(), nullptr);
    ASSERT_FALSE(musicCalls().empty());
    EXPECT_TRUE(endsWith(musicCalls().back().first, "sounds/bgm/op.mp3"));
    EXPECT_TRUE(musicCalls().back().second);

    clearSounds();
    const int taps = tapThrough(prologue);
    // 24 steps; narration that is still typing when taps are taken again
    // costs a second tap; then the tap that plays "animeEnd".
    EXPECT_GE(taps, 25);
    EXPECT_TRUE(store()->getBoolForKey("show_prologue", false));
    EXPECT_EQ(game()->sceneId, 1);
    ASSERT_FALSE(musicCalls().empty());
    EXPECT_TRUE(endsWith(musicCalls().back().first, "sounds/bgm/game.mp3"));
    EXPECT_TRUE(musicCalls().back().second);
    EXPECT_EQ(effectsOf("sounds/se/pirorin.mp3"), 1);
    EXPECT_EQ(effectsOf("sounds/se/line.mp3"), 8);
    EXPECT_EQ(effectsOf("sounds/se/chime.mp3"), 1);

    director()->step(1.0f / 60.0f);
    auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 2.0f);
    run(2.1);
    EXPECT_EQ(runningClass(), "MainScene");
    EXPECT_EQ(game()->sceneId, 1);
}

TEST_F(PrologueTest, TapsWaitForTheTimelineAndEachStepPlaysItsSequence) {
    Prologue* p = runPrologue();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(runningSequence(p), "animeStart");
    EXPECT_EQ(p->scenarioLineNo, 1);
    EXPECT_FALSE(p->touchReady);
    tapScreen();  // before "callBackAnime": nothing
    director()->step(1.0f / 60.0f);
    EXPECT_EQ(runningSequence(p), "animeStart");

    waitForTap(p);
    ASSERT_TRUE(p->touchReady);
    tapScreen();
    EXPECT_FALSE(p->touchReady);
    EXPECT_EQ(runningSequence(p), "anime0101");

    // Steps by table, with their sounds; 19 repeats 18's sequence; 25 and
    // beyond (and anything below 1) play the end.
    struct Case {
        int step;
        const char* sequence;
        const char* sound;
    } cases[] = {
        {1, "anime0101", nullptr},      {5, "anime0105", "pirorin.mp3"}, {6, "anime0201", nullptr},
        {7, "anime0202", "line.mp3"},   {15, "anime0210", "line.mp3"},   {16, "anime0211", nullptr},
        {17, "anime0212", "chime.mp3"}, {18, "anime0301", nullptr},      {19, "anime0301", nullptr},
        {20, "anime0302", nullptr},     {24, "anime0306", nullptr},      {25, "animeEnd", nullptr},
        {0, "animeEnd", nullptr},       {-3, "animeEnd", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(Prologue::sequenceOfStep(c.step), c.sequence) << c.step;
        const char* sound = Prologue::soundOfStep(c.step);
        EXPECT_EQ(sound == nullptr, c.sound == nullptr) << c.step;
        if (sound && c.sound) {
            EXPECT_TRUE(endsWith(sound, c.sound)) << c.step;
        }
    }
    for (int step : {5, 19}) {
        waitForTap(p);
        p->typing = false;
        p->scenarioLineNo = step;
        clearSounds();
        tapScreen();
        EXPECT_EQ(runningSequence(p), Prologue::sequenceOfStep(step)) << step;
        EXPECT_EQ(effectsOf("pirorin.mp3"), step == 5 ? 1 : 0);
    }
}

TEST_F(PrologueTest, NarrationIsTypedAndATapShowsItWholeOnce) {
    Prologue* p = runPrologue();
    waitForTap(p);
    tapScreen();  // step 1: narration
    run(0.55);    // the text started at 0.1 s, taps are back at 0.5 s
    ASSERT_TRUE(p->typing);
    ASSERT_TRUE(p->touchReady);
    engine::Label* label = narration(p);
    ASSERT_NE(label, nullptr);
    const std::string text = p->scenarioText;
    EXPECT_EQ(label->getString(), text);
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_FLOAT_EQ(label->getLineHeight(), 75.f);
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 1));
    EXPECT_EQ(label->getPosition(), engine::Vec2(300, 230));
    EXPECT_FLOAT_EQ(label->getScale(), 25.f / 40.f);
    ASSERT_NE(label->getLetter(2), nullptr);
    EXPECT_TRUE(label->getLetter(2)->isVisible());  // at 0.2 s
    ASSERT_NE(label->getLetter(10), nullptr);
    EXPECT_FALSE(label->getLetter(10)->isVisible());  // at 1.0 s
    EXPECT_EQ(p->scenarioLineNo, 1);

    tapScreen();
    EXPECT_FALSE(p->typing);
    EXPECT_EQ(p->scenarioLineNo, 2);
    EXPECT_NE(runningSequence(p), "anime0102");  // no sequence played
    label = narration(p);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(p->timeline->textArea->getChildrenCount(), 1u);
    for (int i = 0; i < label->getStringLength(); ++i)
        if (engine::Sprite* letter = label->getLetter(i)) {
            EXPECT_TRUE(letter->isVisible()) << i;
        }
    run(3);  // the cancelled letters count nothing
    EXPECT_EQ(p->scenarioLineNo, 2);

    // The next tap plays step 2; left alone, its narration completes by itself.
    tapScreen();
    EXPECT_EQ(runningSequence(p), "anime0102");
    run(4);
    EXPECT_FALSE(p->typing);
    EXPECT_EQ(p->scenarioLineNo, 3);
}

TEST_F(PrologueTest, TheTypewriterCompletesOnTheLastCharacter) {
    struct Case {
        std::string text;
        bool completes;
    } cases[] = {
        {"あいう", true},
        {"あい𥝱", true},   // a 4-byte last character: its sprite is at its first unit
        {"あい\n", false},  // no sprite for the last character: the tap completes it
        {"", false},
    };
    Prologue* p = runPrologue();
    for (const Case& c : cases) {
        p->scenarioLineNo = 5;
        p->scenarioText = c.text;
        p->showText();
        EXPECT_TRUE(p->typing) << c.text;
        EXPECT_FALSE(p->touchReady) << c.text;
        run(0.5);
        EXPECT_EQ(p->typing, !c.completes) << c.text;
        EXPECT_EQ(p->scenarioLineNo, c.completes ? 6 : 5) << c.text;
        if (!c.completes) {
            p->touchReady = true;
            tapScreen();
            EXPECT_FALSE(p->typing) << c.text;
            EXPECT_EQ(p->scenarioLineNo, 6) << c.text;
        }
        p->timeline->textArea->removeAllChildren();
    }
}

TEST_F(PrologueTest, ChatMessagesStackNewestLowest) {
    Prologue* p = runPrologue();
    // Messages 1 to 3 are script steps 7, 9 and 10: left, right, left, one line each (56 high).
    p->lineCount = 3;
    p->scenarioLineNo = 10;
    p->__setLineLayer();
    EXPECT_EQ(p->scenarioLineNo, 11);
    EXPECT_FALSE(p->typing);
    std::vector<engine::Node*> shown = bubbles(p);
    ASSERT_EQ(shown.size(), 3u);
    // S = 3 x 86 = 258 fits in 600 - 60: inner 570, offset 312.
    EXPECT_EQ(shown[0]->getName(), "lineStyleText3");
    EXPECT_EQ(shown[0]->getPosition(), engine::Vec2(50, 398));
    EXPECT_EQ(shown[1]->getName(), "lineStyleText2");
    EXPECT_EQ(shown[1]->getPosition(), engine::Vec2(630, 484));
    EXPECT_EQ(shown[2]->getPosition(), engine::Vec2(50, 570));
    auto* right = dynamic_cast<Line::LineStyleText*>(shown[1]);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->getBubble()->getColor(), engine::Color3B(102, 204, 51));
    EXPECT_EQ(right->getTextLabel()->getString(), "起きてるけど、どうした？");

    // Eight messages no longer fit: the inner container grows to S and the
    // list scrolls to its bottom.
    p->lineCount = 8;
    p->__setLineLayer();
    shown = bubbles(p);
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_FLOAT_EQ(p->lineScroll->getInnerContainerSize().height, 688);
    EXPECT_FLOAT_EQ(shown[0]->getPositionY(), 86);   // the newest, message 8
    EXPECT_FLOAT_EQ(shown[7]->getPositionY(), 688);  // message 1
    run(0.35);
    EXPECT_FLOAT_EQ(p->lineScroll->getInnerContainerPosition().y, 0);

    // A message without text has no bubble but still takes its 30 points:
    // S = 86 + 30 + 86 = 202, offset 368.
    p->scenarioScript["9"] = engine::ValueMap{{"content", ""}, {"show02", engine::ValueMap{}}};
    p->lineCount = 3;
    p->__setLineLayer();
    shown = bubbles(p);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FLOAT_EQ(shown[0]->getPositionY(), 454);
    EXPECT_FLOAT_EQ(shown[1]->getPositionY(), 570);
    // A ninth message has no script step.
    EXPECT_TRUE(p->__lineStyleValueMap(9).empty());
    EXPECT_FALSE(p->__lineStyleTextBool(9));
    EXPECT_EQ(p->__lineStyleText(9), nullptr);
}

TEST_F(PrologueTest, TheEndWhitesTheScreenOutBeforeItLeaves) {
    Prologue* p = runPrologue();
    waitForTap(p);
    engine::Node* white = p->timeline->getChildByName("whiteOut");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->getOpacity(), 0);
    p->typing = false;
    p->scenarioLineNo = 25;
    tapScreen();
    ASSERT_EQ(runningSequence(p), "animeEnd");
    stepMicros(750000);
    EXPECT_NEAR(white->getOpacity(), 127, 1);
    stepMicros(750000);
    EXPECT_EQ(white->getOpacity(), 255);
    EXPECT_FALSE(p->isLeaving());
    stepMicros(100000);
    EXPECT_TRUE(p->isLeaving()) << "the white-out's end leaves at 1.6 s";
    EXPECT_TRUE(director()->hasPendingScene());
}

TEST_F(PrologueTest, AReplayGoesBackToTheStoryTabAndKeepsTheSaveData) {
    store()->setBoolForKey("show_prologue", true);
    store()->flush();
    Prologue* p = runPrologue();
    tapThrough(p);
    EXPECT_EQ(game()->sceneId, 5);
    run(2.2);
    EXPECT_EQ(runningClass(), "StoryScene");
    EXPECT_TRUE(store()->getBoolForKey("show_prologue", false));
}

TEST_F(PrologueTest, AShortScriptStillEndsTheOpening) {
    game()->sceneId = 6;
    engine::Ref<engine::Scene> scene = Prologue::createScene();
    auto* p = dynamic_cast<Prologue*>(scene->getChildren().front().get());
    ASSERT_NE(p, nullptr);
    const engine::ValueMap full = engine::lookup(p->settings, {"prologue", "scenario"}).asValueMap();
    ASSERT_EQ(full.size(), 24u);
    p->settings["prologue"] =
        engine::ValueMap{{"scenario", engine::ValueMap{{"1", full.at("1")}, {"2", full.at("2")}}}};
    runNow(scene);
    // Steps 1 and 2 (each perhaps with a second tap for its typing), then the end.
    EXPECT_LE(tapThrough(p), 5);
    EXPECT_TRUE(store()->getBoolForKey("show_prologue", false));
    run(2.2);
    EXPECT_EQ(runningClass(), "MainScene");
}

TEST_F(PrologueTest, WithoutItsTimelineTheOpeningLeavesAtOnce) {
    std::filesystem::create_directories(dir_ / "overlay" / "ccbItems");
    std::ofstream(dir_ / "overlay" / "ccbItems" / "Opening.ccbi") << "not a timeline";
    engine::LogCapture log;
    Prologue* p = runPrologue();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->timeline.get(), nullptr);
    director()->step(1.0f / 60.0f);
    EXPECT_TRUE(p->isLeaving());
    EXPECT_TRUE(log.contains("Prologue: no timeline: leaving"));
    run(2.2);
    EXPECT_EQ(runningClass(), "MainScene");
}

TEST_F(PrologueTest, NothingActsAfterTheExitOrOnceTheSceneIsGone) {
    Prologue* p = runPrologue();
    engine::Ref<Scenario::TimelineScenario> timeline(p->timeline.get());
    waitForTap(p);
    tapScreen();
    run(0.3);  // narration of step 1 is typing
    ASSERT_TRUE(p->typing);

    p->__callbackWhiteOut(nullptr);
    ASSERT_TRUE(p->isLeaving());
    EXPECT_TRUE(director()->hasPendingScene());
    const int step = p->scenarioLineNo;
    // A second white-out, keyframes and taps after the exit do nothing.
    store()->setBoolForKey("show_prologue", false);
    timeline->__AnimeEndCallBackAllEnd(nullptr);
    timeline->__AnimeEndCallBackEnd(nullptr);
    timeline->__callBackTextStart(nullptr);
    EXPECT_FALSE(store()->getBoolForKey("show_prologue", true));
    EXPECT_FALSE(p->touchReady);
    EXPECT_FALSE(p->onTouchBegan(nullptr, nullptr));
    p->onTouchEnded(nullptr, nullptr);
    EXPECT_EQ(p->scenarioLineNo, step);

    // Once the scene is gone the kept timeline reaches nothing.
    run(2.2);
    EXPECT_EQ(runningClass(), "MainScene");
    engine::LogCapture log;
    timeline->__callBackTextStart(nullptr);
    timeline->__AnimeEndCallBackAllEnd(nullptr);
    EXPECT_TRUE(log.contains("__callBackTextStart:: non _handler"));
    EXPECT_TRUE(log.contains("__AnimeEndCallBackAllEnd:: non _handler"));
    EXPECT_EQ(runningClass(), "MainScene");
}

}  // namespace
