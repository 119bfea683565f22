/*
 * Drives the static Sounds calls against a recording audio backend and checks what reaches the
 * engine, what is logged and what is stored. A number passed to Sounds is looked up in the
 * sounds.plist found through the search paths, while a path goes straight to file lookup. The
 * audio engine, file utilities and user defaults are singletons, so the fixture gives each test
 * its own save directory, resets the engine and puts the search paths back afterwards. Stored
 * values are mostly read by closing and reopening the store, which proves that they were flushed
 * to disk.
 */
#include "Core/Sounds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/GameManager.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"

namespace {

using Call = engine::RecordingAudioBackend::Call;

// Ends in a slash, as the directories from makeTempDir() do, so a bare file name can be appended
// to either.
const std::string kFixtures = std::string(TEST_FIXTURES) + "/game/";

// mkdtemp overwrites the six X characters in place, so the pattern is copied into a writable
// buffer first. Returns the new directory with a trailing slash, or an empty string on failure,
// which callers must check.
std::string makeTempDir() {
    std::string pattern = std::string(TEST_BINARY_DIR) + "/sounds_test_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // The range copied from the string leaves out its terminator, and mkdtemp needs one.
    buffer.push_back('\0');
    const char* dir = mkdtemp(buffer.data());
    return dir ? std::string(dir) + "/" : std::string();
}

class SoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the replacement below, so TearDown can hand the same paths on to whatever
        // test runs next in this process.
        savedSearch_ = files()->getSearchPaths();
        files()->setSearchPaths({kFixtures});
        saveDir_ = newTempDir();
        // A fatal failure here makes gtest skip the test body, so no test runs with an empty save
        // path; TearDown still runs.
        ASSERT_FALSE(saveDir_.empty());
        files()->setWritablePath(saveDir_);
        // Dropped after the writable path has changed, so the store that is opened next belongs to
        // the new directory and holds no key from an earlier test.
        engine::UserDefault::destroyInstance();
        engine::AudioEngine::getInstance()->reset();
        GameManager::getInstance()->isBgmEnable();  // opens the store before any capture
    }
    void TearDown() override {
        engine::AudioEngine::getInstance()->reset();
        // The store is closed before the directories under it are removed.
        engine::UserDefault::destroyInstance();
        files()->setSearchPaths(savedSearch_);
        // With an error_code remove_all reports errors instead of throwing them, so a directory
        // that can't be deleted doesn't fail the test.
        std::error_code ignored;
        for (const std::string& dir : tempDirs_) std::filesystem::remove_all(dir, ignored);
    }

    // Registers the directory for removal in TearDown. On failure it returns an empty string and
    // registers nothing.
    std::string newTempDir() {
        std::string dir = makeTempDir();
        if (!dir.empty()) tempDirs_.push_back(dir);
        return dir;
    }

    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
    static engine::AudioEngine* audio() { return engine::AudioEngine::getInstance(); }
    static engine::RecordingAudioBackend* rec() { return audio()->recorder(); }
    // Resolves through the search paths in force at the moment of the call, so a test that changes
    // them gets expected paths from the new ones.
    static std::string full(const std::string& name) { return files()->fullPathForFilename(name); }

    // Reopens the store from its file: what a flush has written.
    static int storedInt(const std::string& key, int def = -1) {
        // Pointers taken from store() earlier are dead after this, which is why the tests fetch
        // the store anew for each use.
        engine::UserDefault::destroyInstance();
        // The default of -1 tells a key that is missing from the file apart from one stored as 0,
        // the value a cleared music number has.
        return store()->getIntegerForKey(key, def);
    }

    std::string saveDir_;
    std::vector<std::string> savedSearch_;
    std::vector<std::string> tempDirs_;
};

TEST_F(SoundsTest, PlayBgmByNumberPlaysTheLookedUpFileAndKeepsTheNumber) {
    engine::LogCapture log;
    Sounds::playBgm(1, true);
    std::vector<Call> plays = rec()->callsOf("playMusic");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, full("sounds/bgm/game.mp3"));
    EXPECT_TRUE(plays[0].loop);
    EXPECT_TRUE(Sounds::isPlayBgm());
    EXPECT_TRUE(log.contains("play:" + full("sounds/bgm/game.mp3")));
    EXPECT_EQ(storedInt("play_bgm_id"), 1);
}

TEST_F(SoundsTest, PlayBgmSameNumberAgainStopsAndRestarts) {
    Sounds::playBgm(1, true);
    rec()->clear();
    Sounds::playBgm(1, true);
    const std::vector<Call>& calls = rec()->calls();
    // Just the leading stop and the single play are fixed; other backend calls around them are
    // allowed.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "stopMusic");
    EXPECT_FALSE(calls[0].releaseData);
    EXPECT_EQ(rec()->callsOf("playMusic").size(), 1u);
    EXPECT_EQ(storedInt("play_bgm_id"), 1);
}

TEST_F(SoundsTest, BadNumberLeavesTheMusicAsItWas) {
    // Gives the bad numbers something to disturb: raid.mp3 must stay the current music and 4 the
    // stored number.
    Sounds::playBgm(4, true);
    const std::string raid = full("sounds/bgm/raid.mp3");
    // 99: not in the file; 7: its file is missing; 8: not a path.
    for (int number : {99, 7, 8}) {
        rec()->clear();
        // A new capture for each number, so the count of one below belongs to that number alone.
        engine::LogCapture log;
        Sounds::playBgm(number, true);
        EXPECT_TRUE(rec()->calls().empty()) << number;
        EXPECT_EQ(audio()->getBackgroundMusicPath(), raid) << number;
        EXPECT_TRUE(Sounds::isPlayBgm()) << number;
        EXPECT_EQ(log.lines().size(), 1u) << number;
    }
    EXPECT_EQ(storedInt("play_bgm_id"), 4);
}

TEST_F(SoundsTest, PlayBgmByPathStoresNoNumber) {
    Sounds::playBgm(1, true);
    rec()->clear();
    Sounds::playBgm("sounds/bgm/op.mp3", false);
    const std::vector<Call>& calls = rec()->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "stopMusic");
    EXPECT_EQ(calls[1].op, "playMusic");
    EXPECT_EQ(calls[1].path, full("sounds/bgm/op.mp3"));
    EXPECT_FALSE(calls[1].loop);
    // The expected value is 0: the first call stored 1 and the play by path replaced it. A result
    // of -1 would mean that the key is gone.
    EXPECT_EQ(storedInt("play_bgm_id"), 1 - 1);
}

TEST_F(SoundsTest, PlayBgmByPathClearsAStaleNumberWhenNothingPlays) {
    // Numbered music that is no longer playing (stopped by the engine itself).
    Sounds::playBgm(1, false);
    // Stopping through the engine bypasses Sounds::stopBgm(), so the stored number is still 1 when
    // the next play begins.
    audio()->stopBackgroundMusic();
    Sounds::playBgm("sounds/bgm/op.mp3", true);
    EXPECT_EQ(storedInt("play_bgm_id"), 0);
}

TEST_F(SoundsTest, MissingPathPlaysNothingAndKeepsTheMusic) {
    Sounds::playBgm(1, true);
    rec()->clear();
    engine::LogCapture log;
    Sounds::playBgm("sounds/bgm/none.mp3", true);
    // The cast selects the path overload with a null pointer. It logs one line, as the missing
    // file does, which makes the two lines expected below.
    Sounds::playBgm(static_cast<const char*>(nullptr), true);
    EXPECT_TRUE(rec()->calls().empty());
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(audio()->getBackgroundMusicPath(), full("sounds/bgm/game.mp3"));
    EXPECT_EQ(storedInt("play_bgm_id"), 1);
}

TEST_F(SoundsTest, StopBgmClearsTheNumber) {
    Sounds::playBgm(4, true);
    Sounds::stopBgm();
    EXPECT_FALSE(Sounds::isPlayBgm());
    std::vector<Call> stops = rec()->callsOf("stopMusic");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_FALSE(stops[0].releaseData);
    // Clearing means storing 0, not removing the key, since a removed key would read as -1 here.
    EXPECT_EQ(storedInt("play_bgm_id"), 0);
}

TEST_F(SoundsTest, MusicSwitchOffDoesNothingAtAll) {
    Sounds::playBgm(4, true);
    GameManager::getInstance()->setBgmEnable(false);
    // Cleared after the switch goes off, so a call recorded from here on could come from the two
    // plays alone.
    rec()->clear();
    Sounds::playBgm(1, true);
    Sounds::playBgm("sounds/bgm/op.mp3", true);
    EXPECT_TRUE(rec()->calls().empty());
    EXPECT_EQ(audio()->getBackgroundMusicPath(), full("sounds/bgm/raid.mp3"));
    EXPECT_EQ(storedInt("play_bgm_id"), 4);
    // Stopping is not switched.
    Sounds::stopBgm();
    EXPECT_FALSE(Sounds::isPlayBgm());
}

TEST_F(SoundsTest, PlaySeByNumberKeepsTheHandleForStopSe) {
    Sounds::playSE(25, true);
    std::vector<Call> plays = rec()->callsOf("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, full("sounds/se/release.mp3"));
    EXPECT_TRUE(plays[0].loop);
    EXPECT_EQ(plays[0].pitch, 1.0f);
    EXPECT_EQ(plays[0].pan, 0.0f);
    EXPECT_EQ(plays[0].gain, 1.0f);
    const unsigned handle = plays[0].handle;
    ASSERT_NE(handle, 0u);
    // The key is the effect number in decimal and the value is the engine's handle. Reading it
    // reopens the store, so the stopSe() below also works on a reopened one.
    EXPECT_EQ(storedInt("25"), static_cast<int>(handle));
    EXPECT_TRUE(audio()->isEffectPlaying(handle));

    Sounds::stopSe(25);
    std::vector<Call> stops = rec()->callsOf("stopEffect");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].handle, handle);
    EXPECT_FALSE(audio()->isEffectPlaying(handle));
}

TEST_F(SoundsTest, PlaySeOnceAndAgainReplacesTheKeptHandle) {
    Sounds::playSE(21);
    Sounds::playSE(21);
    std::vector<Call> plays = rec()->callsOf("playEffect");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_FALSE(plays[0].loop);
    EXPECT_NE(plays[0].handle, plays[1].handle);
    // Both plays share the key "21", so the second handle overwrites the first.
    EXPECT_EQ(storedInt("21"), static_cast<int>(plays[1].handle));
}

TEST_F(SoundsTest, PlaySeByPathKeepsNoHandle) {
    // A copy of the key list from before the plays; an equal list afterwards shows that no key was
    // added for a path.
    const std::vector<std::string> before = store()->keys();
    Sounds::playSE("sounds/se/chime.mp3");
    Sounds::playSE("sounds/se/chime.mp3", true);
    std::vector<Call> plays = rec()->callsOf("playEffect");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].path, full("sounds/se/chime.mp3"));
    EXPECT_FALSE(plays[0].loop);
    EXPECT_TRUE(plays[1].loop);
    EXPECT_EQ(store()->keys(), before);
}

TEST_F(SoundsTest, EffectSwitchOffNeitherPlaysNorWritesTheHandle) {
    GameManager::getInstance()->setSeEnable(false);
    Sounds::playSE(25);
    Sounds::playSE(25, true);
    Sounds::playSE("sounds/se/chime.mp3");
    EXPECT_TRUE(rec()->callsOf("playEffect").empty());
    // Checks that the key is absent, because a stored 0 would already be a write.
    EXPECT_FALSE(store()->hasKey("25"));
    // The music switch is a separate one.
    Sounds::playBgm(1, true);
    EXPECT_TRUE(Sounds::isPlayBgm());
}

TEST_F(SoundsTest, StopSeOfANumberNeverPlayedStopsNothingElse) {
    Sounds::playSE(21, true);
    const unsigned handle = rec()->callsOf("playEffect").at(0).handle;
    Sounds::stopSe(25);
    EXPECT_TRUE(audio()->isEffectPlaying(handle));
    // A stopEffect call as such is allowed here, as long as it doesn't carry the handle of effect
    // 21.
    for (const Call& c : rec()->callsOf("stopEffect")) EXPECT_NE(c.handle, handle);
}

TEST_F(SoundsTest, StopSeNeverTrustsAHandleLeftByAnEarlierLaunch) {
    // Handles start afresh in every process: the one an earlier launch kept
    // for 29 may be the handle of another effect now (29 is played nowhere
    // else in this program).
    const unsigned other = Sounds::playSE(21, true);
    ASSERT_NE(other, 0u);
    // Puts the live handle of effect 21 under the key of 29, which is what a leftover from another
    // process can look like.
    store()->setIntegerForKey("29", static_cast<int>(other));
    store()->flush();
    // The return value is the handle that was stopped, and 0 means that none was. After the real
    // play below, the same call returns that play's handle.
    EXPECT_EQ(Sounds::stopSe(29), 0u);
    EXPECT_TRUE(audio()->isEffectPlaying(other));
    for (const Call& c : rec()->callsOf("stopEffect")) EXPECT_NE(c.handle, other);

    // What this process played is stopped, and the key is still written.
    const unsigned own = Sounds::playSE(29, true);
    ASSERT_NE(own, 0u);
    EXPECT_EQ(storedInt("29"), static_cast<int>(own));
    EXPECT_EQ(Sounds::stopSe(29), own);
    EXPECT_FALSE(audio()->isEffectPlaying(own));
    EXPECT_TRUE(audio()->isEffectPlaying(other));
}

TEST_F(SoundsTest, BadEffectNumberPlaysNothingWithOneLogLine) {
    for (int number : {99, 7, 8}) {
        engine::LogCapture log;
        Sounds::playSE(number);
        EXPECT_EQ(log.lines().size(), 1u) << number;
        EXPECT_FALSE(store()->hasKey(std::to_string(number))) << number;
    }
    // The recorder isn't cleared inside the loop, so this covers all three numbers.
    EXPECT_TRUE(rec()->callsOf("playEffect").empty());
}

TEST_F(SoundsTest, MissingSoundsFilePlaysNothingWithOneLogLine) {
    // The save directory has no sounds.plist, so the lookup fails before any number can be
    // resolved.
    files()->setSearchPaths({saveDir_});
    engine::LogCapture log;
    Sounds::playSE(21);
    EXPECT_EQ(log.lines().size(), 1u);
    log.clear();
    Sounds::playBgm(1, true);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(rec()->calls().empty());
}

TEST_F(SoundsTest, SoundsFileIsReadAfreshOnEveryCall) {
    const std::string dir = newTempDir();
    ASSERT_FALSE(dir.empty());
    // The new directory comes first, so its sounds.plist hides the one in the fixtures, while the
    // sound files themselves are still found in kFixtures.
    files()->setSearchPaths({dir, kFixtures});
    // Each call truncates and rewrites the file. The stream closes when the lambda returns, so the
    // text is on disk before the next play reads it.
    auto writeSounds = [&](const char* path21) {
        std::ofstream out(dir + "sounds.plist");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            << "<key>21</key><string>" << path21 << "</string></dict></plist>\n";
    };
    writeSounds("sounds/se/decide.mp3");
    Sounds::playSE(21);
    writeSounds("sounds/se/chime.mp3");
    Sounds::playSE(21);
    std::vector<Call> plays = rec()->callsOf("playEffect");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].path, full("sounds/se/decide.mp3"));
    EXPECT_EQ(plays[1].path, full("sounds/se/chime.mp3"));
}

TEST_F(SoundsTest, PreloadsResolveAndIgnoreTheSwitches) {
    // Both switches go off first: unlike the play calls, the preloads must still reach the
    // backend.
    GameManager::getInstance()->setBgmEnable(false);
    GameManager::getInstance()->setSeEnable(false);
    Sounds::preloadBgm(1);
    Sounds::preloadBgm("sounds/bgm/op.mp3");
    Sounds::preloadSe(25);
    Sounds::preloadSe("sounds/se/chime.mp3");
    std::vector<Call> music = rec()->callsOf("preloadMusic");
    std::vector<Call> effects = rec()->callsOf("preloadEffect");
    ASSERT_EQ(music.size(), 2u);
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(music[0].path, full("sounds/bgm/game.mp3"));
    EXPECT_EQ(music[1].path, full("sounds/bgm/op.mp3"));
    EXPECT_EQ(effects[0].path, full("sounds/se/release.mp3"));
    EXPECT_EQ(effects[1].path, full("sounds/se/chime.mp3"));

    rec()->clear();
    engine::LogCapture log;
    Sounds::preloadBgm(99);
    Sounds::preloadSe("sounds/se/none.mp3");
    EXPECT_TRUE(rec()->calls().empty());
    // One line for the number that isn't listed and one for the missing path.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(SoundsTest, VolumeAndStopAll) {
    Sounds::setBgmVolume(0.25f);
    // 0.25 is exact in binary, so plain equality is enough for the float.
    EXPECT_EQ(audio()->getBackgroundMusicVolume(), 0.25f);
    // Both effects loop, so they can't run out by themselves before stopAllSe() is checked.
    Sounds::playSE(21, true);
    Sounds::playSE(25, true);
    Sounds::stopAllSe();
    for (const Call& c : rec()->callsOf("playEffect")) EXPECT_FALSE(audio()->isEffectPlaying(c.handle));
}

TEST_F(SoundsTest, EveryNumberTheGameUsesPlaysFromTheBundledResources) {
    files()->setSearchPaths({std::string(TEST_RESOURCES) + "/"});
    engine::LogCapture log(false);
    for (int number : {1, 2, 4}) {
        Sounds::playBgm(number, true);
        // Read without reopening the store, so this checks the current value and not what is on
        // disk.
        EXPECT_EQ(store()->getIntegerForKey("play_bgm_id", -1), number);
    }
    for (int number : {20, 21, 22, 23, 24, 25, 26, 30}) {
        Sounds::playSE(number);
        EXPECT_NE(store()->getIntegerForKey(std::to_string(number), 0), 0) << number;
    }
    EXPECT_EQ(rec()->callsOf("playMusic").size(), 3u);
    EXPECT_EQ(rec()->callsOf("playEffect").size(), 8u);
    // rfind with position 0 can match at the start alone, so it works as a prefix test. A line
    // about a missing number or file would not begin with "play:" and would fail here.
    for (const std::string& line : log.lines()) EXPECT_EQ(line.rfind("play:", 0), 0u) << line;
}

}  // namespace
