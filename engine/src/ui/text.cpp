/*
 * Wraps a Label in a widget, once for TTF fonts and once for bitmap fonts. Setters that can change
 * the text's extent update the label first and then call updateContentSizeFromRenderer(), which
 * ends in onSizeChanged(), where the label is centred again.
 */
#include "engine/ui/text.h"

namespace engine {
namespace ui {

namespace {

// Lands in the middle of the widget only because both constructors give the label a centre anchor.
void centre(Label* label, const Size& s) { label->setPosition(Vec2(s.width * 0.5f, s.height * 0.5f)); }

}  // namespace

// ---- Text ----

Ref<Text> Text::create() { return createNode<Text>(); }

Ref<Text> Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    Ref<Text> t = create();
    if (!t) return t;
    // Stored directly, since setFontSize() below hands name and size to the label together and the
    // font is set once.
    t->fontName_ = fontName;
    t->setFontSize(fontSize);
    t->setString(text);
    return t;
}

Text::Text() {
    label_ = Label::createWithTTF("", fontName_, fontSize_);
    label_->setAnchorPoint(Vec2(0.5f, 0.5f));
}

void Text::setString(const std::string& text) {
    label_->setString(text);
    updateContentSizeFromRenderer();
}

void Text::setFontName(const std::string& fontName) {
    fontName_ = fontName;
    label_->setTTFFont(fontName_, fontSize_);
    updateContentSizeFromRenderer();
}

void Text::setFontSize(float size) {
    fontSize_ = size;
    label_->setTTFFont(fontName_, fontSize_);
    updateContentSizeFromRenderer();
}

void Text::setTextColor(const Color4B& color) { label_->setTextColor(color); }

void Text::setTextHorizontalAlignment(TextHAlignment h) { label_->setHorizontalAlignment(h); }

void Text::setTextVerticalAlignment(TextVAlignment v) { label_->setVerticalAlignment(v); }

void Text::setTextAreaSize(const Size& size) {
    label_->setDimensions(size.width, size.height);
    updateContentSizeFromRenderer();
}

void Text::onSizeChanged() {
    const Size& s = getContentSize();
    // A widget of fixed size passes that size to the label as its text area. One that adapts
    // leaves the label's dimensions alone, because its own size follows from the label.
    if (!isIgnoreContentAdaptWithSize() && label_->getDimensions() != s)
        label_->setDimensions(s.width, s.height);
    centre(label_.get(), s);
}

// ---- TextBMFont ----

Ref<TextBMFont> TextBMFont::create() { return createNode<TextBMFont>(); }

Ref<TextBMFont> TextBMFont::create(const std::string& text, const std::string& fntFile) {
    Ref<TextBMFont> t = create();
    if (!t) return t;
    // The font goes in before the text, so the last measurement covers both.
    t->setFntFile(fntFile);
    t->setString(text);
    return t;
}

TextBMFont::TextBMFont() {
    label_ = Label::create();
    label_->setAnchorPoint(Vec2(0.5f, 0.5f));
}

void TextBMFont::setFntFile(const std::string& fntFile) {
    fntFile_ = fntFile;
    label_->setBMFontFilePath(fntFile);
    updateContentSizeFromRenderer();
}

void TextBMFont::setString(const std::string& text) {
    label_->setString(text);
    updateContentSizeFromRenderer();
}

void TextBMFont::onSizeChanged() { centre(label_.get(), getContentSize()); }

}  // namespace ui
}  // namespace engine
