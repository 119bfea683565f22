// The scenario player's typewriter, taps, skip button and closing.
#include <string>

#include "Core/Sounds.h"
#include "engine/nodes/sprite.h"
#include "scenario_fixture.h"
#include "test_names.h"

namespace {

using engine::ValueMap;

ValueMap say(const char* text) { return ValueMap{{"contents", text}}; }
// "finished" marks the line after which a tap closes the scene instead of fetching another line.
ValueMap last(const char* text) { return ValueMap{{"contents", text}, {"finished", true}}; }

// Every test starts from a character screen with no scene playing. The saved state has to be
// written before runScene(), because the layer sets up its raid timer from it.
class ScenarioTypingTest : public ScenarioFixture {
protected:
    void SetUp() override {
        ScenarioFixture::SetUp();
        // A finished tutorial with the next raid 30 s away.
        store()->setBoolForKey("tutorial_end", true);
        // The pair describes one raid: the moment it was scheduled and the delay in seconds, so
        // here it falls due at kScenarioEpoch + 30.
        store()->setIntegerForKey("raid_schedule", static_cast<int>(kScenarioEpoch));
        store()->setIntegerForKey("raid_schedule_time", 30);
        store()->flush();
        layer_ = runScene(Common::scene_id::chara);
    }

    // The script is stored under a class and level 2, and the start must ask for the same pair to
    // find it.
    void play(std::initializer_list<ValueMap> lines, int klass = 7) {
        giveScript(layer_, klass, 2, script(lines));
        layer_->scenarioStart(klass, 2);
    }

    // A missing label or letter also gives false, so a negative check cannot tell a hidden letter
    // from one that does not exist.
    bool letterVisible(int i) {
        engine::Label* label = textLabel(layer_);
        engine::Sprite* letter = label ? label->getLetter(i) : nullptr;
        return letter && letter->isVisible();
    }

    // The handles of the looped effects that still sound.
    static std::vector<unsigned> soundingLoops() {
        // The list is built from the recorded playEffect calls and filtered by what the engine
        // still plays, so handles come out in the order in which they were started.
        std::vector<unsigned> out;
        for (const auto& call : soundCalls("playEffect"))
            if (call.loop && engine::AudioEngine::getInstance()->isEffectPlaying(call.handle))
                out.push_back(call.handle);
        return out;
    }
    // A looped effect by number, started as the game's screens do.
    static unsigned startLoop(int number) {
        // The handle is read back from the save, where it is kept under the effect's number as a
        // decimal string. Starting the same number again therefore replaces the stored handle.
        Sounds::playSE(number, true);
        return static_cast<unsigned>(store()->getIntegerForKey(std::to_string(number), 0));
    }

    ScenarioLayerUnderTest* layer_ = nullptr;
};

TEST_F(ScenarioTypingTest, LettersAppearOneTenthOfASecondApart) {
    play({say("あいう"), say("えお")});
    EXPECT_TRUE(layer_->isTyping);
    engine::Label* label = textLabel(layer_);
    ASSERT_NE(label, nullptr);
    // The anchor is the label's top left corner, so the height in the next check is measured down
    // from the top of the text box.
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0, 1));
    EXPECT_EQ(label->getPosition(), engine::Vec2(20, layer_->imgTextBox->getContentSize().height - 40));
    EXPECT_FLOAT_EQ(label->getLineHeight(), 56);
    // The label exists before any time has passed, but its first letter waits for the first step.
    EXPECT_FALSE(letterVisible(0));
    stepMicros(1);
    EXPECT_TRUE(letterVisible(0));
    EXPECT_FALSE(letterVisible(1));
    // 1 + 99999 makes 100000 microseconds in all, the moment of the second letter; the third
    // follows at 200000.
    stepMicros(99999);
    EXPECT_TRUE(letterVisible(1));
    EXPECT_FALSE(letterVisible(2));
    EXPECT_TRUE(layer_->isTyping);
    stepMicros(100000);
    EXPECT_TRUE(letterVisible(2));
    // Typing ends together with the last letter and not one interval after it.
    EXPECT_FALSE(layer_->isTyping);
}

// When typing ends for a text (microseconds; < 0: it never ends by itself).
struct TypingCase {
    const char* name;
    const char* text;
    // Counted from the start of the line. A text that would never finish alone is given as
    // negative, which selects the other branch of the test.
    int64_t endsAt;
};

// gtest finds this overload when it prints a parameter; without it a failure message would show
// the struct as raw bytes.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class TypingEndTest : public ScenarioTypingTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingEndTest, TypingEndsWithTheLastLetter) {
    const TypingCase& c = GetParam();
    SCOPED_TRACE(c.text);
    play({say(c.text), say("次")});
    if (c.endsAt >= 0) {
        // One microsecond before the end the line must still be typing: for 200000 the steps are
        // 199999 and then 1. With an end at 0 there is no earlier moment to test, and the
        // subtraction would give a negative step.
        if (c.endsAt > 0) stepMicros(c.endsAt - 1);
        EXPECT_TRUE(layer_->isTyping);
        stepMicros(1);
        EXPECT_FALSE(layer_->isTyping);
        // One tap is enough here, since a line that has ended by itself needs no tap to complete
        // it.
        tapAt();
        EXPECT_EQ(layer_->scenarioText, "次");
    } else {
        // Five seconds is far beyond the tenth of a second that each letter of these short texts
        // takes, so a line still typing now is not merely slow.
        stepMicros(5000000);
        EXPECT_TRUE(layer_->isTyping);
        // The first tap only completes the text.
        tapAt();
        EXPECT_FALSE(layer_->isTyping);
        EXPECT_EQ(layer_->scenarioText, c.text);
        tapAt();
        EXPECT_EQ(layer_->scenarioText, "次");
    }
}

// The end is the index of the unit that shows the last letter, times 100000. Three plain letters
// end at index 2, so 200000. A four-byte character in second place is whole at index 1, so 100000;
// in first place it fills units 0 and 1, and the letter behind it comes at index 2.
INSTANTIATE_TEST_SUITE_P(Texts, TypingEndTest,
                         ::testing::Values(TypingCase{"ThreeLetters", "あいう", 200000},
                                           // A 4-byte character takes two units and is whole at its first.
                                           TypingCase{"FourByteLast", "あ𥝱", 100000},
                                           TypingCase{"FourByteFirst", "𥝱あ", 200000},
                                           TypingCase{"FourByteAlone", "𥝱", 0},
                                           // Nothing to show at the last unit: the tap completes it.
                                           TypingCase{"TrailingSpace", "あい ", -1},
                                           TypingCase{"TrailingNewline", "あい\n", -1},
                                           TypingCase{"Empty", "", -1}),
                         testnames::ByName());

TEST_F(ScenarioTypingTest, ALetterAfterAFourByteCharacterWaitsForBothUnits) {
    play({say("𥝱あ")});
    stepMicros(1);
    EXPECT_TRUE(letterVisible(0));
    // Letters are addressed by unit: the first character takes 0 and 1, so the second one is
    // letter 2.
    EXPECT_FALSE(letterVisible(2));
    stepMicros(199999);
    EXPECT_TRUE(letterVisible(2));
}

TEST_F(ScenarioTypingTest, TheFirstTapShowsTheWholeTextAndTheNextTheNextLine) {
    play({say("あいうえお"), say("かき")});
    // At 150000 microseconds two of the five letters are out, those due at 0 and 100000, so the
    // tap lands in the middle of the typing.
    stepMicros(150000);
    tapAt();
    EXPECT_FALSE(layer_->isTyping);
    // The number runs one ahead: it is already 2 while the first line is on screen, and completing
    // the text does not move it.
    EXPECT_EQ(layer_->scenarioLineNo, 2);
    // The full text must take the place of the half-typed label; a second label would lie over the
    // first.
    EXPECT_EQ(textLabelCount(layer_), 1);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(letterVisible(i)) << i;
    EXPECT_NE(skipButton(layer_), nullptr);
    // The old label's pending letters are gone with it.
    stepMicros(1000000);
    EXPECT_EQ(textLabelCount(layer_), 1);
    tapAt();
    EXPECT_EQ(layer_->scenarioText, "かき");
    EXPECT_EQ(layer_->scenarioLineNo, 3);
    EXPECT_TRUE(layer_->isTyping);
}

TEST_F(ScenarioTypingTest, OnTheLastLineATapCompletesTheTextAndTheNextCloses) {
    play({last("おわり")});
    tapAt();
    EXPECT_FALSE(layer_->isTyping);
    // Completing the text must leave the listener in place, or the closing tap would never arrive.
    EXPECT_NE(layer_->touchListener.get(), nullptr);
    // Cleared here so that the music counted at the end is only what the closing starts.
    clearSounds();
    tapAt();
    // The listener goes at once; the layer fades for 0.3 s.
    EXPECT_FALSE(layer_->touchListener);
    engine::Node* root = scenarioRoot(layer_);
    ASSERT_NE(root, nullptr);
    // This is the middle of the fade: the node is still there, but already partly transparent.
    stepMicros(150000);
    EXPECT_LT(root->getOpacity(), 255);
    tapAt();  // nobody listens during the fade
    stepMicros(150000);
    EXPECT_EQ(scenarioRoot(layer_), nullptr);
    EXPECT_EQ(musicCount(1), 1);
}

TEST_F(ScenarioTypingTest, ClosingReArmsTheRaidExactlyOneHundredSecondsLater) {
    EXPECT_TRUE(layer_->isScheduled(&Common::addEnemy));
    // Set by hand, so that the later check for 0 shows that closing resets it.
    layer_->releasingClass = 2;
    play({last("おわり")});
    EXPECT_FALSE(layer_->isScheduled(&Common::addEnemy));
    // The raid that was due at 30 s holds while the scene plays.
    run(40);
    EXPECT_FALSE(store()->getBoolForKey("raid_now", false));

    // The new schedule is stamped from the clock, which is fixed and has to be moved by hand to
    // match the 40 s that were run.
    engine::Clock::setFixed(kScenarioEpoch + 40);
    // This completes the text directly, so the single tap after it closes the scene.
    layer_->showTextAll();
    tapAt();
    stepMicros(300000);
    ASSERT_EQ(scenarioRoot(layer_), nullptr);
    EXPECT_FALSE(layer_->isScenarioPlaying);
    EXPECT_EQ(layer_->releasingClass, 0);
    EXPECT_TRUE(layer_->isScheduled(&Common::addEnemy));
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule", 0), static_cast<int>(kScenarioEpoch + 40));
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time", 0), 100);

    // One microsecond short of 100 s nothing may happen yet; the next step reaches it exactly.
    stepMicros(100000000 - 1);
    EXPECT_FALSE(store()->getBoolForKey("raid_now", false));
    stepMicros(1);
    EXPECT_TRUE(store()->getBoolForKey("raid_now", false));
}

TEST_F(ScenarioTypingTest, ClosingDuringTheTutorialOrAfterTheEndingsScenesKeepsTheRaidHeld) {
    struct Case {
        int progress;
        int klass;
        bool dialog3;
    };
    // With class 7, progress 1 must bring up a tutorial dialog and progress 8 must not. Class 100
    // is held even with progress 0. In all three the raid stays unscheduled after the close.
    for (const Case& c : {Case{1, 7, true}, Case{8, 7, false}, Case{0, 100, false}}) {
        SCOPED_TRACE(c.progress);
        // A new scene is needed for each round, since the previous layer ends with
        // isScenarioPlaying still true.
        layer_ = runScene(Common::scene_id::chara);
        store()->setIntegerForKey("tutorial_progress", c.progress);
        play({last("おわり")}, c.klass);
        layer_->showTextAll();
        tapAt();
        stepMicros(300000);
        ASSERT_EQ(scenarioRoot(layer_), nullptr);
        // This is the reverse of an ordinary close, which clears the flag and schedules addEnemy
        // again.
        EXPECT_TRUE(layer_->isScenarioPlaying);
        EXPECT_FALSE(layer_->isScheduled(&Common::addEnemy));
        engine::Node* dialog = layer_->getChildByTag(Common::node_tag::dialog);
        EXPECT_EQ(dialog != nullptr, c.dialog3);
        if (c.dialog3) {
            auto* text = dynamic_cast<engine::Label*>(layer_->imgDialog->getChildByName("tutorialText"));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->getString(),
                      engine::lookup(layer_->settings, {"tutorial", "dialog_text3"}).asString());
        }
    }
}

TEST_F(ScenarioTypingTest, SkipClosesAtTheTouchsBeginningEvenWithTapsOff) {
    play({ValueMap{{"contents", "あいう"}, {"AllFade", true}}, last("おわり")});
    // The AllFade command in the first line has switched taps off, so only the skip button can end
    // the scene.
    EXPECT_FALSE(layer_->canTouch);
    stepMicros(500000);
    clearSounds();
    engine::Node* skip = skipButton(layer_);
    ASSERT_NE(skip, nullptr);
    // Only the beginning of the touch is sent at first. The checks up to the next dispatch
    // therefore prove that skipping does not wait for the release.
    dispatcher()->dispatchTouch(engine::TouchPhase::Began, engine::ui::worldCenterOf(skip));
    EXPECT_EQ(effectCount(22), 1);
    EXPECT_TRUE(layer_->scenarioFinished);
    EXPECT_FALSE(layer_->isTyping);
    EXPECT_FALSE(layer_->touchListener);
    // The release arrives when the closing has already begun and must neither disturb the fade nor
    // restart anything.
    dispatcher()->dispatchTouch(engine::TouchPhase::Ended, engine::ui::worldCenterOf(skip));
    stepMicros(300000);
    EXPECT_EQ(scenarioRoot(layer_), nullptr);
    EXPECT_TRUE(layer_->isScheduled(&Common::addEnemy));
    // Skipped during a timed effect: taps stay off for the next scene.
    EXPECT_FALSE(layer_->canTouch);
}

TEST_F(ScenarioTypingTest, ASecondSkipDuringTheFadeClosesOnlyOnce) {
    play({say("あいう"), last("おわり")});
    clearSounds();
    tap(skipButton(layer_));
    // Half of the 0.3 s fade has passed, so the button still exists and can be hit a second time.
    stepMicros(150000);
    tap(skipButton(layer_));
    run(1);
    EXPECT_EQ(scenarioRoot(layer_), nullptr);
    // Closing starts music 1, so a count of one means that the closing ran once.
    EXPECT_EQ(musicCount(1), 1);
}

TEST_F(ScenarioTypingTest, ATouchAfterTheSceneIsGoneDoesNothing) {
    play({say("あいう"), last("おわり")});
    // A weak reference lets the test look at the listener after the old scene has gone without
    // keeping it alive.
    engine::Weak<engine::EventListenerTouchOneByOne> listener = layer_->touchListener;
    ASSERT_TRUE(listener);
    // A touch that began in the old scene ends in the new one.
    dispatcher()->dispatchTouch(engine::TouchPhase::Began, engine::Vec2(320, 700));
    // From here on layer_ belongs to the replaced scene, so the remaining checks use only the new
    // layer.
    ScenarioLayerUnderTest* next = runScene(Common::scene_id::shop);
    dispatcher()->dispatchTouch(engine::TouchPhase::Ended, engine::Vec2(320, 700));
    // Either outcome will do: the listener is destroyed, or it is still held somewhere but no
    // longer registered.
    EXPECT_TRUE(!listener || !listener->isRegistered());
    tapAt();
    EXPECT_EQ(scenarioRoot(next), nullptr);
    EXPECT_FALSE(next->isScenarioPlaying);
}

TEST_F(ScenarioTypingTest, TheBundledTutorialSceneRunsToItsEndOnTaps) {
    store()->setIntegerForKey("tutorial_progress", 0);
    layer_->scenarioStart(1, 2);
    int taps = 0;
    for (;;) {
        run(3.5);  // every timed command, the typing and a closing fade have ended
        // The limit of 40 taps ends the loop if the scene never closes; the checks below then fail
        // instead of the test hanging.
        if (!scenarioRoot(layer_) || taps == 40) break;
        tapAt();
        ++taps;
    }
    EXPECT_EQ(scenarioRoot(layer_), nullptr);
    EXPECT_EQ(taps, 6);  // five more lines and the closing tap
    EXPECT_EQ(game()->leftCharacter, "chara01_lv02");
    EXPECT_EQ(game()->rightCharacter, "hakase");
    EXPECT_TRUE(layer_->isScheduled(&Common::addEnemy));
}

TEST_F(ScenarioTypingTest, SkippingALevelFourSceneOnItsHeartbeatStopsItsLoopOnly) {
    for (int klass = 1; klass <= 12; ++klass) {
        SCOPED_TRACE(klass);
        layer_ = runScene(Common::scene_id::chara);
        clearSounds();
        // Both loops go by number 29, so only their handles tell them apart, and stopping by
        // number could silence the wrong one.
        const unsigned outside = startLoop(29);  // the same effect, started by the screen
        layer_->scenarioStart(klass, 4);
        // The line number is one ahead of the screen, so the loop leaves off at 4, when the third
        // line is showing. Waiting 3.5 s lets the typing end, so each tap moves on by one line.
        while (scenarioRoot(layer_) && layer_->scenarioLineNo <= 3) {
            run(3.5);
            tapAt();
        }
        ASSERT_NE(scenarioRoot(layer_), nullptr);
        ASSERT_EQ(soundingLoops().size(), 2u) << "line 3 starts the heartbeat";
        tap(skipButton(layer_));
        // 0.4 s covers the whole closing fade of 0.3 s.
        run(0.4);
        ASSERT_EQ(scenarioRoot(layer_), nullptr);
        EXPECT_EQ(soundingLoops(), std::vector<unsigned>{outside});
        // The screen's loop must be stopped by hand, or it would sound on into the next class's
        // round.
        engine::AudioEngine::getInstance()->stopEffect(outside);
    }
}

TEST_F(ScenarioTypingTest, ALoopIsStoppedWhenAnEarlierLaunchKeptTheSameHandleForIt) {
    // Handles start afresh in every process: the save may hold, under 29,
    // the very handle that this process gives the scene's heartbeat.
    clearSounds();
    // A throwaway effect reveals where the handles stand; the next one started is expected to get
    // the following number.
    const unsigned probe = Sounds::playSE(22, false);
    ASSERT_NE(probe, 0u);
    store()->setIntegerForKey("29", static_cast<int>(probe + 1));
    store()->flush();
    play({ValueMap{{"contents", "あ"}, {"playLoopSeId", 29}}, last("う")});
    // This guards the setup: if the heartbeat had received any other handle, the save would not
    // hold the same value and the case would not be tested.
    ASSERT_EQ(soundingLoops(), std::vector<unsigned>{probe + 1});
    tap(skipButton(layer_));
    run(0.4);
    ASSERT_EQ(scenarioRoot(layer_), nullptr);
    EXPECT_TRUE(soundingLoops().empty());
}

TEST_F(ScenarioTypingTest, TheEndOfASceneStopsTheLoopsItLeftOn) {
    const ValueMap loops{{"contents", "あ"}, {"playLoopSeId", 27}, {"playSeId", 28}};
    // One line both starts loop 29 and stops loop 27, so the scene is left with a single loop of
    // its own.
    const ValueMap stopOne{{"contents", "い"}, {"playLoopSeId", 29}, {"stopSeId", 27}};
    clearSounds();
    const unsigned outside = startLoop(25);
    play({loops, stopOne, last("う")});
    int taps = 0;
    while (scenarioRoot(layer_) && taps++ < 10) {
        run(1);
        // Number 3 means that the second line is on screen, so 27 has been stopped and 29 has
        // started beside the screen's 25.
        if (layer_->scenarioLineNo == 3) {
            EXPECT_EQ(soundingLoops().size(), 2u) << "25 and 29";
        }
        tapAt();
    }
    run(0.4);
    ASSERT_EQ(scenarioRoot(layer_), nullptr);
    EXPECT_EQ(soundingLoops(), std::vector<unsigned>{outside});

    // With the effects switched off nothing starts, and nothing of the screen's stops.
    game()->setSeEnable(false);
    // The scene asks for the very number that the screen is already looping. As its own start is
    // suppressed, closing must not take the screen's loop for the scene's.
    play({ValueMap{{"contents", "あ"}, {"playLoopSeId", 25}}, last("う")});
    tap(skipButton(layer_));
    run(0.4);
    game()->setSeEnable(true);
    EXPECT_EQ(soundingLoops(), std::vector<unsigned>{outside});
}

}  // namespace
