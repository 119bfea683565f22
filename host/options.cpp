/*
 * Reads the host's command line into Options and supplies the number parsers that script commands
 * share. parseOptions() walks the arguments once, letting flags with a value take the following
 * argument, and stops at the first error with a message. Fields set before that error keep their
 * new values, so a caller should discard the Options on failure. The parsers write their output
 * only when the whole text is accepted.
 */
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace host {

const char* const kUsage =
    "usage: game [--headless] [--script FILE|-] [--resources DIR] [--save-dir DIR]\n"
    "            [--frame WxH] [--clock EPOCH] [--seed N] [--java [--java-option OPT]...]\n";

bool parseInt64(const std::string& text, int64_t* out) {
    if (text.empty()) return false;
    // strtoll reports overflow through errno but does not clear it on success, so a stale value
    // would reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The three tests catch overflow, text without digits, and trailing characters as in "12s".
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    *out = v;
    return true;
}

bool parseDecimalSeconds(const std::string& text, int64_t* micros) {
    // Digits, optionally a point and up to six more digits: exact, no binary rounding.
    size_t i = 0;
    int64_t whole = 0;
    if (text.empty()) return false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Checked before the multiplication: the bound is 922337203684, so one more digit gives at
        // most 9223372036849. That many seconds in microseconds, plus a full fraction, still fits
        // int64.
        if (whole > (std::numeric_limits<int64_t>::max() / 1000000 - 9) / 10) return false;
        whole = whole * 10 + (text[i] - '0');
    }
    const size_t wholeDigits = i;
    int64_t fraction = 0;
    size_t fractionDigits = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (++fractionDigits > 6) return false;
            fraction = fraction * 10 + (text[i] - '0');
        }
    }
    // Digits on one side of the point are enough, so "2." and ".5" pass while a lone "." fails.
    if (i != text.size() || wholeDigits + fractionDigits == 0) return false;
    // Pads the fraction to six digits: "1.25" holds 25 after two digits, becomes 250000 and gives
    // 1250000 microseconds.
    for (size_t k = fractionDigits; k < 6; ++k) fraction *= 10;
    *micros = whole * 1000000 + fraction;
    return true;
}

std::string defaultSaveDir() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as none; otherwise the path would start at the root directory.
    if (home && *home) return std::string(home) + "/.purumabecchi";
    return "purumabecchi-save";
}

namespace {

// Splits at the first x, so "640x1136" gives 640 and 1136, and a missing side or a second x fails
// in parseInt64(). Zero is accepted, and the upper limit keeps both casts to int within range.
bool parseFrame(const std::string& text, int* w, int* h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int64_t a = 0, b = 0;
    if (!parseInt64(text.substr(0, x), &a) || !parseInt64(text.substr(x + 1), &b)) return false;
    if (a < 0 || b < 0 || a > 100000 || b > 100000) return false;
    *w = static_cast<int>(a);
    *h = static_cast<int>(b);
    return true;
}

}  // namespace

bool parseOptions(int argc, char** argv, Options* o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as it stands, even with a leading dash, which --java-option
        // needs. Advancing i makes the loop skip the consumed value.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            o->headless = true;
        } else if (arg == "--java") {
            o->java = true;
        } else if (arg == "--java-option") {
            if (!value(&v)) return false;
            if (v.size() < 2 || v[0] != '-') {
                *error = "--java-option wants a JVM option such as -Dgame.videoReady=true, got \"" + v + "\"";
                return false;
            }
            o->javaOptions.push_back(v);
        } else if (arg == "--script") {
            if (!value(&o->script)) return false;
        } else if (arg == "--resources") {
            if (!value(&o->resources)) return false;
        } else if (arg == "--save-dir") {
            if (!value(&o->saveDir)) return false;
        } else if (arg == "--frame") {
            if (!value(&v)) return false;
            if (!parseFrame(v, &o->frameWidth, &o->frameHeight)) {
                *error = "--frame wants WxH, got \"" + v + "\"";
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
            // The optional stays empty without the flag, so an explicit "--clock 0" remains
            // distinct from no clock at all.
            o->clock = t;
        } else if (arg == "--seed") {
            if (!value(&v)) return false;
            int64_t n = 0;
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
    // Tested after the loop so that --java may come before or after its options.
    if (!o->javaOptions.empty() && !o->java) {
        *error = "--java-option is only used with --java";
        return false;
    }
    return true;
}

}  // namespace host
