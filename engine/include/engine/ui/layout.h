// Layout (also called Panel): a widget that groups others. It can fill its
// content rectangle with a background colour (solid, with its own opacity)
// and a background picture, and can clip: children are then drawn, and
// touched, only inside its rectangle (a touch outside a clipping ancestor
// never reaches a child widget).
//
// A Layout is not touch-enabled unless asked; a touch-enabled one claims
// the touches that begin on it and swallows them (a modal dialog's backdrop).
// Its anchor defaults to the bottom-left corner.
#pragma once

#include <string>

#include "engine/ui/picture.h"
#include "engine/ui/widget.h"

namespace engine {
namespace ui {

class Layout : public Widget {
public:
    enum class BackGroundColorType { NONE, SOLID };

    static Ref<Layout> create();

    Layout();
    const char* getClassName() const override { return "Layout"; }

    void setBackGroundColorType(BackGroundColorType type) { bgType_ = type; }
    BackGroundColorType getBackGroundColorType() const { return bgType_; }
    // Setting a colour also makes the type SOLID.
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return bgColor_; }
    void setBackGroundColorOpacity(uint8_t opacity) { bgOpacity_ = opacity; }
    uint8_t getBackGroundColorOpacity() const { return bgOpacity_; }

    void setBackGroundImage(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const std::string& getBackGroundImageName() const { return bgImage_.name(); }
    void setBackGroundImageScale9Enabled(bool on);

    void setClippingEnabled(bool clipping) { clipping_ = clipping; }
    bool isClippingEnabled() const { return clipping_; }

    Node* getVirtualRenderer() const override { return bgImage_.renderer(); }

protected:
    bool isClippingContainer() const override { return clipping_; }
    void onSizeChanged() override;

private:
    BackGroundColorType bgType_ = BackGroundColorType::NONE;
    Color3B bgColor_;
    uint8_t bgOpacity_ = 255;
    Picture bgImage_;
    bool clipping_ = false;
};

using Panel = Layout;

}  // namespace ui
}  // namespace engine
