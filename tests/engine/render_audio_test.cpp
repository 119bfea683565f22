// The SDL2_mixer backend on SDL's dummy audio device: effects get channels
// and end, stopping and unloading are safe while they sound, and a file that
// cannot be decoded plays nothing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/render/mixer_audio_backend.h"

using engine::render::MixerAudioBackend;

namespace {

// A mono 16-bit WAV of a quiet tone.
void writeTone(const std::string& path, double seconds) {
    // The sample count is cut to a whole number: 3 s gives 66150 samples, 0.05 s gives 1102.
    const uint32_t rate = 22050, n = static_cast<uint32_t>(rate * seconds);
    std::vector<int16_t> pcm(n);
    // The peak of 3000 stays well inside the 16-bit range, so the cast can't overflow.
    for (uint32_t i = 0; i < n; ++i) pcm[i] = static_cast<int16_t>(3000 * std::sin(i * 0.06));
    // Both helpers write the number as it lies in memory. WAV fields are little-endian, so this
    // needs a little-endian host.
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus two bytes a sample.
    u32(o, 36 + n * 2);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    // Format 1 is plain PCM, and the next field is the single channel.
    u16(o, 1);
    u16(o, 1);
    u32(o, rate);
    // Bytes per second, then bytes per sample frame and bits per sample; with one 16-bit channel
    // they must agree as rate * 2, 2 and 16.
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, n * 2);
    o.write(reinterpret_cast<const char*>(pcm.data()), n * 2);
}

// Gives each test an opened mixer backend and a folder with a long tone, a short one and a file
// that holds no sound. The long tone lasts 3 s, so a check made right after starting it can't fail
// because it ran out.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when audio is opened, so it must be set before the backend is.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("render_audio_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        writeTone(path("long.wav"), 3.0);
        writeTone(path("short.wav"), 0.05);
        std::ofstream(path("broken.mp3")) << "not a sound";
        backend_ = MixerAudioBackend::open();
        // Skipping in SetUp leaves out the test body, but TearDown still runs, with an empty
        // backend_.
        if (!backend_) GTEST_SKIP() << "no dummy audio device: " << SDL_GetError();
    }
    void TearDown() override {
        // The backend closes before its sound files are deleted.
        backend_.reset();
        std::filesystem::remove_all(dir_);
    }
    std::string path(const std::string& n) const { return (dir_ / n).string(); }

    std::filesystem::path dir_;
    std::unique_ptr<MixerAudioBackend> backend_;
};

}  // namespace

TEST_F(MixerTest, EffectsSoundUntilStoppedOrDone) {
    backend_->playEffect(1, path("long.wav"), false, 1.f, 0.f, 0.5f);
    backend_->playEffect(2, path("long.wav"), true, 1.f, -1.f, 1.f);
    EXPECT_TRUE(backend_->isEffectPlaying(1, false));
    EXPECT_TRUE(backend_->isEffectPlaying(2, true));
    backend_->stopEffect(1);
    EXPECT_FALSE(backend_->isEffectPlaying(1, false));
    // Both effects play the same file, so stopping has to go by the id and not by the sound.
    EXPECT_TRUE(backend_->isEffectPlaying(2, true)) << "stopping one leaves the other";
    backend_->stopEffect(1);   // again: nothing
    backend_->stopEffect(99);  // never given: nothing
    EXPECT_FALSE(backend_->isEffectPlaying(99, false));

    // A one-shot effect ends by itself.
    backend_->playEffect(3, path("short.wav"), false, 1.f, 0.f, 1.f);
    // Polls for up to 100 * 10 ms, about a second, for a 50 ms sound, and leaves the loop as soon
    // as it ends.
    for (int i = 0; i < 100 && backend_->isEffectPlaying(3, false); ++i) SDL_Delay(10);
    EXPECT_FALSE(backend_->isEffectPlaying(3, false));
}

TEST_F(MixerTest, UnloadingASoundingEffectStopsIt) {
    // Looped, so the effect can't have ended by itself when the check after unloading finds it
    // silent.
    backend_->playEffect(1, path("long.wav"), true, 1.f, 0.f, 1.f);
    backend_->unloadEffect(path("long.wav"));
    EXPECT_FALSE(backend_->isEffectPlaying(1, true));
    backend_->playEffect(2, path("long.wav"), false, 1.f, 0.f, 1.f);  // loads it again
    EXPECT_TRUE(backend_->isEffectPlaying(2, false));
}

TEST_F(MixerTest, UnreadableFilesPlayNothing) {
    backend_->playEffect(1, path("broken.mp3"), false, 1.f, 0.f, 1.f);
    EXPECT_FALSE(backend_->isEffectPlaying(1, false));
    // The music calls have no result to check; the test asks only that they return, including a
    // stop when nothing could be started.
    backend_->playMusic(path("broken.mp3"), true);
    backend_->playMusic(path("missing.mp3"), true);
    backend_->stopMusic(true);
}

TEST_F(MixerTest, WorksBehindTheAudioEngine) {
    auto* audio = engine::AudioEngine::getInstance();
    // The engine owns the backend from here on and backend_ is empty, so TearDown has nothing left
    // to close.
    audio->setBackend(std::move(backend_));
    EXPECT_EQ(audio->recorder(), nullptr) << "no longer the recording backend";
    const unsigned h = audio->playEffect(path("long.wav"), true);
    EXPECT_NE(h, 0u);
    EXPECT_TRUE(audio->isEffectPlaying(h));
    audio->stopEffect(h);
    EXPECT_FALSE(audio->isEffectPlaying(h));
    audio->playBackgroundMusic(path("long.wav"), true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic(true);
    // The engine is a singleton, so without this reset the mixer would stay in place for later
    // tests, after TearDown has deleted its files.
    audio->reset();  // back to the recording backend; the mixer closes
    EXPECT_NE(audio->recorder(), nullptr);
}
