/*
 * Shows one picture as a widget: loading it or switching scale9 mode updates the widget's size,
 * and a size change stretches the picture to fit.
 */
#include "engine/ui/image_view.h"

namespace engine {
namespace ui {

Ref<ImageView> ImageView::create() { return createNode<ImageView>(); }

Ref<ImageView> ImageView::create(const std::string& name, TextureResType type) {
    Ref<ImageView> v = create();
    if (v) v->loadTexture(name, type);
    return v;
}

ImageView::ImageView() = default;

void ImageView::loadTexture(const std::string& name, TextureResType type) {
    picture_.load(name, type);
    updateContentSizeFromRenderer();
}

void ImageView::setScale9Enabled(bool on) {
    picture_.setScale9Enabled(on);
    updateContentSizeFromRenderer();
}

void ImageView::setCapInsets(const Rect& insets) {
    picture_.setCapInsets(insets);
    // Insets don't alter the widget's size, so the picture is just fitted again.
    picture_.fitTo(getContentSize());
}

void ImageView::onSizeChanged() { picture_.fitTo(getContentSize()); }

}  // namespace ui
}  // namespace engine
