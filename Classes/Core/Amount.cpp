/*
 * Converts between saved text and numbers, and puts those conversions in front of the key-value
 * store. The getters fetch text and parse it, and the setters format first and then store. Damaged
 * text thus gives a bounded, finite number instead of an error.
 */
#include "Core/Amount.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/base/log.h"
#include "engine/base/user_default.h"

namespace amount {

// Skips white space, takes one optional sign and stops at the first non-digit: " -12.5" goes
// through -1 to -12 and ends at the point.
int64_t readInteger(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate towards the sign so that INT64_MIN is reachable exactly.
    const int64_t limit =
        negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (negative) {
            // Tests before multiplying, as signed overflow is undefined. At -922337203685477580 a
            // next digit 8 still fits and gives INT64_MIN, while 9 returns the limit.
            if (value < (limit + digit) / 10) return limit;
            value = value * 10 - digit;
        } else {
            if (value > (limit - digit) / 10) return limit;
            value = value * 10 + digit;
        }
    }
    return value;
}

double readNumber(const std::string& text) {
    // Text such as "1e999" overflows to infinity here and then reads 0.
    const double value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}

double readRate(const std::string& text) {
    const double rate = readNumber(text);
    return rate > 0 ? rate : 0.0;
}

std::string fromInt64(int64_t value) { return engine::format("%lld", static_cast<long long>(value)); }

std::string fromDouble(double value) {
    if (std::isnan(value)) value = 0.0;
    if (std::isinf(value)) value = value > 0 ? DBL_MAX : -DBL_MAX;
    return engine::format("%.6f", value);
}

int64_t getInteger(const std::string& key, const std::string& def) {
    // The default is text too and is parsed by the same rules, so "12.9" reads 12.
    return readInteger(engine::UserDefault::getInstance()->getStringForKey(key, def));
}

double getNumber(const std::string& key, const std::string& def) {
    return readNumber(engine::UserDefault::getInstance()->getStringForKey(key, def));
}

void setInteger(const std::string& key, int64_t value) {
    engine::UserDefault::getInstance()->setStringForKey(key, fromInt64(value));
}

void setNumber(const std::string& key, double value) {
    engine::UserDefault::getInstance()->setStringForKey(key, fromDouble(value));
}

double getRate() { return readRate(engine::UserDefault::getInstance()->getStringForKey("fecundity", "0")); }

}  // namespace amount
