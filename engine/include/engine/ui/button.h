// Button: a widget with three pictures (normal, pressed, disabled) and an
// optional title text. It is touch-enabled from the start.
//
// The picture shown: pressed while a claimed touch is over it (it is
// highlighted); disabled while it is not enabled or not bright; otherwise
// normal. A look whose picture was never loaded falls back to the normal one.
// Touch phases and claiming: widget.h.
//
// Until a size is set its content size is the normal picture's size; once a
// size is set the pictures are fitted to it. The title is a TrueType label
// centred on the button; describe() shows the title text.
#pragma once

#include <string>

#include "engine/nodes/label.h"
#include "engine/ui/picture.h"
#include "engine/ui/widget.h"

namespace engine {
namespace ui {

class Button : public Widget {
public:
    static Ref<Button> create();
    // Empty names load nothing for that look.
    static Ref<Button> create(const std::string& normal, const std::string& pressed = std::string(),
                              const std::string& disabled = std::string(),
                              TextureResType type = TextureResType::LOCAL);

    Button();
    const char* getClassName() const override { return "Button"; }
    std::string getDescriptionText() const override;

    // Empty names leave that look as it is.
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const std::string& getNormalTextureName() const { return normal_.name(); }
    const std::string& getPressedTextureName() const { return pressed_.name(); }
    const std::string& getDisabledTextureName() const { return disabled_.name(); }

    void setScale9Enabled(bool on);
    bool isScale9Enabled() const { return normal_.isScale9Enabled(); }
    void setCapInsets(const Rect& insets);

    // Which look is shown now.
    enum class Look { NORMAL, PRESSED, DISABLED };
    Look getShownLook() const;
    // The name of the picture shown now ("" when none).
    const std::string& getShownTextureName() const;

    // ---- title ----
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& font);
    const std::string& getTitleFontName() const { return titleFont_; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return titleFontSize_; }
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const { return titleColor_; }
    // Null until a title is set.
    Label* getTitleRenderer() const { return title_.get(); }

    Node* getVirtualRenderer() const override;
    Size getVirtualRendererSize() const override { return normal_.originalSize(); }

protected:
    void onPressStateChanged() override;
    void onSizeChanged() override;

private:
    const Picture& shownPicture() const;
    void ensureTitle();

    Picture normal_, pressed_, disabled_;
    Ref<Label> title_;
    std::string titleFont_;
    float titleFontSize_ = 14.f;
    Color3B titleColor_;
};

}  // namespace ui
}  // namespace engine
