// Text labels: bitmap-font labels (BMFont ".fnt", bmfont.h) and TrueType
// labels (a font path and a size).
//
// Text is UTF-8. Letters are indexed in UTF-16 units, as the game counts
// them: a 4-byte character takes two indices (its sprite is at the first,
// the second is null). getLetter(i) is a Sprite child per visible glyph,
// placed where the glyph is drawn (anchor at its centre); it is null for a
// space, a line break, a glyph the font lacks and an index out of range.
// Letter sprites are made when first asked for (so `tree` lists only the
// letters that game code touched); a letter keeps its sprite, visibility,
// colour and actions through later layouts and strings for as long as its
// index still shows a glyph.
//
// Layout:
// - Lines are getLineHeight() apart (the font's line height unless set);
//   the text block is lines x line height high; each glyph's top is its
//   yoffset below its line's top; the pen moves by xadvance + kerning +
//   additional kerning.
// - Wrapping, when a wrap width is set (setWidth/setDimensions, or
//   setMaxLineWidth): a line breaks at the last space before the glyph that
//   would pass the width; a word with no space to break at breaks between
//   letters; CJK characters break between any two letters, keeping the
//   Japanese line-start and line-end rules: no line begins with a closing
//   mark (。、！？」）…), ー, ～ or a small kana, none ends with an opening
//   mark (「『（…), half-width forms alike. A closing mark that would pass
//   the width hangs just past it (one mark); otherwise the letter before
//   goes to the next line with it. Only a run of bound letters wider than
//   the whole line breaks against the rules. Spaces at a break stay at the
//   end of the line. "\n" always breaks. getWrapBreaks() tells where.
// - Content width: the width given with setWidth/setDimensions, else the
//   longest line (its last glyph's right edge). Content height: the height
//   given with setDimensions, else the text block's height.
// - Horizontal alignment places each line within the content width;
//   vertical alignment places the block within a given height (top,
//   centre, bottom).
// - Colour and opacity cascade to the letters (setTextColor and setColor
//   both tint the label).
// - A TrueType label is measured headless with a fixed advance of the font
//   size per character and a line height of the font size; its letters are
//   size x size squares.
// - A missing font file gives an empty label with one log line; a missing
//   glyph is skipped (no advance), with one log line per label.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/nodes/bmfont.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/node.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    enum class LabelType { BMFONT, TTF, NONE };

    // An empty label without a font.
    static Ref<Label> create();
    static Ref<Label> createWithBMFont(const std::string& fntFile, const std::string& text,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                       const Vec2& imageOffset = Vec2::ZERO);
    static Ref<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                    const Size& dimensions = Size::ZERO,
                                    TextHAlignment hAlignment = TextHAlignment::LEFT,
                                    TextVAlignment vAlignment = TextVAlignment::TOP);

    Label();
    const char* getClassName() const override { return "Label"; }
    std::string getDescriptionText() const override { return text_; }

    // ---- font ----
    // False (one log line, label left empty of glyphs) when the file is missing.
    bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return fontFile_; }
    // Headless TrueType: the path is kept, not read.
    void setTTFFont(const std::string& fontFile, float fontSize);
    const std::string& getFontFilePath() const { return fontFile_; }
    float getFontSize() const { return fontSize_; }
    LabelType getLabelType() const { return type_; }
    const BMFontConfiguration* getFontConfiguration() const { return font_.get(); }

    // ---- text ----
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // In UTF-16 units.
    int getStringLength() const;
    int getStringNumLines() const;
    // Where each line that the wrap started begins (UTF-16 index of its first
    // letter), in order; a line break of the text itself is not one. Empty
    // without a wrap width.
    const std::vector<int>& getWrapBreaks() const { return wrapBreaks_; }
    Sprite* getLetter(int index);

    // ---- layout ----
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    // Wrap width that is also the content width (0: none).
    void setWidth(float width);
    float getWidth() const { return width_; }
    // Fixed height (0: the text's own); the vertical alignment applies within it.
    void setHeight(float height);
    float getHeight() const { return height_; }
    void setDimensions(float width, float height);
    Size getDimensions() const { return Size(width_, height_); }
    // Wrap width that does not fix the content width (0: none). Every
    // setter lays the text out again at once, so sizes are always current.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }

    // Negative or non-finite values are refused with a log line.
    void setLineHeight(float height);
    float getLineHeight() const;
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return additionalKerning_; }

    // ---- colour ----
    // Tints the text: the rgb becomes the node colour; the alpha is only kept.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }

    // Glyphs missing from the font in the current text (UTF-16 index of each).
    const std::vector<int>& getMissingGlyphIndices() const { return missing_; }

    // ---- for a renderer (read-only) ----
    // Where the glyph at a UTF-16 index is drawn: its rectangle in its font
    // page (BMFont: top-left origin, pixels), the page id, and its centre and
    // size in the label's content space. False when nothing is drawn there.
    struct GlyphQuad {
        Rect pageRect;
        int page = 0;
        Vec2 center;
        Size size;
    };
    bool getGlyphQuad(int index, GlyphQuad* out) const {
        if (index < 0 || size_t(index) >= placed_.size() || !placed_[size_t(index)].visible) return false;
        const Placed& p = placed_[size_t(index)];
        *out = GlyphQuad{p.rect, p.page, p.center, p.size};
        return true;
    }
    // The letter sprite getLetter made for an index and that is still a
    // child of this label, or null; never makes one.
    Sprite* getMadeLetter(int index) const {
        if (index < 0 || size_t(index) >= letters_.size() || !letters_[size_t(index)]) return nullptr;
        Sprite* s = letters_[size_t(index)].get();
        return s->getParent() == this ? s : nullptr;
    }

protected:
    ~Label() override;

private:
    struct Placed {
        bool visible = false;  // a glyph is drawn at this index
        Rect rect;             // in the page
        int page = 0;
        Vec2 center;  // in the label's content space
        Size size;
    };
    void layout();
    std::string pageFile(int page) const;

    LabelType type_ = LabelType::NONE;
    std::string fontFile_;
    std::shared_ptr<const BMFontConfiguration> font_;
    Vec2 imageOffset_;
    float fontSize_ = 0.f;
    std::string text_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    float width_ = 0.f;
    float height_ = 0.f;
    float maxLineWidth_ = 0.f;
    float lineHeight_ = -1.f;  // < 0: the font's
    float additionalKerning_ = 0.f;
    Color4B textColor_ = Color4B::WHITE;
    int numLines_ = 0;
    bool loggedMissingGlyph_ = false;
    std::vector<Placed> placed_;        // by UTF-16 index
    std::vector<Ref<Sprite>> letters_;  // made on demand by getLetter, by UTF-16 index
    std::vector<int> missing_;
    std::vector<int> wrapBreaks_;
};

}  // namespace engine
