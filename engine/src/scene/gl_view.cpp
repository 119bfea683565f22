/*
 * Fits a design resolution into the window frame. The frame size, the requested design size and
 * the policy are the inputs, and an accepted change to them ends in update(), which derives the
 * scales, the effective design size and the viewport. Both setters keep unusable sizes out, so
 * update() does not divide by zero.
 */
#include "engine/scene/gl_view.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"

namespace engine {

namespace {
// The finite test is needed because infinity would pass the comparison with zero.
bool usableSize(float w, float h) { return std::isfinite(w) && std::isfinite(h) && w > 0.f && h > 0.f; }
}  // namespace

Ref<GLView> GLView::create(const std::string& viewName) { return makeRef<GLView>(viewName); }

// Only the size of rect is used, and an unusable zoom factor leaves the default in place.
Ref<GLView> GLView::createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor) {
    Ref<GLView> view = makeRef<GLView>(viewName);
    if (std::isfinite(frameZoomFactor) && frameZoomFactor > 0.f) view->frameZoomFactor_ = frameZoomFactor;
    view->setFrameSize(rect.size.width, rect.size.height);
    return view;
}

GLView::GLView(const std::string& viewName) : viewName_(viewName) {
    viewPort_ = Rect(0.f, 0.f, frameSize_.width, frameSize_.height);
}

void GLView::setFrameSize(float width, float height) {
    if (usableSize(width, height)) {
        frameSize_ = Size(width, height);
    } else {
        // Never divide by an empty window: stand in the design size (or the default frame).
        Size fallback = usableSize(requestedDesign_.width, requestedDesign_.height)
                            ? requestedDesign_
                            : Size(kDefaultFrameWidth, kDefaultFrameHeight);
        log("GLView: frame size %gx%g is not usable; using %gx%g", static_cast<double>(width),
            static_cast<double>(height), static_cast<double>(fallback.width),
            static_cast<double>(fallback.height));
        frameSize_ = fallback;
    }
    update();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (!usableSize(width, height)) {
        log("GLView: design resolution %gx%g refused", static_cast<double>(width),
            static_cast<double>(height));
        return;
    }
    if (policy == ResolutionPolicy::UNKNOWN) {
        log("GLView: unknown resolution policy refused");
        return;
    }
    // The request is stored apart from designSize_, which update() may widen or heighten. Each
    // resize thus starts from the original numbers and rounding does not build up.
    requestedDesign_ = Size(width, height);
    policy_ = policy;
    update();
}

void GLView::update() {
    if (policy_ == ResolutionPolicy::UNKNOWN) {
        scaleX_ = scaleY_ = 1.f;
        viewPort_ = Rect(0.f, 0.f, frameSize_.width, frameSize_.height);
        return;
    }
    Size design = requestedDesign_;
    float sx = frameSize_.width / design.width;
    float sy = frameSize_.height / design.height;
    switch (policy_) {
        // For a 480x320 design in a 960x720 frame the scales are 2 and 2.25. Taking the smaller
        // gives a 960x640 viewport with bars of 40 above and below.
        case ResolutionPolicy::SHOW_ALL:
            sx = sy = std::min(sx, sy);
            break;
        // The same frame now takes 2.25, giving a 1080x720 viewport that starts at x = -60 and is
        // cropped at both sides.
        case ResolutionPolicy::NO_BORDER:
            sx = sy = std::max(sx, sy);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            sy = sx;
            // Rounding up keeps the design area from falling short of the frame. With a fixed
            // height of 320 in that frame, 960/2.25 = 426.67 becomes 427, and the viewport is
            // 960.75 wide.
            design.height = std::ceil(frameSize_.height / sy);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            sx = sy;
            design.width = std::ceil(frameSize_.width / sx);
            break;
        // Both scales stay independent, so the picture fills the frame but may be stretched.
        case ResolutionPolicy::EXACT_FIT:
        case ResolutionPolicy::UNKNOWN:
            break;
    }
    designSize_ = design;
    scaleX_ = sx;
    scaleY_ = sy;
    float vw = design.width * sx;
    float vh = design.height * sy;
    viewPort_ = Rect((frameSize_.width - vw) / 2.f, (frameSize_.height - vh) / 2.f, vw, vh);
}

Size GLView::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::UNKNOWN) return frameSize_;
    // Cropping hides part of the design: in the example above 426.67 of 480 units are visible,
    // starting at x = 26.67.
    if (policy_ == ResolutionPolicy::NO_BORDER)
        return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    return designSize_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        Size v = getVisibleSize();
        return Vec2((designSize_.width - v.width) / 2.f, (designSize_.height - v.height) / 2.f);
    }
    return Vec2();
}

}  // namespace engine
