#include "engine/plist.h"

#include <plist/plist.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/log.h"

namespace engine {

namespace {

// Seconds between the plist epoch (2001-01-01) and the Unix epoch.
const int64_t kAppleEpochOffset = 978307200;

// libplist 2.2 hands out a key only as a C string and asserts when the key
// holds a NUL byte (so does plist_get_string_val for text). Text nodes can be
// read by pointer and length; an array of copies of the keys, written as XML
// and read back, holds each key as such a text node.
class KeyTexts {
public:
    explicit KeyTexts(plist_t root) {
        plist_t copies = plist_new_array();
        collect(root, copies);
        const uint32_t expected = plist_array_get_size(copies);
        if (expected == 0) {
            plist_free(copies);
            ok_ = true;
            return;
        }
        char* xml = nullptr;
        uint32_t len = 0;
        plist_to_xml(copies, &xml, &len);
        plist_free(copies);
        plist_t back = nullptr;
        if (xml) plist_from_xml(xml, len, &back);
        plist_to_xml_free(xml);
        if (back && plist_get_node_type(back) == PLIST_ARRAY && plist_array_get_size(back) == expected) {
            keys_.reserve(expected);
            for (uint32_t k = 0; k < expected; ++k) {
                plist_t item = plist_array_get_item(back, k);
                uint64_t n = 0;
                const char* p =
                    plist_get_node_type(item) == PLIST_STRING ? plist_get_string_ptr(item, &n) : nullptr;
                if (!p) break;
                keys_.emplace_back(p, static_cast<size_t>(n));
            }
            ok_ = keys_.size() == expected;
        }
        plist_free(back);
    }

    bool ok() const { return ok_; }
    // The keys in the order toValue() meets them.
    const std::string& next() { return next_ < keys_.size() ? keys_[next_++] : empty_; }

private:
    static void collect(plist_t node, plist_t copies) {
        switch (plist_get_node_type(node)) {
            case PLIST_ARRAY: {
                uint32_t n = plist_array_get_size(node);
                for (uint32_t k = 0; k < n; ++k) {
                    plist_t item = plist_array_get_item(node, k);
                    if (item) collect(item, copies);
                }
                break;
            }
            case PLIST_DICT: {
                plist_dict_iter it = nullptr;
                plist_dict_new_iter(node, &it);
                if (!it) break;
                for (;;) {
                    plist_t val = nullptr;
                    plist_dict_next_item(node, it, nullptr, &val);
                    if (!val) break;
                    plist_t key = plist_dict_item_get_key(val);
                    plist_array_append_item(copies, key ? plist_copy(key) : plist_new_string(""));
                    collect(val, copies);
                }
                std::free(it);
                break;
            }
            default:
                break;
        }
    }

    std::vector<std::string> keys_;
    size_t next_ = 0;
    bool ok_ = false;
    const std::string empty_;
};

struct Reader {
    KeyTexts keys;
    bool sawNul = false;

    explicit Reader(plist_t root) : keys(root) {}

    std::string text(const char* p, uint64_t n) {
        std::string s = p ? std::string(p, static_cast<size_t>(n)) : std::string();
        if (s.find('\0') != std::string::npos) sawNul = true;
        return s;
    }

    Value toValue(plist_t node) {
        switch (plist_get_node_type(node)) {
            case PLIST_BOOLEAN: {
                uint8_t b = 0;
                plist_get_bool_val(node, &b);
                return Value(b != 0);
            }
            case PLIST_UINT: {
                // Negative integers come back as their two's complement.
                uint64_t u = 0;
                plist_get_uint_val(node, &u);
                return Value(static_cast<long long>(static_cast<int64_t>(u)));
            }
            case PLIST_UID: {
                uint64_t u = 0;
                plist_get_uid_val(node, &u);
                return Value(static_cast<unsigned long long>(u));
            }
            case PLIST_REAL: {
                double d = 0;
                plist_get_real_val(node, &d);
                return Value(d);
            }
            case PLIST_STRING: {
                uint64_t n = 0;
                const char* p = plist_get_string_ptr(node, &n);
                return Value(text(p, n));
            }
            case PLIST_KEY:  // only as a dictionary's key, read below
                return Value();
            case PLIST_DATA: {
                uint64_t n = 0;
                const char* p = plist_get_data_ptr(node, &n);
                return Value(p ? std::string(p, static_cast<size_t>(n)) : std::string());
            }
            case PLIST_DATE: {
                int32_t sec = 0, usec = 0;
                plist_get_date_val(node, &sec, &usec);
                return Value(static_cast<long long>(sec + kAppleEpochOffset));
            }
            case PLIST_ARRAY: {
                ValueVector out;
                uint32_t n = plist_array_get_size(node);
                out.reserve(n);
                for (uint32_t k = 0; k < n; ++k) {
                    plist_t item = plist_array_get_item(node, k);
                    out.push_back(item ? toValue(item) : Value());
                }
                return Value(std::move(out));
            }
            case PLIST_DICT: {
                ValueMap out;
                plist_dict_iter it = nullptr;
                plist_dict_new_iter(node, &it);
                if (!it) return Value(std::move(out));
                for (;;) {
                    plist_t val = nullptr;
                    plist_dict_next_item(node, it, nullptr, &val);
                    if (!val) break;
                    const std::string& key = keys.next();
                    if (key.find('\0') != std::string::npos) sawNul = true;
                    out[key] = toValue(val);
                }
                std::free(it);
                return Value(std::move(out));
            }
            case PLIST_NONE:
            default:
                return Value();
        }
    }
};

// Null when the keys cannot be read; *sawNul tells whether a key or a text
// holds a NUL byte (kept as read).
bool convert(plist_t root, Value* out, bool* sawNul) {
    Reader reader(root);
    if (!reader.keys.ok()) return false;
    *out = reader.toValue(root);
    *sawNul = reader.sawNul;
    return true;
}

plist_t fromValue(const Value& v) {
    switch (v.getType()) {
        case Value::Type::BOOLEAN:
            return plist_new_bool(v.asBool() ? 1 : 0);
        case Value::Type::INTEGER:
            return plist_new_uint(static_cast<uint64_t>(v.asInt64()));
        case Value::Type::DOUBLE:
            return plist_new_real(v.asDouble());
        case Value::Type::STRING:
            return plist_new_string(v.asString().c_str());
        case Value::Type::VECTOR: {
            plist_t a = plist_new_array();
            for (const auto& item : v.asValueVector()) {
                plist_t p = fromValue(item);
                if (p) plist_array_append_item(a, p);
            }
            return a;
        }
        case Value::Type::MAP: {
            plist_t d = plist_new_dict();
            for (const auto& kv : v.asValueMap()) {
                plist_t p = fromValue(kv.second);
                if (p) plist_dict_set_item(d, kv.first.c_str(), p);
            }
            return d;
        }
        case Value::Type::NONE:
        default:
            return nullptr;  // plists have no null
    }
}

plist_t parse(const std::string& data) {
    if (data.empty() || data.size() > std::numeric_limits<uint32_t>::max()) return nullptr;
    plist_t root = nullptr;  // must be NULL on entry
    plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root);
    return root;
}

ValueMap readMap(const std::string& data, const std::string& name) {
    plist_t root = parse(data);
    if (!root) {
        log("readPlist: %s is empty or not a property list", name.c_str());
        return ValueMap();
    }
    if (plist_get_node_type(root) != PLIST_DICT) {
        plist_free(root);
        log("readPlist: the root of %s is not a dictionary", name.c_str());
        return ValueMap();
    }
    Value v;
    bool sawNul = false;
    bool ok = convert(root, &v, &sawNul);
    plist_free(root);
    if (!ok) {
        log("readPlist: the keys of %s cannot be read", name.c_str());
        return ValueMap();
    }
    if (sawNul) log("readPlist: %s holds a key or text with a NUL byte (damaged?)", name.c_str());
    return v.asValueMap();
}

}  // namespace

ValueMap readPlist(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        log("readPlist: cannot read %s: %s", path.c_str(), std::strerror(errno));
        return ValueMap();
    }
    std::string data;
    char chunk[16384];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.append(chunk, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        log("readPlist: cannot read %s", path.c_str());
        return ValueMap();
    }
    return readMap(data, path);
}

ValueMap readPlistFromString(const std::string& data) { return readMap(data, "text"); }

Value readPlistValueFromString(const std::string& data) {
    plist_t root = parse(data);
    if (!root) return Value();
    Value v;
    bool sawNul = false;
    bool ok = convert(root, &v, &sawNul);
    plist_free(root);
    if (!ok) {
        log("readPlist: the keys of a property list cannot be read");
        return Value();
    }
    if (sawNul) log("readPlist: a property list holds a key or text with a NUL byte (damaged?)");
    return v;
}

std::string writePlistToString(const ValueMap& map, bool binary) {
    plist_t root = fromValue(Value(map));
    if (!root) return std::string();
    char* out = nullptr;
    uint32_t len = 0;
    std::string result;
    if (binary) {
        plist_to_bin(root, &out, &len);
        if (out) result.assign(out, len);
        plist_to_bin_free(out);
    } else {
        plist_to_xml(root, &out, &len);
        if (out) result.assign(out, len);
        plist_to_xml_free(out);
    }
    plist_free(root);
    return result;
}

}  // namespace engine
