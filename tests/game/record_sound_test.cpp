// The records screen's music and effect switches and its prestige button.
#include "record_fixture.h"

namespace {

// Tests tap the switches and judge them by the recorded audio calls, the picture shown and the
// stored value. clearSounds() before a tap limits the effect counts to what that tap caused.
class RecordSound : public RecordFixture {
protected:
    // True when the latest music started is the looping track with that number and music is still
    // playing. A track started earlier and then replaced does not count.
    static bool musicPlaying(int number) {
        const auto plays = musicCalls("playMusic");
        // Also covers an engine without a recorder, for which musicCalls() returns an empty list;
        // back() below needs at least one entry.
        if (plays.empty()) return false;
        const std::string suffix = "bgm_" + std::to_string(number) + ".mp3";
        const std::string& path = plays.back().path;
        // The file name is compared at the end of the path because the front depends on the
        // resource directory. The length is tested first, since the unsigned subtraction would
        // wrap on a shorter path.
        return engine::AudioEngine::getInstance()->isBackgroundMusicPlaying() &&
               path.size() >= suffix.size() &&
               path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0 && plays.back().loop;
    }
    // The switch value as a new launch would read it; the screen is gone.
    static bool storedAfterRestart(const char* key) {
        // Dropping the director's scenes and the store instance makes the next store() call read
        // what was saved. Scene pointers held by the test are dead afterwards, so it must call
        // build() before tapping again. With true as the fallback, a false result proves that off
        // was stored.
        director()->reset();
        engine::UserDefault::destroyInstance();
        return store()->getBoolForKey(key, true);
    }
};

class RecordPrestige : public RecordFixture {
protected:
    static engine::ui::Widget* prestigeDialog(RecordScene* s) {
        engine::Node* root = s->getChildByTag(Common::node_tag::dialog);
        // The tag finds the dialog and the name tells which one it is; another dialog under the
        // same tag gives null.
        return root && root->getName() == "reincarnationDialog" ? dynamic_cast<engine::ui::Widget*>(root)
                                                                : nullptr;
    }
};

}  // namespace

TEST_F(RecordSound, SwitchesSitOnTheSoundPanelAndShowTheStoredState) {
    // The effect switch gets no stored value and shows on, its default, so the two pictures also
    // prove that the switches read separate keys.
    store()->setBoolForKey("sim_bgm_enable", false);
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->bgmSwitch);
    ASSERT_TRUE(scene->seSwitch);
    EXPECT_EQ(switchFrame(scene->bgmSwitch.get()), "volume_off.png");
    EXPECT_EQ(switchFrame(scene->seSwitch.get()), "volume_on.png");
    for (engine::MenuItemSprite* item : {scene->bgmSwitch.get(), scene->seSwitch.get()}) {
        auto* normal = dynamic_cast<engine::Sprite*>(item->getNormalImage());
        auto* selected = dynamic_cast<engine::Sprite*>(item->getSelectedImage());
        auto* disabled = dynamic_cast<engine::Sprite*>(item->getDisabledImage());
        ASSERT_TRUE(normal && selected && disabled);
        // Normal and selected must be two sprites with the same picture: pressing a switch does
        // not change its look, and switching has to update all three images.
        EXPECT_NE(normal, selected);
        EXPECT_EQ(selected->getSpriteFrameName(), normal->getSpriteFrameName());
        EXPECT_EQ(disabled->getSpriteFrameName(), normal->getSpriteFrameName());
        // The direct parent is the menu that holds the item, and the panel is one level above it.
        EXPECT_EQ(item->getParent()->getParent(), scene->soundPanel.get());
    }
    EXPECT_EQ(scene->bgmSwitch->getPosition(), engine::Vec2(210, 245));
    EXPECT_EQ(scene->seSwitch->getPosition(), engine::Vec2(470, 245));
    // The menu sits at the panel's origin, so the item positions above can be read as panel
    // coordinates.
    EXPECT_EQ(scene->bgmSwitch->getParent()->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(childText(scene->soundPanel.get(), "bgmLabel"), "BGM");
    EXPECT_EQ(childText(scene->soundPanel.get(), "seLabel"), "SE");
    EXPECT_EQ(scene->soundPanel->getChildByName<engine::Label>("seLabel")->getPosition(),
              engine::Vec2(370, 245));
}

TEST_F(RecordSound, TheMusicSwitchStopsAndRestartsTheGameMusic) {
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    // The music must be running before the tap, or the silence after it would prove nothing.
    ASSERT_TRUE(musicPlaying(1));
    clearSounds();

    tap(scene->bgmSwitch.get());
    EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    // Turning the music off stores 0 as the current track and plays no chime.
    EXPECT_EQ(store()->getIntegerForKey("play_bgm_id", -1), 0);
    EXPECT_EQ(switchFrame(scene->bgmSwitch.get()), "volume_off.png");
    EXPECT_EQ(effectCount(21), 0);
    EXPECT_FALSE(storedAfterRestart("sim_bgm_enable"));

    // The next visit shows it off. On again while a raid's music would be
    // due: still the game music.
    store()->setBoolForKey("raid_now", true);
    scene = build();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(switchFrame(scene->bgmSwitch.get()), "volume_off.png");
    // A track number other than the game music, so the 1 expected after the tap must have been
    // written by the switch.
    store()->setIntegerForKey("play_bgm_id", 4);
    clearSounds();
    tap(scene->bgmSwitch.get());
    EXPECT_TRUE(musicPlaying(1));
    EXPECT_EQ(store()->getIntegerForKey("play_bgm_id", -1), 1);
    EXPECT_EQ(effectCount(21), 1);
    EXPECT_EQ(switchFrame(scene->bgmSwitch.get()), "volume_on.png");
    EXPECT_TRUE(storedAfterRestart("sim_bgm_enable"));
}

TEST_F(RecordSound, TheEffectSwitchPlaysTheChimeOnlyWhenTurnedOn) {
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    clearSounds();

    tap(scene->seSwitch.get());
    // Turning effects off is silent, just as turning the music off is.
    EXPECT_EQ(effectCount(21), 0);
    EXPECT_EQ(switchFrame(scene->seSwitch.get()), "volume_off.png");
    // Effects stay silent, music goes on.
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_FALSE(storedAfterRestart("sim_se_enable"));
    scene = build();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(switchFrame(scene->seSwitch.get()), "volume_off.png");
    clearSounds();

    // Turning the music back on while effects are off plays no chime.
    tap(scene->bgmSwitch.get());
    // The first tap turns the music off and the second turns it on again, so both switch states
    // are passed while effects are off.
    tap(scene->bgmSwitch.get());
    EXPECT_EQ(effectCount(21), 0);
    EXPECT_TRUE(musicPlaying(1));

    tap(scene->seSwitch.get());
    // The chime is heard although effects were off before the tap, so they have to be enabled
    // before it is played; in the other order it would be swallowed like the one above.
    EXPECT_EQ(effectCount(21), 1);
    EXPECT_EQ(switchFrame(scene->seSwitch.get()), "volume_on.png");
    EXPECT_TRUE(storedAfterRestart("sim_se_enable"));
}

TEST_F(RecordPrestige, WithoutTheOfferTheButtonIsGreyAndDoesNothing) {
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->btnNewGame);
    // The store holds no offer at this point, so the button is built disabled and grey.
    EXPECT_FALSE(scene->btnNewGame->isEnabled());
    EXPECT_EQ(scene->btnNewGame->getColor(), engine::Color3B(100, 100, 100));
    clearSounds();
    tap(scene->btnNewGame.get());
    run(0.2);
    EXPECT_EQ(prestigeDialog(scene), nullptr);
    EXPECT_EQ(effectCount(21), 0);

    // The offer arriving while the screen is shown changes nothing until
    // the next visit.
    store()->setBoolForKey("reincarnation_possible", true);
    tap(scene->btnNewGame.get());
    EXPECT_EQ(prestigeDialog(scene), nullptr);
}

TEST_F(RecordPrestige, TheButtonOpensTheConfirmationWithTheEndingsBody) {
    for (bool trueEnding : {false, true}) {
        SCOPED_TRACE(trueEnding);
        store()->setBoolForKey("reincarnation_possible", true);
        store()->setBoolForKey("show_TrueEnding", trueEnding);
        // A new screen for each ending, since the first one is left with its dialog open.
        RecordScene* scene = build();
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(scene->btnNewGame->isEnabled());
        EXPECT_EQ(scene->btnNewGame->getColor(), engine::Color3B::WHITE);
        clearSounds();
        tap(scene->btnNewGame.get());
        ASSERT_NE(prestigeDialog(scene), nullptr);
        EXPECT_EQ(effectCount(21), 1);
        // The whole list is compared in the order header, body, red text, so an extra label or a
        // changed order on the panel fails too.
        const std::vector<std::string> want = {
            setting(scene, {"dialog", "reincarnation_header"}),
            setting(scene, {"dialog", trueEnding ? "reincarnation_center2" : "reincarnation_center1"}),
            setting(scene, {"dialog", "reincarnation_red"})};
        EXPECT_EQ(dialogTexts(scene), want);
    }
}

// One confirmation at a time: taps while it is open do nothing; after No
// the button works again; after Yes the reset has run once and the button
// is dead.
TEST_F(RecordPrestige, TheButtonActsOncePerConfirmation) {
    store()->setBoolForKey("reincarnation_possible", true);
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    clearSounds();
    tap(scene->btnNewGame.get());
    // A weak reference does not keep the dialog alive. It shows later both that the same dialog is
    // still open and that No really destroyed it.
    engine::Weak<engine::ui::Widget> first(prestigeDialog(scene));
    ASSERT_TRUE(first);
    run(0.2);
    // The open dialog takes the taps; a touch end that reaches the handler
    // anyway (a touch begun before the dialog opened) is ignored too.
    tap(scene->btnNewGame.get());
    // Calls the handler directly, past the touch dispatch that the open dialog blocks, so the
    // handler's own check is what gets tested.
    scene->newGameEvent(scene->btnNewGame.get(), engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(prestigeDialog(scene), first.get());
    // Still the single chime of the first tap: an ignored touch makes no sound either.
    EXPECT_EQ(effectCount(21), 1);

    tap(scene->btnNo.get());
    run(0.2);
    EXPECT_FALSE(first);
    EXPECT_EQ(prestigeDialog(scene), nullptr);
    tap(scene->btnNewGame.get());
    ASSERT_NE(prestigeDialog(scene), nullptr);
    run(0.2);

    tap(scene->btnYes.get());
    // The reset has been carried out by the time the tap returns: the count went from 0 to 1 and
    // the offer is used up.
    EXPECT_EQ(store()->getIntegerForKey("reincarnation", 0), 1);
    EXPECT_FALSE(store()->getBoolForKey("reincarnation_possible", true));
    run(0.2);
    // Sounds made by answering the dialog are dropped, so the zero below speaks for the two later
    // attempts alone.
    clearSounds();
    tap(scene->btnNewGame.get());
    scene->newGameEvent(scene->btnNewGame.get(), engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(prestigeDialog(scene), nullptr);
    EXPECT_EQ(effectCount(21), 0);
    // A second reset would have made this 2.
    EXPECT_EQ(store()->getIntegerForKey("reincarnation", 0), 1);
}

TEST_F(RecordPrestige, YesGoesHomeThroughTheFade) {
    int homes = 0;
    // The factory counts its calls in a local variable of this test. TearDown sets the factory
    // back to null after the body, so it must not be called later than that.
    Common::setSceneFactory(Common::scene_id::home, [&homes] {
        ++homes;
        return engine::Scene::create();
    });
    store()->setBoolForKey("reincarnation_possible", true);
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    tap(scene->btnNewGame.get());
    run(0.2);
    tap(scene->btnYes.get());
    // Home is created during the tap itself, before any more time runs, and the scene id has
    // changed by then too.
    EXPECT_EQ(homes, 1);
    EXPECT_EQ(game()->sceneId, Common::scene_id::home);
    // The records rows no longer follow the store once home is current.
    store()->setIntegerForKey("raid_count", 5);
    center()->post("updateAttackStatus");
    // The records scene is still alive while the fade runs, so its rows can be read here. This has
    // to come before the long run below.
    EXPECT_EQ(statusValue(scene, 5), "0回");
    run(2.5);
    // After 2.5 s more the count is unchanged, so a single Yes leads to a single home scene.
    EXPECT_EQ(homes, 1);
}
