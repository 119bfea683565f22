/*
 * Wraps nlohmann-json behind a small immutable value. parse() reads the text into a nlohmann
 * document under a depth limit and copies it into Json values; dump() goes the other way. Both
 * conversions recurse once per nesting level. The readers hand out references, either into the
 * shared data of the value or to process-wide empty values.
 */
#include "Native/Json.h"

#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// The four fallback values are allocated once and never freed, so a reference to one stays valid
// even while static objects are being destroyed at exit.
const Json& nullJson() {
    static const Json* value = new Json();
    return *value;
}
const std::string& emptyString() {
    static const std::string* value = new std::string();
    return *value;
}
const Json::array& emptyArray() {
    static const Json::array* value = new Json::array();
    return *value;
}
const Json::object& emptyObject() {
    static const Json::object* value = new Json::object();
    return *value;
}

Json fromNlohmann(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::boolean:
            return Json(j.get<bool>());
        case nlohmann::json::value_t::number_integer:
            // A double holds whole numbers exactly only up to 2^53: 9007199254740993 is stored as
            // 9007199254740992.
            return Json(static_cast<double>(j.get<int64_t>()));
        case nlohmann::json::value_t::number_unsigned:
            return Json(static_cast<double>(j.get<uint64_t>()));
        case nlohmann::json::value_t::number_float:
            return Json(j.get<double>());
        case nlohmann::json::value_t::string:
            return Json(j.get_ref<const std::string&>());
        case nlohmann::json::value_t::array: {
            Json::array items;
            items.reserve(j.size());
            for (const auto& e : j) items.push_back(fromNlohmann(e));
            return Json(items);
        }
        case nlohmann::json::value_t::object: {
            Json::object items;
            // The map sorts by key, so the order of the keys in the text is not kept.
            for (auto it = j.begin(); it != j.end(); ++it) items.emplace(it.key(), fromNlohmann(it.value()));
            return Json(items);
        }
        default:
            return Json();
    }
}

nlohmann::json toNlohmann(const Json& v) {
    switch (v.type()) {
        case Json::Type::NUMBER: {
            const double x = v.number_value();
            // JSON has no text for NaN or infinity, so they are written as null.
            if (!std::isfinite(x)) return nullptr;
            // Whole numbers print as json11 prints them: 1, not 1.0.
            if (std::trunc(x) == x && std::fabs(x) < 9007199254740992.0) return static_cast<int64_t>(x);
            // Fractions such as 1.5, and whole numbers from 2^53 up, stay doubles.
            return x;
        }
        case Json::Type::BOOL:
            return v.bool_value();
        case Json::Type::STRING:
            return v.string_value();
        case Json::Type::ARRAY: {
            nlohmann::json out = nlohmann::json::array();
            for (const Json& e : v.array_items()) out.push_back(toNlohmann(e));
            return out;
        }
        case Json::Type::OBJECT: {
            nlohmann::json out = nlohmann::json::object();
            for (const auto& kv : v.object_items()) out[kv.first] = toNlohmann(kv.second);
            return out;
        }
        default:
            return nullptr;
    }
}

}  // namespace

Json::Json(double value) : type_(Type::NUMBER), number_(value) {}
Json::Json(int value) : type_(Type::NUMBER), number_(value) {}
Json::Json(bool value) : type_(Type::BOOL), bool_(value) {}
Json::Json(const std::string& value)
    : type_(Type::STRING), string_(std::make_shared<const std::string>(value)) {}
// A null pointer becomes an empty string value, not a JSON null.
Json::Json(const char* value) : Json(std::string(value ? value : "")) {}
Json::Json(const array& values) : type_(Type::ARRAY), array_(std::make_shared<const array>(values)) {}
Json::Json(const object& values) : type_(Type::OBJECT), object_(std::make_shared<const object>(values)) {}

Json Json::parse(const std::string& text, std::string& err) {
    err.clear();
    // nlohmann's parser keeps its nesting on the heap, but the conversion
    // into Json, dump() and a Json's destruction recurse once per level. The
    // parser's callback sees the depth of each list and map as it opens and
    // refuses one past kMaxDepth before it is built.
    using Event = nlohmann::json::parse_event_t;
    bool tooDeep = false;
    const nlohmann::json::parser_callback_t limitDepth = [&tooDeep](int depth, Event event, nlohmann::json&) {
        // The outermost list or map has depth 0, so 200 levels pass and the 201st, at depth 200,
        // sets the flag.
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    // The false turns exceptions off: a syntax error gives a discarded value instead.
    nlohmann::json doc = nlohmann::json::parse(text, limitDepth, false);
    // Tested before is_discarded(), because refused parts can leave the document discarded too and
    // the reason would then read "not JSON".
    if (tooDeep) {
        err = "exceeded maximum nesting depth";
        return Json();
    }
    if (doc.is_discarded()) {
        err = "not JSON";
        return Json();
    }
    return fromNlohmann(doc);
}

int Json::int_value() const {
    // NaN would fail both range tests below and reach the cast, which is undefined for it.
    if (type_ != Type::NUMBER || std::isnan(number_)) return 0;
    const double t = std::trunc(number_);
    // The limits come before the cast for the same reason: 3e9 gives INT_MAX, while 2.9 gives 2
    // and -2.9 gives -2.
    if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(t);
}

const std::string& Json::string_value() const {
    // The reference is good for as long as some Json shares this text, so do not keep one taken
    // from a temporary.
    return type_ == Type::STRING && string_ ? *string_ : emptyString();
}

const Json::array& Json::array_items() const {
    return type_ == Type::ARRAY && array_ ? *array_ : emptyArray();
}

const Json::object& Json::object_items() const {
    return type_ == Type::OBJECT && object_ ? *object_ : emptyObject();
}

const Json& Json::operator[](size_t index) const {
    // A value that is not a list reads as an empty one, so each index is out of range and gives
    // null.
    const array& items = array_items();
    return index < items.size() ? items[index] : nullJson();
}

const Json& Json::operator[](const std::string& key) const {
    const object& items = object_items();
    auto it = items.find(key);
    return it != items.end() ? it->second : nullJson();
}

std::string Json::dump() const {
    // The -1 means no line breaks or indentation; the replace handler writes bytes that are not
    // UTF-8 as U+FFFD where the default would throw.
    return toNlohmann(*this).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
