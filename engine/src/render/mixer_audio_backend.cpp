/*
 * Plays music and sound effects through SDL_mixer for callers that name effects by their own
 * numeric handles. open() starts audio, the decoders and the device in that order, and the
 * destructor undoes them in reverse once nothing sounds or holds data. Effects are decoded whole
 * into a cache keyed by path, while one music track at a time streams from an open file. The state
 * ties handles to mixer channels in both directions, because the mixer reuses a channel as soon as
 * its sound ends.
 */
#include "engine/render/mixer_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/base/log.h"

namespace engine {
namespace render {

namespace {
// Sizes the per-channel tables and the mixer's channel pool alike, so a channel number below it
// indexes both.
constexpr int kChannels = 32;
// Out-of-range input is clamped first; with MIX_MAX_VOLUME at 128, 0.5 gives 64 and 1.7 gives 128.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }
}  // namespace

struct MixerAudioBackend::State {
    Mix_Music* music = nullptr;
    SDL_RWops* musicFile = nullptr;  // the music streams from it; closed after the music
    std::string musicPath;
    // Owns the chunks. A null value records a file that failed to load.
    std::unordered_map<std::string, Mix_Chunk*> chunks;
    // An entry outlives a sound that ends by itself, so it counts only while handleOn agrees.
    std::unordered_map<unsigned, int> channelOf;                           // handle -> channel
    std::vector<unsigned> handleOn = std::vector<unsigned>(kChannels, 0);  // channel -> handle
    // Each effect's own gain, kept apart from effectsVolume so that a later volume change can
    // recompute the product.
    std::vector<float> gainOn = std::vector<float>(kChannels, 1.f);
    float effectsVolume = 1.f;
    bool loggedFull = false;

    Mix_Chunk* chunk(const std::string& path) {
        auto it = chunks.find(path);
        if (it != chunks.end()) return it->second;
        // Decoded whole at once; the file is ours to close (SDL_mixer leaks it
        // when the data cannot be decoded).
        Mix_Chunk* c = nullptr;
        if (SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb")) {
            c = Mix_LoadWAV_RW(file, 0);
            if (!c) log("Sound: cannot read %s: %s", path.c_str(), Mix_GetError());
            SDL_RWclose(file);
        } else {
            log("Sound: cannot open %s: %s", path.c_str(), SDL_GetError());
        }
        // Failures are stored too, so a bad file is opened and logged once, until unloadEffect
        // drops the entry.
        chunks[path] = c;
        return c;
    }
    // The channel still playing this handle's effect, or -1.
    int channel(unsigned handle) const {
        auto it = channelOf.find(handle);
        if (it == channelOf.end() || it->second < 0 || it->second >= kChannels) return -1;
        // If handle 5 ended on channel 3 and handle 9 took that channel, handleOn[3] is 9 and a
        // lookup of 5 gives -1. Stopping 5 therefore cannot cut off 9.
        return handleOn[size_t(it->second)] == handle ? it->second : -1;
    }
    bool loadMusic(const std::string& path) {
        // The same track is kept as it is, which makes a preload or a stop without release pay off
        // at the next play.
        if (music && musicPath == path) return true;
        freeMusic();
        // The music streams from a file that we open and close ourselves.
        musicFile = SDL_RWFromFile(path.c_str(), "rb");
        if (musicFile) music = Mix_LoadMUS_RW(musicFile, 0);
        if (!music) {
            log("Sound: cannot read the music %s: %s", path.c_str(),
                musicFile ? Mix_GetError() : SDL_GetError());
            if (musicFile) SDL_RWclose(musicFile);
            musicFile = nullptr;
            return false;
        }
        musicPath = path;
        return true;
    }
    // The order matters: halt, free the music, then close the file it reads from. Calling it with
    // nothing loaded does nothing.
    void freeMusic() {
        if (music) {
            Mix_HaltMusic();
            Mix_FreeMusic(music);
        }
        if (musicFile) SDL_RWclose(musicFile);
        music = nullptr;
        musicFile = nullptr;
        musicPath.clear();
    }
};

MixerAudioBackend::MixerAudioBackend() : state_(std::make_unique<State>()) {}

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("Sound: no audio (%s); staying silent", SDL_GetError());
        return nullptr;
    }
    const int formats = Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // A missing MP3 decoder is only logged; effects and other formats can still play.
    if (!(formats & MIX_INIT_MP3)) log("Sound: SDL_mixer cannot decode MP3 here: %s", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("Sound: no audio device (%s); staying silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend());
}

MixerAudioBackend::~MixerAudioBackend() {
    // Channels stop before their chunks are freed, and both chunks and music go before the device
    // closes.
    Mix_HaltChannel(-1);
    state_->freeMusic();
    for (auto& kv : state_->chunks)
        if (kv.second) Mix_FreeChunk(kv.second);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    if (!state_->loadMusic(fullPath)) return;
    // For music, 1 means play once; for Mix_PlayChannel in playEffect the number counts repeats,
    // so once is 0 there.
    if (Mix_PlayMusic(state_->music, loop ? -1 : 1) != 0)
        log("Sound: cannot play %s: %s", fullPath.c_str(), Mix_GetError());
}

void MixerAudioBackend::stopMusic(bool releaseData) {
    Mix_HaltMusic();
    if (releaseData) state_->freeMusic();
}

void MixerAudioBackend::pauseMusic() { Mix_PauseMusic(); }
void MixerAudioBackend::resumeMusic() { Mix_ResumeMusic(); }
void MixerAudioBackend::setMusicVolume(float volume) { Mix_VolumeMusic(mixVolume(volume)); }
void MixerAudioBackend::preloadMusic(const std::string& fullPath) {
    // Loading another track frees the current one, so a preload is skipped while music plays.
    // Paused music counts as playing.
    if (!Mix_PlayingMusic()) state_->loadMusic(fullPath);
}

void MixerAudioBackend::playEffect(unsigned handle, const std::string& fullPath, bool loop, float /*pitch*/,
                                   float pan, float gain) {
    Mix_Chunk* c = state_->chunk(fullPath);
    if (!c) return;
    const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) {
        if (!state_->loggedFull) {
            // Logged once in the backend's lifetime, or a busy scene would fill the log.
            state_->loggedFull = true;
            log("Sound: every channel is busy; %s dropped", fullPath.c_str());
        }
        return;
    }
    state_->channelOf[handle] = ch;
    state_->handleOn[size_t(ch)] = handle;
    state_->gainOn[size_t(ch)] = std::clamp(gain, 0.f, 1.f);
    // A channel keeps the volume of its previous sound, so it is set at each start.
    Mix_Volume(ch, mixVolume(state_->gainOn[size_t(ch)] * state_->effectsVolume));
    const float p = std::clamp(pan, -1.f, 1.f);
    // Panning only lowers the far side: 0 gives 255 and 255, while 0.5 gives 128 left and 255
    // right.
    Mix_SetPanning(ch, static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f - p))),
                   static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f + p))));
}

void MixerAudioBackend::stopEffect(unsigned handle) {
    const int ch = state_->channel(handle);
    if (ch >= 0) Mix_HaltChannel(ch);
    // Erased even if the channel has moved on, so ended handles do not pile up.
    state_->channelOf.erase(handle);
}

void MixerAudioBackend::pauseEffect(unsigned handle) {
    const int ch = state_->channel(handle);
    if (ch >= 0) Mix_Pause(ch);
}

void MixerAudioBackend::resumeEffect(unsigned handle) {
    const int ch = state_->channel(handle);
    if (ch >= 0) Mix_Resume(ch);
}

bool MixerAudioBackend::isEffectPlaying(unsigned handle, bool /*looped*/) const {
    const int ch = state_->channel(handle);
    // The channel may still belong to the handle after the sound has ended, hence the second test.
    // A paused effect counts as playing.
    return ch >= 0 && Mix_Playing(ch) != 0;
}

void MixerAudioBackend::setEffectsVolume(float volume) {
    state_->effectsVolume = std::clamp(volume, 0.f, 1.f);
    // Running effects change at once: gain 0.5 at effects volume 0.5 gives 32 of 128.
    for (int ch = 0; ch < kChannels; ++ch)
        Mix_Volume(ch, mixVolume(state_->gainOn[size_t(ch)] * state_->effectsVolume));
}

void MixerAudioBackend::preloadEffect(const std::string& fullPath) { state_->chunk(fullPath); }

void MixerAudioBackend::unloadEffect(const std::string& fullPath) {
    auto it = state_->chunks.find(fullPath);
    if (it == state_->chunks.end()) return;
    if (it->second) {
        // A chunk still sounding must not be freed under the mixer.
        for (int ch = 0; ch < kChannels; ++ch)
            if (Mix_GetChunk(ch) == it->second) Mix_HaltChannel(ch);
        Mix_FreeChunk(it->second);
    }
    state_->chunks.erase(it);
}

}  // namespace render
}  // namespace engine
