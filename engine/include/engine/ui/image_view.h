// ImageView: a widget that shows one picture (a sprite-frame name or a file).
// Until a size is set its content size is the picture's size; once a size is
// set (setContentSize, or "size" in a layout) the picture is fitted to it.
// A missing picture leaves it empty (see picture.h).
#pragma once

#include <string>

#include "engine/ui/picture.h"
#include "engine/ui/widget.h"

namespace engine {
namespace ui {

class ImageView : public Widget {
public:
    static Ref<ImageView> create();
    static Ref<ImageView> create(const std::string& name, TextureResType type = TextureResType::LOCAL);

    ImageView();
    const char* getClassName() const override { return "ImageView"; }

    void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const std::string& getTextureName() const { return picture_.name(); }
    TextureResType getTextureType() const { return picture_.type(); }
    bool hasPicture() const { return picture_.hasPicture(); }

    void setScale9Enabled(bool on);
    bool isScale9Enabled() const { return picture_.isScale9Enabled(); }
    void setCapInsets(const Rect& insets);

    Node* getVirtualRenderer() const override { return picture_.renderer(); }
    Size getVirtualRendererSize() const override { return picture_.originalSize(); }

protected:
    void onSizeChanged() override;

private:
    Picture picture_;
};

}  // namespace ui
}  // namespace engine
