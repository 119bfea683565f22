// The audio engine: one music channel and any number of sound effects.
//
// Rules:
// - Paths are resolved through FileUtils before they reach the backend. A
//   file that cannot be found plays nothing and logs one line: music leaves
//   the current music as it was; playEffect returns 0.
// - Handle 0 means "nothing playing"; every effect that is played gets a new
//   non-zero handle, never reused in the process. Stopping handle 0 or a
//   handle never given does nothing; a handle once given is passed to the
//   backend even when its effect has ended.
// - Playing music replaces the music that plays (the channel holds one).
//   Music plays until stopped (a one-shot track headless too: there is no
//   decoder to tell its end). Paused music is not "playing".
// - Volumes and gains are clamped to 0..1, pan to -1..1; pitch must be
//   positive (else 1).
// - Game thread only.
//
// The work goes to a pluggable AudioBackend. The default is the silent
// RecordingAudioBackend, which plays nothing and records every call so that
// tests and the headless host can read them (recorder()). Headless, a
// one-shot effect counts as finished at once; a looped one plays until it is
// stopped.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic(bool releaseData) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual void preloadMusic(const std::string& fullPath) = 0;

    virtual void playEffect(unsigned handle, const std::string& fullPath, bool loop, float pitch, float pan,
                            float gain) = 0;
    virtual void stopEffect(unsigned handle) = 0;
    virtual void pauseEffect(unsigned handle) = 0;
    virtual void resumeEffect(unsigned handle) = 0;
    // Whether an effect still sounds (a one-shot effect ends by itself).
    virtual bool isEffectPlaying(unsigned handle, bool looped) const = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual void preloadEffect(const std::string& fullPath) = 0;
    virtual void unloadEffect(const std::string& fullPath) = 0;
};

// Plays nothing; records each call.
class RecordingAudioBackend : public AudioBackend {
public:
    struct Call {
        std::string op;    // "playMusic", "stopMusic", "playEffect", "stopEffect", ...
        std::string path;  // full path, when the call has one
        unsigned handle = 0;
        bool loop = false;
        float pitch = 1.f, pan = 0.f, gain = 1.f;
        float volume = 0.f;  // setMusicVolume / setEffectsVolume
        bool releaseData = false;
    };

    const std::vector<Call>& calls() const { return calls_; }
    // The calls with that op, in order.
    std::vector<Call> callsOf(const std::string& op) const;
    void clear() { calls_.clear(); }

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

private:
    void record(Call c) { calls_.push_back(std::move(c)); }
    std::vector<Call> calls_;
};

class AudioEngine {
public:
    static AudioEngine* getInstance();

    // Takes over the backend (null puts a fresh recording backend in).
    // Current music and effects are forgotten, not stopped.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* getBackend() const { return backend_.get(); }
    // The backend when it is the recording one, else null.
    RecordingAudioBackend* recorder() const;
    // Forgets the music, effects and volumes and installs a fresh recording
    // backend (tests). Handles keep increasing.
    void reset();

    // ---- music ----
    void playBackgroundMusic(const std::string& path, bool loop = false);
    // releaseData: also drop the decoded data (the next play loads it again).
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    // Full path of the music on the channel (playing or paused), "" when none.
    const std::string& getBackgroundMusicPath() const { return musicPath_; }
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    void preloadBackgroundMusic(const std::string& path);

    // ---- effects ----
    // A new non-zero handle, or 0 (one log line) when the file is missing.
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.f, float pan = 0.f,
                        float gain = 1.f);
    void stopEffect(unsigned handle);
    void pauseEffect(unsigned handle);
    void resumeEffect(unsigned handle);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    bool isEffectPlaying(unsigned handle) const;
    // The effects that sound now (paused ones not), in the order they began.
    struct PlayingEffect {
        unsigned handle = 0;
        std::string path;  // full path
        bool loop = false;
    };
    std::vector<PlayingEffect> playingEffects() const;
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);

private:
    AudioEngine();
    std::string resolve(const std::string& path, const char* what) const;
    void forgetFinishedEffects();

    std::unique_ptr<AudioBackend> backend_;
    std::string musicPath_;
    bool musicPaused_ = false;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
    unsigned nextHandle_ = 1;
    std::map<unsigned, std::string> active_;  // effects that may still sound, with their full paths
    std::set<unsigned> looped_;
    std::set<unsigned> paused_;
};

}  // namespace engine
