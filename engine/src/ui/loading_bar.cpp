/*
 * Shows a picture as a progress bar: the percentage and direction are stored, and getShownRect
 * turns them into the visible part of the widget's area.
 */
#include "engine/ui/loading_bar.h"

#include <cmath>

#include "engine/base/log.h"

namespace engine {
namespace ui {

Ref<LoadingBar> LoadingBar::create() { return createNode<LoadingBar>(); }

Ref<LoadingBar> LoadingBar::create(const std::string& name, TextureResType type, float percent) {
    Ref<LoadingBar> b = create();
    if (!b) return b;
    b->loadTexture(name, type);
    b->setPercent(percent);
    return b;
}

LoadingBar::LoadingBar() = default;

void LoadingBar::loadTexture(const std::string& name, TextureResType type) {
    picture_.load(name, type);
    updateContentSizeFromRenderer();
}

void LoadingBar::setPercent(float percent) {
    // NaN would slip through the clamp below, as both comparisons are false for it. Infinities are
    // refused too, and the old percentage stays.
    if (!std::isfinite(percent)) {
        log("LoadingBar: percent %f refused", static_cast<double>(percent));
        return;
    }
    percent_ = percent < 0.f ? 0.f : (percent > 100.f ? 100.f : percent);
}

void LoadingBar::setDirection(Direction d) { direction_ = d; }

Rect LoadingBar::getShownRect() const {
    const Size& s = getContentSize();
    // At 25 percent a bar 200 wide shows 50. With RIGHT the strip starts at x = 150, so it stays
    // against the right edge.
    float w = s.width * percent_ / 100.f;
    if (direction_ == Direction::RIGHT) return Rect(s.width - w, 0.f, w, s.height);
    return Rect(0.f, 0.f, w, s.height);
}

void LoadingBar::onSizeChanged() { picture_.fitTo(getContentSize()); }

}  // namespace ui
}  // namespace engine
