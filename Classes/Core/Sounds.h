// Music and sound effects of the game, on the engine's audio engine.
//
// Sounds are addressed by path or by number; a number is looked up in
// "sounds.plist" (decimal number -> file path), read afresh on every call.
// Every path is resolved by the file utilities before it reaches the audio
// engine and logged as "play:<full path>".
//
// The player's switches (GameManager::isBgmEnable / isSeEnable) gate the
// play operations: while a switch is off the call does nothing at all.
// Save data kept here:
//   "play_bgm_id"      the music last started by number; 0 after a stop or
//                      after music played by path;
//   "<number>" ("25")  the handle of that effect's last playing. It is still
//                      written for the saves that hold it, but never read:
//                      handles start afresh in every process, so one left
//                      by an earlier launch may name another effect now.
//                      stopSe stops what this process played.
// A number missing from "sounds.plist", or a file that is not there, plays
// nothing and logs one line; the music that was playing goes on.
#pragma once

class Sounds {
public:
    // Stops the current music, then plays the sound as music.
    static void playBgm(int number, bool loop);
    static void playBgm(const char* path, bool loop);
    static void stopBgm();
    static bool isPlayBgm();
    static void setBgmVolume(float volume);

    // Pitch 1, pan 0, gain 1. By number, the handle is kept for stopSe and
    // returned (0 when nothing plays: the switch is off or the sound is missing).
    static void playSE(int number);
    static unsigned playSE(int number, bool loop);
    static void playSE(const char* path);
    static void playSE(const char* path, bool loop);
    // Stops the number's last playing in this process and returns its
    // handle; 0 (nothing stopped) when this process never played it.
    static unsigned stopSe(int number);
    static void stopAllSe();

    static void preloadBgm(const char* path);
    static void preloadBgm(int number);
    static void preloadSe(const char* path);
    static void preloadSe(int number);

    Sounds() = delete;
};
