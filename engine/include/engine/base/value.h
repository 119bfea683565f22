// A variant value: null, bool, 64-bit int, double, text, vector or map.
//
// Game data (property lists, layouts) arrives as Values, and readers convert
// on access instead of checking kinds first. The rules:
//   - text to int takes the integer prefix ("12.5" -> 12, "abc" -> 0) and
//     saturates at the range of the target type;
//   - text to double takes the decimal prefix and rejects nan and inf (0);
//   - to float, a finite number beyond the float range saturates at the
//     largest float ("1e39" -> FLT_MAX), never inf;
//   - double to text is plain decimal, never exponent notation;
//   - a missing key or a wrong kind reads as null, empty, 0 or false and logs
//     one line (each distinct line once per process, so a reader called every
//     frame does not flood the log);
//   - readers never throw and never insert.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Value;
using ValueMap = std::map<std::string, Value>;
using ValueVector = std::vector<Value>;

class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, DOUBLE, STRING, VECTOR, MAP };

    Value() = default;
    Value(bool v);
    Value(int v);
    Value(unsigned v);
    Value(long v);
    Value(long long v);
    Value(unsigned long v);       // saturates at the int64 maximum
    Value(unsigned long long v);  // saturates at the int64 maximum
    Value(float v);
    Value(double v);
    Value(const char* v);  // null pointer gives the empty text
    Value(const std::string& v);
    Value(std::string&& v);
    Value(const ValueVector& v);
    Value(ValueVector&& v);
    Value(const ValueMap& v);
    Value(ValueMap&& v);

    Value(const Value& o);
    Value(Value&& o) noexcept;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;
    ~Value();

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    bool asBool() const;
    int asInt() const;  // saturates at the int32 range
    int64_t asInt64() const;
    float asFloat() const;  // saturates at the float range
    double asDouble() const;
    std::string asString() const;
    // Empty shared containers when the value holds another kind.
    const ValueMap& asValueMap() const;
    const ValueVector& asValueVector() const;

    // Element access that never inserts: the shared null when missing.
    const Value& at(const std::string& key) const;
    const Value& at(size_t index) const;

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    // Short description for logs and test failures: kind and value.
    std::string describe() const;
    static const char* typeName(Type t);

    static const Value Null;

private:
    void clear();
    void copyFrom(const Value& o);
    void wrongKind(const char* wanted) const;

    Type type_ = Type::NONE;
    union {
        bool b;
        int64_t i;
        double d;
    } num_{};
    std::string str_;
    std::unique_ptr<ValueVector> vec_;
    std::unique_ptr<ValueMap> map_;
};

// Walks a key path through nested maps ("settings.plist" readers:
// lookup(settings, {"classes", "3", "2", "name"})). Returns the shared null
// and logs one line naming the whole path when a key is missing or a step
// is not a map.
const Value& lookup(const ValueMap& map, std::initializer_list<std::string> path);
const Value& lookup(const ValueMap& map, const std::vector<std::string>& path);
const Value& lookup(const Value& value, std::initializer_list<std::string> path);

// Text conversions used by Value and by the store, exposed for game helpers.
int64_t parseIntegerPrefix(const std::string& text);  // atoll-like, saturating
double parseDecimal(const std::string& text);         // strtod-like, finite or 0
// A finite double beyond the float range gives the largest float of its sign
// (the plain conversion is undefined there); inf and nan convert as they are.
float saturatedFloat(double v);
std::string doubleToText(double v);  // plain decimal, shortest

// Logs a line only the first time it is seen in this process.
void logOnce(const std::string& line);
// Forgets the lines logOnce has seen (tests).
void resetLogOnce();

}  // namespace engine
