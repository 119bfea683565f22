/*
 * Gives the font interface bodies with fixed answers: the lookups return null or zero, and parse
 * returns a default-built configuration without reading its arguments.
 */
#include "engine/bmfont.h"

// Placeholder bodies so that dependants link; the parser follows.
namespace engine {

std::shared_ptr<const BMFontConfiguration> BMFontConfiguration::cache(const std::string&) { return nullptr; }
void BMFontConfiguration::purgeCache() {}
std::shared_ptr<BMFontConfiguration> BMFontConfiguration::parse(const std::string&, const std::string&) {
    return std::make_shared<BMFontConfiguration>();
}
const BMFontGlyph* BMFontConfiguration::glyph(uint32_t) const { return nullptr; }
float BMFontConfiguration::kerning(uint32_t, uint32_t) const { return 0.f; }
// Turns one byte into one element, so "abc" gives three.
std::u32string utf8ToCodePoints(const std::string& text) { return std::u32string(text.begin(), text.end()); }
size_t utf16Length(const std::string& text) { return text.size(); }

}  // namespace engine
