/*
 * Converts between design coordinates, whose y grows upward, and frame pixels, whose y grows
 * downward, from the view's viewport, scale and frame height.
 */
#include "engine/render/view_mapping.h"

namespace engine {
namespace render {

AffineTransform designToFrameTransform(const GLView& view) {
    const Rect vp = view.getViewPortRect();
    const float frameH = view.getFrameSize().height;
    AffineTransform t;
    t.a = view.getScaleX();
    t.b = 0.f;
    t.c = 0.f;
    // The negative scale turns y over: with frame height 720, scale 2 and viewport y 20, design y
    // 100 lands at 700 - 200 = 500.
    t.d = -view.getScaleY();
    // The viewport's y counts from the bottom of the frame.
    t.tx = vp.origin.x;
    t.ty = frameH - vp.origin.y;
    return t;
}

Vec2 designToFramePixel(const GLView& view, const Vec2& point) {
    return designToFrameTransform(view).apply(point);
}

Vec2 framePixelToDesign(const GLView& view, const Vec2& pixel) {
    const Rect vp = view.getViewPortRect();
    const float frameH = view.getFrameSize().height;
    const float sx = view.getScaleX(), sy = view.getScaleY();
    // Written as a negated test so that NaN also returns the zero point, and a zero scale never
    // divides.
    if (!(sx > 0.f) || !(sy > 0.f)) return Vec2();
    return Vec2((pixel.x - vp.origin.x) / sx, (frameH - pixel.y - vp.origin.y) / sy);
}

Rect designAreaInFramePixels(const GLView& view) {
    const Rect vp = view.getViewPortRect();
    const float frameH = view.getFrameSize().height;
    return Rect(vp.origin.x, frameH - vp.origin.y - vp.size.height, vp.size.width, vp.size.height);
}

}  // namespace render
}  // namespace engine
