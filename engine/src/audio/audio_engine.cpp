/*
 * Plays one music track and many sound effects through a replaceable backend, and keeps its own
 * record of what is active, looped or paused. Play and preload calls first turn a path into a full
 * one and stop there if the file is not found. Each effect gets a numeric handle that keys the
 * shared active, looped and paused sets, so later calls need only the number. Whether a sound has
 * ended is known only by asking the backend, so finished effects are dropped lazily. The recording
 * backend makes no sound: it notes each command, and stands in whenever no other backend is set.
 */
#include "engine/audio/audio_engine.h"

#include <cmath>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"

namespace engine {

namespace {

float clamp(float v, float lo, float hi) {
    // The negated test is true for NaN, since every comparison with NaN is false. So clamp(NaN,
    // -1, 1) gives -1, and clamp(1.7, 0, 1) gives 1.
    if (!(v >= lo)) return lo;  // NaN too
    return v > hi ? hi : v;
}

RecordingAudioBackend::Call makeCall(const char* op, const std::string& path = std::string(),
                                     unsigned handle = 0) {
    RecordingAudioBackend::Call c;
    c.op = op;
    c.path = path;
    c.handle = handle;
    return c;
}

}  // namespace

// ---- RecordingAudioBackend ----

std::vector<RecordingAudioBackend::Call> RecordingAudioBackend::callsOf(const std::string& op) const {
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.op == op) out.push_back(c);
    return out;
}

void RecordingAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    Call c;
    c.op = "playMusic";
    c.path = fullPath;
    c.loop = loop;
    record(c);
}
void RecordingAudioBackend::stopMusic(bool releaseData) {
    Call c;
    c.op = "stopMusic";
    c.releaseData = releaseData;
    record(c);
}
void RecordingAudioBackend::pauseMusic() { record(makeCall("pauseMusic")); }
void RecordingAudioBackend::resumeMusic() { record(makeCall("resumeMusic")); }
void RecordingAudioBackend::setMusicVolume(float volume) {
    Call c;
    c.op = "setMusicVolume";
    c.volume = volume;
    record(c);
}
void RecordingAudioBackend::preloadMusic(const std::string& fullPath) {
    record(makeCall("preloadMusic", fullPath));
}
void RecordingAudioBackend::playEffect(unsigned handle, const std::string& fullPath, bool loop, float pitch,
                                       float pan, float gain) {
    Call c;
    c.op = "playEffect";
    c.path = fullPath;
    c.handle = handle;
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    record(c);
}
void RecordingAudioBackend::stopEffect(unsigned handle) { record(makeCall("stopEffect", "", handle)); }
void RecordingAudioBackend::pauseEffect(unsigned handle) { record(makeCall("pauseEffect", "", handle)); }
void RecordingAudioBackend::resumeEffect(unsigned handle) { record(makeCall("resumeEffect", "", handle)); }
// With no real playback to ask about, a looped effect counts as playing until it is stopped, and a
// one-shot counts as finished at once.
bool RecordingAudioBackend::isEffectPlaying(unsigned, bool looped) const { return looped; }
void RecordingAudioBackend::setEffectsVolume(float volume) {
    Call c;
    c.op = "setEffectsVolume";
    c.volume = volume;
    record(c);
}
void RecordingAudioBackend::preloadEffect(const std::string& fullPath) {
    record(makeCall("preloadEffect", fullPath));
}
void RecordingAudioBackend::unloadEffect(const std::string& fullPath) {
    record(makeCall("unloadEffect", fullPath));
}

// ---- AudioEngine ----

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine* instance = new AudioEngine();  // lives for the process
    return instance;
}

AudioEngine::AudioEngine() : backend_(new RecordingAudioBackend()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Null selects a new recorder, so backend_ is never null and the other methods call it
    // unchecked.
    backend_ = backend ? std::move(backend) : std::unique_ptr<AudioBackend>(new RecordingAudioBackend());
    musicPath_.clear();
    musicPaused_ = false;
    // Effects belonged to the old backend, so their records go with it. nextHandle_ is left alone:
    // numbering carries on rather than starting again.
    active_.clear();
    looped_.clear();
    paused_.clear();
}

RecordingAudioBackend* AudioEngine::recorder() const {
    // Null when the current backend is not a recorder.
    return dynamic_cast<RecordingAudioBackend*>(backend_.get());
}

void AudioEngine::reset() {
    setBackend(nullptr);
    musicVolume_ = 1.f;
    effectsVolume_ = 1.f;
}

std::string AudioEngine::resolve(const std::string& path, const char* what) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) log("AudioEngine: %s file not found: %s", what, path.c_str());
    return full;
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    std::string full = resolve(path, "music");
    // A missing file leaves the current track playing and its state untouched.
    if (full.empty()) return;
    // Only one track plays at a time; the old one is stopped without asking for its data to be
    // released.
    if (!musicPath_.empty()) backend_->stopMusic(false);
    musicPath_ = full;
    musicPaused_ = false;
    backend_->playMusic(full, loop);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    backend_->stopMusic(releaseData);
    musicPath_.clear();
    musicPaused_ = false;
}

void AudioEngine::pauseBackgroundMusic() {
    // Only a track that is playing can be paused, so a repeated pause never reaches the backend.
    if (musicPath_.empty() || musicPaused_) return;
    musicPaused_ = true;
    backend_->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    if (musicPath_.empty() || !musicPaused_) return;
    musicPaused_ = false;
    backend_->resumeMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() const { return !musicPath_.empty() && !musicPaused_; }

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clamp(volume, 0.f, 1.f);
    backend_->setMusicVolume(musicVolume_);
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    std::string full = resolve(path, "music");
    if (!full.empty()) backend_->preloadMusic(full);
}

void AudioEngine::forgetFinishedEffects() {
    for (auto it = active_.begin(); it != active_.end();) {
        unsigned h = it->first;
        // A paused effect is kept without asking the backend, so that it can still be resumed.
        // Hence an entry erased here is never in paused_.
        if (!paused_.count(h) && !backend_->isEffectPlaying(h, looped_.count(h) != 0)) {
            looped_.erase(h);
            it = active_.erase(it);
        } else {
            ++it;
        }
    }
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    std::string full = resolve(path, "effect");
    if (full.empty()) return 0;
    // Clearing finished effects on each play keeps active_ from growing with every one-shot.
    forgetFinishedEffects();
    unsigned handle = nextHandle_++;
    if (nextHandle_ == 0) nextHandle_ = 1;  // 0 is "nothing playing"
    // Zero, negative, NaN and infinite pitches all fall back to normal speed.
    if (!(pitch > 0.f) || !std::isfinite(pitch)) pitch = 1.f;
    active_.emplace(handle, full);
    if (loop) looped_.insert(handle);
    backend_->playEffect(handle, full, loop, pitch, clamp(pan, -1.f, 1.f), clamp(gain, 0.f, 1.f));
    return handle;
}

void AudioEngine::stopEffect(unsigned handle) {
    // Any handle once given reaches the backend: a real one may still be sounding it.
    if (handle == 0 || handle >= nextHandle_) return;
    backend_->stopEffect(handle);
    active_.erase(handle);
    looped_.erase(handle);
    paused_.erase(handle);
}

void AudioEngine::pauseEffect(unsigned handle) {
    // False for unknown, finished and already paused handles, so none of these enters paused_.
    if (!isEffectPlaying(handle)) return;
    paused_.insert(handle);
    backend_->pauseEffect(handle);
}

void AudioEngine::resumeEffect(unsigned handle) {
    if (!paused_.count(handle)) return;
    paused_.erase(handle);
    backend_->resumeEffect(handle);
}

void AudioEngine::stopAllEffects() {
    std::map<unsigned, std::string> all;
    // The swap empties active_ before the backend is called; the loop then walks the local copy.
    all.swap(active_);
    for (const auto& effect : all) backend_->stopEffect(effect.first);
    looped_.clear();
    paused_.clear();
}

void AudioEngine::pauseAllEffects() {
    forgetFinishedEffects();
    // pauseEffect changes paused_ but not active_, so this iteration stays valid.
    for (const auto& effect : active_) pauseEffect(effect.first);
}

void AudioEngine::resumeAllEffects() {
    // A copy is needed because resumeEffect erases from paused_, which would invalidate the
    // iterator of a loop over it.
    std::set<unsigned> paused = paused_;
    for (unsigned h : paused) resumeEffect(h);
}

bool AudioEngine::isEffectPlaying(unsigned handle) const {
    // A paused effect counts as not playing, although it stays in active_.
    if (handle == 0 || !active_.count(handle) || paused_.count(handle)) return false;
    return backend_->isEffectPlaying(handle, looped_.count(handle) != 0);
}

std::vector<AudioEngine::PlayingEffect> AudioEngine::playingEffects() const {
    // Handles only grow, so the map's order is the order of the plays.
    std::vector<PlayingEffect> out;
    for (const auto& effect : active_) {
        // Entries that have finished but are not yet dropped are skipped, as this const method
        // cannot remove them.
        if (!isEffectPlaying(effect.first)) continue;
        PlayingEffect e;
        e.handle = effect.first;
        e.path = effect.second;
        e.loop = looped_.count(effect.first) != 0;
        out.push_back(e);
    }
    return out;
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clamp(volume, 0.f, 1.f);
    backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::preloadEffect(const std::string& path) {
    std::string full = resolve(path, "effect");
    if (!full.empty()) backend_->preloadEffect(full);
}

void AudioEngine::unloadEffect(const std::string& path) {
    std::string full = resolve(path, "effect");
    if (!full.empty()) backend_->unloadEffect(full);
}

}  // namespace engine
