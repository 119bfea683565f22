// The view: the window's frame size in pixels and the design resolution the
// game lays itself out in.
//
// Rules:
// - The frame defaults to 640 x 1136 (the host sets it with --frame).
// - SHOW_ALL scales the design size by min(frame/design) on both axes and
//   letterboxes; the visible size is the design size, origin (0, 0).
// - FIXED_WIDTH scales by frame width / design width and changes the design
//   height to ceil(frame height / scale), so the design fills the frame.
// - FIXED_HEIGHT is the same with the axes swapped; EXACT_FIT stretches;
//   NO_BORDER scales by the larger factor and crops (visible size smaller).
// - A frame or design size that is not positive and finite is never divided
//   by: such a frame reads as the design size (or the default frame), such
//   a design resolution is refused with a log line.
#pragma once

#include <string>

#include "engine/base/ref.h"
#include "engine/scene/geometry.h"

namespace engine {

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

class GLView : public RefCounted {
public:
    static constexpr float kDefaultFrameWidth = 640.f;
    static constexpr float kDefaultFrameHeight = 1136.f;

    static Ref<GLView> create(const std::string& viewName);
    static Ref<GLView> createWithRect(const std::string& viewName, const Rect& rect,
                                      float frameZoomFactor = 1.f);

    explicit GLView(const std::string& viewName);

    const std::string& getViewName() const { return viewName_; }
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frameSize_; }
    float getFrameZoomFactor() const { return frameZoomFactor_; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // (0, 0) until set.
    Size getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    bool hasDesignResolution() const { return policy_ != ResolutionPolicy::UNKNOWN; }

    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Where the design area lands in the frame, in pixels.
    Rect getViewPortRect() const { return viewPort_; }

    bool isOpenGLReady() const { return true; }
    void end() {}

private:
    void update();

    std::string viewName_;
    Size frameSize_{kDefaultFrameWidth, kDefaultFrameHeight};
    float frameZoomFactor_ = 1.f;
    Size requestedDesign_;
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    Rect viewPort_;
};

}  // namespace engine
