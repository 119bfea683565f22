// The in-scene scenario player: starting, the layer it builds, and each
// command of a script line.
#include <string>

#include "engine/base/log.h"
#include "engine/scene/layer.h"
#include "scenario_fixture.h"
#include "test_names.h"

namespace {

using engine::Value;
using engine::ValueMap;

ValueMap say(const char* text) { return ValueMap{{"contents", text}}; }

ValueMap character(const char* image, int action) { return ValueMap{{"image", image}, {"actionId", action}}; }

// Each test gets a fresh running scene with one layer. Tests drive that layer through play, taps
// and stepped time, then inspect its public members.
class ScenarioPlayerTest : public ScenarioFixture {
protected:
    void SetUp() override {
        ScenarioFixture::SetUp();
        layer_ = runScene(Common::scene_id::chara);
    }

    // Starts a one-off script as class 7, number 2.
    void play(std::initializer_list<ValueMap> lines) {
        // The script must be in the layer's game data before scenarioStart looks it up. The first
        // line runs during the start, so tests can check its effects right after play returns.
        giveScript(layer_, 7, 2, script(lines));
        layer_->scenarioStart(7, 2);
    }

    // Borrowed pointer: the references held in runScene end with that call, and the running scene
    // keeps the layer alive.
    ScenarioLayerUnderTest* layer_ = nullptr;
};

TEST_F(ScenarioPlayerTest, StartBuildsTheLayerAboveEverythingAndRunsTheFirstLine) {
    // Drops the sounds recorded while the scene was set up, so the music counted below comes from
    // the start alone.
    clearSounds();
    play({ValueMap{{"contents", "あいう"}, {"name", "むすび"}}, say("えお")});

    engine::Node* root = scenarioRoot(layer_);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getLocalZOrder(), 20);
    EXPECT_EQ(root, layer_->scenarioLayer.get());
    // The layer starts transparent and is fully opaque 0.3 s later, as the end of this test
    // checks.
    EXPECT_EQ(root->getOpacity(), 0);
    EXPECT_EQ(musicCount(2), 1);
    EXPECT_TRUE(layer_->isScenarioPlaying);
    EXPECT_EQ(layer_->scenarioClass, 7);
    // The line number names the next line to run, so it is already 2 once the first line has run.
    EXPECT_EQ(layer_->scenarioLineNo, 2);

    engine::ui::Widget* box = layer_->imgTextBox.get();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(layer_->imgNameFrame.get(), nullptr);
    engine::Node* skip = skipButton(layer_);
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->getLocalZOrder(), 10000);
    // Bottom-right corner of the text box.
    EXPECT_FLOAT_EQ(skip->getPositionX() + skip->getContentSize().width / 2, box->getContentSize().width);
    // The position is the button's centre, hence the halves: a button 100 wide and 40 high in a
    // box 600 wide would sit at x 550, y 20.
    EXPECT_FLOAT_EQ(skip->getPositionY(), skip->getContentSize().height / 2);

    engine::LayerColor* dimmer = layer_->scenarioDimmer.get();
    engine::LayerColor* fade = layer_->scenarioFade.get();
    ASSERT_NE(dimmer, nullptr);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(dimmer->getParent(), root);
    // The order is dimmer, text box, fade: the dimmer darkens the pictures but leaves the text
    // readable, while the fade covers the box too.
    EXPECT_EQ(dimmer->getLocalZOrder(), box->getLocalZOrder() - 1);
    EXPECT_EQ(fade->getLocalZOrder(), box->getLocalZOrder() + 1);
    EXPECT_FALSE(dimmer->isVisible());
    EXPECT_FALSE(fade->isVisible());

    auto* speaker =
        dynamic_cast<engine::Label*>(layer_->imgNameFrame->getChildByTag(Common::node_tag::speaker_label));
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(speaker->getString(), "むすび");
    EXPECT_EQ(speaker->getLocalZOrder(), 1);
    EXPECT_EQ(speaker->getPosition(), engine::Vec2(20, 15));
    EXPECT_EQ(layer_->touchListener->getFixedPriority(), -100);
    EXPECT_FALSE(layer_->touchListener->isSwallowTouches());

    run(0.3);
    EXPECT_EQ(root->getOpacity(), 255);
}

TEST_F(ScenarioPlayerTest, TheBundledScenesLoadEveryPictureTheyName) {
    // The capture has to exist before the start, or messages logged while the layer is built would
    // be missed.
    engine::LogCapture log;
    layer_->scenarioStart(1, 2);
    ASSERT_NE(scenarioRoot(layer_), nullptr);
    // No tap or time step comes before this check, so the pictures must be there as soon as the
    // start returns.
    for (const char* name : {"chara01_lv02", "hakase", "kaiwa_mousou", "chara12_lv04"})
        EXPECT_NE(picture(layer_, name), nullptr) << name;
    EXPECT_FALSE(log.contains("skip_button.png")) << "the skip button's frame is loaded";
    EXPECT_FALSE(log.contains("chara01_lv02.png"));
}

TEST_F(ScenarioPlayerTest, AMissingClassOrScriptOpensNothingAndKeepsTheRaidHeld) {
    for (int number : {2, 9}) {
        // The class and the schedule are set again on each pass because the previous start cleared
        // them.
        layer_->releasingClass = 3;
        // No time is stepped in this test, so the schedule can only be gone because the start
        // removed it, not because the callback fired.
        layer_->scheduleOnce(&Common::addEnemy, 30);
        clearSounds();
        const int klass = number == 2 ? 99 : 1;  // class 99 does not exist; class 1 has no scene 9
        layer_->scenarioStart(klass, number);
        EXPECT_EQ(scenarioRoot(layer_), nullptr) << klass << "." << number;
        EXPECT_EQ(layer_->releasingClass, 0);
        // The flag stays set although no layer opened, which is the state that the test name calls
        // holding the raid.
        EXPECT_TRUE(layer_->isScenarioPlaying);
        EXPECT_FALSE(layer_->isScheduled(&Common::addEnemy));
        EXPECT_EQ(musicCount(2), 0);
        EXPECT_FALSE(layer_->touchListener);
    }
}

TEST_F(ScenarioPlayerTest, ALineWithoutTextHidesBothBoxesAndTheSpeaker) {
    play({ValueMap{{"contents", "あ"}, {"name", "俺"}}, ValueMap{{"playSeId", 27}}, say("い")});
    // Completes the text first, so that the tap goes to the next line.
    layer_->showTextAll();
    tapAt();
    EXPECT_FALSE(layer_->imgTextBox->isVisible());
    EXPECT_FALSE(layer_->imgNameFrame->isVisible());
    // The speaker label is removed, not just hidden with its frame, so the next named line needs a
    // new one.
    EXPECT_EQ(layer_->imgNameFrame->getChildByTag(Common::node_tag::speaker_label), nullptr);
    // This line has no text to complete, so a tap alone moves on.
    tapAt();
    EXPECT_TRUE(layer_->imgTextBox->isVisible());
    EXPECT_EQ(layer_->scenarioText, "い");
}

TEST_F(ScenarioPlayerTest, TheSpeakerLabelIsReusedWhileNamesFollowEachOther) {
    play({ValueMap{{"contents", "あ"}, {"name", "博士"}}, ValueMap{{"contents", "い"}, {"name", "俺"}}});
    layer_->showTextAll();
    tapAt();
    EXPECT_EQ(layer_->imgNameFrame->getChildrenCount(), 1u);
    auto* speaker =
        dynamic_cast<engine::Label*>(layer_->imgNameFrame->getChildByTag(Common::node_tag::speaker_label));
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(speaker->getString(), "俺");
    // The pointer fetched above must show the new name, which proves that the label's text is
    // changed in place and the label is not replaced.
    layer_->changeSpeaker("むすび");
    EXPECT_EQ(speaker->getString(), "むすび");
    EXPECT_EQ(layer_->imgNameFrame->getChildrenCount(), 1u);
}

// When taps come back after a line's timed commands (seconds; < 0: never).
struct TimedCase {
    // Serves as the trace text and, turned into an identifier, as the test's name, so each row
    // needs a distinct one.
    const char* what;
    // Holds just the commands; the test adds the text, without which the line would hide the text
    // box.
    ValueMap line;
    double freeAt;
};

// The base is already a test fixture, so only the parameter interface is added. The parameter is a
// row index into the table below.
class ScenarioTimedTest : public ScenarioPlayerTest, public ::testing::WithParamInterface<int> {};

// The times add up from 0.3 s for each jump and 0.6 s for a picture fade: action 9 takes 0.6 + 2 *
// 0.3 = 1.2 s, and action 13 takes 3 * 0.3 + 0.6 = 1.5 s. With several commands on a line the
// earliest end counts, so a jump beside a full-screen fade frees taps at 0.3 s.
const TimedCase& timedCase(int i) {
    static const TimedCase cases[] = {
        {"full-screen fade", ValueMap{{"AllFade", true}}, 3.0},
        {"a jump frees taps before the fade ends",
         ValueMap{{"AllFade", false}, {"leftCharacter", character("chara01_lv02", 5)}}, 0.3},
        {"two jumps", ValueMap{{"leftCharacter", character("chara01_lv02", 6)}}, 0.6},
        {"three jumps", ValueMap{{"leftCharacter", character("chara01_lv02", 7)}}, 0.9},
        {"fade in, then two jumps", ValueMap{{"leftCharacter", character("chara01_lv02", 9)}}, 1.2},
        {"three jumps, then fade out", ValueMap{{"rightCharacter", character("hakase", 13)}}, 1.5},
        {"black veil fade", ValueMap{{"onTextBoxFade", ValueMap{{"blackFade", true}}}}, 1.0},
        {"white veil fade", ValueMap{{"onTextBoxFade", ValueMap{{"whiteFade", false}}}}, 1.0},
        {"inner voice frees taps at once", ValueMap{{"onTextBoxFade", ValueMap{{"naishin", true}}}}, 0.0},
        {"black veil alone leaves taps off", ValueMap{{"onTextBoxFade", ValueMap{{"black", true}}}}, -1},
        {"white veil alone leaves taps off", ValueMap{{"onTextBoxFade", ValueMap{{"white", true}}}}, -1},
        {"a jump of a picture the layout lacks is skipped",
         ValueMap{{"leftCharacter", character("nobody", 5)}}, 0.0},
    };
    return cases[i];
}

TEST_P(ScenarioTimedTest, TapsReturnWhenTheFirstTimedCommandEnds) {
    const TimedCase& c = timedCase(GetParam());
    SCOPED_TRACE(c.what);
    ValueMap line = c.line;
    line["contents"] = "あ";
    // The extra lines give the closing tap somewhere to go, so an accepted tap shows up as a
    // higher line number.
    play({line, say("い"), say("う")});
    layer_->showTextAll();
    if (c.freeAt == 0.0) {
        EXPECT_TRUE(layer_->canTouch);
        return;
    }
    EXPECT_FALSE(layer_->canTouch);
    // Adding 0.5 rounds to the nearest microsecond, so a product that lands just under a whole
    // number is not cut down by one. Rows that stay blocked are watched for 5 s, longer than the 3
    // s of the slowest timed row.
    const int64_t free = c.freeAt < 0 ? 5000000 : static_cast<int64_t>(c.freeAt * 1e6 + 0.5);
    // Stops one microsecond short of the end, then takes the last one below: for 1.2 s that is
    // 1199999 and then 1. Taps must be off before and on after, which pins the time exactly.
    stepMicros(free - 1);
    EXPECT_FALSE(layer_->canTouch);
    // A tap while taps are off runs nothing.
    tapAt();
    EXPECT_EQ(layer_->scenarioLineNo, 2);
    stepMicros(1);
    EXPECT_EQ(layer_->canTouch, c.freeAt > 0);
    if (c.freeAt > 0) {
        tapAt();
        EXPECT_EQ(layer_->scenarioLineNo, 3);
    }
}

// The range has to match the number of table rows: a larger end would read past the array, and a
// smaller one would leave rows untested.
INSTANTIATE_TEST_SUITE_P(Commands, ScenarioTimedTest, ::testing::Range(0, 12),
                         [](const auto& info) { return testnames::identifier(timedCase(info.param).what); });

TEST_F(ScenarioPlayerTest, CharacterActionsShowHideAndFadeThePictures) {
    // Each line runs one action, and later lines depend on the picture that earlier ones left as
    // the current left character, so their order matters.
    play({ValueMap{{"contents", "a"}, {"leftCharacter", character("chara01_lv02", 4)}},
          ValueMap{{"contents", "b"}, {"leftCharacter", character("chara02_lv02", 3)}},
          ValueMap{{"contents", "c"}, {"leftCharacter", character("chara03_lv02", 1)}},
          ValueMap{{"contents", "d"}, {"leftCharacter", character("chara03_lv02", 0)}},
          ValueMap{{"contents", "e"}, {"leftCharacter", character("chara03_lv02", 2)}},
          ValueMap{{"contents", "f"}, {"rightCharacter", ValueMap{{"image", "hakase"}}}}});
    engine::Node* one = picture(layer_, "chara01_lv02");
    engine::Node* two = picture(layer_, "chara02_lv02");
    engine::Node* three = picture(layer_, "chara03_lv02");
    ASSERT_TRUE(one && two && three);
    // Finishes the current text and taps, which runs exactly one further line.
    auto next = [&] {
        layer_->showTextAll();
        tapAt();
    };

    // 4: visible, its opacity as it was.
    one->setOpacity(200);
    EXPECT_TRUE(one->isVisible());
    EXPECT_EQ(one->getOpacity(), 200);
    EXPECT_EQ(game()->leftCharacter, "chara01_lv02");

    // 3: the previous picture hides, the new one shows.
    next();
    EXPECT_FALSE(one->isVisible());
    EXPECT_TRUE(two->isVisible());
    EXPECT_EQ(game()->leftCharacter, "chara02_lv02");

    // 1: shown at 0, faded in over 0.6 s; the previous one stays.
    next();
    EXPECT_TRUE(three->isVisible());
    EXPECT_EQ(three->getOpacity(), 0);
    EXPECT_TRUE(two->isVisible());
    stepMicros(600000);
    EXPECT_EQ(three->getOpacity(), 255);

    // 0: hides the previous picture (here the same one).
    next();
    EXPECT_FALSE(three->isVisible());

    // 2: fades out over 0.6 s, without a delay.
    three->setVisible(true);
    // Action 0 hid the picture but left its opacity at 255, so it is shown again by hand to give
    // the fade out something to work on.
    next();
    stepMicros(300000);
    // Still partly opaque at half time, so the picture fades gradually and is not cleared at once.
    EXPECT_GT(three->getOpacity(), 0);
    stepMicros(300000);
    EXPECT_EQ(three->getOpacity(), 0);

    // Without an action only the name is taken.
    next();
    EXPECT_EQ(game()->rightCharacter, "hakase");
    // The picture exists from the start of the scene but stays hidden, since taking the name does
    // not show it.
    EXPECT_FALSE(picture(layer_, "hakase")->isVisible());
}

TEST_F(ScenarioPlayerTest, UnderAFullScreenFadeAPictureFadesInOneSecondLater) {
    play({ValueMap{{"contents", "a"}, {"AllFade", true}, {"leftCharacter", character("chara01_lv02", 1)}},
          say("b")});
    engine::Node* pic = picture(layer_, "chara01_lv02");
    engine::LayerColor* fade = layer_->scenarioFade.get();
    ASSERT_TRUE(pic && fade);
    EXPECT_TRUE(fade->isVisible());
    EXPECT_EQ(fade->getColor(), engine::Color3B::BLACK);
    // At 1.0 s the veil is fully black and the picture's own fade is only about to start. The
    // picture is opaque at 1.6 s, still behind the veil's fade, and the veil is clear at 1.0 + 0.6
    // + 1.4 = 3.0 s, when taps are on again.
    stepMicros(1000000);
    EXPECT_EQ(fade->getOpacity(), 255);
    EXPECT_EQ(pic->getOpacity(), 0);
    stepMicros(600000);
    EXPECT_EQ(pic->getOpacity(), 255);
    stepMicros(1400000);
    EXPECT_EQ(fade->getOpacity(), 0);
    EXPECT_TRUE(layer_->canTouch);
}

TEST_F(ScenarioPlayerTest, AJumpIsInPlaceAndAFadeOutFollowsIt) {
    play({ValueMap{{"contents", "a"}, {"leftCharacter", character("chara01_lv02", 11)}}, say("b")});
    engine::Node* pic = picture(layer_, "chara01_lv02");
    ASSERT_NE(pic, nullptr);
    // Read before any time is stepped, because the jump moves the picture and must bring it back
    // here.
    const engine::Vec2 start = pic->getPosition();
    EXPECT_EQ(pic->getOpacity(), 255);
    stepMicros(150000);
    // Halfway through the 0.3 s jump the picture is at its peak, 20 above the start. Positions are
    // floats, hence the tolerances.
    EXPECT_NEAR(pic->getPositionY(), start.y + 20, 0.01);
    stepMicros(150000);
    EXPECT_NEAR(pic->getPositionX(), start.x, 1e-3);
    EXPECT_NEAR(pic->getPositionY(), start.y, 1e-3);
    // The fade out takes 0.6 s and starts only after the landing, so the picture is gone 0.9 s
    // into the line.
    stepMicros(600000);
    EXPECT_EQ(pic->getOpacity(), 0);
}

TEST_F(ScenarioPlayerTest, GreyOutFollowsTheSideNames) {
    const engine::Color3B grey(150, 150, 150);
    // True greys the right picture and false the left one, and a line without the key restores
    // both. The second and third lines name no characters, so the pictures are found through the
    // names kept from the first.
    play({ValueMap{{"contents", "a"},
                   {"leftCharacter", character("chara01_lv02", 4)},
                   {"rightCharacter", character("hakase", 4)},
                   {"grayout", true}},
          ValueMap{{"contents", "b"}, {"grayout", false}}, ValueMap{{"contents", "c"}}});
    engine::Node* left = picture(layer_, "chara01_lv02");
    engine::Node* right = picture(layer_, "hakase");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(right->getColor(), grey);
    EXPECT_EQ(left->getColor(), engine::Color3B::WHITE);
    layer_->showTextAll();
    tapAt();
    EXPECT_EQ(left->getColor(), grey);
    EXPECT_EQ(right->getColor(), engine::Color3B::WHITE);
    layer_->showTextAll();
    tapAt();
    EXPECT_EQ(left->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(right->getColor(), engine::Color3B::WHITE);
}

TEST_F(ScenarioPlayerTest, GreyOutFalseGreysTheLeftPictureWithoutARightOne) {
    play({ValueMap{{"contents", "a"}, {"leftCharacter", character("chara01_lv02", 4)}, {"grayout", false}}});
    EXPECT_EQ(picture(layer_, "chara01_lv02")->getColor(), engine::Color3B(150, 150, 150));
    // The right name is empty here, and that must not stop the left picture from being greyed.
    EXPECT_EQ(game()->rightCharacter, "");
}

TEST_F(ScenarioPlayerTest, TheDaydreamOverlayFadesInAndOut) {
    play({ValueMap{{"contents", "a"}, {"mousou", true}}, ValueMap{{"contents", "b"}, {"mousou", false}}});
    engine::Node* overlay = picture(layer_, "kaiwa_mousou");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    // The overlay is made visible at opacity 0 and then fades in over 0.6 s; the false value on
    // the next line runs the same fade the other way.
    EXPECT_EQ(overlay->getOpacity(), 0);
    stepMicros(600000);
    EXPECT_EQ(overlay->getOpacity(), 255);
    layer_->showTextAll();
    tapAt();
    stepMicros(600000);
    EXPECT_EQ(overlay->getOpacity(), 0);
}

TEST_F(ScenarioPlayerTest, VeilsTakeTheFirstKeyAndHideOnALineWithoutOne) {
    play({ValueMap{{"contents", "a"}, {"onTextBoxFade", ValueMap{{"white", true}, {"naishin", true}}}},
          ValueMap{{"contents", "b"}, {"onTextBoxFade", ValueMap{{"naishin", true}}}},
          ValueMap{{"contents", "c"}, {"onTextBoxFade", ValueMap{{"whiteFade", true}}}}, say("d")});
    engine::LayerColor* dimmer = layer_->scenarioDimmer.get();
    ASSERT_NE(dimmer, nullptr);
    EXPECT_TRUE(dimmer->isVisible());
    EXPECT_EQ(dimmer->getColor(), engine::Color3B::WHITE);
    // Taps tell which key was taken: the inner voice would have freed them at once, while a plain
    // white veil leaves them off.
    EXPECT_FALSE(layer_->canTouch) << "white wins over naishin";
    // The skip button is the way on; here the next line is run by hand.
    layer_->updateScenario();
    // The inner voice uses a black veil at 127 of 255, about half opaque, and hands taps back
    // immediately.
    EXPECT_TRUE(layer_->canTouch);
    EXPECT_EQ(dimmer->getColor(), engine::Color3B::BLACK);
    EXPECT_EQ(dimmer->getOpacity(), 127);
    layer_->showTextAll();
    tapAt();
    EXPECT_EQ(dimmer->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(dimmer->getOpacity(), 0);
    // The whole second has to pass before the next tap, because taps are off while the veil fades.
    stepMicros(1000000);
    EXPECT_EQ(dimmer->getOpacity(), 255);
    layer_->showTextAll();
    tapAt();
    EXPECT_FALSE(dimmer->isVisible());
}

TEST_F(ScenarioPlayerTest, SoundCommandsPlayInTheirOrderAndAnyStopBgmStops) {
    play({ValueMap{
              {"contents", "a"}, {"playSeId", 27}, {"playSeId2", 28}, {"playLoopSeId", 29}, {"playBgmId", 3}},
          ValueMap{{"contents", "b"}, {"stopSeId", 29}, {"stopBgm", false}}});
    const auto effects = soundCalls("playEffect");
    // The entries are indexed below, so a wrong count must end the test here.
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_TRUE(endsWith(effects[0].path, "se_27.mp3"));
    EXPECT_FALSE(effects[0].loop);
    EXPECT_TRUE(endsWith(effects[1].path, "se_28.mp3"));
    EXPECT_TRUE(endsWith(effects[2].path, "se_29.mp3"));
    EXPECT_TRUE(effects[2].loop);
    EXPECT_EQ(musicCount(3), 1);
    // The stop command names sound 29, but the backend stops a sound by the handle it got when it
    // began playing. The handle is kept to check that the two are matched up.
    const unsigned heartbeat = effects[2].handle;

    clearSounds();
    layer_->showTextAll();
    tapAt();
    const auto stops = soundCalls("stopEffect");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].handle, heartbeat);
    // The script gives stopBgm the value false and the music stops all the same: the key's
    // presence is what counts.
    EXPECT_EQ(soundCalls("stopMusic").size(), 1u);
}

TEST_F(ScenarioPlayerTest, FinishedFalseDoesNotEndTheScene) {
    play({ValueMap{{"contents", "a"}, {"finished", false}}, say("b")});
    // Here the value matters and not just the key, so a false one lets the script go on to its
    // next line.
    EXPECT_FALSE(layer_->scenarioFinished);
    layer_->showTextAll();
    tapAt();
    EXPECT_NE(scenarioRoot(layer_), nullptr);
    EXPECT_EQ(layer_->scenarioText, "b");
}

TEST_F(ScenarioPlayerTest, AScriptWithoutAnEndClosesAtTheTapAfterItsLastLine) {
    play({say("a")});
    layer_->showTextAll();
    tapAt();
    // Past the last line: an empty line, and the scene counts as ended.
    EXPECT_FALSE(layer_->imgTextBox->isVisible());
    // The first tap runs past the script's end, which marks the scene as ended but leaves the
    // layer in place; it takes a second tap to close it.
    EXPECT_TRUE(layer_->scenarioLine.empty());
    EXPECT_TRUE(layer_->scenarioFinished);
    tapAt();
    // The listener goes at the tap itself, while the layer is only gone after the short run that
    // follows.
    EXPECT_FALSE(layer_->touchListener);
    run(0.4);
    EXPECT_EQ(scenarioRoot(layer_), nullptr);
}

TEST_F(ScenarioPlayerTest, ACharacterWithoutAnImageIsSkipped) {
    game()->leftCharacter = "chara01_lv02";
    play({ValueMap{{"contents", "a"}, {"leftCharacter", ValueMap{{"actionId", 5}}}}, say("b")});
    // A jump would have turned taps off for 0.3 s, so taps being on shows that action 5 did not
    // run.
    EXPECT_TRUE(layer_->canTouch);
    // The name set before the start must survive and not be replaced by an empty one.
    EXPECT_EQ(game()->leftCharacter, "chara01_lv02");
}

TEST_F(ScenarioPlayerTest, StartingAgainReplacesTheLayerAndItsListener) {
    play({say("a")});
    // Counted after the first start, so the number already includes one scenario listener and must
    // not grow with the second.
    const size_t listeners = dispatcher()->listenerCount();
    layer_->scenarioStart(7, 2);
    EXPECT_EQ(dispatcher()->listenerCount(), listeners);
    // Children are counted one by one because a lookup by tag returns a single node and would not
    // reveal a leftover layer.
    int layers = 0;
    for (const auto& child : layer_->getChildren())
        if (child->getTag() == Common::node_tag::scenario_layer) ++layers;
    EXPECT_EQ(layers, 1);
}

}  // namespace
