// A nine-slice sprite: a picture cut into a 3 x 3 grid by its cap insets,
// stretched to any size so that the corners keep their size, the edges
// stretch along one axis and the centre along both.
//
// Cap insets are the centre rectangle in the picture's own pixels, origin at
// the picture's top-left (x, y, width, height): insets (34, 28, 2, 2) on a
// 70 x 58 picture leave left 34, top 28, right 34 and bottom 28. A zero
// rectangle means the middle third of each side. Insets that do not fit the
// picture are clamped to it.
//
// The preferred size is the content size (setContentSize and
// setPreferredSize are the same); it starts as the picture's original size.
// Missing frames and files behave as for Sprite: an empty picture, one log
// line.
#pragma once

#include <array>
#include <string>

#include "engine/nodes/sprite.h"
#include "engine/scene/node.h"

namespace engine {

class Scale9Sprite : public Node {
public:
    static Ref<Scale9Sprite> create();
    static Ref<Scale9Sprite> create(const std::string& pictureFile);
    static Ref<Scale9Sprite> create(const std::string& pictureFile, const Rect& capInsets);
    static Ref<Scale9Sprite> createWithSpriteFrameName(const std::string& frameName);
    static Ref<Scale9Sprite> createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets);
    static Ref<Scale9Sprite> createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);

    Scale9Sprite();
    const char* getClassName() const override { return "Scale9Sprite"; }

    // Change the picture; the preferred size becomes the new picture's size
    // unless keepSize.
    void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO, bool keepSize = false);
    void setSpriteFrame(const std::string& frameName, const Rect& capInsets = Rect::ZERO,
                        bool keepSize = false);
    void setTexture(const std::string& pictureFile, const Rect& capInsets = Rect::ZERO,
                    bool keepSize = false);
    SpriteFrame* getSpriteFrame() const { return picture_->getSpriteFrame(); }
    std::string getSpriteFrameName() const { return picture_->getSpriteFrameName(); }
    const std::string& getTextureFilename() const { return picture_->getTextureFilename(); }
    // The picture as a plain sprite (not a child; shares this node's frame).
    Sprite* getSprite() const { return picture_.get(); }
    // The picture's untrimmed size.
    Size getOriginalSize() const;

    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets_; }
    // Insets resolved against the picture (zero rectangle and clamping applied).
    float getInsetLeft() const;
    float getInsetTop() const;
    float getInsetRight() const;
    float getInsetBottom() const;
    void setInsetLeft(float v);
    void setInsetTop(float v);
    void setInsetRight(float v);
    void setInsetBottom(float v);

    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }

    // The nine source rectangles in picture pixels (top-left origin), row by
    // row from the top: [0] top-left ... [8] bottom-right; and where each is
    // drawn inside the content size (bottom-left origin, same order).
    void getSlices(std::array<Rect, 9>& source, std::array<Rect, 9>& dest) const;

private:
    Rect resolvedInsets() const;  // x, y, w, h of the centre, clamped
    void setInsetsFromSides(float left, float top, float right, float bottom);

    Ref<Sprite> picture_;
    Rect capInsets_;
};

}  // namespace engine
