/*
 * Stores a label's text, font, alignment and size settings for later use. The two font setters
 * share one file field and mark the kind of font in type_, so the latest call decides which kind
 * the label has. The factories make a node, apply the font and layout settings, and set the text
 * last.
 */
#include "engine/label.h"

// Placeholder bodies so that dependants link; the layout follows.
namespace engine {

// With cascading on, a colour or opacity set on the label also reaches its child nodes.
Label::Label() { setCascadeColorEnabled(true); setCascadeOpacityEnabled(true); }
Label::~Label() = default;
Ref<Label> Label::create() { return createNode<Label>(); }
Ref<Label> Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                                   int maxLineWidth, const Vec2& imageOffset) {
    Ref<Label> l = create();
    l->setBMFontFilePath(fntFile, imageOffset);
    l->setAlignment(h);
    // Callers give the limit as a whole number, while the field holds a float.
    l->setMaxLineWidth(static_cast<float>(maxLineWidth));
    l->setString(text);
    return l;
}
Ref<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    Ref<Label> l = create();
    l->setTTFFont(fontFile, fontSize);
    l->setDimensions(dimensions.width, dimensions.height);
    l->setAlignment(h, v);
    l->setString(text);
    return l;
}
bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset) {
    // Replaces a TTF path set earlier, because both kinds of font use this field.
    fontFile_ = fntFile;
    imageOffset_ = imageOffset;
    type_ = LabelType::BMFONT;
    return false;
}
void Label::setTTFFont(const std::string& fontFile, float fontSize) {
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    type_ = LabelType::TTF;
}
void Label::setString(const std::string& text) { text_ = text; }
// Takes its count from utf16Length, so the two agree on what one unit of text is.
int Label::getStringLength() const { return static_cast<int>(utf16Length(text_)); }
int Label::getStringNumLines() const { return numLines_; }
Sprite* Label::getLetter(int) { return nullptr; }
// Leaves the vertical alignment as it was; the overload with two arguments sets both.
void Label::setAlignment(TextHAlignment h) { hAlign_ = h; }
void Label::setAlignment(TextHAlignment h, TextVAlignment v) { hAlign_ = h; vAlign_ = v; }
void Label::setHorizontalAlignment(TextHAlignment h) { hAlign_ = h; }
void Label::setVerticalAlignment(TextVAlignment v) { vAlign_ = v; }
void Label::setWidth(float w) { width_ = w; }
void Label::setHeight(float h) { height_ = h; }
void Label::setDimensions(float w, float h) { width_ = w; height_ = h; }
void Label::setMaxLineWidth(float w) { maxLineWidth_ = w; }
void Label::setLineHeight(float h) { lineHeight_ = h; }
float Label::getLineHeight() const { return lineHeight_; }
void Label::setAdditionalKerning(float s) { additionalKerning_ = s; }
void Label::setTextColor(const Color4B& c) { textColor_ = c; }
void Label::layout() {}
std::string Label::pageFile(int) const { return std::string(); }

}  // namespace engine
