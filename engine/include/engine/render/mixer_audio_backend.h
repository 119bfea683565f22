// A backend for the audio engine (audio_engine.h) that really plays, through
// SDL2_mixer: one music stream and up to 32 effects at once. The host puts it
// in when its window runs; headless runs keep the silent recording backend.
//
// Rules:
// - open() gives null, with one log line, when there is no audio device; the
//   caller then keeps the recording backend.
// - Effects are decoded once per file and kept until unloadEffect. An effect
//   played while all channels sound is dropped with one log line (its handle
//   then reads as not playing).
// - Pitch is not supported (played at 1); pan and gain are.
// - Game thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_engine.h"

namespace engine {
namespace render {

class MixerAudioBackend : public AudioBackend {
public:
    static std::unique_ptr<MixerAudioBackend> open();
    ~MixerAudioBackend() override;

    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    void preloadMusic(const std::string& fullPath) override;

    void playEffect(unsigned handle, const std::string& fullPath, bool loop, float pitch, float pan,
                    float gain) override;
    void stopEffect(unsigned handle) override;
    void pauseEffect(unsigned handle) override;
    void resumeEffect(unsigned handle) override;
    bool isEffectPlaying(unsigned handle, bool looped) const override;
    void setEffectsVolume(float volume) override;
    void preloadEffect(const std::string& fullPath) override;
    void unloadEffect(const std::string& fullPath) override;

    struct State;

private:
    MixerAudioBackend();
    std::unique_ptr<State> state_;
};

}  // namespace render
}  // namespace engine
