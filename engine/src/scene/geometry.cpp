/*
 * Defines the shared geometry and colour constants and the affine arithmetic that nodes use to
 * move between coordinate spaces. A transform maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty), and
 * composing, inverting and boxing all follow that layout.
 */
#include "engine/scene/geometry.h"

#include <algorithm>

#include "engine/base/log.h"

namespace engine {

const Vec2 Vec2::ZERO(0.f, 0.f);
// Anchors are fractions of a node's size with y pointing up, so (0, 1) is the top left corner.
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT(0.f, 0.f);
const Vec2 Vec2::ANCHOR_TOP_LEFT(0.f, 1.f);
const Vec2 Vec2::ANCHOR_TOP_RIGHT(1.f, 1.f);
const Vec2 Vec2::ANCHOR_BOTTOM_RIGHT(1.f, 0.f);
const Vec2 Vec2::ANCHOR_MIDDLE_TOP(0.5f, 1.f);
const Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM(0.5f, 0.f);
const Vec2 Vec2::ANCHOR_MIDDLE_LEFT(0.f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_RIGHT(1.f, 0.5f);
const Size Size::ZERO(0.f, 0.f);
const Rect Rect::ZERO(0.f, 0.f, 0.f, 0.f);
const AffineTransform AffineTransform::IDENTITY{};

const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::RED(255, 0, 0);
const Color3B Color3B::GREEN(0, 255, 0);
const Color3B Color3B::BLUE(0, 0, 255);
const Color3B Color3B::YELLOW(255, 255, 0);
const Color3B Color3B::GRAY(166, 166, 166);
const Color4B Color4B::WHITE(255, 255, 255, 255);
const Color4B Color4B::BLACK(0, 0, 0, 255);

// Applies f first and this transform second. If this scales by 2 and shifts x by 10, and f shifts
// x by 3, the combined tx is 2*3 + 10 = 16.
AffineTransform AffineTransform::after(const AffineTransform& f) const {
    AffineTransform r;
    r.a = a * f.a + c * f.b;
    r.b = b * f.a + d * f.b;
    r.c = a * f.c + c * f.d;
    r.d = b * f.c + d * f.d;
    r.tx = a * f.tx + c * f.ty + tx;
    r.ty = b * f.tx + d * f.ty + ty;
    return r;
}

AffineTransform AffineTransform::inverted() const {
    // Double precision keeps round trips through deep trees close.
    double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    // Dividing by such a determinant would spread infinities or NaN into later coordinates.
    if (det == 0.0 || !std::isfinite(det)) {
        log("AffineTransform: singular transform (zero scale?), using identity");
        return IDENTITY;
    }
    double inv = 1.0 / det;
    AffineTransform r;
    r.a = static_cast<float>(d * inv);
    r.b = static_cast<float>(-b * inv);
    r.c = static_cast<float>(-c * inv);
    r.d = static_cast<float>(a * inv);
    // For scale 2 and tx 10, det is 4 and tx becomes -2*10/4 = -5, so x = 16 maps back to 8 - 5 =
    // 3.
    r.tx = static_cast<float>((static_cast<double>(c) * ty - static_cast<double>(d) * tx) * inv);
    r.ty = static_cast<float>((static_cast<double>(b) * tx - static_cast<double>(a) * ty) * inv);
    return r;
}

Rect AffineTransform::applyToRect(const Rect& rect) const {
    Vec2 p[4] = {apply(Vec2(rect.getMinX(), rect.getMinY())), apply(Vec2(rect.getMaxX(), rect.getMinY())),
                 apply(Vec2(rect.getMinX(), rect.getMaxY())), apply(Vec2(rect.getMaxX(), rect.getMaxY()))};
    // Rotation or a negative scale can make any corner the extreme one, so all four are compared.
    // A 4x2 rectangle turned by 90 degrees gives a 2x4 box.
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
