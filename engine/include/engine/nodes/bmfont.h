// Bitmap fonts in the BMFont text format (".fnt").
//
// The file is lines of a tag followed by key=value pairs (values may be
// quoted): "info" (face, size), "common" (lineHeight, base, scaleW, scaleH,
// pages), "page" (id, file), "chars" (count), "char" (id, x, y, width,
// height, xoffset, yoffset, xadvance, page), "kernings" (count) and
// "kerning" (first, second, amount). Character ids are Unicode code points
// (4-byte characters included). Unknown tags and keys are ignored; a "char"
// line without an id is skipped with a log line. Page files are resolved
// relative to the font file's folder.
//
// Numbers beyond the float range count as missing (0), int fields such as a
// page take the whole part saturated at the int range.
//
// Fonts are parsed once and shared (BMFontConfiguration::cache); a missing or
// empty file gives null and one log line.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/geometry.h"

namespace engine {

struct BMFontGlyph {
    uint32_t id = 0;
    Rect rect;  // in the page, top-left origin, pixels
    float xOffset = 0.f;
    float yOffset = 0.f;  // from the line's top down to the glyph's top
    float xAdvance = 0.f;
    int page = 0;
};

class BMFontConfiguration {
public:
    // Parsed and cached by resolved path; null (one log line) when missing or empty.
    static std::shared_ptr<const BMFontConfiguration> cache(const std::string& fntFile);
    static void purgeCache();
    // Parses text; `fntPath` locates the page files. Never null.
    static std::shared_ptr<BMFontConfiguration> parse(const std::string& text, const std::string& fntPath);

    const BMFontGlyph* glyph(uint32_t codePoint) const;
    // Kerning amount between two code points (0 when none).
    float kerning(uint32_t first, uint32_t second) const;

    const std::string& getPath() const { return path_; }
    const std::string& getFace() const { return face_; }
    float getFontSize() const { return fontSize_; }
    float getLineHeight() const { return lineHeight_; }
    float getBase() const { return base_; }
    float getScaleW() const { return scaleW_; }
    float getScaleH() const { return scaleH_; }
    // Page files by page id.
    const std::map<int, std::string>& getPages() const { return pages_; }
    size_t getGlyphCount() const { return glyphs_.size(); }

private:
    std::string path_;
    std::string face_;
    float fontSize_ = 0.f;
    float lineHeight_ = 0.f;
    float base_ = 0.f;
    float scaleW_ = 0.f;
    float scaleH_ = 0.f;
    std::map<int, std::string> pages_;
    std::unordered_map<uint32_t, BMFontGlyph> glyphs_;
    std::unordered_map<uint64_t, float> kernings_;
};

// UTF-8 to code points; an invalid byte becomes U+FFFD (one per bad byte).
std::u32string utf8ToCodePoints(const std::string& text);
// Number of UTF-16 units of a code point (1 or 2).
inline int utf16Units(char32_t cp) { return cp > 0xFFFF ? 2 : 1; }
// Number of UTF-16 units of a UTF-8 text.
size_t utf16Length(const std::string& text);

}  // namespace engine
