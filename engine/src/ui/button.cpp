/*
 * Keeps three pictures and an optional title label for a button, and picks the picture to show
 * from lookState(). Pressed and disabled fall back to the normal picture when they have none of
 * their own. Size changes arrive in onSizeChanged, which refits the three pictures and recentres
 * the title. The title label is built on the first setTitleText; until then its font, size and
 * colour are just remembered.
 */
#include "engine/ui/button.h"

namespace engine {
namespace ui {

Ref<Button> Button::create() { return createNode<Button>(); }

Ref<Button> Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                           TextureResType type) {
    Ref<Button> b = create();
    if (b) b->loadTextures(normal, pressed, disabled, type);
    return b;
}

Button::Button() { setTouchEnabled(true); }

std::string Button::getDescriptionText() const { return getTitleText(); }

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    // An empty name leaves that slot's picture as it was. The size is updated once, after the
    // three slots are done.
    if (!normal.empty()) normal_.load(normal, type);
    if (!pressed.empty()) pressed_.load(pressed, type);
    if (!disabled.empty()) disabled_.load(disabled, type);
    updateContentSizeFromRenderer();
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
    normal_.load(name, type);
    updateContentSizeFromRenderer();
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) {
    pressed_.load(name, type);
    // The pressed picture is stretched to the button's present size, so loading it doesn't resize
    // the button.
    pressed_.fitTo(getContentSize());
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    disabled_.load(name, type);
    disabled_.fitTo(getContentSize());
}

void Button::setScale9Enabled(bool on) {
    normal_.setScale9Enabled(on);
    pressed_.setScale9Enabled(on);
    disabled_.setScale9Enabled(on);
    updateContentSizeFromRenderer();
}

void Button::setCapInsets(const Rect& insets) {
    normal_.setCapInsets(insets);
    pressed_.setCapInsets(insets);
    disabled_.setCapInsets(insets);
    // New insets leave the button's size alone, so the refit is called directly.
    onSizeChanged();
}

const Picture& Button::shownPicture() const {
    switch (lookState()) {
        case LookState::PRESSED:
            return pressed_.hasPicture() ? pressed_ : normal_;
        case LookState::DISABLED:
            return disabled_.hasPicture() ? disabled_ : normal_;
        case LookState::NORMAL:
            break;
    }
    return normal_;
}

// Reports the state, not the picture: a pressed button without a pressed picture gives
// Look::PRESSED here, while getShownTextureName gives the normal picture's name.
Button::Look Button::getShownLook() const {
    switch (lookState()) {
        case LookState::PRESSED:
            return Look::PRESSED;
        case LookState::DISABLED:
            return Look::DISABLED;
        case LookState::NORMAL:
            break;
    }
    return Look::NORMAL;
}

const std::string& Button::getShownTextureName() const { return shownPicture().name(); }

Node* Button::getVirtualRenderer() const { return shownPicture().renderer(); }

void Button::onPressStateChanged() {}

void Button::onSizeChanged() {
    const Size& s = getContentSize();
    normal_.fitTo(s);
    pressed_.fitTo(s);
    disabled_.fitTo(s);
    // A 200 by 80 button puts the title's centre at (100, 40).
    if (title_) title_->setPosition(Vec2(s.width * 0.5f, s.height * 0.5f));
}

// ---- title ----

void Button::ensureTitle() {
    // Makes the label once; later calls keep it. It can still be null afterwards, so callers test
    // title_ again.
    if (title_) return;
    title_ = Label::createWithTTF("", titleFont_, titleFontSize_);
    if (!title_) return;
    title_->setAnchorPoint(Vec2(0.5f, 0.5f));
    title_->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
    title_->setColor(titleColor_);
    const Size& s = getContentSize();
    title_->setPosition(Vec2(s.width * 0.5f, s.height * 0.5f));
}

void Button::setTitleText(const std::string& text) {
    ensureTitle();
    if (title_) title_->setString(text);
}

std::string Button::getTitleText() const { return title_ ? title_->getString() : std::string(); }

void Button::setTitleFontName(const std::string& font) {
    titleFont_ = font;
    // Without a label the stored font is enough, since ensureTitle passes it on when it builds
    // one.
    if (title_) title_->setTTFFont(titleFont_, titleFontSize_);
}

void Button::setTitleFontSize(float size) {
    titleFontSize_ = size;
    if (title_) title_->setTTFFont(titleFont_, titleFontSize_);
}

void Button::setTitleColor(const Color3B& color) {
    titleColor_ = color;
    if (title_) title_->setColor(color);
}

}  // namespace ui
}  // namespace engine
