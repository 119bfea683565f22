/*
 * Turns the command line into an Options and checks the environment settings that the game reads.
 * parseOptions walks the arguments once, hands the values to the small parsers here and stops at
 * the first bad one with *error set. The number and frame parsers write their result only on
 * success, so a default in Options survives a refused value. Checks that span several flags wait
 * until the walk is over.
 */
#include "options.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace host {

const char* const kUsage =
    "usage: game [--headless] [--script FILE|-] [--resources DIR] [--save-dir DIR]\n"
    "            [--frame WxH] [--clock EPOCH] [--seed N] [--java [--java-option OPT]...]\n"
    "       game --help\n";

// The whole text must be one number in range: "x" leaves end at the start and "12x" leaves it
// short of the final NUL, so both fail. strtoll itself skips leading blanks and takes a sign;
// callers that want bare digits test isDigits first.
bool parseInt64(const std::string& text, int64_t* out) {
    if (text.empty()) return false;
    // strtoll reports overflow through errno and does not clear it on success, so a value left by
    // an earlier call would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    *out = v;
    return true;
}

// Works in integers throughout: "1.25" gives whole 1, fraction 25 with two digits, padded to
// 250000, so 1250000. No sign or blank is accepted.
bool parseDecimalSeconds(const std::string& text, int64_t* micros) {
    // Digits, optionally a point and up to six more digits: exact, no binary rounding.
    size_t i = 0;
    int64_t whole = 0;
    if (text.empty()) return false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Checked before the multiplication, with room for the next digit (9) and for the later
        // scaling to microseconds: whole may be at most 922337203684 here, so neither this step
        // nor whole * 1000000 + fraction can overflow.
        if (whole > (std::numeric_limits<int64_t>::max() / 1000000 - 9) / 10) return false;
        whole = whole * 10 + (text[i] - '0');
    }
    const size_t wholeDigits = i;
    int64_t fraction = 0;
    size_t fractionDigits = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            // A seventh digit is refused, not rounded, even when it is a zero.
            if (++fractionDigits > 6) return false;
            fraction = fraction * 10 + (text[i] - '0');
        }
    }
    // "1.5s" stops short of the end and "." has no digit at all; both fail. "2." and ".5" pass.
    if (i != text.size() || wholeDigits + fractionDigits == 0) return false;
    // Pads the fraction to six places, so that "0.5" means 500000 and not 5.
    for (size_t k = fractionDigits; k < 6; ++k) fraction *= 10;
    *micros = whole * 1000000 + fraction;
    return true;
}

// An empty HOME counts as none; otherwise the path would land in the root directory.
std::string defaultSaveDir() {
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.purumabecchi";
    return "purumabecchi-save";
}

namespace {

// Shuts out the sign and the leading blanks that parseInt64 would let through. Empty text is not a
// number either.
bool isDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// True for empty text, so the caller has to check the length itself.
bool isLowerHex(const std::string& text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Only a is lowered, so b must already be in lower case.
bool equalsIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// Splits at the first 'x': "640x1136" gives 640 and 1136, while "640x480x2" leaves "480x2" as the
// height and fails on its second 'x'. The sides are range-checked in 64 bits before they are
// narrowed to int.
bool parseFrame(const std::string& text, int* w, int* h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string a = text.substr(0, x), b = text.substr(x + 1);
    int64_t width = 0, height = 0;
    if (!isDigits(a) || !isDigits(b) || !parseInt64(a, &width) || !parseInt64(b, &height)) return false;
    if (width < 1 || height < 1 || width > kMaxFrameSide || height > kMaxFrameSide) return false;
    *w = static_cast<int>(width);
    *h = static_cast<int>(height);
    return true;
}

// The desktop Java side's own properties (java/): it would read a misspelt
// name or a bad value as the default without a word.
bool checkJavaOption(const std::string& option, std::string* error) {
    static const char* const kPrefix = "-Dgame.";
    // Other JVM options pass unchecked; only the game's own properties are known here.
    if (option.compare(0, std::strlen(kPrefix), kPrefix) != 0) return true;
    const size_t eq = option.find('=');
    // Drops the "-D" and stops before the '=': "-Dgame.apiLevel=9" has it at 15, so 13 characters
    // from position 2 give "game.apiLevel". Without a '=' the value is empty, which the true/false
    // and number properties refuse.
    const std::string name = option.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const std::string value = eq == std::string::npos ? std::string() : option.substr(eq + 1);
    std::string wants;
    if (name == "game.videoReady" || name == "game.autoCallbacks") {
        if (!equalsIgnoringCase(value, "true") && !equalsIgnoringCase(value, "false"))
            wants = "true or false";
    } else if (name == "game.apiLevel") {
        int64_t level = 0;
        if (!isDigits(value) || !parseInt64(value, &level) || level < 1 ||
            level > std::numeric_limits<int32_t>::max())
            wants = "a whole number 1 to 2147483647";
    } else if (name != "game.version" && name != "game.uniqueId" && name != "game.saveDir") {
        *error = "--java-option " + option + ": unknown Java property " + name +
                 " (known: game.videoReady, game.autoCallbacks, game.apiLevel, game.version, game.uniqueId, "
                 "game.saveDir)";
        return false;
    }
    // Still empty when the value fits, and also for version, uniqueId and saveDir, which take any
    // value.
    if (wants.empty()) return true;
    *error = "--java-option " + option + ": " + name + " wants " + wants + ", got \"" + value + "\"";
    return false;
}

}  // namespace

bool parseOptions(int argc, char** argv, Options* o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as a flag. It
        // is taken whatever it looks like: after --script, "--headless" is a file name.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        // A flag's empty value would be read as the flag left out.
        auto path = [&](std::string* out) {
            if (!value(out)) return false;
            if (out->empty()) {
                *error = arg + " wants a path, got \"\"";
                return false;
            }
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            // Ends the walk at once: arguments after --help are not looked at, but a bad one
            // before it has already failed.
            o->help = true;
            return true;
        } else if (arg == "--headless") {
            o->headless = true;
        } else if (arg == "--java") {
            o->java = true;
        } else if (arg == "--java-option") {
            if (!value(&v)) return false;
            if (v.size() < 2 || v[0] != '-') {
                *error = "--java-option wants a JVM option such as -Dgame.videoReady=true, got \"" + v + "\"";
                return false;
            }
            if (!checkJavaOption(v, error)) return false;
            // Repeats add up here in the order given; for the other flags that take a value the
            // last one wins.
            o->javaOptions.push_back(v);
        } else if (arg == "--script") {
            if (!path(&o->script)) return false;
        } else if (arg == "--resources") {
            if (!path(&o->resources)) return false;
        } else if (arg == "--save-dir") {
            if (!path(&o->saveDir)) return false;
        } else if (arg == "--frame") {
            if (!value(&v)) return false;
            if (!parseFrame(v, &o->frameWidth, &o->frameHeight)) {
                *error = "--frame wants WxH, each side 1 to " + std::to_string(kMaxFrameSide) +
                         " pixels, got \"" + v + "\"";
                return false;
            }
        } else if (arg == "--clock") {
            if (!value(&v)) return false;
            int64_t t = 0;
            if (!parseInt64(v, &t) || t < 0 || t > kLatestClock) {
                *error = "--clock wants epoch seconds 0 to " + std::to_string(kLatestClock) + ", got \"" + v +
                         "\"";
                return false;
            }
            o->clock = t;
        } else if (arg == "--seed") {
            if (!value(&v)) return false;
            int64_t n = 0;
            // Parsed in 64 bits, so that 4294967296 is refused instead of wrapping to 0 in the
            // cast below.
            if (!parseInt64(v, &n) || n < 0 || n > std::numeric_limits<uint32_t>::max()) {
                *error = "--seed wants a number 0 to 4294967295, got \"" + v + "\"";
                return false;
            }
            o->seed = static_cast<uint32_t>(n);
        } else {
            *error = "unknown argument \"" + arg + "\"";
            return false;
        }
    }
    // Tested after the loop, so --java may come before or after its options.
    if (!o->javaOptions.empty() && !o->java) {
        *error = "--java-option is only used with --java";
        return false;
    }
    return true;
}

// An unset variable passes; one that is set but empty fails on its length.
bool checkEnvironment(std::string* error) {
    // The Nend account's settings go to the ad module as they are.
    if (const char* key = std::getenv("NEND_API_KEY")) {
        const std::string k = key;
        if (k.size() != 40 || !isLowerHex(k)) {
            // An account's key: what is wrong with it is told, not the key.
            *error = "NEND_API_KEY wants 40 lowercase hexadecimal digits (0-9, a-f), got " +
                     (k.size() != 40 ? std::to_string(k.size()) + " characters"
                                     : std::string("a character other than those"));
            return false;
        }
    }
    if (const char* spot = std::getenv("NEND_SPOT_ID")) {
        const std::string id = spot;
        if (id.size() != 6 || !isDigits(id)) {
            *error = "NEND_SPOT_ID wants 6 decimal digits, got \"" + id + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace host
