/*
 * Converts between property lists and the engine's Value tree by way of libplist. Reading goes
 * from bytes through parse() to a node tree, which convert() copies into Values; writing builds a
 * node tree with fromValue() and serialises it. Each public function frees the root it works on,
 * directly or through readMap(), and the Values it returns hold no pointers into that tree. Input
 * that cannot be parsed gives an empty result.
 */
#include "engine/base/plist.h"

#include <plist/plist.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "engine/base/log.h"

namespace engine {

namespace {

// Seconds between the plist epoch (2001-01-01) and the Unix epoch.
const int64_t kAppleEpochOffset = 978307200;

// libplist 2.2 hands out a key only as a C string and asserts when the key
// holds a NUL byte (plist_get_string_val does the same for texts, which have
// a pointer-and-length accessor). A key written alone as XML reads back as a
// text node with all its bytes: about 2 us a key, so only keys that may hold
// a NUL are read that way. XML without a NUL byte gives none (the parser
// refuses "&#0;"); binary input can.
bool keysMayHoldNul(const std::string& data) {
    // The cast to 32 bits loses nothing, because the callers get here only after parse() has
    // refused larger data.
    return plist_is_binary(data.data(), static_cast<uint32_t>(data.size())) ||
           data.find('\0') != std::string::npos;
}

// Writes the key node out as XML and parses that again, to get at the text with its length.
// Returns false when there is no key or it does not come back as a string; *out is then untouched.
bool readKeyExactly(plist_t key, std::string* out) {
    char* xml = nullptr;
    uint32_t len = 0;
    if (key) plist_to_xml(key, &xml, &len);
    plist_t back = nullptr;
    if (xml) plist_from_xml(xml, len, &back);
    plist_to_xml_free(xml);
    uint64_t n = 0;
    const char* p =
        back && plist_get_node_type(back) == PLIST_STRING ? plist_get_string_ptr(back, &n) : nullptr;
    // p points into the node tree of back, so the bytes are copied before plist_free().
    if (p) out->assign(p, static_cast<size_t>(n));
    plist_free(back);
    return p != nullptr;
}

// Copies a node tree into Values by recursion. The flags are shared by the whole walk, so a NUL
// found at any depth is still known to convert() at the end.
struct Reader {
    bool exactKeys;
    bool sawNul = false;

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
                // -5 arrives as 18446744073709551611, and the cast to int64_t turns it into -5
                // again.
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
                // Built without text(), since NUL bytes are ordinary in binary data and must not
                // set sawNul.
                return Value(p ? std::string(p, static_cast<size_t>(n)) : std::string());
            }
            case PLIST_DATE: {
                int32_t sec = 0, usec = 0;
                plist_get_date_val(node, &sec, &usec);
                // Dates count from 2001, so a stored 0 becomes 978307200. The int64_t constant
                // widens the sum beyond the 32 bits of sec; the microseconds are dropped.
                return Value(static_cast<long long>(sec + kAppleEpochOffset));
            }
            case PLIST_ARRAY: {
                ValueVector out;
                uint32_t n = plist_array_get_size(node);
                out.reserve(n);
                for (uint32_t k = 0; k < n; ++k) {
                    plist_t item = plist_array_get_item(node, k);
                    // A missing item still takes its place as an empty Value, so the items after
                    // it keep their index.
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
                    char* raw = nullptr;
                    plist_t val = nullptr;
                    // Passing nullptr for the key spares libplist the C string copy, which asserts
                    // on a NUL. When raw is asked for, it belongs to this loop and is freed on
                    // each path. A null val marks the end of the dictionary.
                    plist_dict_next_item(node, it, exactKeys ? nullptr : &raw, &val);
                    if (!val) {
                        std::free(raw);
                        break;
                    }
                    std::string key;
                    if (!exactKeys) {
                        key = raw ? raw : "";
                        std::free(raw);
                    } else if (!readKeyExactly(plist_dict_item_get_key(val), &key)) {
                        sawNul = true;  // an unreadable key: its entry is dropped
                        continue;
                    }
                    if (key.find('\0') != std::string::npos) sawNul = true;
                    // If a key occurs twice, the later entry replaces the earlier one.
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

// *sawNul tells whether a key or a text holds a NUL byte (kept as read) or a
// key could not be read (its entry dropped).
Value convert(plist_t root, bool exactKeys, bool* sawNul) {
    Reader reader{exactKeys};
    Value v = reader.toValue(root);
    *sawNul = reader.sawNul;
    return v;
}

// Builds a new node tree that the caller must free. There is no case for dates, binary data or
// UIDs, so what was read from such nodes is not written back as the same node type.
plist_t fromValue(const Value& v) {
    switch (v.getType()) {
        case Value::Type::BOOLEAN:
            return plist_new_bool(v.asBool() ? 1 : 0);
        case Value::Type::INTEGER:
            // The reverse of the cast in toValue(): a negative number is handed over as its two's
            // complement.
            return plist_new_uint(static_cast<uint64_t>(v.asInt64()));
        case Value::Type::DOUBLE:
            return plist_new_real(v.asDouble());
        case Value::Type::STRING:
            return plist_new_string(v.asString().c_str());
        case Value::Type::VECTOR: {
            plist_t a = plist_new_array();
            for (const auto& item : v.asValueVector()) {
                plist_t p = fromValue(item);
                // The array takes ownership of p, so freeing the root frees it as well. An item
                // without a node is left out and later ones move up: 1, none, 3 becomes 1, 3.
                if (p) plist_array_append_item(a, p);
            }
            return a;
        }
        case Value::Type::MAP: {
            plist_t d = plist_new_dict();
            for (const auto& kv : v.asValueMap()) {
                plist_t p = fromValue(kv.second);
                // An entry whose value has no node is left out, so its key is absent when the list
                // is read again.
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
    // libplist takes a 32-bit length, so larger data is refused here instead of being cut short by
    // the cast.
    if (data.empty() || data.size() > std::numeric_limits<uint32_t>::max()) return nullptr;
    plist_t root = nullptr;  // must be NULL on entry
    plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root);
    return root;
}

// Requires a dictionary at the root. Failures are logged under name but return the same empty map
// as an empty dictionary, so the caller cannot tell them apart by the result.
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
    bool sawNul = false;
    Value v = convert(root, keysMayHoldNul(data), &sawNul);
    plist_free(root);
    // Only a warning: the map is still returned, without the entries whose keys could not be read.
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
    // A partly read file is not parsed, so a read error is not reported as a malformed list.
    if (failed) {
        log("readPlist: cannot read %s", path.c_str());
        return ValueMap();
    }
    return readMap(data, path);
}

ValueMap readPlistFromString(const std::string& data) { return readMap(data, "text"); }

// Takes a root of any type, not only a dictionary. Unlike readMap() it logs nothing when the data
// cannot be parsed and just returns an empty Value.
Value readPlistValueFromString(const std::string& data) {
    plist_t root = parse(data);
    if (!root) return Value();
    bool sawNul = false;
    Value v = convert(root, keysMayHoldNul(data), &sawNul);
    plist_free(root);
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
        // Copied by length, because binary output may contain NUL bytes. The buffer is libplist's
        // and goes back through the free function that matches the format.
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
