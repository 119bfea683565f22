/*
 * Holds one picture for a widget, as a plain sprite or a scale9 sprite, from a frame or a file.
 * Loading and switching the mode both go through rebuild, which replaces the sprite. The new one
 * has no fitted size or position yet, so the owner fits it again afterwards with fitTo.
 */
#include "engine/ui/picture.h"

#include <set>
#include <utility>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/nodes/sprite_frame_cache.h"

namespace engine {
namespace ui {

namespace {

// Names already reported missing; game thread only.
std::set<std::pair<int, std::string>>& reportedMissing() {
    static std::set<std::pair<int, std::string>> names;
    return names;
}

void logMissingOnce(const std::string& name, TextureResType type) {
    bool frame = type == TextureResType::PLIST;
    // The insert fails for a pair already present, which keeps the log to one line per picture.
    // The kind is part of the key, so a frame and a file with the same name are reported
    // separately.
    if (!reportedMissing().emplace(frame ? 1 : 0, name).second) return;
    log("ui: %s \"%s\" not found; the picture stays empty", frame ? "sprite frame" : "picture file",
        name.c_str());
}

}  // namespace

bool pictureExists(const std::string& name, TextureResType type) {
    if (name.empty()) return false;
    // A frame counts as existing once it is in the sprite frame cache, so its sheet must be loaded
    // beforehand.
    if (type == TextureResType::PLIST) return SpriteFrameCache::getInstance()->hasSpriteFrame(name);
    return FileUtils::getInstance()->isFileExist(name);
}

void Picture::load(const std::string& name, TextureResType type) {
    name_ = name;
    type_ = type;
    rebuild();
}

void Picture::clear() { load(std::string(), TextureResType::LOCAL); }

void Picture::setScale9Enabled(bool on) {
    // Skips the rebuild when nothing changes, which also keeps the fitted size of the present
    // sprite.
    if (on == scale9_) return;
    scale9_ = on;
    rebuild();
}

void Picture::setCapInsets(const Rect& insets) {
    // Kept even without a scale9 sprite, because rebuild passes the insets on when it creates one.
    capInsets_ = insets;
    if (scale9Sprite_) scale9Sprite_->setCapInsets(insets);
}

void Picture::rebuild() {
    // Both are dropped first, so at most one sprite exists afterwards and a failed load leaves
    // nothing of the old picture.
    sprite_ = nullptr;
    scale9Sprite_ = nullptr;
    found_ = false;
    if (name_.empty()) return;
    if (!pictureExists(name_, type_)) {
        logMissingOnce(name_, type_);
        return;
    }
    found_ = true;
    bool frame = type_ == TextureResType::PLIST;
    if (scale9_) {
        scale9Sprite_ = frame ? Scale9Sprite::createWithSpriteFrameName(name_, capInsets_)
                              : Scale9Sprite::create(name_, capInsets_);
        if (scale9Sprite_) scale9Sprite_->setAnchorPoint(Vec2(0.5f, 0.5f));
    } else {
        sprite_ = frame ? Sprite::createWithSpriteFrameName(name_) : Sprite::create(name_);
        if (sprite_) sprite_->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    // Creation can still yield null after the existence check, so the flag follows the actual
    // sprite.
    found_ = renderer() != nullptr;
}

Size Picture::originalSize() const {
    if (sprite_) return sprite_->getContentSize();
    if (scale9Sprite_) return scale9Sprite_->getOriginalSize();
    return Size::ZERO;
}

void Picture::fitTo(const Size& size) {
    Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    if (sprite_) {
        Size own = sprite_->getContentSize();
        // A picture 50 wide fitted to 100 gets scale 2. A zero width would divide by zero, so the
        // scale stays 1.
        sprite_->setScaleX(own.width > 0.f ? size.width / own.width : 1.f);
        sprite_->setScaleY(own.height > 0.f ? size.height / own.height : 1.f);
        sprite_->setPosition(centre);
    } else if (scale9Sprite_) {
        // A scale9 sprite takes the size itself instead of a scale, which keeps its corners
        // undistorted.
        scale9Sprite_->setPreferredSize(size);
        scale9Sprite_->setPosition(centre);
    }
}

Node* Picture::renderer() const {
    if (sprite_) return sprite_.get();
    return scale9Sprite_.get();
}

}  // namespace ui
}  // namespace engine
