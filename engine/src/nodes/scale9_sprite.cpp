/*
 * Cuts a picture into nine pieces and maps them onto a node of any size, so that the corners keep
 * their size while the middle stretches. picture_ supplies the original size, and capInsets_
 * describes the centre piece in the picture's units, measured from its top left. resolvedInsets()
 * turns that into a valid rectangle, which the inset getters and getSlices() build on. Set the
 * picture before single insets, since those are converted with its current size.
 */
#include "engine/nodes/scale9_sprite.h"

#include <algorithm>

#include "engine/base/log.h"

namespace engine {

Scale9Sprite::Scale9Sprite() : picture_(Sprite::create()) { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Ref<Scale9Sprite> Scale9Sprite::create() { return createNode<Scale9Sprite>(); }

Ref<Scale9Sprite> Scale9Sprite::create(const std::string& pictureFile) {
    return create(pictureFile, Rect::ZERO);
}

Ref<Scale9Sprite> Scale9Sprite::create(const std::string& pictureFile, const Rect& capInsets) {
    Ref<Scale9Sprite> s = create();
    if (s) s->setTexture(pictureFile, capInsets);
    return s;
}

Ref<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return createWithSpriteFrameName(frameName, Rect::ZERO);
}

Ref<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& frameName,
                                                          const Rect& capInsets) {
    Ref<Scale9Sprite> s = create();
    if (s) s->setSpriteFrame(frameName, capInsets);
    return s;
}

Ref<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    Ref<Scale9Sprite> s = create();
    if (!s) return s;
    if (frame)
        s->setSpriteFrame(frame, capInsets);
    else
        log("Scale9Sprite::createWithSpriteFrame: null frame; the sprite is empty");
    return s;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets, bool keepSize) {
    if (!frame) {
        log("Scale9Sprite::setSpriteFrame: null frame ignored");
        return;
    }
    // The picture must change before getOriginalSize() is read below, or the node would take the
    // old picture's size.
    picture_->setSpriteFrame(frame);
    capInsets_ = capInsets;
    if (!keepSize) setContentSize(getOriginalSize());
}

void Scale9Sprite::setSpriteFrame(const std::string& frameName, const Rect& capInsets, bool keepSize) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    // A name the cache does not find leaves picture, insets and size as they were.
    if (f) setSpriteFrame(f, capInsets, keepSize);
}

void Scale9Sprite::setTexture(const std::string& pictureFile, const Rect& capInsets, bool keepSize) {
    picture_->setTexture(pictureFile);
    capInsets_ = capInsets;
    if (!keepSize) setContentSize(getOriginalSize());
}

Size Scale9Sprite::getOriginalSize() const { return picture_->getContentSize(); }

void Scale9Sprite::setCapInsets(const Rect& insets) { capInsets_ = insets; }

// An all-zero rectangle stands for the middle third: a picture of 90 by 60 gives (30, 20, 30, 20).
// Other values are clamped on each read and not when stored, so they adapt if the picture changes.
Rect Scale9Sprite::resolvedInsets() const {
    Size o = getOriginalSize();
    if (capInsets_.size.width == 0.f && capInsets_.size.height == 0.f && capInsets_.origin == Vec2::ZERO)
        return Rect(o.width / 3.f, o.height / 3.f, o.width / 3.f, o.height / 3.f);
    float x = std::min(std::max(capInsets_.origin.x, 0.f), o.width);
    float y = std::min(std::max(capInsets_.origin.y, 0.f), o.height);
    // Uses the clamped x, so the centre ends inside the picture: with width 90, x 80 and a stored
    // width of 30, w becomes 10.
    float w = std::min(std::max(capInsets_.size.width, 0.f), o.width - x);
    float h = std::min(std::max(capInsets_.size.height, 0.f), o.height - y);
    return Rect(x, y, w, h);
}

float Scale9Sprite::getInsetLeft() const { return resolvedInsets().origin.x; }
float Scale9Sprite::getInsetTop() const { return resolvedInsets().origin.y; }
float Scale9Sprite::getInsetRight() const {
    Rect r = resolvedInsets();
    return getOriginalSize().width - r.getMaxX();
}
float Scale9Sprite::getInsetBottom() const {
    Rect r = resolvedInsets();
    return getOriginalSize().height - r.getMaxY();
}

// Turns four margins into the centre rectangle: width 90 with left 20 and right 30 leaves 40.
// Margins that overlap give a negative size, which resolvedInsets() raises to 0.
void Scale9Sprite::setInsetsFromSides(float left, float top, float right, float bottom) {
    Size o = getOriginalSize();
    capInsets_ = Rect(left, top, o.width - left - right, o.height - top - bottom);
}

void Scale9Sprite::setInsetLeft(float v) {
    // The other three sides are read back resolved, so the default thirds become fixed values.
    // With a picture 90 wide, setInsetLeft(10) gives x 10 and width 50, and the right inset stays
    // 30.
    setInsetsFromSides(v, getInsetTop(), getInsetRight(), getInsetBottom());
}
void Scale9Sprite::setInsetTop(float v) {
    setInsetsFromSides(getInsetLeft(), v, getInsetRight(), getInsetBottom());
}
void Scale9Sprite::setInsetRight(float v) {
    setInsetsFromSides(getInsetLeft(), getInsetTop(), v, getInsetBottom());
}
void Scale9Sprite::setInsetBottom(float v) {
    setInsetsFromSides(getInsetLeft(), getInsetTop(), getInsetRight(), v);
}

// Fills both arrays row by row from the top left, so index 0 is the top left corner and 4 the
// centre. Source rectangles measure y from the top of the picture, destination ones from the
// bottom of the node.
void Scale9Sprite::getSlices(std::array<Rect, 9>& source, std::array<Rect, 9>& dest) const {
    Size o = getOriginalSize();
    Rect c = resolvedInsets();
    const float sx[4] = {0.f, c.getMinX(), c.getMaxX(), o.width};
    const float sy[4] = {0.f, c.getMinY(), c.getMaxY(), o.height};  // from the top

    Size s = getContentSize();
    float left = c.getMinX(), right = o.width - c.getMaxX();
    float top = c.getMinY(), bottom = o.height - c.getMaxY();
    // A size smaller than the two caps shrinks the caps in proportion.
    float kx = (left + right) > s.width && (left + right) > 0.f ? s.width / (left + right) : 1.f;
    float ky = (top + bottom) > s.height && (top + bottom) > 0.f ? s.height / (top + bottom) : 1.f;
    // With enough room the caps keep their size and the centre takes the rest: caps of 30 in a
    // width of 200 give the edges 0, 30, 170 and 200.
    const float dx[4] = {0.f, left * kx, s.width - right * kx, s.width};
    const float dyTop[4] = {0.f, top * ky, s.height - bottom * ky, s.height};  // from the top

    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            int k = row * 3 + col;
            source[k] = Rect(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            float h = dyTop[row + 1] - dyTop[row];
            // Flips y: in a node 100 high with a top cap of 20, the top row starts at y 80.
            dest[k] = Rect(dx[col], s.height - dyTop[row + 1], dx[col + 1] - dx[col], h);
        }
    }
}

}  // namespace engine
