// Command line of the `game` host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct Options {
    bool help = false;  // --help: print the usage and leave
    bool headless = false;
    std::string script;  // "" none, "-" standard input
    std::string resources;
    std::string saveDir;
    int frameWidth = 640;
    int frameHeight = 1136;
    std::optional<int64_t> clock;
    std::optional<uint32_t> seed;
    bool java = false;
    // --java-option: passed to the JVM as given, in order (-Dgame.videoReady=true).
    std::vector<std::string> javaOptions;
    // Not a flag: where relative screenshot paths are written ("" the
    // working directory). The demo sets it to the checkout.
    std::string pictureDir;
};

extern const char* const kUsage;

// The largest frame side that the renderer draws (a window texture or an
// offscreen picture of 8192x8192 is 256 MB).
constexpr int kMaxFrameSide = 8192;

// The latest wall clock the host starts at or moves to: 9999-12-31 23:59:59
// UTC. The game adds hours and offsets to the clock and takes calendar dates
// of it, so it must stay far from the int64 limit.
constexpr int64_t kLatestClock = 253402300799;

// False with *error set on an unknown flag or a bad value.
bool parseOptions(int argc, char** argv, Options* options, std::string* error);

// False with *error set when an environment setting that the game reads is
// set to a value it cannot use (NEND_API_KEY, NEND_SPOT_ID).
bool checkEnvironment(std::string* error);

// The save directory when none is given: $HOME/.purumabecchi, or
// ./purumabecchi-save when there is no home.
std::string defaultSaveDir();

// Strict number parsing for flags and script arguments.
bool parseInt64(const std::string& text, int64_t* out);
bool parseDecimalSeconds(const std::string& text, int64_t* micros);  // "2", "0.5", "1.25"

}  // namespace host
