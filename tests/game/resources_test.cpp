// The bundled data must hold everything the game reads: every key path of
// "settings.plist" with the kind its reader expects, every sound number's
// file, every sprite sheet with every frame name the code asks for, and a
// glyph in the bitmap fonts for every character of the texts. The readers
// look keys up without fallbacks, so a gap here is a blank label, a missing
// picture or a silent sound in the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Core/TextFormat.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/plist.h"
#include "engine/base/value.h"
#include "engine/nodes/bmfont.h"
#include "engine/nodes/sprite_frame_cache.h"

namespace {

using engine::Value;
using engine::ValueMap;
using Type = engine::Value::Type;

// Paths in this file are relative to the bundled resources; a result of this function is full and
// can be handed to code that knows nothing of TEST_RESOURCES.
std::string res(const std::string& rel) { return std::string(TEST_RESOURCES) + "/" + rel; }

bool fileExists(const std::string& rel) {
    std::ifstream f(res(rel), std::ios::binary);
    return f.good();
}

// A path below the resources, or an absolute one.
std::string readFile(const std::string& rel) {
    // A leading slash marks a full path, as the source scan and the font pages may pass. A file
    // that cannot be opened gives an empty text and no error, so callers must check the content:
    // looksLikeMp3() and pngSize() both refuse an empty one.
    std::ifstream f(!rel.empty() && rel[0] == '/' ? rel : res(rel), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string fmt(const char* pattern, int a) { return engine::format(pattern, a); }
std::string fmt(const char* pattern, int a, int b) { return engine::format(pattern, a, b); }

// The file is parsed on the first call and kept until the program ends. Pointers from setting()
// and find() lead into this tree, so they stay valid throughout the tests.
const Value& settingsRoot() {
    static const Value root(engine::readPlist(res("settings.plist")));
    return root;
}

// Cuts at the dots: "classes.1.name" gives three keys. An empty path gives none, for which find()
// returns the root itself.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream s(path);
    while (std::getline(s, part, '.')) out.push_back(part);
    return out;
}

// Walks a dotted path without the engine's missing-key log.
const Value* find(const Value& root, const std::string& path) {
    // Goes down one map per key and gives up with null as soon as a key is absent or the value
    // reached is not a map. The result points into root and must not outlive it.
    const Value* v = &root;
    for (const std::string& key : split(path)) {
        if (v->getType() != Type::MAP) return nullptr;
        const ValueMap& m = v->asValueMap();
        auto it = m.find(key);
        if (it == m.end()) return nullptr;
        v = &it->second;
    }
    return v;
}

// Null means that the key is absent, which text() below cannot tell from an empty text.
const Value* setting(const std::string& path) { return find(settingsRoot(), path); }

// A member of a map, or the null value, without a log line.
const Value& member(const Value& v, const std::string& key) {
    // The key goes through find(), so a dotted one would lead further down. The result is a
    // reference into v or to the shared null value, which lets callers chain getType() or isNull()
    // without a check.
    const Value* m = find(v, key);
    return m ? *m : Value::Null;
}

std::string text(const std::string& path) {
    const Value* v = setting(path);
    return v ? v->asString() : std::string();
}

// What a reader takes the value as: "int"/"real" readers convert numbers of
// either kind, "decimal" readers parse a text of digits.
enum class Kind { Text, Decimal, Int, Real, Bool, Map, Url };

// Tests the stored type strictly: a number written as a text is no Int, and a number is no
// Decimal.
bool hasKind(const Value& v, Kind k) {
    switch (k) {
        case Kind::Text:
            return v.getType() == Type::STRING;
        case Kind::Decimal: {
            if (v.getType() != Type::STRING) return false;
            const std::string s = v.asString();
            // The largest number of 18 digits is just below 10^18 and INT64_MAX is about 9.2 x
            // 10^18, so parsing cannot overflow. A text of 19 digits might, and is refused. The
            // loop below also turns down signs, points and separators.
            if (s.empty() || s.size() > 18) return false;  // stays inside int64
            for (char c : s)
                if (c < '0' || c > '9') return false;
            return true;
        }
        case Kind::Int:
        case Kind::Real:
            // Both kinds accept both number types, as the readers convert; Int and Real differ in
            // the wording of a failure and in what they tell the maintainer.
            return v.getType() == Type::INTEGER || v.getType() == Type::DOUBLE;
        case Kind::Bool:
            return v.getType() == Type::BOOLEAN;
        case Kind::Map:
            return v.getType() == Type::MAP;
        case Kind::Url: {
            // A page that the Java side opens: a scheme and a host at least.
            if (v.getType() != Type::STRING) return false;
            const std::string s = v.asString();
            for (const char* scheme : {"https://", "http://"})
                if (s.rfind(scheme, 0) == 0 && s.size() > std::strlen(scheme)) return true;
            return false;
        }
    }
    return false;
}

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Text:
            return "text";
        case Kind::Decimal:
            return "decimal text";
        case Kind::Int:
            return "int";
        case Kind::Real:
            return "real";
        case Kind::Bool:
            return "bool";
        case Kind::Map:
            return "map";
        case Kind::Url:
            return "an http(s) address";
    }
    return "?";
}

struct KeyPath {
    std::string path;
    Kind kind;
};

// Every key path that the game reads, families expanded.
std::vector<KeyPath> requiredPaths() {
    // The list is built by two helpers: add() takes one full path with its kind, texts() joins a
    // prefix and several text keys. The prefix must end in a dot, so "common." with "unit" gives
    // "common.unit". A new key read by the game belongs here, or in optionalPaths() when its
    // reader copes without it.
    std::vector<KeyPath> p;
    auto add = [&](const std::string& path, Kind k) { p.push_back({path, k}); };
    auto texts = [&](const std::string& prefix, std::initializer_list<const char*> keys) {
        for (const char* k : keys) add(prefix + k, Kind::Text);
    };

    texts("common.", {"unit", "unit_power", "class_unit"});
    texts("dialog.", {"heart_confirm", "movie", "movie_res", "fernLoop", "plumet1", "reincarnation_header",
                      "reincarnation_center1", "reincarnation_center2", "reincarnation_red", "review",
                      "review_review", "review_res_text", "charges_res_text", "attack_item"});
    add("dialog.movie_gift", Kind::Int);

    texts("classes.", {"heading01", "heading02", "head_left", "head_right", "dialog_text1", "dialog_text2",
                       "dialog_text3", "dialog_text4", "unknow"});
    // Level 1 has no factor of its own, so the range starts at 2.
    for (int level = 2; level <= 4; ++level) add("classes.mag." + std::to_string(level), Kind::Real);
    // Each class adds 2 paths of its own and 4 for each of its 4 levels, 18 in all, which makes
    // 216 for the twelve classes.
    for (int c = 1; c <= 12; ++c) {
        const std::string cls = "classes." + std::to_string(c) + ".";
        add(cls + "group", Kind::Text);
        add(cls + "fecundity", Kind::Real);
        for (int level = 1; level <= 4; ++level) {
            const std::string lv = cls + std::to_string(level) + ".";
            add(lv + "name", Kind::Text);
            add(lv + "release", Kind::Decimal);
            add(lv + "price", Kind::Int);
            add(lv + "dialog_text", Kind::Text);
        }
    }

    texts("production.", {"dialog_text1", "dialog_text2"});
    for (int level = 1; level <= 8; ++level) {
        const std::string lv = "production." + std::to_string(level) + ".";
        add(lv + "value", Kind::Decimal);
        add(lv + "release", Kind::Decimal);
        add(lv + "price", Kind::Int);
        add(lv + "name", Kind::Text);
        add(lv + "dialog_text", Kind::Text);
    }
    // The device tap marks the class tab at these tap counts.
    for (int level = 2; level <= 4; ++level)
        add("production." + std::to_string(level) + ".unlock", Kind::Int);

    add("item.class.mag", Kind::Real);
    texts("item.class.", {"dialog_text1", "dialog_text2", "dialog_text3"});
    for (int c = 1; c <= 12; ++c) {
        const std::string cls = "item.class." + std::to_string(c) + ".";
        add(cls + "name", Kind::Text);
        add(cls + "release", Kind::Decimal);
        add(cls + "price", Kind::Int);
    }
    add("item.boost.common_text", Kind::Text);
    // The ids are not consecutive: 99 stands apart from 1 to 3 and must be named, as a counting
    // loop would miss it.
    for (const char* id : {"1", "2", "3", "99"}) {
        const std::string b = std::string("item.boost.") + id + ".";
        add(b + "effect_mag", Kind::Real);
        add(b + "effect_time", Kind::Real);
        add(b + "price", Kind::Int);
        texts(b, {"name", "label", "path", "dialog_text"});
    }
    add("item.charges.dialog_text", Kind::Text);
    for (int id = 1; id <= 4; ++id) {
        const std::string ch = "item.charges." + std::to_string(id) + ".";
        add(ch + "value", Kind::Int);
        add(ch + "price", Kind::Int);
        texts(ch, {"name", "path", "label"});
    }
    add("item.defense.1.price", Kind::Int);
    add("item.defense.1.limit", Kind::Int);
    texts("item.defense.1.", {"name", "path", "dialog_text"});

    texts("shop.", {"heading01", "heading02", "heading03", "defense", "defense_limit"});
    texts("record.", {"heading01", "heading02", "heading03", "heading04", "complete.list", "complete.door",
                      "complete.item"});
    add("record.limit.door", Kind::Decimal);
    add("record.limit.item", Kind::Decimal);
    for (int n = 1; n <= 10; ++n) add("record.status." + std::to_string(n), Kind::Text);
    add("story.heading01", Kind::Text);
    for (int step = 1; step <= 10; ++step) add("tutorial.dialog_text" + std::to_string(step), Kind::Text);

    // Each class has two scripts, numbered 2 and 4. Here they only have to be maps; their lines
    // are checked by the story test further down.
    for (int c = 1; c <= 12; ++c)
        for (int n : {2, 4}) add(fmt("scenario.%d.%d", c, n), Kind::Map);
    for (int s = 1; s <= 24; ++s) add("prologue.scenario." + std::to_string(s), Kind::Map);
    for (int s = 1; s <= 12; ++s) add("ending.scenario." + std::to_string(s), Kind::Map);
    for (int s = 1; s <= 30; ++s) add("trueEnding.scenario." + std::to_string(s), Kind::Map);
    add("trueEnding.credits", Kind::Text);

    // Store pages, the share link and the sticker page.
    add("url.store", Kind::Url);
    add("url.share_link", Kind::Url);
    add("url.line_sticker", Kind::Url);
    texts("url.", {"app_package", "developer_id", "plumet_package"});
    return p;
}

// Keys the readers test before use: absent counts as 0, present must be a number.
std::vector<KeyPath> optionalPaths() {
    // The unlock counts of the class levels are all optional, 48 paths. Of the production levels
    // only 1 and 5 to 8 are added, because requiredPaths() already demands levels 2 to 4.
    std::vector<KeyPath> p;
    for (int c = 1; c <= 12; ++c)
        for (int level = 1; level <= 4; ++level)
            p.push_back({fmt("classes.%d.%d.unlock", c, level), Kind::Int});
    for (int level = 1; level <= 8; ++level)
        if (level < 2 || level > 4) p.push_back({fmt("production.%d.unlock", level), Kind::Int});
    return p;
}

TEST(GameData, HoldsEveryKeyTheGameReadsWithTheKindItsReaderExpects) {
    // Without this stop a missing file would be reported once for each path in the list.
    ASSERT_FALSE(settingsRoot().asValueMap().empty()) << "settings.plist is missing or unreadable";
    for (const KeyPath& k : requiredPaths()) {
        const Value* v = setting(k.path);
        if (!v) {
            ADD_FAILURE() << "missing " << k.path;
            // The value is dereferenced below, so a missing key is reported and passed over; the
            // other paths are still checked in the same run.
            continue;
        }
        EXPECT_TRUE(hasKind(*v, k.kind))
            << k.path << " should be " << kindName(k.kind) << ", is " << v->describe();
    }
    for (const KeyPath& k : optionalPaths()) {
        const Value* v = setting(k.path);
        if (v) {
            EXPECT_TRUE(hasKind(*v, k.kind))
                << k.path << " should be " << kindName(k.kind) << ", is " << v->describe();
        }
    }
}

// ---- the look-ups in the game's sources ----
//
// Every call that reads "settings.plist" names its key path as a braced
// list: engine::lookup(settings, {...}) (also on GameApp::getSettings() and on
// a sub-map held in a variable), settingText({...}), setting({...}),
// dataText({...}) and factorOrOne(settings, {...}). The scan below finds them
// all in Classes/ so that the list above cannot miss a key the code reads.

// One key of a path: a literal, or a pattern where "*" stands for what the
// code forms at run time (a class number, an id, a "%02d" field).
using Pattern = std::vector<std::string>;

// One look-up as found in the sources. The place is kept so that a failure can point to the line
// that reads the key.
struct Lookup {
    std::string where;  // "Scenes/ShopScene.cpp:123"
    Pattern keys;
};

// Compares the part before the first star literally, then tries the remainder of the glob at each
// later position. "heading*" matches "heading03": the star takes "03" and the empty remainder
// meets the empty end. Without a star this is plain equality. Further stars are handled by the
// recursion.
bool globMatch(const std::string& glob, const std::string& text) {
    const size_t star = glob.find('*');
    if (star == std::string::npos) return glob == text;
    if (text.compare(0, star, glob, 0, star) != 0) return false;
    const std::string rest = glob.substr(star + 1);
    // The bound is inclusive so that the remainder is also tried against the empty end of the
    // text; a trailing star could not match otherwise.
    for (size_t at = star; at <= text.size(); ++at)
        if (globMatch(rest, text.substr(at))) return true;
    return false;
}

// True when the pattern names the path or a map above it.
bool coversPrefix(const Pattern& pattern, const std::vector<std::string>& path) {
    // A pattern may be shorter than the path, because code can fetch a whole map and read its
    // members later: {"classes", "*"} covers "classes.3.group". A pattern longer than the path
    // never does.
    if (pattern.size() > path.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i)
        if (!globMatch(pattern[i], path[i])) return false;
    return true;
}

// True when some value of the tree sits at a path the pattern matches.
bool existsIn(const Value& v, const Pattern& pattern, size_t from = 0) {
    // All keys are used up, so the value exists, whatever its type. The loop below tries each key
    // that fits, so "classes.*.*.name" succeeds if a single class level has a name.
    if (from == pattern.size()) return true;
    if (v.getType() != Type::MAP) return false;
    for (const auto& kv : v.asValueMap())
        if (globMatch(pattern[from], kv.first) && existsIn(kv.second, pattern, from + 1)) return true;
    return false;
}

std::string joined(const Pattern& p) {
    std::string out;
    for (const std::string& k : p) out += (out.empty() ? "" : ".") + k;
    return out;
}

// The source with comments blanked out (newlines kept for line numbers).
std::string withoutComments(const std::string& src) {
    // Works on a copy and replaces character by character, so an index found in the result is also
    // valid in the source and lineAt() gives the real line.
    std::string out = src;
    for (size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (c == '"' || c == '\'') {
            for (++i; i < out.size() && out[i] != c; ++i)
                if (out[i] == '\\') ++i;
        } else if (out.compare(i, 2, "//") == 0) {
            for (; i < out.size() && out[i] != '\n'; ++i) out[i] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            const size_t end = out.find("*/", i + 2);
            // A block comment that is never closed runs to the end of the source.
            const size_t stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n') out[i] = ' ';
            // The loop above stops one past the comment, and the outer loop steps on again;
            // without this the first character after it would not be looked at.
            --i;
        }
    }
    return out;
}

// A text of blanks alone gives an empty one, which the scan relies on before it looks at the first
// character.
std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The string literals of an expression, in order.
std::vector<std::string> literals(const std::string& expr) {
    std::vector<std::string> out;
    for (size_t i = 0; i < expr.size(); ++i) {
        // Character literals are skipped first, so that a '"' in one does not open a string.
        if (expr[i] == '\'') {
            for (++i; i < expr.size() && expr[i] != '\''; ++i)
                if (expr[i] == '\\') ++i;
        } else if (expr[i] == '"') {
            std::string lit;
            for (++i; i < expr.size() && expr[i] != '"'; ++i) lit += expr[i];
            out.push_back(lit);
        }
    }
    return out;
}

// Splits at the commas outside brackets and literals; `end` gets the index
// of the bracket that closes the list (or npos).
std::vector<std::string> splitArguments(const std::string& s, size_t from, char close, size_t* end) {
    // from is the index just after the opening bracket. There is one part from the start, so an
    // empty list gives one empty part, and args.back() is valid for any call. For "settings, {a,
    // b})" the parts are "settings" and " {a, b}", blanks included.
    std::vector<std::string> parts(1);
    int depth = 0;
    for (size_t i = from; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"' || c == '\'') {
            const size_t start = i;
            for (++i; i < s.size() && s[i] != c; ++i)
                if (s[i] == '\\') ++i;
            // A literal is copied as a whole, so commas and brackets inside it neither split the
            // list nor change the depth.
            parts.back() += s.substr(start, i - start + 1);
            continue;
        }
        // This test comes before the depth is lowered, so the closing bracket counts only when
        // everything opened inside the list has been closed again.
        if (depth == 0 && c == close) {
            *end = i;
            return parts;
        }
        if (c == '(' || c == '{' || c == '[') ++depth;
        if (c == ')' || c == '}' || c == ']') --depth;
        // At depth 0 a comma starts the next part and is dropped; deeper ones belong to a nested
        // call or list and are kept.
        if (depth == 0 && c == ',')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    *end = std::string::npos;
    return parts;
}

// What one element of a braced path can be: its literal, both literals of
// `cond ? "a" : "b"`, a format's literal with its fields as "*", or "*".
std::vector<std::string> keyAlternatives(const std::string& element) {
    // Turns code into the keys it can produce. "price" in quotes gives price, a choice between two
    // literals gives both, engine::format("heading%02d", n) gives heading*, and a variable or call
    // such as std::to_string(level) gives the star that fits any key.
    const std::string e = trimmed(element);
    const std::vector<std::string> lits = literals(e);
    // The element must be the literal and nothing else. An expression that merely contains one,
    // such as a literal joined with a number, is not a fixed key and falls through to the star.
    if (lits.size() == 1 && e == "\"" + lits[0] + "\"") return {lits[0]};
    // Ending in a quote means that the second literal closes the expression, so both literals are
    // the outcomes of the choice.
    if (lits.size() == 2 && e.find('?') != std::string::npos && e.back() == '"') return lits;
    if (e.rfind("engine::format(", 0) == 0 && !lits.empty()) {
        std::string glob;
        for (size_t i = 0; i < lits[0].size(); ++i) {
            if (lits[0][i] != '%') {
                glob += lits[0][i];
                continue;
            }
            while (i + 1 < lits[0].size() && !std::isalpha(static_cast<unsigned char>(lits[0][i + 1]))) ++i;
            // The loop before this stops in front of the conversion letter and this steps onto it,
            // so the whole field becomes one star: for "%02d" the characters 0 and 2 are skipped,
            // then the d.
            ++i;
            glob += '*';
        }
        return {glob};
    }
    return {"*"};
}

// The maps that the game's code holds in a variable and reads keys of.
const std::map<std::string, Pattern>& subMapBases() {
    // The key is the file below Classes/, a blank and the variable's name; the value is where in
    // the settings that map sits. With it a read of "name" from classEntry becomes
    // classes.*.*.name. Renaming such a variable or moving its code needs a change here, or the
    // scan lists it as unknown.
    static const std::map<std::string, Pattern> bases = {
        {"Scenes/MainSceneClassRows.cpp classEntry", {"classes", "*", "*"}},
        {"Scenes/ClassSceneLevel.cpp classEntry", {"classes", "*", "*"}},
        {"Scenes/ClassSceneProduction.cpp entry", {"production", "*"}},
        {"Scenes/ClassSceneProduction.cpp productionEntry", {"production", "*"}},
        {"Scenes/ShopSceneDefense.cpp entry", {"item", "defense", "1"}},
    };
    return bases;
}

// What scanSources() collects. lookups is compared with the path lists; the other two name places
// the scan could not interpret and each entry fails the test.
struct SourceScan {
    std::vector<Lookup> lookups;
    std::vector<std::string> unknownMaps;  // a reader on a variable subMapBases() does not know
    std::vector<std::string> strays;       // a key path outside the readers above
};

int lineAt(const std::string& src, size_t at) {
    // Lines count from 1, so the newlines before the position are one fewer than the line number.
    return 1 + static_cast<int>(std::count(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Every settings look-up in the sources of Classes/.
SourceScan scanSources() {
    // The sources are expected in a directory named Classes next to the resources.
    const std::filesystem::path classes = std::filesystem::path(TEST_RESOURCES).parent_path() / "Classes";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(classes)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes failures appear in the same order on
    // each run.
    std::sort(files.begin(), files.end());
    SourceScan scan;
    for (const auto& file : files) {
        // The generic form uses forward slashes on each platform, which the keys of subMapBases()
        // are written with.
        const std::string rel = std::filesystem::relative(file, classes).generic_string();
        const std::string src = withoutComments(readFile(file.string()));
        std::vector<std::pair<size_t, size_t>> calls;  // the readers' argument lists
        for (const char* reader : {"lookup", "settingText", "setting", "dataText", "factorOrOne"}) {
            const size_t len = std::strlen(reader);
            for (size_t at = src.find(reader); at != std::string::npos; at = src.find(reader, at + len)) {
                auto ident = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
                // The name must stand alone. This keeps "setting" from being found inside
                // "settings" or "settingText", while the colon in engine::lookup is no identifier
                // character and lets the call through.
                if ((at > 0 && ident(src[at - 1])) || (at + len < src.size() && ident(src[at + len])))
                    continue;
                size_t open = src.find_first_not_of(" \t\n", at + len);
                if (open == std::string::npos || src[open] != '(') continue;
                size_t close = 0;
                std::vector<std::string> args = splitArguments(src, open + 1, ')', &close);
                if (close == std::string::npos) continue;
                // The range is noted before the argument is examined. A call that is skipped
                // further down therefore still counts as a known reader and is not reported a
                // second time as a stray.
                calls.emplace_back(open, close);
                // The path is the last argument, a braced list; definitions and
                // calls with a path variable are not look-ups of their own.
                const std::string path = trimmed(args.back());
                if (path.empty() || path.front() != '{') continue;
                Pattern base;
                // With two arguments the first one names the map. The root settings leave the base
                // empty, and a known sub-map puts its own path in front of the keys. A reader with
                // the path alone works on the root.
                if (args.size() == 2) {
                    const std::string map = trimmed(args[0]);
                    if (map != "settings" && map != "getSettings()") {
                        auto it = subMapBases().find(rel + " " + map);
                        if (it == subMapBases().end()) {
                            // Without its place in the tree the keys of this map cannot be
                            // checked, so the call is noted and left out of lookups.
                            scan.unknownMaps.push_back(rel + ":" + std::to_string(lineAt(src, at)) + ": " +
                                                       reader + "(" + map + ", ...)");
                            continue;
                        }
                        base = it->second;
                    }
                }
                size_t braceEnd = 0;
                // Starts after the opening brace; the closing one ends the list.
                const std::vector<std::string> elements = splitArguments(path, 1, '}', &braceEnd);
                const std::string where = rel + ":" + std::to_string(lineAt(src, at));
                // Begins with one pattern, the base, even when that is empty. Each element then
                // multiplies the patterns by its alternatives: {"item", x ? "boost" : "charges",
                // id} grows from one pattern to two, item.boost.* and item.charges.*. Starting
                // from an empty list would leave nothing to multiply.
                std::vector<Pattern> patterns = {base};
                for (const std::string& element : elements) {
                    std::vector<Pattern> next;
                    for (const Pattern& p : patterns)
                        for (const std::string& key : keyAlternatives(element)) {
                            next.push_back(p);
                            next.back().push_back(key);
                        }
                    patterns = next;
                }
                for (const Pattern& p : patterns) scan.lookups.push_back({where, p});
            }
        }
        // A braced list that starts with a section of the file is a key path:
        // one read through another helper would escape the scan.
        static const std::regex keyPath("\\{\\s*\"([A-Za-z_]+)\"\\s*[,}]");
        const ValueMap& sections = settingsRoot().asValueMap();
        for (auto m = std::sregex_iterator(src.begin(), src.end(), keyPath); m != std::sregex_iterator();
             ++m) {
            const size_t at = static_cast<size_t>(m->position(0));
            // Braced lists that begin with some other word are ordinary code. Only a word that is
            // a top-level key of the settings marks a path.
            if (!sections.count((*m)[1].str())) continue;
            // The match starts at its brace, which lies strictly between the parentheses when a
            // known reader takes the list.
            const bool inCall = std::any_of(
                calls.begin(), calls.end(),
                [&](const std::pair<size_t, size_t>& c) { return c.first < at && at < c.second; });
            if (!inCall) scan.strays.push_back(rel + ":" + std::to_string(lineAt(src, at)) + ": " + m->str());
        }
    }
    return scan;
}

TEST(GameData, TheCheckedKeysCoverEveryLookUpInTheGamesSources) {
    const SourceScan scan = scanSources();
    for (const std::string& u : scan.unknownMaps)
        ADD_FAILURE() << u << ": a settings map in a variable; add what it holds to subMapBases()";
    for (const std::string& s : scan.strays)
        ADD_FAILURE() << s
                      << ": a key path read through a helper the scan does not know; add it to the readers";

    auto paths = [](const std::vector<KeyPath>& list) {
        std::vector<std::vector<std::string>> out;
        for (const KeyPath& k : list) out.push_back(split(k.path));
        return out;
    };
    // Both lists are split once here, as covers() goes through them for each look-up.
    const auto required = paths(requiredPaths()), optional = paths(optionalPaths());
    auto covers = [](const std::vector<std::vector<std::string>>& list, const Pattern& keys) {
        return std::any_of(list.begin(), list.end(),
                           [&](const std::vector<std::string>& path) { return coversPrefix(keys, path); });
    };
    std::set<std::string> seen;
    for (const Lookup& l : scan.lookups) {
        seen.insert(joined(l.keys));
        // A look-up counts as required as soon as it could reach one required path, even if it
        // fits optional ones too. Those that fit optional paths alone are let off the check
        // against the file.
        const bool mustExist = covers(required, l.keys);
        EXPECT_TRUE(mustExist || covers(optional, l.keys))
            << l.where << " reads " << joined(l.keys) << ", which requiredPaths() does not list";
        // A key the reader tests before use may be absent everywhere.
        if (mustExist) {
            EXPECT_TRUE(existsIn(settingsRoot(), l.keys))
                << l.where << " reads " << joined(l.keys) << ", which settings.plist does not hold";
        }
    }
    // The scan itself finds the look-ups of each form.
    for (const char* known :
         {"url.line_sticker", "url.store", "url.share_link", "trueEnding.credits", "record.heading*",
          "dialog.reincarnation_center2", "classes.*.*.name", "item.defense.1.price", "*.scenario"})
        EXPECT_TRUE(seen.count(known)) << "the scan found no look-up of " << known;
}

// The placeholders of a text, as the data formatter understands them; "?"
// for a '%' sequence it would leave literal.
std::string directives(const std::string& s) {
    // Reduces a text to one letter for each placeholder, in order: "%s x%d" gives "sd" and "%.1f"
    // gives "f". The integer forms all become d, as the width of the type makes no difference to
    // the comparison.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        const std::string rest = s.substr(i + 1);
        auto starts = [&](const char* p) { return rest.compare(0, std::strlen(p), p) == 0; };
        if (starts("%")) {
            // A doubled percent sign fills nothing and adds no letter; its second half is skipped
            // so that it does not start a sequence of its own.
            ++i;
        } else if (starts("s")) {
            out += 's';
            i += 1;
        } else if (starts("lld")) {
            out += 'd';
            i += 3;
        } else if (starts("ld")) {
            out += 'd';
            i += 2;
        } else if (starts("d")) {
            out += 'd';
            i += 1;
        } else if (starts("f") || starts("lf") || starts("Lf")) {
            out += 'f';
            i += starts("f") ? 1 : 2;
        } else if (rest.size() >= 3 && rest[0] == '.' && isdigit(static_cast<unsigned char>(rest[1]))) {
            // Reads the digits after the point. In ".1f" the f is found at index 2, and i moves on
            // by 3 to the end of the placeholder. Digits followed by anything else give a question
            // mark.
            size_t j = 1;
            while (j < rest.size() && isdigit(static_cast<unsigned char>(rest[j]))) ++j;
            if (j < rest.size() && rest[j] == 'f') {
                out += 'f';
                i += j + 1;
            } else {
                out += '?';
            }
        } else {
            // Also reached by a percent sign at the very end of a text, where nothing follows it.
            out += '?';
        }
    }
    return out;
}

// The letters are those of directives(), in the order in which the reader passes its arguments. A
// text fits when it equals one of the allowed strings as a whole.
struct Placeholders {
    std::string path;
    std::vector<std::string> allowed;  // a text that takes a value it does not show may drop it
};

std::vector<Placeholders> formatTexts() {
    std::vector<Placeholders> f = {
        {"dialog.movie", {"ds"}},
        {"dialog.movie_res", {"s"}},
        {"dialog.review", {"s", ""}},  // filled with an empty text
        {"classes.head_left", {"sds"}},
        {"classes.head_right", {"s"}},
        {"classes.dialog_text1", {"s"}},
        {"classes.dialog_text2", {"d"}},
        {"classes.dialog_text3", {"sds"}},
        {"classes.dialog_text4", {"ss"}},
        {"production.dialog_text1", {"s"}},
        {"production.dialog_text2", {"d"}},
        {"item.class.dialog_text1", {"s"}},
        {"item.class.dialog_text2", {"s"}},
        {"item.class.dialog_text3", {"ssf"}},
        {"item.boost.common_text", {"dd"}},
        {"item.boost.99.dialog_text", {"dsf"}},
        {"item.charges.dialog_text", {"sdsd"}},
        {"item.defense.1.dialog_text", {"d"}},
        {"shop.defense", {"d"}},
        {"shop.defense_limit", {"d"}},
    };
    // Boosts 1 to 3 take other arguments than 99, which has its own entry above.
    for (const char* id : {"1", "2", "3"})
        f.push_back({std::string("item.boost.") + id + ".dialog_text", {"sdfd"}});
    // Level 1 and production texts are formatted with a 0 they do not show.
    for (int c = 1; c <= 12; ++c) f.push_back({fmt("classes.%d.1.dialog_text", c), {"", "d"}});
    for (int level = 1; level <= 8; ++level)
        f.push_back({fmt("production.%d.dialog_text", level), {"", "d"}});
    return f;
}

void forEachText(const Value& v, const std::string& path,
                 const std::function<void(const std::string&, const std::string&)>& fn) {
    // Visits the texts of a tree depth first and hands each over with its dotted path. List
    // elements use their index, starting at 0, and numbers, booleans and empty values are passed
    // over.
    if (v.getType() == Type::STRING) {
        fn(path, v.asString());
    } else if (v.getType() == Type::MAP) {
        for (const auto& kv : v.asValueMap())
            forEachText(kv.second, path.empty() ? kv.first : path + "." + kv.first, fn);
    } else if (v.getType() == Type::VECTOR) {
        for (size_t i = 0; i < v.asValueVector().size(); ++i)
            forEachText(v.asValueVector()[i], path + "." + std::to_string(i), fn);
    }
}

TEST(GameData, FormatTextsCarryExactlyThePlaceholdersTheirReadersFill) {
    // Remembers which texts were compared with their placeholders, so that the walk below leaves
    // them out.
    std::set<std::string> formats;
    for (const Placeholders& p : formatTexts()) {
        formats.insert(p.path);
        // An absent text reads as empty and thus has no placeholders, which fails here unless an
        // empty string is allowed.
        const std::string got = directives(text(p.path));
        bool ok = false;
        for (const std::string& a : p.allowed) ok = ok || got == a;
        EXPECT_TRUE(ok) << p.path << " has placeholders \"" << got << "\": " << text(p.path);
    }
    // Every other text is shown as it is: a '%' there would be a typo.
    forEachText(settingsRoot(), "", [&](const std::string& path, const std::string& s) {
        if (formats.count(path)) return;
        EXPECT_EQ(s.find('%'), std::string::npos) << path << ": " << s;
    });
}

// Puts a comma wherever the digits still to come are a multiple of three. For 1234567 that is
// before the digits at index 1 and 4, giving 1,234,567; the test of i keeps a comma from leading.
// Meant for numbers that are not negative.
std::string grouped(long long n) {
    std::string d = std::to_string(n), out;
    for (size_t i = 0; i < d.size(); ++i) {
        if (i && (d.size() - i) % 3 == 0) out += ',';
        out += d[i];
    }
    return out;
}

// An absent text gives 0, as does one that does not start with a number.
long long decimal(const std::string& path) { return std::atoll(text(path).c_str()); }

// The class and shop dialogs format into fixed buffers (99 bytes of text for
// the class level and class item dialogs, 499 for the production dialog):
// with the largest arguments the data can give, every text must fit and
// every placeholder must be filled.
TEST(GameData, FormattedDialogTextsFitTheirBuffers) {
    engine::LogCapture quiet;
    const std::string unit = text("common.unit"), power = text("common.unit_power");
    // The limit counts bytes and not characters. A kana or kanji of three bytes in UTF-8 leaves
    // room for 33 of them in 99 bytes. A percent sign in the result means that an argument was not
    // filled in.
    auto fits = [&](const std::string& what, const std::string& out, size_t limit) {
        EXPECT_LE(out.size(), limit) << what << ": " << out;
        EXPECT_EQ(out.find('%'), std::string::npos) << what << ": " << out;
    };
    // The highest prices of the data stand in for the longest ones, since more digits also bring
    // more commas. All classes are gone through before the first text is formed.
    long long maxRelease = 0, maxItem = 0;
    for (int c = 1; c <= 12; ++c) {
        for (int level = 1; level <= 4; ++level)
            maxRelease = std::max(maxRelease, decimal(fmt("classes.%d.%d.release", c, level)));
        maxItem = std::max(maxItem, decimal(fmt("item.class.%d.release", c)));
    }
    for (int c = 1; c <= 12; ++c) {
        const std::string name1 = text(fmt("classes.%d.1.name", c));
        const std::string group = text(fmt("classes.%d.group", c));
        fits(fmt("classes.%d.1.dialog_text", c), formatText(text(fmt("classes.%d.1.dialog_text", c)), {0}),
             99);
        fits("classes.dialog_text1", formatText(text("classes.dialog_text1"), {grouped(maxRelease) + unit}),
             99);
        for (int level = 2; level <= 4; ++level) {
            const int mag = setting("classes.mag." + std::to_string(level))->asInt();
            fits(fmt("classes.dialog_text3 for class %d level %d", c, level),
                 formatText(text("classes.dialog_text3"), {name1, mag, power}), 99);
            const Value* u = setting(fmt("classes.%d.%d.unlock", c, level));
            // The unlock count is optional and counts as 0 when it is absent.
            const long long unlock = u ? u->asInt64() : 0;
            fits(fmt("classes.dialog_text4 for class %d level %d", c, level),
                 formatText(text("classes.dialog_text4"),
                            {name1, grouped(unlock) + text("common.class_unit")}),
                 99);
        }
        fits(fmt("item.class.dialog_text1 for class %d", c),
             formatText(text("item.class.dialog_text1"), {group}), 99);
        fits("item.class.dialog_text2",
             formatText(text("item.class.dialog_text2"), {grouped(maxItem) + unit}), 99);
        fits(fmt("item.class.dialog_text3 for class %d", c),
             formatText(text("item.class.dialog_text3"),
                        {group, power, setting("item.class.mag")->asDouble()}),
             99);
    }
    for (int level = 1; level <= 8; ++level) {
        fits(fmt("production.%d.dialog_text", level),
             formatText(text(fmt("production.%d.dialog_text", level)), {0}), 499);
        fits("production.dialog_text1",
             formatText(text("production.dialog_text1"),
                        {grouped(decimal(fmt("production.%d.release", level))) + unit}),
             499);
    }
    // The largest 32-bit integer, ten digits, bounds whatever count the dialog could be given.
    fits("production.dialog_text2", formatText(text("production.dialog_text2"), {2147483647}), 499);
    // The largest int64 value takes 19 digits and 6 commas, 25 characters.
    fits("dialog.movie",
         formatText(text("dialog.movie"), {setting("dialog.movie_gift")->asInt(), grouped(INT64_MAX)}), 507);
}

// Numbers that the rules and the tutorial depend on.
TEST(GameData, EconomyIsConsistentWithTheRulesThatDependOnIt) {
    // The first girl of the game costs 100; one class makes 100 per girl.
    EXPECT_EQ(text("classes.1.1.release"), "100");
    bool base100 = false;
    for (int c = 1; c <= 12; ++c)
        base100 = base100 || setting(fmt("classes.%d.fecundity", c))->asDouble() == 100;
    EXPECT_TRUE(base100);

    // Each class costs more and makes more than the one before it.
    for (int c = 2; c <= 12; ++c) {
        // The comparisons are strict, so two neighbouring classes may not share a price or a
        // production rate.
        EXPECT_GT(decimal(fmt("classes.%d.1.release", c)), decimal(fmt("classes.%d.1.release", c - 1)));
        EXPECT_GT(setting(fmt("classes.%d.fecundity", c))->asDouble(),
                  setting(fmt("classes.%d.fecundity", c - 1))->asDouble());
    }

    // The tutorial: 150 love, the first girl, 15 taps at production level 1,
    // then the first class's level 2 bought with love while owning one girl.
    const long long afterTaps = 150 - decimal("classes.1.1.release") + 15 * decimal("production.1.value");
    // With the first girl at 100, 50 of the 150 love are left, plus fifteen times the value of a
    // tap. A higher price for level 2 would leave the tutorial's player unable to buy it.
    EXPECT_LE(decimal("classes.1.2.release"), afterTaps);
    // At that moment one girl is owned, so the level may ask for one at most; no key means no
    // condition.
    const Value* unlock2 = setting("classes.1.2.unlock");
    EXPECT_LE(unlock2 ? unlock2->asInt() : 0, 1);

    // Level factors are shown as whole numbers and grow with the level.
    double previous = 1;
    for (int level = 2; level <= 4; ++level) {
        const double m = setting("classes.mag." + std::to_string(level))->asDouble();
        // The cast drops a fraction, so 2.5 would be compared with 2 and fail. The dialogs print
        // the factor through asInt(), which would show the wrong number.
        EXPECT_EQ(m, static_cast<double>(static_cast<long long>(m))) << "classes.mag." << level;
        // previous starts at 1, so level 2 already has to multiply by more than 1.
        EXPECT_GT(m, previous);
        previous = m;
    }

    // Buying a production item reveals the ones it skips: their tap counts rise.
    long long taps = 0, value = 0;
    for (int level = 1; level <= 8; ++level) {
        // value starts at 0, which makes the first level's value positive and each later one
        // larger than the last.
        EXPECT_GT(decimal(fmt("production.%d.value", level)), value);
        value = decimal(fmt("production.%d.value", level));
        const Value* u = setting(fmt("production.%d.unlock", level));
        // Levels outside 2 to 4 are not compared, and they leave the count reached so far
        // unchanged.
        if (level >= 2 && level <= 4 && u) {
            EXPECT_GT(u->asInt64(), taps);
            taps = u->asInt64();
        }
    }

    // A boost runs at least a second and multiplies.
    for (const char* id : {"1", "2", "3", "99"}) {
        const std::string b = std::string("item.boost.") + id;
        // Times 60 turns the time into seconds and the cast drops the rest: 0.02 gives 1.2 and
        // passes as 1, while 0.01 gives 0.6 and ends up as 0.
        EXPECT_GE(static_cast<long long>(setting(b + ".effect_time")->asDouble() * 60.0), 1) << b;
        EXPECT_GT(setting(b + ".effect_mag")->asDouble(), 1.0) << b;
    }
    EXPECT_GT(setting("item.class.mag")->asDouble(), 1.0);
    EXPECT_GE(setting("item.defense.1.limit")->asInt(), 1);
}

// Tells whether a line carries a command that takes its own time: AllFade, or an action from 5 to
// 13 on either character. The story test needs one of them where a veil has turned taps off.
bool isTimed(const Value& line) {
    if (member(line, "AllFade").getType() != Type::NONE) return true;
    for (const char* side : {"leftCharacter", "rightCharacter"}) {
        const Value* a = find(line, std::string(side) + ".actionId");
        if (a && a->asInt() >= 5 && a->asInt() <= 13) return true;
    }
    return false;
}

TEST(GameData, StoryScenesAreCompleteAndCanAlwaysBeTappedThrough) {
    std::set<std::string> images;
    for (int c = 1; c <= 12; ++c) {
        for (int n : {2, 4}) {
            const std::string where = fmt("scenario.%d.%d", c, n);
            const Value* script = setting(where);
            ASSERT_TRUE(script) << where;
            // The size of the map is used as the number of the last line. When each number from 1
            // to count is found, no place is left for a key of another form or for a gap.
            const size_t count = script->asValueMap().size();
            ASSERT_GE(count, 1u) << where;
            for (size_t i = 1; i <= count; ++i) {
                const std::string at = where + "." + std::to_string(i);
                const Value* line = find(*script, std::to_string(i));
                ASSERT_TRUE(line && line->getType() == Type::MAP)
                    << "lines must be numbered 1.." << count << ": " << at;
                // Only the last line ends the scene; a scene without an end runs into empty lines.
                EXPECT_EQ(member(*line, "finished").getType() == Type::BOOLEAN &&
                              member(*line, "finished").asBool(),
                          i == count)
                    << at;
                for (const char* side : {"leftCharacter", "rightCharacter"}) {
                    const Value& ch = member(*line, side);
                    // A side without an entry has no character on this line. One that is present
                    // must name its picture, which is collected for the check against the layout.
                    if (ch.isNull()) continue;
                    ASSERT_EQ(member(ch, "image").getType(), Type::STRING) << at << "." << side;
                    images.insert(member(ch, "image").asString());
                }
                // A veil without a timed command switches taps off for good.
                const Value& veil = member(*line, "onTextBoxFade");
                if (!veil.isNull()) {
                    const ValueMap& v = veil.asValueMap();
                    // With one of these three the veil gives the taps back by itself. A plain
                    // black or white does not, so the line then needs a timed command.
                    const bool freesTaps = v.count("blackFade") || v.count("whiteFade") || v.count("naishin");
                    // A veil with none of the known keys fails as well, which catches a misspelt
                    // one.
                    EXPECT_TRUE(v.count("black") || freesTaps || v.count("white")) << at;
                    if (!freesTaps) {
                        EXPECT_TRUE(isTimed(*line)) << at << " leaves taps off";
                    }
                }
                for (const char* key : {"playSeId", "playSeId2", "playLoopSeId", "stopSeId", "playBgmId"})
                    if (!member(*line, key).isNull()) {
                        EXPECT_EQ(member(*line, key).getType(), Type::INTEGER) << at << key;
                    }
            }
        }
    }
    // The pictures are children of the scenario layout, once it exists.
    if (fileExists("cocostudio/ScenarioLayer.json")) {
        // The layout is searched as plain text. The quotes around the name keep a picture from
        // being found as part of a longer name.
        const std::string layout = readFile("cocostudio/ScenarioLayer.json");
        for (const std::string& img : images)
            EXPECT_NE(layout.find("\"" + img + "\""), std::string::npos)
                << "ScenarioLayer.json has no " << img;
    }
}

// A cut-scene step that shows nothing keeps its number, so the same sequence
// plays again: every step up to the last must show a text.
void checkCutScene(const std::string& where, int steps, const std::set<int>& chatSteps) {
    // Steps are numbered from 1 to the last without a gap. chatSteps lists exactly those shown as
    // chat messages: one missing from the set fails just as one too many.
    for (int s = 1; s <= steps; ++s) {
        const std::string at = where + "." + std::to_string(s);
        const Value* step = setting(at);
        ASSERT_TRUE(step) << at;
        EXPECT_FALSE(member(*step, "content").asString().empty()) << at;
        // show01 decides first, so a step that has both keys counts as narration and not as a
        // chat. A step with neither shows nothing and fails the check below.
        const bool narration = !member(*step, "show01").isNull();
        const bool chat = !narration && member(*step, "show02").getType() == Type::MAP;
        EXPECT_TRUE(narration || chat) << at;
        EXPECT_EQ(chat, chatSteps.count(s) == 1)
            << at << (chat ? " is a chat message" : " is not a chat message");
    }
}

TEST(GameData, CutScenesHaveATextForEveryStepAndTheirChatsWhereTheyAreRead) {
    // Step 8 is not in the set, so the prologue has to return to narration between its first two
    // chat messages.
    checkCutScene("prologue.scenario", 24, {7, 9, 10, 11, 12, 13, 14, 15});
    checkCutScene("ending.scenario", 12, {4, 5, 6, 7, 8, 9, 10, 11});
    checkCutScene("trueEnding.scenario", 30, {});
}

// Accepts a file that starts with an ID3 tag or directly with a frame, whose first eleven bits are
// all set: 0xFF followed by 0xFB passes, as 0xFB & 0xE0 is 0xE0. The casts matter because char may
// be signed. The remainder of the file is not examined.
bool looksLikeMp3(const std::string& data) {
    if (data.size() < 4) return false;
    const auto b0 = static_cast<unsigned char>(data[0]), b1 = static_cast<unsigned char>(data[1]);
    return data.compare(0, 3, "ID3") == 0 || (b0 == 0xFF && (b1 & 0xE0) == 0xE0);
}

TEST(Sounds, EveryNumberThatTheGameOrAScenePlaysHasAFile) {
    const ValueMap sounds = engine::readPlist(res("sounds.plist"));
    ASSERT_FALSE(sounds.empty());
    // The numbers played apart from the scripts. The scripts add theirs below, and the set keeps a
    // number that several lines use from being checked again.
    std::set<int> numbers = {1, 2, 4, 20, 21, 22, 23, 24, 25, 26, 30};
    for (int c = 1; c <= 12; ++c)
        for (int n : {2, 4}) {
            const Value* script = setting(fmt("scenario.%d.%d", c, n));
            if (!script) continue;
            for (const auto& line : script->asValueMap())
                for (const char* key : {"playSeId", "playSeId2", "playLoopSeId", "stopSeId", "playBgmId"})
                    if (!member(line.second, key).isNull()) numbers.insert(member(line.second, key).asInt());
        }
    for (int n : numbers) {
        auto it = sounds.find(std::to_string(n));
        if (it == sounds.end()) {
            ADD_FAILURE() << "sounds.plist has no " << n;
            continue;
        }
        const std::string path = it->second.asString();
        EXPECT_TRUE(looksLikeMp3(readFile(path))) << n << " -> " << path;
    }
    // These files are checked by their path and need no number in sounds.plist.
    for (const char* path : {"sounds/bgm/op.mp3", "sounds/bgm/game.mp3", "sounds/bgm/end1.mp3",
                             "sounds/bgm/end2.mp3", "sounds/bgm/end3.mp3", "sounds/bgm/endroll.mp3",
                             "sounds/se/pirorin.mp3", "sounds/se/line.mp3", "sounds/se/chime.mp3"})
        EXPECT_TRUE(looksLikeMp3(readFile(path))) << path;
}

std::vector<std::string> loadedSheets() {
    // Gives 35 sheets: 12 class dialogs, 8 shared ones, 12 scenario sheets and 3 for the stages. A
    // sheet added to the game has to be added here, otherwise its frames count as missing.
    std::vector<std::string> s;
    for (int i = 1; i <= 12; ++i) s.push_back(fmt("cocostudio/classes/class_dialog%02d.plist", i));
    for (const char* n : {"cocostudio/classes/class_icon.plist", "cocostudio/classes/classes.plist",
                          "cocostudio/item/item_dialog.plist", "cocostudio/item/item_icon.plist",
                          "cocostudio/common/common.plist", "cocostudio/common/dialog.plist",
                          "cocostudio/common/head_foot.plist", "cocostudio/common/scenarioCommon.plist"})
        s.push_back(n);
    for (int i = 1; i <= 12; ++i) s.push_back(fmt("cocostudio/common/scenario%02d.plist", i));
    for (const char* n :
         {"cocostudio/stage/stage.plist", "cocostudio/stage/shop.plist", "cocostudio/stage/record.plist"})
        s.push_back(n);
    return s;
}

// "cocostudio/frames-used*.txt", the frames that the layouts use.
std::vector<std::string> layoutFrameLists() {
    std::vector<std::string> lists;
    // With the error code a missing directory gives an empty range and no exception, so the lists
    // are then simply empty.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(res("cocostudio"), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("frames-used", 0) == 0 && entry.path().extension() == ".txt")
            lists.push_back("cocostudio/" + name);
    }
    return lists;
}

// Every frame name the code and the layouts ask for.
std::vector<std::string> requiredFrames() {
    std::vector<std::string> f;
    for (int c = 1; c <= 12; ++c) {
        for (int lv = 1; lv <= 4; ++lv) {
            // The same class and level are written in different ways: class 3 at level 2 is
            // 03_lv02_on.png here and 03_lv2_on_icon.png for the icon, where the level has one
            // digit.
            f.push_back(fmt("%02d_lv%02d_on.png", c, lv));
            f.push_back(fmt("%02dchara_lv%02da.png", c, lv));
            f.push_back(fmt("%02dchara_lv%02db.png", c, lv));
            f.push_back(fmt("%02d_lv%d_on_icon.png", c, lv));
            // The level picks a letter, so class 3 at level 2 gives stage_lv03b.jpg.
            f.push_back(fmt("stage_lv%02d", c) + "abcd"[lv - 1] + ".jpg");
        }
        // The picture without a letter at the end exists for levels 3 and 4 only.
        for (int lv : {3, 4}) f.push_back(fmt("%02dchara_lv%02d.png", c, lv));
        f.push_back(fmt("%02ditem.png", c));
        f.push_back(fmt("%02d_item_on.png", c));
    }
    for (int j = 1; j <= 4; ++j) {
        for (const char* p : {"mein_upitem%02d.png", "mein_upitem%02da.png", "mein_upitem%02d_a.png",
                              "mein_upitem%02d_aa.png", "%02dupitem.png", "%02dupitem_a.png",
                              "upitem%02d_on.png", "upitem%02d_a_on.png"})
            f.push_back(fmt(p, j));
    }
    for (const char* n : {"mein_upitem00.png",  "home_tap.png",      "kabi_item.png",   "yajirushi2.png",
                          "mousou_maru.png",    "enemy00.png",       "enemy01.png",     "enemy_death00.png",
                          "lifegauge_waku.png", "lifegauge.png",     "hatena2.png",     "box_on.png",
                          "ed_clear.png",       "love_icon.png",     "no_chara.png",    "volume_on.png",
                          "volume_off.png",     "prologue_icon.png", "ending_icon.png", "ending2_icon.png",
                          "batch.png",          "skip_button.png",   "talk_bg.png"})
        f.push_back(n);
    // These names come from the settings. An absent path gives an empty name, which no sheet
    // holds, and so is reported too.
    for (const char* p : {"item.boost.1.path", "item.boost.2.path", "item.boost.3.path", "item.boost.99.path",
                          "item.charges.1.path", "item.charges.2.path", "item.charges.3.path",
                          "item.charges.4.path", "item.defense.1.path"})
        f.push_back(text(p));
    // The layouts' own frames, listed by their generator.
    for (const std::string& list : layoutFrameLists()) {
        std::istringstream used(readFile(list));
        std::string line;
        while (std::getline(used, line)) {
            // Cuts off a remark that starts with #. A line without one is kept whole, as substr
            // then runs to the end.
            line = line.substr(0, line.find('#'));
            std::istringstream tokens(line);
            std::string tok;
            while (tokens >> tok)
                if (tok.size() > 4 && (tok.compare(tok.size() - 4, 4, ".png") == 0 ||
                                       tok.compare(tok.size() - 4, 4, ".jpg") == 0))
                    f.push_back(tok);
        }
    }
    return f;
}

// All four numbers have to be read. A fraction such as 1.5 stops the scan at its point and fails.
// The outputs may be partly written by then, so they must not be used after a false.
bool parseRect(const std::string& s, int& x, int& y, int& w, int& h) {
    return std::sscanf(s.c_str(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h) == 4;
}

bool parseSize(const std::string& s, int& w, int& h) {
    return std::sscanf(s.c_str(), "{%d,%d}", &w, &h) == 2;
}

// Width and height from a PNG's header; false when it is not a PNG.
bool pngSize(const std::string& data, int& w, int& h) {
    // 24 bytes reach to the end of the height: 8 of signature, 4 of length, 4 of the name IHDR,
    // then 4 each for width and height.
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || data.compare(12, 4, "IHDR") != 0)
        return false;
    // PNG stores its numbers with the highest byte first: 00 00 04 70 is 4 x 256 + 112 = 1136.
    // Without the casts a byte from 0x80 up could be negative and spoil the sum.
    auto be = [&](size_t at) {
        return (static_cast<unsigned char>(data[at]) << 24) |
               (static_cast<unsigned char>(data[at + 1]) << 16) |
               (static_cast<unsigned char>(data[at + 2]) << 8) | static_cast<unsigned char>(data[at + 3]);
    };
    w = static_cast<int>(be(16));
    h = static_cast<int>(be(20));
    return true;
}

std::string dirOf(const std::string& rel) {
    // Keeps the slash, so a file name can be added directly: cocostudio/stage/shop.plist gives
    // cocostudio/stage/. A name without a directory gives an empty text.
    const size_t slash = rel.rfind('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash + 1);
}

TEST(SpriteSheets, EverySheetIsWellFormedAndEveryFrameTheGameNamesIsInOne) {
    std::map<std::string, std::string> owner;  // frame name -> sheet
    std::vector<std::string> sheets = loadedSheets();
    sheets.push_back("ccbResources/op_ed/prologue.plist");
    for (const std::string& sheet : sheets) {
        const ValueMap plist = engine::readPlist(res(sheet));
        ASSERT_FALSE(plist.empty()) << sheet;
        const Value root(plist);
        EXPECT_EQ(root.at("metadata").at("format").asInt(), 2) << sheet;
        int W = 0, H = 0, pw = 0, ph = 0;
        ASSERT_TRUE(parseSize(root.at("metadata").at("size").asString(), W, H)) << sheet;
        // The picture's name is relative to the sheet's own directory.
        const std::string page = dirOf(sheet) + root.at("metadata").at("textureFileName").asString();
        ASSERT_TRUE(pngSize(readFile(page), pw, ph)) << page;
        // Frame rectangles are given in pixels of the declared size, so a picture of another size
        // would shift what they cut out.
        EXPECT_EQ(pw, W) << page;
        EXPECT_EQ(ph, H) << page;
        ASSERT_EQ(root.at("frames").getType(), Type::MAP) << sheet;
        for (const auto& kv : root.at("frames").asValueMap()) {
            const std::string at = sheet + ": " + kv.first;
            int x, y, w, h, sw, sh;
            ASSERT_TRUE(parseRect(kv.second.at("frame").asString(), x, y, w, h)) << at;
            // The rectangle must have an area and lie completely within the page; touching the
            // right or bottom edge is allowed.
            EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= W && y + h <= H) << at;
            ASSERT_TRUE(parseSize(kv.second.at("sourceSize").asString(), sw, sh)) << at;
            // Frames are stored untrimmed: the source size equals the rectangle and the offset is
            // zero.
            EXPECT_TRUE(sw == w && sh == h) << at;
            EXPECT_EQ(kv.second.at("offset").asString(), "{0,0}") << at;
            EXPECT_EQ(kv.second.at("rotated").getType(), Type::BOOLEAN) << at;
            // The frame cache is shared: a second sheet with the name would replace the first.
            auto [it, fresh] = owner.emplace(kv.first, sheet);
            // emplace() leaves an existing entry alone, so it->second is the sheet that had the
            // name first and the message can show both.
            EXPECT_TRUE(fresh) << kv.first << " is in " << it->second << " and " << sheet;
        }
    }
    for (const std::string& frame : requiredFrames())
        EXPECT_TRUE(owner.count(frame)) << "no sheet has " << frame;

    // The engine's frame cache reads them the same way, as the loading scene does.
    engine::FileUtils::getInstance()->setSearchPaths({TEST_RESOURCES});
    auto* cache = engine::SpriteFrameCache::getInstance();
    // The cache is one instance for the whole program. Frames left by an earlier test would upset
    // the count compared below.
    cache->removeSpriteFrames();
    for (const std::string& sheet : sheets) EXPECT_TRUE(cache->addSpriteFramesWithFile(sheet)) << sheet;
    // owner has one entry per distinct name, so equal counts mean that the engine read the same
    // number of frames as the loop above.
    EXPECT_EQ(cache->getFrameCount(), owner.size());
    for (const std::string& frame : requiredFrames()) EXPECT_TRUE(cache->hasSpriteFrame(frame)) << frame;
    cache->removeSpriteFrames();
}

TEST(Pictures, LooseFilesTheCodeOpensByPathExist) {
    std::vector<std::string> files = {"splash_1136_h.png", "ccbResources/spacer.png", "twitter.png",
                                      "facebook.png", "line.png"};
    for (int c = 1; c <= 12; ++c)
        for (int lv = 1; lv <= 4; ++lv)
            files.push_back(fmt("ccbResources/classes/%02d_lv%02d_on.png", c, lv));
    for (const std::string& f : files) {
        int w = 0, h = 0;
        // The size is looked at only after the header was accepted, so a missing file fails on the
        // first condition.
        EXPECT_TRUE(pngSize(readFile(f), w, h) && w > 0 && h > 0) << f;
    }
}

std::vector<long> codePoints(const std::string& s) {
    std::vector<long> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The first byte gives the length of the character: below 0x80 one byte, 110 in the top
        // bits two, 1110 three, and anything else is taken as four.
        const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        long cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        // Each following byte adds six bits. For あ, E3 81 82, the steps are 3, 0xC1 and 0x3042.
        // The bound on i + k keeps a text that is cut off in mid-character from being read past
        // its end.
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Texts that the code writes itself onto labels.
const char* const kCodeTexts[] = {
    "カビ防止剤を使用しました！",
    "/秒",
    "所持数：",
    "残り\n",
    "防止剤使用",
    "被害なし",
    "回",
    "倍",
    "BGM",
    "SE",
    "+-,./0123456789",
    "00/00 00:00",
    "万億兆京垓𥝱穣溝澗正載極恒河沙阿僧祇那由他不可思議無量大数",
    "今日も一日お疲れ様でした！\nプルマベッチ達の様子を見てみましょう！",
    "カビが発生しています！\n退治しに行きましょう！！",
    "カビ防止剤で\nカビを防ぎました！",
    " !\"#$%&'()*+,-./:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~",
};

// Reads the number a font file states for itself, from the line that starts with "chars ". The
// blank matters, as it keeps the lines of the single glyphs from matching. Without such a line the
// result is -1, which equals no count.
int declaredGlyphs(const std::string& fnt) {
    std::istringstream in(fnt);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("chars ", 0) == 0) return std::atoi(line.c_str() + line.find("count=") + 6);
    return -1;
}

TEST(Fonts, HaveAGlyphForEveryCharacterOfTheTexts) {
    for (const char* rel : {"ccbResources/fonts/plumet.fnt", "ccbResources/fonts/plumetTalk.fnt"}) {
        const std::string fnt = readFile(rel);
        const auto font = engine::BMFontConfiguration::parse(fnt, res(rel));
        // A difference means that glyph lines were lost in parsing, share a code or do not match
        // the number stated.
        EXPECT_EQ(static_cast<int>(font->getGlyphCount()), declaredGlyphs(fnt)) << rel;
        ASSERT_EQ(font->getPages().count(0), 1u) << rel;
        int pw = 0, ph = 0;
        const std::string page = font->getPages().at(0);
        ASSERT_TRUE(pngSize(readFile(page), pw, ph)) << page;
        // Glyph rectangles refer to the stated page size, so the picture must have just that size.
        EXPECT_TRUE(pw == font->getScaleW() && ph == font->getScaleH()) << page;
        std::set<long> missing;
        // Gathers missing characters in a set and does not fail at once, so a character used in
        // many texts is named once for each font. A line break is not drawn and needs no glyph.
        auto check = [&](const std::string& s) {
            for (long cp : codePoints(s)) {
                if (cp == '\n') continue;
                const engine::BMFontGlyph* g = font->glyph(static_cast<uint32_t>(cp));
                if (!g) {
                    missing.insert(cp);
                    continue;
                }
                // A glyph that reaches beyond the page would be drawn cut off.
                EXPECT_TRUE(g->rect.getMaxX() <= font->getScaleW() && g->rect.getMaxY() <= font->getScaleH())
                    << rel << fmt(" U+%04X", static_cast<int>(cp));
            }
        };
        // Goes through all texts of the settings, including those that are paths or addresses and
        // never reach a label.
        forEachText(settingsRoot(), "", [&](const std::string&, const std::string& s) { check(s); });
        for (const char* t : kCodeTexts) check(t);
        std::string list;
        for (long cp : missing) list += fmt(" U+%04X", static_cast<int>(cp));
        EXPECT_TRUE(missing.empty()) << rel << " lacks" << list;
    }
    // Labels scale the game font by size / 40 and space lines 1.3 x 40 apart;
    // its glyphs are drawn at 32, so that the layouts' wrap widths hold a line.
    const auto plumet = engine::BMFontConfiguration::parse(readFile("ccbResources/fonts/plumet.fnt"),
                                                           res("ccbResources/fonts/plumet.fnt"));
    EXPECT_EQ(plumet->getFontSize(), 32.f);
    // 1.3 x 40 = 52.
    EXPECT_EQ(plumet->getLineHeight(), 52.f);
    // A missing glyph gives -1, which fails the comparison without a null being read.
    auto advance = [&](uint32_t cp) { return plumet->glyph(cp) ? plumet->glyph(cp)->xAdvance : -1.f; };
    EXPECT_EQ(advance(0x3042), 32.f);  // あ: full width
    EXPECT_EQ(advance('1'), 16.f);     // half width
    EXPECT_EQ(advance(0xFF1A), 16.f);  // ：, set at half width
}

}  // namespace
