// The audio engine over the silent recording backend.
#include "engine/audio/audio_engine.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"

using namespace engine;

namespace {

// The engine reports full paths, so expected values are built from this directory while the tests
// pass names relative to the search path.
const std::string kDir = std::string(TEST_FIXTURES) + "/ui/sounds/";

// The audio engine is a singleton shared by all these tests, so each one starts by setting the
// search path and resetting it.
class AudioTest : public ::testing::Test {
protected:
    AudioEngine* audio = AudioEngine::getInstance();
    void SetUp() override {
        FileUtils::getInstance()->setSearchPaths({TEST_FIXTURES});
        audio->reset();
    }
    // Fetched anew on each use rather than stored, because setBackend can replace the recorder.
    RecordingAudioBackend* rec() { return audio->recorder(); }
    // Reduces the recorded calls to their names, in call order, so that a test can compare a whole
    // sequence at once.
    std::vector<std::string> ops() {
        std::vector<std::string> out;
        for (const auto& c : rec()->calls()) out.push_back(c.op);
        return out;
    }
};

TEST_F(AudioTest, EffectHandlesAreNonZeroAndUnique) {
    std::set<unsigned> handles;
    // Mixes looped effects (even i), one-shots (odd i) and stopped ones (every third i), so that a
    // handle freed in any of these ways would show up as a duplicate in the set.
    for (int i = 0; i < 50; ++i) {
        unsigned h = audio->playEffect("ui/sounds/effect.mp3", i % 2 == 0);
        EXPECT_NE(h, 0u);
        handles.insert(h);
        if (i % 3 == 0) audio->stopEffect(h);
    }
    audio->stopAllEffects();
    audio->reset();  // handles are not reused after a reset either
    handles.insert(audio->playEffect("ui/sounds/effect.mp3"));
    // 50 handles from the loop and one from after the reset; a single reuse would make the set
    // smaller.
    EXPECT_EQ(handles.size(), 51u);
    EXPECT_EQ(handles.count(0u), 0u);
}

TEST_F(AudioTest, EffectsReachTheBackendWithFullPathsAndClampedValues) {
    // Pitch 0, pan 3 and gain 2 are all out of range on purpose; the backend must get 1 for each.
    unsigned h = audio->playEffect("ui/sounds/effect.mp3", true, 0.f, 3.f, 2.f);
    auto plays = rec()->callsOf("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, kDir + "effect.mp3");
    EXPECT_EQ(plays[0].handle, h);
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].pitch, 1.f);  // not positive: 1
    EXPECT_FLOAT_EQ(plays[0].pan, 1.f);
    EXPECT_FLOAT_EQ(plays[0].gain, 1.f);

    // A looped effect plays until stopped; a one-shot ends at once headless.
    EXPECT_TRUE(audio->isEffectPlaying(h));
    unsigned once = audio->playEffect("ui/sounds/effect.mp3");
    EXPECT_FALSE(audio->isEffectPlaying(once));
    audio->stopEffect(h);
    EXPECT_FALSE(audio->isEffectPlaying(h));
    // A one-shot's handle still reaches the backend (a real one may still sound it).
    audio->playEffect("ui/sounds/effect.mp3");
    // This stops the earlier one-shot, which has already ended for the engine, and not the one
    // just played.
    audio->stopEffect(once);
    auto stops = rec()->callsOf("stopEffect");
    // The first recorded stop is the looped effect's, the second the one-shot's.
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[1].handle, once);

    // Handle 0 and handles never given do nothing.
    rec()->clear();
    audio->stopEffect(0);
    audio->stopEffect(999999);
    EXPECT_TRUE(rec()->calls().empty());
}

TEST_F(AudioTest, MissingFilesPlayNothingAndLogOneLine) {
    audio->playBackgroundMusic("ui/sounds/music.mp3", true);
    // Drops the record of the music that did start, so that the empty list below proves the
    // missing files never reached the backend.
    rec()->clear();
    LogCapture logs;
    EXPECT_EQ(audio->playEffect("ui/sounds/none.mp3"), 0u);
    audio->playBackgroundMusic("ui/sounds/none.mp3", true);
    audio->preloadEffect("ui/sounds/none.mp3");
    // One line each for the effect, the music and the preload.
    EXPECT_EQ(logs.lines().size(), 3u);
    EXPECT_TRUE(rec()->calls().empty());
    // The music that played goes on.
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getBackgroundMusicPath(), kDir + "music.mp3");
}

TEST_F(AudioTest, MusicChannelIsReplacedByTheNextPlay) {
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("ui/sounds/music.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("ui/sounds/music2.mp3", false);
    EXPECT_EQ(audio->getBackgroundMusicPath(), kDir + "music2.mp3");
    // The engine itself stops the old music before the new one starts; the test never asked for
    // that stop.
    EXPECT_EQ(ops(), (std::vector<std::string>{"playMusic", "stopMusic", "playMusic"}));
    auto plays = rec()->callsOf("playMusic");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FALSE(plays[1].loop);

    // Pause and resume only act on music that is there, once each.
    rec()->clear();
    audio->pauseBackgroundMusic();
    // The second pause, like the second resume below, must not reach the backend: the sequence
    // checked further down has one of each.
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getBackgroundMusicPath(), "");
    // Nothing is left to resume after the stop, so this adds no call to the list.
    audio->resumeBackgroundMusic();
    EXPECT_EQ(ops(), (std::vector<std::string>{"pauseMusic", "resumeMusic", "stopMusic"}));

    // Volume is clamped to 0..1: 1.5 reads back as 1 and -1 as 0.
    audio->setBackgroundMusicVolume(1.5f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.f);
    audio->setBackgroundMusicVolume(-1.f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.f);
}

TEST_F(AudioTest, StopAllAndPauseAllEffects) {
    unsigned a = audio->playEffect("ui/sounds/effect.mp3", true);
    unsigned b = audio->playEffect("ui/sounds/effect.mp3", true);
    audio->pauseAllEffects();
    // A paused effect counts as not playing, though its handle stays valid and resuming brings it
    // back.
    EXPECT_FALSE(audio->isEffectPlaying(a));
    audio->resumeAllEffects();
    EXPECT_TRUE(audio->isEffectPlaying(b));
    rec()->clear();
    audio->stopAllEffects();
    auto stops = rec()->callsOf("stopEffect");
    // The backend gets one stop per effect, not a single call for all of them.
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_FALSE(audio->isEffectPlaying(a));
    EXPECT_FALSE(audio->isEffectPlaying(b));
}

TEST_F(AudioTest, PlayingEffectsAreTheOnesThatSoundInTheirOrder) {
    unsigned a = audio->playEffect("ui/sounds/effect.mp3", true);
    audio->playEffect("ui/sounds/effect.mp3");  // a one-shot ends at once headless
    unsigned c = audio->playEffect("ui/sounds/music.mp3", true);
    unsigned d = audio->playEffect("ui/sounds/effect.mp3", true);
    // With c paused, a stopped and the one-shot ended, d is the only effect left sounding.
    audio->pauseEffect(c);
    audio->stopEffect(a);
    auto playing = audio->playingEffects();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].handle, d);
    EXPECT_EQ(playing[0].path, kDir + "effect.mp3");
    EXPECT_TRUE(playing[0].loop);
    audio->resumeEffect(c);
    playing = audio->playingEffects();
    ASSERT_EQ(playing.size(), 2u);
    // Resuming does not move c to the end: it started before d, so it is listed before d.
    EXPECT_EQ(playing[0].handle, c);
    EXPECT_EQ(playing[0].path, kDir + "music.mp3");
    audio->stopAllEffects();
    EXPECT_TRUE(audio->playingEffects().empty());
}

TEST_F(AudioTest, APluggedBackendGetsTheCalls) {
    struct Counting : RecordingAudioBackend {
        // Points at a counter in the test, which stays readable after the engine has destroyed
        // this backend.
        int* plays;
        explicit Counting(int* p) : plays(p) {}
        void playMusic(const std::string& path, bool loop) override {
            ++*plays;
            // The base class still records the call, so the backend counts in addition to behaving
            // as a recorder.
            RecordingAudioBackend::playMusic(path, loop);
        }
    };
    int plays = 0;
    audio->setBackend(std::unique_ptr<AudioBackend>(new Counting(&plays)));
    audio->playBackgroundMusic("ui/sounds/music.mp3");
    EXPECT_EQ(plays, 1);
    audio->setBackend(nullptr);  // back to a fresh recorder
    ASSERT_NE(audio->recorder(), nullptr);
    EXPECT_TRUE(audio->recorder()->calls().empty());
    // Swapping the backend also ends the music state, as the new backend was never told to play
    // anything.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

}  // namespace
