// Text labels as widgets.
//
// Text: a TrueType label (font path, size, text, colour). Until a size is
// set its content size is the label's; a set size becomes the label's text
// area (wrap width and height) with the chosen alignments.
//
// TextBMFont: a bitmap-font label (a ".fnt" file and a text); its content
// size is the label's. A missing font leaves an empty label (label.h).
//
// Both are not touch-enabled by default; describe() shows their text.
#pragma once

#include <string>

#include "engine/nodes/label.h"
#include "engine/ui/widget.h"

namespace engine {
namespace ui {

class Text : public Widget {
public:
    static Ref<Text> create();
    static Ref<Text> create(const std::string& text, const std::string& fontName, float fontSize);

    Text();
    const char* getClassName() const override { return "Text"; }
    std::string getDescriptionText() const override { return label_->getString(); }

    void setString(const std::string& text);
    const std::string& getString() const { return label_->getString(); }
    // In UTF-16 units.
    int getStringLength() const { return label_->getStringLength(); }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return label_->getTextColor(); }
    void setTextHorizontalAlignment(TextHAlignment h);
    TextHAlignment getTextHorizontalAlignment() const { return label_->getHorizontalAlignment(); }
    void setTextVerticalAlignment(TextVAlignment v);
    TextVAlignment getTextVerticalAlignment() const { return label_->getVerticalAlignment(); }
    // Zero: the text's own size.
    void setTextAreaSize(const Size& size);
    Size getTextAreaSize() const { return label_->getDimensions(); }

    Label* getLabel() const { return label_.get(); }
    Node* getVirtualRenderer() const override { return label_.get(); }
    Size getVirtualRendererSize() const override { return label_->getContentSize(); }

protected:
    void onSizeChanged() override;

private:
    Ref<Label> label_;
    std::string fontName_;
    float fontSize_ = 10.f;
};

class TextBMFont : public Widget {
public:
    static Ref<TextBMFont> create();
    static Ref<TextBMFont> create(const std::string& text, const std::string& fntFile);

    TextBMFont();
    const char* getClassName() const override { return "TextBMFont"; }
    std::string getDescriptionText() const override { return label_->getString(); }

    void setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return fntFile_; }
    void setString(const std::string& text);
    const std::string& getString() const { return label_->getString(); }
    int getStringLength() const { return label_->getStringLength(); }

    Label* getLabel() const { return label_.get(); }
    Node* getVirtualRenderer() const override { return label_.get(); }
    Size getVirtualRendererSize() const override { return label_->getContentSize(); }

protected:
    void onSizeChanged() override;

private:
    Ref<Label> label_;
    std::string fntFile_;
};

}  // namespace ui
}  // namespace engine
