#include "Core/Sounds.h"

#include <map>
#include <string>

#include "Core/GameManager.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/base/value.h"

namespace {

const char* const kSoundsFile = "sounds.plist";
const char* const kBgmIdKey = "play_bgm_id";

engine::AudioEngine* audio() { return engine::AudioEngine::getInstance(); }
engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

// The full path of a sound file, "" (one log line) when it is not there.
std::string resolvePath(const char* path) {
    if (!path || !*path) {
        engine::log("Sounds: no sound file named");
        return std::string();
    }
    std::string full = engine::FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        engine::log("Sounds: sound file \"%s\" not found", path);
        return std::string();
    }
    engine::log("play:%s", full.c_str());
    return full;
}

// Looks the number up in a fresh read of the data file; "" (one log line)
// when the file, the number or the sound file is missing.
std::string resolveNumber(int number) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(kSoundsFile)) {
        engine::log("Sounds: %s not found, sound %d not played", kSoundsFile, number);
        return std::string();
    }
    engine::ValueMap sounds = files->getValueMapFromFile(kSoundsFile);
    auto it = sounds.find(std::to_string(number));
    // An entry that is not a string counts as missing. The keys are the plain decimal numbers, so
    // sound 7 is looked up as "7".
    if (it == sounds.end() || it->second.getType() != engine::Value::Type::STRING) {
        engine::log("Sounds: no sound %d in %s", number, kSoundsFile);
        return std::string();
    }
    std::string path = it->second.asString();
    return resolvePath(path.c_str());
}

// When no music is playing the stored id is left as it is, so a caller that starts new music has
// to write the id itself.
void stopMusicIfPlaying() {
    if (!audio()->isBackgroundMusicPlaying()) return;
    audio()->stopBackgroundMusic(false);
    store()->setIntegerForKey(kBgmIdKey, 0);
    store()->flush();
}

// The handle of each number's last playing in this process. The save key
// of the same number may come from an earlier launch, whose handles this
// process gives out again for other effects.
std::map<int, unsigned>& playedHere() {
    static std::map<int, unsigned> handles;
    return handles;
}

unsigned playEffectFile(const std::string& full, bool loop) {
    return audio()->playEffect(full, loop, 1.0f, 0.0f, 1.0f);
}

}  // namespace

void Sounds::playBgm(int number, bool loop) {
    if (!GameManager::getInstance()->isBgmEnable()) return;
    // Looked up before anything stops, so a bad number leaves the music on.
    std::string full = resolveNumber(number);
    if (full.empty()) return;
    // The stop has to come before the new id is written: it sets the id to 0 and would otherwise
    // wipe the number just stored.
    stopMusicIfPlaying();
    audio()->playBackgroundMusic(full, loop);
    store()->setIntegerForKey(kBgmIdKey, number);
    store()->flush();
}

void Sounds::playBgm(const char* path, bool loop) {
    if (!GameManager::getInstance()->isBgmEnable()) return;
    std::string full = resolvePath(path);
    if (full.empty()) return;
    stopMusicIfPlaying();
    audio()->playBackgroundMusic(full, loop);
    // Music by path is no numbered music, even when none played before (an
    // id left from music that ended would keep the next scene silent).
    store()->setIntegerForKey(kBgmIdKey, 0);
    store()->flush();
}

// Unlike stopMusicIfPlaying, this clears the id even when the music has already ended by itself.
void Sounds::stopBgm() {
    audio()->stopBackgroundMusic(false);
    store()->setIntegerForKey(kBgmIdKey, 0);
    store()->flush();
}

bool Sounds::isPlayBgm() { return audio()->isBackgroundMusicPlaying(); }

void Sounds::setBgmVolume(float volume) { audio()->setBackgroundMusicVolume(volume); }

void Sounds::playSE(int number) { playSE(number, false); }

unsigned Sounds::playSE(int number, bool loop) {
    if (!GameManager::getInstance()->isSeEnable()) return 0;
    std::string full = resolveNumber(number);
    if (full.empty()) return 0;
    unsigned handle = playEffectFile(full, loop);
    playedHere()[number] = handle;
    store()->setIntegerForKey(std::to_string(number), static_cast<int>(handle));
    store()->flush();
    return handle;
}

void Sounds::playSE(const char* path) { playSE(path, false); }

// The handle is dropped here, so an effect started by path, looping ones included, can't be ended
// through stopSe, only through stopAllSe.
void Sounds::playSE(const char* path, bool loop) {
    if (!GameManager::getInstance()->isSeEnable()) return;
    std::string full = resolvePath(path);
    if (full.empty()) return;
    playEffectFile(full, loop);
}

unsigned Sounds::stopSe(int number) {
    auto it = playedHere().find(number);
    const unsigned handle = it == playedHere().end() ? 0 : it->second;
    audio()->stopEffect(handle);
    return handle;
}

void Sounds::stopAllSe() { audio()->stopAllEffects(); }

void Sounds::preloadBgm(const char* path) {
    std::string full = resolvePath(path);
    if (!full.empty()) audio()->preloadBackgroundMusic(full);
}

void Sounds::preloadBgm(int number) {
    std::string full = resolveNumber(number);
    if (!full.empty()) audio()->preloadBackgroundMusic(full);
}

void Sounds::preloadSe(const char* path) {
    std::string full = resolvePath(path);
    if (!full.empty()) audio()->preloadEffect(full);
}

void Sounds::preloadSe(int number) {
    std::string full = resolveNumber(number);
    if (!full.empty()) audio()->preloadEffect(full);
}
