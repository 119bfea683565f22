// A small read-only JSON value with the semantics the ad client was written
// against (json11's), parsed by nlohmann-json:
//   - parse() of text that is not JSON gives null (and the reason in err);
//     nesting deeper than kMaxDepth counts as not JSON;
//   - a reader of the wrong kind gives the empty value: 0 for numbers and
//     ints, false, "" for strings, empty lists and maps;
//   - obj["missing"], a key of a non-object, an index out of range or of a
//     non-array give the shared null, never inserting;
//   - int_value() truncates toward zero and saturates at the int range
//     (json11 left out-of-range values undefined);
//   - dump() writes compact JSON.
// Nothing throws.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class Json {
public:
    enum class Type { NUL, NUMBER, BOOL, STRING, ARRAY, OBJECT };
    using array = std::vector<Json>;
    using object = std::map<std::string, Json>;

    static constexpr int kMaxDepth = 200;

    Json() = default;
    Json(std::nullptr_t) {}
    Json(double value);
    Json(int value);
    Json(bool value);
    Json(const std::string& value);
    Json(const char* value);
    Json(const array& values);
    Json(const object& values);

    static Json parse(const std::string& text, std::string& err);

    Type type() const { return type_; }
    bool is_null() const { return type_ == Type::NUL; }
    bool is_number() const { return type_ == Type::NUMBER; }
    bool is_bool() const { return type_ == Type::BOOL; }
    bool is_string() const { return type_ == Type::STRING; }
    bool is_array() const { return type_ == Type::ARRAY; }
    bool is_object() const { return type_ == Type::OBJECT; }

    double number_value() const { return type_ == Type::NUMBER ? number_ : 0.0; }
    int int_value() const;
    bool bool_value() const { return type_ == Type::BOOL && bool_; }
    const std::string& string_value() const;
    const array& array_items() const;
    const object& object_items() const;

    const Json& operator[](size_t index) const;
    const Json& operator[](const std::string& key) const;
    const Json& operator[](const char* key) const { return (*this)[std::string(key ? key : "")]; }

    std::string dump() const;

private:
    Type type_ = Type::NUL;
    double number_ = 0.0;
    bool bool_ = false;
    // Shared and never changed after construction, so copies are cheap.
    std::shared_ptr<const std::string> string_;
    std::shared_ptr<const array> array_;
    std::shared_ptr<const object> object_;
};
