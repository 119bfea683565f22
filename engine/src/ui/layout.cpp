/*
 * Provides a container widget with an optional background colour and a background picture that is
 * refitted whenever the size changes.
 */
#include "engine/ui/layout.h"

namespace engine {
namespace ui {

Ref<Layout> Layout::create() { return createNode<Layout>(); }

Layout::Layout() {
    setAnchorPoint(Vec2::ZERO);
    ignoreContentAdaptWithSize(false);
}

void Layout::setBackGroundColor(const Color3B& color) {
    bgColor_ = color;
    // Choosing a colour also switches the fill to solid, so callers need no separate call for the
    // type.
    bgType_ = BackGroundColorType::SOLID;
}

void Layout::setBackGroundImage(const std::string& name, TextureResType type) {
    bgImage_.load(name, type);
    bgImage_.fitTo(getContentSize());
}

void Layout::setBackGroundImageScale9Enabled(bool on) {
    bgImage_.setScale9Enabled(on);
    bgImage_.fitTo(getContentSize());
}

void Layout::onSizeChanged() { bgImage_.fitTo(getContentSize()); }

}  // namespace ui
}  // namespace engine
