/*
 * Implements a dynamically typed value that holds null, bool, 64-bit int, double, text, vector or
 * map, and converts leniently between the scalar kinds. The type tag decides which storage is
 * live, so the accessors switch on it before touching the storage. Reads that cannot succeed do
 * not throw: they report through logOnce and hand back a zero, an empty container or the shared
 * Null. The text parsers and the saturating helpers sit beneath the accessors, and the lookup
 * functions at the end walk nested maps by key path.
 */
#include "engine/base/value.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>

#include "engine/base/log.h"

namespace engine {

// Failed lookups return a reference to this one object, so chained calls such as v.at("a").at("b")
// still have something to work on after a miss.
const Value Value::Null;

namespace {

// Built on first use and kept for the rest of the program, so asValueMap can return a reference
// even when there is no map.
const ValueMap& emptyMap() {
    static const ValueMap m;
    return m;
}
const ValueVector& emptyVector() {
    static const ValueVector v;
    return v;
}

// Guards the set returned by seenLines; take it before every access to that set.
std::mutex g_onceMutex;
std::set<std::string>& seenLines() {
    static std::set<std::string> s;
    return s;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Truncates toward zero, so -2.9 gives -2. The range tests come before the cast because casting
// NaN or an out-of-range double to an integer is undefined behaviour.
int64_t saturate(double d) {
    if (std::isnan(d)) return 0;
    // The literal rounds up to 2^63 as a double, one past the largest int64_t, hence >= rather
    // than >.
    if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

int clampInt(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Case-insensitive comparison against a lower-case word.
bool equalsWord(const std::string& s, size_t b, size_t e, const char* word) {
    size_t n = std::strlen(word);
    // Comparing lengths first rejects "tru" and "trues", and keeps b + k inside the range during
    // the loop.
    if (e - b != n) return false;
    for (size_t k = 0; k < n; ++k) {
        char c = s[b + k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[k]) return false;
    }
    return true;
}

// Words are tried before numbers because parseDecimal turns "true" into 0. For example " Yes " and
// "0.5" are true, while "no", "0", "abc" and empty text are false.
bool textToBool(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    if (equalsWord(s, b, e, "true") || equalsWord(s, b, e, "yes")) return true;
    if (equalsWord(s, b, e, "false") || equalsWord(s, b, e, "no")) return false;
    return parseDecimal(s) != 0.0;
}

}  // namespace

// The exact text is the key, so two messages that differ only in an index or a size are both
// logged.
void logOnce(const std::string& line) {
    {
        // The inner scope releases the mutex before log runs, so output does not hold up other
        // threads and a log call that came back here would not deadlock.
        std::lock_guard<std::mutex> lock(g_onceMutex);
        if (!seenLines().insert(line).second) return;
    }
    // The line goes through "%s" because it can contain keys with percent signs, which must not be
    // read as format directives.
    log("%s", line.c_str());
}

void resetLogOnce() {
    std::lock_guard<std::mutex> lock(g_onceMutex);
    seenLines().clear();
}

// Reads leading whitespace, one optional sign and the digits that follow, then ignores the rest:
// "12px" gives 12, "3.9" gives 3, "1e3" gives 1. Text without digits gives 0, and values out of
// range saturate.
int64_t parseIntegerPrefix(const std::string& s) {
    size_t p = 0;
    while (p < s.size() && isSpace(s[p])) ++p;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    // Accumulate as a negative number so that INT64_MIN is reachable.
    const int64_t minV = std::numeric_limits<int64_t>::min();
    int64_t acc = 0;
    bool overflow = false;
    for (; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p) {
        int digit = s[p] - '0';
        if (overflow) continue;
        // Tests whether acc * 10 - digit would drop below the minimum, without computing it. With
        // acc at -922337203685477580, digit 8 passes and lands exactly on the minimum, while digit
        // 9 moves the limit to -922337203685477579 and is flagged.
        if (acc < (minV + digit) / 10) {
            overflow = true;
            continue;
        }
        acc = acc * 10 - digit;
    }
    if (overflow) return negative ? minV : std::numeric_limits<int64_t>::max();
    if (negative) return acc;
    // The minimum has no positive counterpart, so negating it would overflow;
    // "9223372036854775808" therefore gives the maximum.
    return acc == minV ? std::numeric_limits<int64_t>::max() : -acc;
}

double parseDecimal(const std::string& s) {
    // Only the decimal grammar: [sign] digits [. digits] [e [sign] digits].
    // Hex floats, nan and inf are not numbers here.
    size_t p = 0;
    while (p < s.size() && isSpace(s[p])) ++p;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    // The number starts after the sign because from_chars does not accept a leading '+'; the sign
    // is applied again at the end.
    size_t start = p;
    size_t digits = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++digits;
    if (p < s.size() && s[p] == '.') {
        ++p;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++digits;
    }
    // Counts digits on both sides of the point, so "5." and ".5" are numbers but "." and "-" read
    // as 0.
    if (digits == 0) return 0.0;
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        // The exponent is scanned with a separate cursor and taken only if it has a digit. In
        // "2em" p stays before the 'e' and the result is 2.
        size_t q = p + 1;
        if (q < s.size() && (s[q] == '+' || s[q] == '-')) ++q;
        if (q < s.size() && s[q] >= '0' && s[q] <= '9') {
            while (q < s.size() && s[q] >= '0' && s[q] <= '9') ++q;
            p = q;
        }
    }
    double v = 0.0;
    auto r = std::from_chars(s.data() + start, s.data() + p, v, std::chars_format::general);
    // Unlike parseIntegerPrefix, this does not saturate: "1e999" reads as 0.
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as 0; overflow would be inf, which is rejected.
        return 0.0;
    }
    if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
    return negative ? -v : v;
}

std::string doubleToText(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (v == 0.0) return "0";  // also for -0.0
    // Shortest text that reads back as the same double, in fixed notation.
    char buf[400];
    // Fixed notation of a double needs at most about 330 characters, so the buffer suffices. Whole
    // numbers get no fraction: 3.0 becomes "3".
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return format("%f", v);
    // to_chars writes no terminating zero, so the string is built from the end pointer.
    return std::string(buf, r.ptr);
}

Value::Value(bool v) : type_(Type::BOOLEAN) { num_.b = v; }
Value::Value(int v) : type_(Type::INTEGER) { num_.i = v; }
Value::Value(unsigned v) : type_(Type::INTEGER) { num_.i = v; }
Value::Value(long v) : type_(Type::INTEGER) { num_.i = v; }
Value::Value(long long v) : type_(Type::INTEGER) { num_.i = v; }
// Unsigned values above the int64_t maximum are clamped to it instead of turning negative.
Value::Value(unsigned long v) : type_(Type::INTEGER) {
    num_.i = v > static_cast<unsigned long>(std::numeric_limits<int64_t>::max())
                 ? std::numeric_limits<int64_t>::max()
                 : static_cast<int64_t>(v);
}
Value::Value(unsigned long long v) : type_(Type::INTEGER) {
    num_.i = v > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max())
                 ? std::numeric_limits<int64_t>::max()
                 : static_cast<int64_t>(v);
}
Value::Value(float v) : type_(Type::DOUBLE) { num_.d = v; }
Value::Value(double v) : type_(Type::DOUBLE) { num_.d = v; }
// A null pointer becomes empty text, not a null value; std::string must not be constructed from a
// null pointer.
Value::Value(const char* v) : type_(Type::STRING), str_(v ? v : "") {}
Value::Value(const std::string& v) : type_(Type::STRING), str_(v) {}
Value::Value(std::string&& v) : type_(Type::STRING), str_(std::move(v)) {}
Value::Value(const ValueVector& v) : type_(Type::VECTOR), vec_(new ValueVector(v)) {}
Value::Value(ValueVector&& v) : type_(Type::VECTOR), vec_(new ValueVector(std::move(v))) {}
Value::Value(const ValueMap& v) : type_(Type::MAP), map_(new ValueMap(v)) {}
Value::Value(ValueMap&& v) : type_(Type::MAP), map_(new ValueMap(std::move(v))) {}

Value::Value(const Value& o) { copyFrom(o); }
Value::Value(Value&& o) noexcept
    : type_(o.type_),
      num_(o.num_),
      str_(std::move(o.str_)),
      vec_(std::move(o.vec_)),
      map_(std::move(o.map_)) {
    // The containers have been moved out, so the tag has to change too; a source still tagged
    // VECTOR or MAP would make the accessors dereference an empty pointer.
    o.type_ = Type::NONE;
}
Value& Value::operator=(const Value& o) {
    // The full copy is made before anything in this object changes. That keeps v = v.at(0)
    // working, where the source lives inside the vector being replaced, and leaves the target
    // untouched if copying throws.
    if (this != &o) {
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}
Value& Value::operator=(Value&& o) noexcept {
    if (this != &o) {
        type_ = o.type_;
        num_ = o.num_;
        str_ = std::move(o.str_);
        vec_ = std::move(o.vec_);
        map_ = std::move(o.map_);
        o.type_ = Type::NONE;
        o.str_.clear();
    }
    return *this;
}
Value::~Value() = default;

// Deep copy: nested containers are duplicated, not shared. It does not clear vec_ or map_ when the
// source lacks them, so it expects a freshly constructed object, as in the copy constructor.
void Value::copyFrom(const Value& o) {
    type_ = o.type_;
    num_ = o.num_;
    str_ = o.str_;
    if (o.vec_) vec_.reset(new ValueVector(*o.vec_));
    if (o.map_) map_.reset(new ValueMap(*o.map_));
}

void Value::wrongKind(const char* wanted) const {
    logOnce(format("Value: %s value read as %s", typeName(type_), wanted));
}

const char* Value::typeName(Type t) {
    switch (t) {
        case Type::NONE:
            return "null";
        case Type::BOOLEAN:
            return "bool";
        case Type::INTEGER:
            return "int";
        case Type::DOUBLE:
            return "double";
        case Type::STRING:
            return "text";
        case Type::VECTOR:
            return "vector";
        case Type::MAP:
            return "map";
    }
    return "?";
}

bool Value::asBool() const {
    switch (type_) {
        case Type::NONE:
            return false;
        case Type::BOOLEAN:
            return num_.b;
        case Type::INTEGER:
            return num_.i != 0;
        case Type::DOUBLE:
            // NaN compares unequal to 0.0, so without the second test it would count as true.
            return num_.d != 0.0 && !std::isnan(num_.d);
        case Type::STRING:
            return textToBool(str_);
        case Type::VECTOR:
        case Type::MAP:
            wrongKind("bool");
            return false;
    }
    return false;
}

int64_t Value::asInt64() const {
    switch (type_) {
        case Type::NONE:
            return 0;
        case Type::BOOLEAN:
            return num_.b ? 1 : 0;
        case Type::INTEGER:
            return num_.i;
        case Type::DOUBLE:
            return saturate(num_.d);
        case Type::STRING:
            // Stops at the first non-digit, so text "0.5" is 0 here although asBool calls it true.
            return parseIntegerPrefix(str_);
        case Type::VECTOR:
        case Type::MAP:
            wrongKind("int");
            return 0;
    }
    return 0;
}

// Goes through the 64-bit result and clamps it, so with a 32-bit int the text "3000000000" gives
// 2147483647 instead of a wrapped value.
int Value::asInt() const { return clampInt(asInt64()); }

double Value::asDouble() const {
    switch (type_) {
        case Type::NONE:
            return 0.0;
        case Type::BOOLEAN:
            return num_.b ? 1.0 : 0.0;
        case Type::INTEGER:
            // Integers beyond 2^53 in magnitude may be rounded.
            return static_cast<double>(num_.i);
        case Type::DOUBLE:
            return num_.d;
        case Type::STRING:
            return parseDecimal(str_);
        case Type::VECTOR:
        case Type::MAP:
            wrongKind("double");
            return 0.0;
    }
    return 0.0;
}

// Finite values too large for a float become the largest float of the same sign, so 1e300 does not
// turn into infinity. Infinities and NaN pass through unchanged.
float saturatedFloat(double v) {
    const float top = std::numeric_limits<float>::max();
    if (std::isfinite(v) && std::fabs(v) > top) return v > 0 ? top : -top;
    return static_cast<float>(v);
}

// Saturates as the int conversions do.
float Value::asFloat() const { return saturatedFloat(asDouble()); }

std::string Value::asString() const {
    switch (type_) {
        case Type::NONE:
            return std::string();
        case Type::BOOLEAN:
            return num_.b ? "true" : "false";
        case Type::INTEGER:
            return std::to_string(num_.i);
        case Type::DOUBLE:
            return doubleToText(num_.d);
        case Type::STRING:
            return str_;
        case Type::VECTOR:
        case Type::MAP:
            wrongKind("text");
            return std::string();
    }
    return std::string();
}

const ValueMap& Value::asValueMap() const {
    if (type_ == Type::MAP) return *map_;
    // A null value counts as an empty map without a message; other kinds are reported. The at
    // functions differ: they log for null as well.
    if (type_ != Type::NONE) wrongKind("map");
    return emptyMap();
}

const ValueVector& Value::asValueVector() const {
    if (type_ == Type::VECTOR) return *vec_;
    if (type_ != Type::NONE) wrongKind("vector");
    return emptyVector();
}

// The reference points into this value's own map, so it lasts only as long as that entry. A
// missing key and a stored null look alike to the caller; only the missing key is logged.
const Value& Value::at(const std::string& key) const {
    if (type_ != Type::MAP) {
        logOnce(format("Value: key \"%s\" looked up in a %s", key.c_str(), typeName(type_)));
        return Null;
    }
    auto it = map_->find(key);
    if (it == map_->end()) {
        logOnce(format("Value: missing key \"%s\"", key.c_str()));
        return Null;
    }
    return it->second;
}

const Value& Value::at(size_t index) const {
    if (type_ != Type::VECTOR) {
        logOnce(format("Value: index %zu looked up in a %s", index, typeName(type_)));
        return Null;
    }
    if (index >= vec_->size()) {
        logOnce(format("Value: index %zu out of range (size %zu)", index, vec_->size()));
        return Null;
    }
    return (*vec_)[index];
}

bool Value::operator==(const Value& o) const {
    // Kinds are not converted for comparison, so integer 1 differs from double 1.0. Equal tags
    // also ensure that both sides have the container dereferenced below.
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::NONE:
            return true;
        case Type::BOOLEAN:
            return num_.b == o.num_.b;
        case Type::INTEGER:
            return num_.i == o.num_.i;
        case Type::DOUBLE:
            // Plain floating-point equality: NaN is unequal even to itself, and 0.0 equals -0.0.
            return num_.d == o.num_.d;
        case Type::STRING:
            return str_ == o.str_;
        case Type::VECTOR:
            return *vec_ == *o.vec_;
        case Type::MAP:
            return *map_ == *o.map_;
    }
    return false;
}

std::string Value::describe() const {
    switch (type_) {
        case Type::NONE:
            return "null";
        case Type::STRING:
            return "text \"" + str_ + "\"";
        case Type::VECTOR:
            return format("vector of %zu", vec_->size());
        case Type::MAP:
            return format("map of %zu", map_->size());
        // Only bool, int and double arrive here, so asString cannot run into its wrongKind branch.
        // An integer 5 reads "int 5".
        default:
            return std::string(typeName(type_)) + " " + asString();
    }
}

namespace {
template <class It>
std::string joinPath(It begin, It end) {
    std::string full;
    for (It k = begin; k != end; ++k) {
        if (!full.empty()) full += '.';
        full += *k;
    }
    return full;
}

template <class It>
const Value& walk(const ValueMap& root, It begin, It end) {
    const ValueMap* map = &root;
    const Value* found = &Value::Null;
    std::string walked;
    for (It it = begin; it != end; ++it) {
        // A non-map is an error only if another key follows, so the last key may name any kind.
        // For the path ui, color, r with text stored at ui.color, the third pass stops here and
        // reports "ui.color" as a text.
        if (!map) {
            logOnce(format("Value: missing key path \"%s\" (\"%s\" is a %s, not a map)",
                           joinPath(begin, end).c_str(), walked.c_str(), Value::typeName(found->getType())));
            return Value::Null;
        }
        if (!walked.empty()) walked += '.';
        walked += *it;
        auto f = map->find(*it);
        if (f == map->end()) {
            logOnce(format("Value: missing key path \"%s\" (no \"%s\")", joinPath(begin, end).c_str(),
                           walked.c_str()));
            return Value::Null;
        }
        // The result refers to an element inside root, so it must not outlive that map. An empty
        // path never gets here and yields Null without a message.
        found = &f->second;
        map = found->getType() == Value::Type::MAP ? &found->asValueMap() : nullptr;
    }
    return *found;
}
}  // namespace

const Value& lookup(const ValueMap& map, std::initializer_list<std::string> path) {
    return walk(map, path.begin(), path.end());
}

const Value& lookup(const ValueMap& map, const std::vector<std::string>& path) {
    return walk(map, path.begin(), path.end());
}

const Value& lookup(const Value& value, std::initializer_list<std::string> path) {
    // The root is checked first so that the message can name the whole path and the root's kind;
    // asValueMap alone would report just a wrong kind. An empty path gives Null, not the root
    // itself.
    if (value.getType() != Value::Type::MAP) {
        logOnce(format("Value: missing key path \"%s\" (root is a %s)",
                       joinPath(path.begin(), path.end()).c_str(), Value::typeName(value.getType())));
        return Value::Null;
    }
    return walk(value.asValueMap(), path.begin(), path.end());
}

}  // namespace engine
