/*
 * Reads bitmap font descriptions in text form and decodes UTF-8 into code points. parse splits the
 * text into lines, each into a tag and key=value pairs, and fills the pages, glyphs and kernings
 * of a BMFontConfiguration. cache keeps parsed fonts by full path behind a mutex and hands them
 * out as shared read-only objects. The glyph and kerning lookups accept code points that the font
 * does not have.
 */
#include "engine/nodes/bmfont.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"

namespace engine {

namespace {

// Values stay text until a field is read, so each reader below decides what counts as a usable
// number. A repeated key keeps its last value.
struct Line {
    std::string tag;
    std::map<std::string, std::string> values;
};

// "tag key=value key="quoted value" ..."
Line splitLine(const std::string& text) {
    // For example, info face="My Font" size=32 gives the tag info, face My Font and size 32. A key
    // without = gets an empty value.
    Line line;
    size_t i = 0, n = text.size();
    auto skipSpace = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    };
    skipSpace();
    while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') line.tag += text[i++];
    while (true) {
        skipSpace();
        if (i >= n) break;
        std::string key;
        while (i < n && text[i] != '=' && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
            key += text[i++];
        std::string value;
        if (i < n && text[i] == '=') {
            ++i;
            if (i < n && text[i] == '"') {
                ++i;
                while (i < n && text[i] != '"') value += text[i++];
                // Steps over the closing quote; a quote left open takes the rest of the line.
                if (i < n) ++i;
            } else {
                while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') value += text[i++];
            }
        }
        // A value without a key, as in "=5", is dropped. Its characters are already consumed, so
        // the loop still moves on.
        if (!key.empty()) line.values[key] = value;
    }
    return line;
}

bool decimal(const Line& line, const char* key, double& out) {
    auto it = line.values.find(key);
    if (it == line.values.end() || it->second.empty()) return false;
    char* end = nullptr;
    // strtod reads the leading number, so "12px" gives 12. Text without a number, inf and nan are
    // refused, and out stays as it was.
    double v = std::strtod(it->second.c_str(), &end);
    if (end == it->second.c_str() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// A number beyond the float range would be inf as a float: as unusable as
// inf itself.
float number(const Line& line, const char* key, float fallback = 0.f) {
    double v = 0;
    if (!decimal(line, key, v) || std::fabs(v) > FLT_MAX) return fallback;
    return static_cast<float>(v);
}

int saturatedInt(long long v) {
    return static_cast<int>(std::min<long long>(std::max<long long>(v, INT_MIN), INT_MAX));
}

// An int field such as "page": the whole part, saturated at the int range
// ("page=88e8" is no page the font has, as it would be without the bound).
int whole(const Line& line, const char* key) {
    double v = 0;
    if (!decimal(line, key, v)) return 0;
    v = std::trunc(v);
    if (v <= INT_MIN) return INT_MIN;
    if (v >= INT_MAX) return INT_MAX;
    return static_cast<int>(v);
}

bool integer(const Line& line, const char* key, long long& out) {
    auto it = line.values.find(key);
    if (it == line.values.end() || it->second.empty()) return false;
    char* end = nullptr;
    // Stops at the first character that does not fit, so "65.9" gives 65. A number beyond the long
    // long range ends at its limit and does not wrap.
    long long v = std::strtoll(it->second.c_str(), &end, 10);
    if (end == it->second.c_str()) return false;
    out = v;
    return true;
}

// Order matters: for 65, 86 the upper half holds 65, which is a different key from 86, 65.
uint64_t pairKey(uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; }

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // The slash stays, so a file name can be appended directly. A path without one gives an empty
    // string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, std::shared_ptr<const BMFontConfiguration>>& cacheMap() {
    static auto* m = new std::map<std::string, std::shared_ptr<const BMFontConfiguration>>();
    return *m;
}

}  // namespace

// The result is never null: unknown tags are passed over, and missing or unusable numbers become
// 0.
std::shared_ptr<BMFontConfiguration> BMFontConfiguration::parse(const std::string& text,
                                                                const std::string& fntPath) {
    auto font = std::make_shared<BMFontConfiguration>();
    font->path_ = fntPath;
    const std::string dir = directoryOf(fntPath);
    size_t start = 0;
    int skipped = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        Line line = splitLine(text.substr(start, end - start));
        start = end + 1;
        if (line.tag == "info") {
            auto face = line.values.find("face");
            if (face != line.values.end()) font->face_ = face->second;
            // The sign is dropped, so a size of -32 gives 32.
            font->fontSize_ = std::fabs(number(line, "size"));
        } else if (line.tag == "common") {
            font->lineHeight_ = number(line, "lineHeight");
            font->base_ = number(line, "base");
            font->scaleW_ = number(line, "scaleW");
            font->scaleH_ = number(line, "scaleH");
        } else if (line.tag == "page") {
            long long id = 0;
            integer(line, "id", id);
            auto file = line.values.find("file");
            if (file != line.values.end() && !file->second.empty()) {
                const std::string& f = file->second;
                // A relative page file is looked up beside the font: for fonts/a.fnt, a_0.png
                // becomes fonts/a_0.png.
                font->pages_[saturatedInt(id)] = f[0] == '/' ? f : dir + f;
            }
        } else if (line.tag == "char") {
            long long id = 0;
            // Ids must be Unicode code points, which also makes the cast to 32 bits lossless.
            // Skipped lines are counted and logged once at the end.
            if (!integer(line, "id", id) || id < 0 || id > 0x10FFFF) {
                ++skipped;
                continue;
            }
            BMFontGlyph g;
            g.id = static_cast<uint32_t>(id);
            g.rect = Rect(number(line, "x"), number(line, "y"), std::fabs(number(line, "width")),
                          std::fabs(number(line, "height")));
            g.xOffset = number(line, "xoffset");
            g.yOffset = number(line, "yoffset");
            g.xAdvance = number(line, "xadvance");
            g.page = whole(line, "page");
            font->glyphs_[g.id] = g;
        } else if (line.tag == "kerning") {
            long long a = 0, b = 0;
            if (integer(line, "first", a) && integer(line, "second", b) && a >= 0 && b >= 0 &&
                a <= 0x10FFFF && b <= 0x10FFFF)
                font->kernings_[pairKey(uint32_t(a), uint32_t(b))] = number(line, "amount");
        }
    }
    if (skipped) log("BMFont %s: %d char lines without a valid id skipped", fntPath.c_str(), skipped);
    return font;
}

std::shared_ptr<const BMFontConfiguration> BMFontConfiguration::cache(const std::string& fntFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fntFile);
    if (full.empty()) {
        log("BMFont: font file not found: %s", fntFile.c_str());
        return nullptr;
    }
    {
        // The lock ends with this block, because it is taken again below and a std::mutex must not
        // be locked twice by one thread. Reading and parsing run unlocked, so two threads may
        // parse the same font; the later store wins, and both results stay valid through their
        // shared_ptr.
        std::lock_guard<std::mutex> lock(cacheMutex());
        auto it = cacheMap().find(full);
        if (it != cacheMap().end()) return it->second;
    }
    std::string text = FileUtils::getInstance()->getStringFromFile(full);
    if (text.empty()) {
        log("BMFont: font file is empty: %s", fntFile.c_str());
        return nullptr;
    }
    std::shared_ptr<const BMFontConfiguration> font = parse(text, full);
    std::lock_guard<std::mutex> lock(cacheMutex());
    cacheMap()[full] = font;
    return font;
}

void BMFontConfiguration::purgeCache() {
    std::lock_guard<std::mutex> lock(cacheMutex());
    // Fonts still in use live on through their shared_ptr; the next cache call reads the file
    // again.
    cacheMap().clear();
}

const BMFontGlyph* BMFontConfiguration::glyph(uint32_t codePoint) const {
    auto it = glyphs_.find(codePoint);
    // Points into the font's own map, so it must not be used after the font is gone.
    return it == glyphs_.end() ? nullptr : &it->second;
}

float BMFontConfiguration::kerning(uint32_t first, uint32_t second) const {
    if (kernings_.empty()) return 0.f;
    auto it = kernings_.find(pairKey(first, second));
    return it == kernings_.end() ? 0.f : it->second;
}

std::u32string utf8ToCodePoints(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // A len of 0 marks a byte that cannot start a sequence. min is the smallest code point
        // that needs this many bytes.
        int len = 0;
        char32_t cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07, min = 0x10000;
        }
        // The whole sequence must fit in the text before its bytes are read. E2 82 AC then builds
        // up as 0x2, 0x82, 0x20AC.
        bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Refuses overlong forms, such as C0 80, which decodes to 0 but has min 0x80, as well as
        // surrogates and values past the Unicode range.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            // Moving on by a single byte lets decoding resume at the next valid start; C0 80 gives
            // two replacement characters.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

size_t utf16Length(const std::string& text) {
    size_t units = 0;
    // Each bad byte counts as one U+FFFD, in line with what utf8ToCodePoints returns.
    for (char32_t cp : utf8ToCodePoints(text)) units += static_cast<size_t>(utf16Units(cp));
    return units;
}

}  // namespace engine
