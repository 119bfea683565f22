// The picture of a widget: a sprite-frame name or a picture file shown by a
// Sprite, or by a Scale9Sprite when nine-slice scaling is on.
//
// Rules:
// - A name that cannot be found (no such frame in the shared sprite-frame
//   cache, no such file) gives an empty picture (0 x 0) and one log line per
//   name for the whole run, so a dialog opened again does not repeat it.
// - An empty name clears the picture.
// - fitTo(size) makes the picture cover a widget's content size: a sprite is
//   scaled, a nine-slice sprite takes the size as its preferred size. The
//   renderer sits at the centre of the widget (anchor 0.5, 0.5).
#pragma once

#include <string>

#include "engine/nodes/scale9_sprite.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/geometry.h"
#include "engine/scene/node.h"
#include "engine/ui/widget.h"

namespace engine {
namespace ui {

class Picture {
public:
    void load(const std::string& name, TextureResType type);
    void clear();
    const std::string& name() const { return name_; }
    TextureResType type() const { return type_; }
    // A name was given (whether or not it was found).
    bool isSet() const { return !name_.empty(); }
    // The name was found and something is shown.
    bool hasPicture() const { return found_; }

    void setScale9Enabled(bool on);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets_; }

    // The picture's own (untrimmed) size; zero when empty.
    Size originalSize() const;
    // Places the renderer to cover `size` (see above).
    void fitTo(const Size& size);
    // The Sprite or Scale9Sprite; null when empty.
    Node* renderer() const;
    Sprite* sprite() const { return sprite_.get(); }
    Scale9Sprite* scale9Sprite() const { return scale9Sprite_.get(); }

private:
    void rebuild();

    std::string name_;
    TextureResType type_ = TextureResType::LOCAL;
    bool found_ = false;
    bool scale9_ = false;
    Rect capInsets_;
    Ref<Sprite> sprite_;
    Ref<Scale9Sprite> scale9Sprite_;
};

// Whether a picture of that kind exists (a cached frame, or a file found by FileUtils).
bool pictureExists(const std::string& name, TextureResType type);

}  // namespace ui
}  // namespace engine
