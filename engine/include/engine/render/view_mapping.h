// Frame pixels and design points. A window reports the mouse in frame pixels
// with the origin at the top left and y growing downwards; the game works in
// design points with the origin at the bottom left. The view's resolution
// policy (gl_view.h) puts the design area on its viewport rectangle: show-all
// letterboxes it in the middle of the frame, fixed-width fills the frame's
// width and grows the design height to fill its height.
#pragma once

#include "engine/scene/geometry.h"
#include "engine/scene/gl_view.h"

namespace engine {
namespace render {

// A frame pixel (top-left origin) to design points. Points in a letterbox
// band fall outside 0..design size.
Vec2 framePixelToDesign(const GLView& view, const Vec2& pixel);
// Design points to a frame pixel (top-left origin).
Vec2 designToFramePixel(const GLView& view, const Vec2& point);
// The design area in frame pixels, top-left origin.
Rect designAreaInFramePixels(const GLView& view);
// Design (world) space to frame pixels, top-left origin, as one transform.
AffineTransform designToFrameTransform(const GLView& view);

}  // namespace render
}  // namespace engine
