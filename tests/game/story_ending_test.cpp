// The two endings on the bundled timelines and scripts: their steps, the
// true ending's fire, music and credits, and the exits from the game and
// from the story tab.
#include <string>
#include <vector>

#include "engine/nodes/label.h"
#include "engine/nodes/particle_system.h"
#include "story_fixture.h"

namespace {

using Scenario::Ending;

class EndingTest : public StoryFixture {
protected:
    // The flags go in after the base set-up and are flushed. With boss_battle stored as true, a
    // test can see an ending turn it to false.
    void SetUp() override {
        StoryFixture::SetUp();
        store()->setBoolForKey("show_prologue", true);
        store()->setBoolForKey("tutorial_end", true);
        store()->setBoolForKey("boss_battle", true);
        store()->flush();
    }
    // Steps single frames until the ending accepts a tap, for at most seconds * 60 frames, so 180
    // by default. It returns without a failure when the time runs out, so the caller's own checks
    // have to notice.
    static void waitForTap(Ending* e, double seconds = 3) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !e->touchReady; ++i)
            director()->step(1.0f / 60.0f);
    }
    // Plays the step as a tap would, with typing already done.
    static void playStepNow(Ending* e, int step) {
        waitForTap(e);
        e->typing = false;
        // Setting the line number lets a test jump, for example from step 4 to step 24, without
        // playing the steps between.
        e->scenarioLineNo = step;
        tapScreen();
    }
    // Looks at the direct children of the fire node and reports true if one of their particle
    // systems is active. An ending without a fire node counts as not burning.
    static bool fireActive(Ending* e) {
        Fx::FxNode* fire = e->fireNode.get();
        if (!fire) return false;
        for (const auto& child : fire->getChildren())
            if (auto* p = dynamic_cast<engine::ParticleSystem*>(child.get()))
                if (p->isActive()) return true;
        return false;
    }
};

TEST_F(EndingTest, FinishingTheNormalEndingFromTheGameRecordsItAndGoesHome) {
    Ending* e = runEnding(1, true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->endingType, 1);
    EXPECT_TRUE(e->fromGame);
    ASSERT_NE(e->lineScroll.get(), nullptr);
    EXPECT_EQ(e->fireNode.get(), nullptr);
    ASSERT_FALSE(musicCalls().empty());
    EXPECT_TRUE(endsWith(musicCalls().back().first, "sounds/bgm/end1.mp3"));
    clearSounds();

    // The counter has already run during set-up, so the check below compares against this value
    // and not against zero.
    const int64_t flushes = store()->flushCount();
    // Steps 1 to 12 have sequences and step 13 is animeEnd, so the way through takes at least 13
    // taps.
    EXPECT_GE(tapThrough(e), 13);
    EXPECT_EQ(e->lineCount, 8);
    EXPECT_EQ(effectsOf("pirorin.mp3"), 1);
    // Together with the one pirorin.mp3 this makes eight message sounds, one for each of the eight
    // chat messages.
    EXPECT_EQ(effectsOf("line.mp3"), 7);
    EXPECT_EQ(effectsOf("chime.mp3"), 1);
    EXPECT_TRUE(store()->getBoolForKey("show_ending", false));
    EXPECT_FALSE(store()->getBoolForKey("show_TrueEnding", false));
    EXPECT_TRUE(game()->normalEndingSeen);
    // The default is true, so this passes only if false was really stored; a missing key would
    // fail.
    EXPECT_FALSE(store()->getBoolForKey("boss_battle", true));
    EXPECT_TRUE(store()->getBoolForKey("reincarnation_possible", false));
    EXPECT_EQ(game()->sceneId, 1);
    EXPECT_TRUE(endsWith(musicCalls().back().first, "sounds/bgm/game.mp3"));
    EXPECT_GT(store()->flushCount(), flushes);

    // One frame is enough for the director to swap in the fade that the last tap asked for.
    director()->step(1.0f / 60.0f);
    auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 2.0f);
    // Slightly longer than the fade of 2 seconds, so the target scene itself is running
    // afterwards.
    run(2.1);
    EXPECT_EQ(runningClass(), "MainScene");
}

TEST_F(EndingTest, FinishingTheTrueEndingFromTheGameRecordsItAndGoesHome) {
    store()->setIntegerForKey("reincarnation_cnt", 12);
    store()->flush();
    Ending* e = runEnding(2, true);
    ASSERT_NE(e, nullptr);
    // The chat list belongs to the normal ending and the fire to the true one, so each ending
    // lacks the other's node.
    EXPECT_EQ(e->lineScroll.get(), nullptr);
    // The true ending has 30 steps with sequences, and animeEnd follows as the 31st.
    EXPECT_GE(tapThrough(e, 600), 31);
    EXPECT_TRUE(store()->getBoolForKey("show_TrueEnding", false));
    EXPECT_FALSE(store()->getBoolForKey("show_ending", false));
    EXPECT_FALSE(game()->normalEndingSeen);
    EXPECT_FALSE(store()->getBoolForKey("boss_battle", true));
    EXPECT_TRUE(store()->getBoolForKey("reincarnation_possible", false));
    run(2.2);
    EXPECT_EQ(runningClass(), "MainScene");
    EXPECT_EQ(game()->sceneId, 1);
}

TEST_F(EndingTest, AReplayChangesNoSaveKeyAndReturnsToTheStoryTab) {
    for (int type : {1, 2}) {
        // Both keys start as false, the opposite of what finishing from the game leaves in
        // reincarnation_possible. They are reset for each type because both rounds share one
        // store.
        store()->setBoolForKey("reincarnation_possible", false);
        store()->setBoolForKey("boss_battle", false);
        store()->flush();
        Ending* e = runEnding(type, false);
        ASSERT_NE(e, nullptr) << type;
        tapThrough(e, 600);
        EXPECT_EQ(game()->sceneId, 5) << type;
        director()->step(1.0f / 60.0f);
        auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 2.0f);
        run(2.1);
        EXPECT_EQ(runningClass(), "StoryScene") << type;
        EXPECT_FALSE(store()->getBoolForKey("show_ending", false)) << type;
        EXPECT_FALSE(store()->getBoolForKey("show_TrueEnding", false)) << type;
        EXPECT_FALSE(store()->getBoolForKey("reincarnation_possible", false)) << type;
        EXPECT_FALSE(game()->normalEndingSeen) << type;
    }
}

TEST_F(EndingTest, PushedOverAnotherSceneItKeepsItsRecordsAndGoesBackToThatScene) {
    // The reference keeps the scene alive here as well, so its pointer stays valid for the
    // comparisons after the pop.
    engine::Ref<engine::Scene> under = engine::Scene::create();
    runNow(under);
    game()->sceneId = Common::scene_id::cutscene;
    // Started as from the game, but on top of another scene: the records are written as usual, and
    // the end pops back instead of fading to the home scene.
    director()->pushScene(Ending::createScene(1, true));
    director()->step(0);
    Ending* e = running<Ending>();
    ASSERT_NE(e, nullptr);
    tapThrough(e);
    director()->step(1.0f / 60.0f);
    EXPECT_EQ(director()->getRunningScene(), under.get());
    EXPECT_TRUE(store()->getBoolForKey("show_ending", false));
    EXPECT_FALSE(store()->getBoolForKey("boss_battle", true));
    EXPECT_TRUE(store()->getBoolForKey("reincarnation_possible", false));
    EXPECT_EQ(game()->sceneId, 6);  // no home scene was built
    // Runs longer than the 2 second fade, so a scene change that was still pending would show up
    // in the next check.
    run(2.5);
    EXPECT_EQ(director()->getRunningScene(), under.get());
}

TEST_F(EndingTest, StepTablesOfBothEndings) {
    struct Case {
        int step;
        const char* normal;
        const char* trueEnding;
    } cases[] = {
        {1, "anime0101", "anime0101"}, {3, "anime0104", "anime0103"},  {4, "anime0202", "anime0201"},
        {8, "anime0206", "anime0206"}, {11, "anime0301", "anime0304"}, {12, "anime0302", "anime0305"},
        {13, "animeEnd", "anime0306"}, {22, "animeEnd", "anime0316"},  {24, "animeEnd", "anime0318"},
        {30, "animeEnd", "anime0601"}, {31, "animeEnd", "animeEnd"},   {0, "animeEnd", "animeEnd"},
    };
    // The endings share some steps, such as 1 and 8, and differ in others, such as 3. Step 0 and
    // steps past the last one give animeEnd in both tables. The comparison is by text, not by
    // pointer.
    for (const Case& c : cases) {
        EXPECT_STREQ(Ending::normalSequenceOfStep(c.step), c.normal) << c.step;
        EXPECT_STREQ(Ending::trueSequenceOfStep(c.step), c.trueEnding) << c.step;
    }
    EXPECT_TRUE(endsWith(Ending::normalSoundOfStep(3), "pirorin.mp3"));
    EXPECT_TRUE(endsWith(Ending::normalSoundOfStep(10), "line.mp3"));
    EXPECT_EQ(Ending::normalSoundOfStep(11), nullptr);
    EXPECT_TRUE(endsWith(Ending::normalSoundOfStep(12), "chime.mp3"));

    Ending* e = runEnding(1, false);
    playStepNow(e, 13);
    EXPECT_EQ(runningSequence(e), "animeEnd");
    // Chat message n shows script step n + 3.
    EXPECT_EQ(e->messageStep(1), 4);
    EXPECT_EQ(e->messageStep(8), 11);
    // The mapping ends at message 8, which is script step 11. Message 9 would land on step 12, the
    // one with the chime, so it gives 0 instead.
    EXPECT_EQ(e->messageStep(9), 0);
    EXPECT_EQ(e->__lineStyleValueMap(1).at("content").asString(), "装置、大丈夫だったか？");
    EXPECT_TRUE(e->__lineStyleTextBool(1));
    EXPECT_FALSE(e->__lineStyleTextBool(2));
}

TEST_F(EndingTest, TheTrueEndingsFireMusicAndCredits) {
    Ending* e = runEnding(2, false);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->fireNode.get(), nullptr);
    EXPECT_EQ(e->fireNode->getParent(), e->timeline->upitem.get());
    EXPECT_EQ(e->fireNode->getPosition(), engine::Vec2(360, 20));
    EXPECT_TRUE(endsWith(musicCalls().back().first, "sounds/bgm/end2.mp3"));
    EXPECT_TRUE(musicCalls().back().second);

    // Every label of the textLayer shows the credits, centred, at 0.7, lines 84 apart.
    const std::string credits = engine::lookup(e->settings, {"trueEnding", "credits"}).asString();
    // Empty credits would let labels without text pass the comparison below.
    ASSERT_FALSE(credits.empty());
    // Counted so that a layer without a single label can't pass by skipping the loop's checks.
    int labels = 0;
    for (const auto& child : e->timeline->textLayer->getChildren()) {
        auto* label = dynamic_cast<engine::Label*>(child.get());
        if (!label) continue;
        ++labels;
        EXPECT_EQ(label->getString(), credits);
        EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
        EXPECT_FLOAT_EQ(label->getScale(), 0.7f);
        EXPECT_FLOAT_EQ(label->getLineHeight(), 84.f);
    }
    EXPECT_GE(labels, 1);

    // The fire burns from step 2 to step 4 only.
    EXPECT_FALSE(fireActive(e));
    playStepNow(e, 1);
    EXPECT_FALSE(fireActive(e));
    playStepNow(e, 2);
    EXPECT_TRUE(fireActive(e));
    playStepNow(e, 3);
    EXPECT_TRUE(fireActive(e));
    playStepNow(e, 4);
    EXPECT_FALSE(fireActive(e));
    EXPECT_EQ(runningSequence(e), "anime0201");

    // Music: step 24 stops it, 26 starts end3, the first step after 30 the end roll once.
    clearSounds();
    playStepNow(e, 24);
    EXPECT_EQ(runningSequence(e), "anime0318");
    // Counted from clearSounds() above, so the stop belongs to step 24.
    EXPECT_EQ(callCount("stopMusic"), 1);
    playStepNow(e, 26);
    // A size of one also shows that step 24 stopped the music without starting another piece.
    ASSERT_EQ(musicCalls().size(), 1u);
    EXPECT_TRUE(endsWith(musicCalls()[0].first, "sounds/bgm/end3.mp3"));
    EXPECT_TRUE(musicCalls()[0].second);
    playStepNow(e, 31);
    ASSERT_EQ(musicCalls().size(), 2u);
    EXPECT_TRUE(endsWith(musicCalls()[1].first, "sounds/bgm/endroll.mp3"));
    EXPECT_FALSE(musicCalls()[1].second);
    EXPECT_EQ(runningSequence(e), "animeEnd");
}

TEST_F(EndingTest, TheBossFightsHandOverAndAnUnknownType) {
    // The home screen's boss falls at the twentieth tap; the true ending
    // follows only with all twelve classes in play.
    struct Case {
        int classes, type;
    };
    // Eight to eleven classes lead to type 1 and twelve to type 2, so the cases cover both sides
    // of the boundary.
    for (const Case& c : {Case{8, 1}, Case{9, 1}, Case{10, 1}, Case{11, 1}, Case{12, 2}}) {
        // Adds the class count to each failure message in this round, including those raised
        // inside helpers.
        SCOPED_TRACE(c.classes);
        // Every key the round depends on is written again, so no round relies on what the previous
        // one left.
        store()->setBoolForKey("tutorial_end", true);
        store()->setBoolForKey("boss_battle", true);
        store()->setIntegerForKey("reincarnation_cnt", c.classes);
        store()->flush();
        game()->sceneId = Common::scene_id::home;
        runNow(MainScene::createScene());
        MainScene* home = running<MainScene>();
        ASSERT_NE(home, nullptr);
        engine::Node* boss = home->imgSquare.get()->getChildByTag(MainScene::kBossTag);
        ASSERT_NE(boss, nullptr);
        engine::Node* button = boss->getChildByName("bossButton");
        for (int i = 0; i < 20; ++i) tap(button);
        // The scene id has already changed at this point, while the ending is looked up only after
        // another 1.6 seconds, 2.3 in all.
        run(0.7);
        EXPECT_EQ(game()->sceneId, Common::scene_id::cutscene);
        run(1.6);
        Ending* e = running<Ending>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->endingType, c.type);
        EXPECT_TRUE(e->fromGame);
        EXPECT_EQ(runningSequence(e), "animeStart");
    }
    // Type 7 is neither of the two endings and falls back to the normal one, chat list included.
    Ending* e = runEnding(7, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->endingType, 1);
    EXPECT_NE(e->lineScroll.get(), nullptr);
}

}  // namespace
