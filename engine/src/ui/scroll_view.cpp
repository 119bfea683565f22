/*
 * Scrolls a larger inner container behind a clipping view by moving the container's position. On
 * the vertical axis minY() shows the top of the content and 0 the bottom; on the horizontal axis 0
 * shows the left and minX() the right. Children given to the view land in the container, while
 * touches, the view's own or offered by a descendant, reach the same press, move and release
 * handlers. Timed scrolls advance in update() and report through notify(); a press or a jump stops
 * them.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/scheduler.h"

namespace engine {
namespace ui {

Ref<ScrollView> ScrollView::create() { return createNode<ScrollView>(); }

ScrollView::ScrollView() {
    inner_ = Layout::create();
    // The range arithmetic treats the position as the container's lower-left corner, so the anchor
    // has to be zero.
    inner_->setAnchorPoint(Vec2::ZERO);
    // The qualified call matters: the view's own addChild forwards to inner_ and would add the
    // container to itself.
    Layout::addChild(inner_.get(), 0);
    setClippingEnabled(true);
    setTouchEnabled(true);
}

// ---- geometry ----

float ScrollView::minY() const { return getContentSize().height - inner_->getContentSize().height; }
// Zero when the content is as wide as the view, negative when it is wider: a view of 100 and
// content of 300 give -200.
float ScrollView::minX() const { return getContentSize().width - inner_->getContentSize().width; }

// Limits a position to the scrollable range. With minY() at -200, a y of 50 becomes 0 and a y of
// -250 becomes -200.
Vec2 ScrollView::clamp(const Vec2& p) const {
    // std::min/max return one of their arguments, so the ends are kept exactly.
    float x = std::min(std::max(p.x, minX()), 0.f);
    float y = std::min(std::max(p.y, minY()), 0.f);
    return Vec2(x, y);
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size& view = getContentSize();
    // The container is never made smaller than the view, which keeps minX() and minY() at or below
    // zero, as clamp() needs.
    Size s(std::max(size.width, view.width), std::max(size.height, view.height));
    inner_->setContentSize(s);
    // Top-left corner of the content at the view's top-left corner.
    inner_->setPosition(Vec2(0.f, minY()));
}

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    // A view that outgrows its content stretches the container; shrinking the view again does not
    // shrink it back. Either way the content returns to its top-left corner.
    if (inner_) setInnerContainerSize(inner_->getContentSize());
}

// Neither stops a running scroll nor reports an event.
void ScrollView::setInnerContainerPosition(const Vec2& position) { inner_->setPosition(clamp(position)); }

// ---- jumps ----

void ScrollView::jumpToTop() {
    // Without this the next update() would overwrite the new position. Jumps, unlike timed
    // scrolls, send no event.
    stopAutoScroll();
    inner_->setPosition(Vec2(inner_->getPositionX(), minY()));
}

void ScrollView::jumpToBottom() {
    stopAutoScroll();
    inner_->setPosition(Vec2(inner_->getPositionX(), 0.f));
}

void ScrollView::jumpToLeft() {
    stopAutoScroll();
    inner_->setPosition(Vec2(0.f, inner_->getPositionY()));
}

void ScrollView::jumpToRight() {
    stopAutoScroll();
    inner_->setPosition(Vec2(minX(), inner_->getPositionY()));
}

namespace {

float clampPercent(float p) {
    // NaN would pass through the comparisons below, so it becomes 0, and so do both infinities.
    if (!std::isfinite(p)) return 0.f;
    return std::min(std::max(p, 0.f), 100.f);
}

// 0 percent at `zeroEnd`, 100 at `fullEnd`; both ends exact.
float atPercent(float zeroEnd, float fullEnd, float percent) {
    if (percent <= 0.f) return zeroEnd;
    if (percent >= 100.f) return fullEnd;
    // For a vertical 25 percent with minY() at -200: -200 + 200 * 0.25 = -150.
    return zeroEnd + (fullEnd - zeroEnd) * (percent / 100.f);
}

}  // namespace

void ScrollView::jumpToPercentVertical(float percent) {
    stopAutoScroll();
    // The vertical scale starts at minY(), the top of the content; the horizontal one starts at 0,
    // the left edge.
    inner_->setPosition(Vec2(inner_->getPositionX(), atPercent(minY(), 0.f, clampPercent(percent))));
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    stopAutoScroll();
    inner_->setPosition(Vec2(atPercent(0.f, minX(), clampPercent(percent)), inner_->getPositionY()));
}

float ScrollView::getScrolledPercentVertical() const {
    float m = minY();
    // Content that fits has no range: it counts as 0 percent, and the division by zero is avoided.
    if (m >= 0.f) return 0.f;
    // Inverse of the jump: y = -150 with m = -200 gives (1 - 0.75) * 100 = 25.
    return (1.f - inner_->getPositionY() / m) * 100.f;
}

float ScrollView::getScrolledPercentHorizontal() const {
    float m = minX();
    if (m >= 0.f) return 0.f;
    return inner_->getPositionX() / m * 100.f;
}

// ---- scrolls over time ----

void ScrollView::scrollToTop(float time, bool attenuated) {
    startAutoScroll(Vec2(inner_->getPositionX(), minY()), time, attenuated);
}

void ScrollView::scrollToBottom(float time, bool attenuated) {
    startAutoScroll(Vec2(inner_->getPositionX(), 0.f), time, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated) {
    startAutoScroll(Vec2(inner_->getPositionX(), atPercent(minY(), 0.f, clampPercent(percent))), time,
                    attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated) {
    startAutoScroll(Vec2(atPercent(0.f, minX(), clampPercent(percent)), inner_->getPositionY()), time,
                    attenuated);
}

// Common start of the timed scrolls. It replaces a running one and begins at the present position,
// so a scroll can be redirected halfway.
void ScrollView::startAutoScroll(const Vec2& target, float time, bool attenuated) {
    stopAutoScroll();
    Vec2 to = clamp(target);
    // Written as a negated comparison so that NaN is caught too. Zero, negative and non-finite
    // times place the content at once, with the events of a finished scroll.
    if (!(time > 0.f) || !std::isfinite(time)) {
        inner_->setPosition(to);
        notify(EventType::SCROLLING);
        return;
    }
    autoStart_ = inner_->getPosition();
    autoTarget_ = to;
    autoTime_ = time;
    autoElapsed_ = 0;
    attenuated_ = attenuated;
    autoScrolling_ = true;
    scheduleUpdate();
}

void ScrollView::stopAutoScroll() {
    if (!autoScrolling_) return;
    autoScrolling_ = false;
    unscheduleUpdate();
}

void ScrollView::update(float dt) {
    if (!autoScrolling_) return;
    // Whole microseconds, as game time is counted, so that the end arrives on the step it is due.
    autoElapsed_ += static_cast<double>(secondsToMicros(dt));
    double total = static_cast<double>(secondsToMicros(autoTime_));
    if (autoElapsed_ >= total) {
        // The target is assigned, not computed, because notify() compares positions with == to
        // detect the ends.
        inner_->setPosition(autoTarget_);
        // Stopping comes before the event, so a new scroll begun by the handler is not cancelled
        // here.
        stopAutoScroll();
        notify(EventType::SCROLLING);
        return;
    }
    double t = autoElapsed_ / total;
    // Cubic ease-out, quick at first and slow at the end: at half time t = 1 - 0.125 = 0.875, so a
    // scroll from -200 to 0 stands at -25.
    if (attenuated_) t = 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t);
    Vec2 d = autoTarget_ - autoStart_;
    inner_->setPosition(
        Vec2(autoStart_.x + static_cast<float>(d.x * t), autoStart_.y + static_cast<float>(d.y * t)));
    notify(EventType::SCROLLING);
}

void ScrollView::notify(EventType type) {
    // The copy keeps the running handler alive if it replaces the view's callback.
    EventCallback cb = eventCallback_;
    if (!cb) return;
    cb(this, type);
    if (type != EventType::SCROLLING) return;
    // Content no taller than the view reports neither end, since its top and bottom would be the
    // same position.
    if (minY() < 0.f) {
        // Read after the first call, so a handler that moves the content decides which end is
        // reported.
        float y = inner_->getPositionY();
        if (y == minY()) cb(this, EventType::SCROLL_TO_TOP);
        if (y == 0.f) cb(this, EventType::SCROLL_TO_BOTTOM);
    }
}

// ---- dragging ----

void ScrollView::handlePress() {
    stopAutoScroll();
    dragging_ = false;
}

// Turns a moving touch into a drag once it has gone far enough. `claimer` is the descendant that
// owns the touch, or null when the view owns it.
void ScrollView::handleMove(Touch* touch, Widget* claimer) {
    if (direction_ == Direction::NONE) return;
    bool vertical = direction_ == Direction::VERTICAL || direction_ == Direction::BOTH;
    bool horizontal = direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH;
    if (!dragging_) {
        Vec2 off = touch->getLocation() - touch->getStartLocation();
        // With a threshold of 10, an offset of (6, 8) measures 10 when both directions scroll and
        // 8 when only vertical does; neither starts a drag, since the distance must exceed the
        // threshold.
        float dist = vertical && horizontal ? off.length() : (vertical ? std::fabs(off.y) : std::fabs(off.x));
        if (dist <= getScrollThreshold()) return;
        dragging_ = true;
        // The descendant loses its highlight, and its release will count as CANCELED instead of a
        // click.
        if (claimer) claimer->cancelTouchByScroll();
    }
    Vec2 delta = touch->getDelta();
    Vec2 p = inner_->getPosition();
    if (horizontal) p.x += delta.x;
    if (vertical) p.y += delta.y;
    Vec2 to = clamp(p);
    // At the end of the range a further pull changes nothing and sends no event.
    if (to == inner_->getPosition()) return;
    inner_->setPosition(to);
    notify(EventType::SCROLLING);
}

void ScrollView::handleRelease() { dragging_ = false; }

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    if (!Layout::onTouchBegan(touch, event)) return false;
    handlePress();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    handleMove(touch, nullptr);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    // The drag ends before the base class runs, so handlers called from there see a view at rest.
    handleRelease();
    Layout::onTouchEnded(touch, event);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    handleRelease();
    Layout::onTouchCancelled(touch, event);
}

// Receives touches claimed by a widget further down. They need no forwarding from here, because
// Widget::offerToAncestors() already visits all widget ancestors, nested scroll views included.
void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    switch (type) {
        case TouchEventType::BEGAN:
            handlePress();
            break;
        case TouchEventType::MOVED:
            handleMove(touch, sender);
            break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            handleRelease();
            break;
    }
}

// ---- children go to the inner container ----

void ScrollView::addChild(Node* child) { inner_->addChild(child); }
// Called on a ScrollView, the child functions speak of the content and do not show the container
// itself.
void ScrollView::addChild(Node* child, int localZOrder) { inner_->addChild(child, localZOrder); }
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    inner_->addChild(child, localZOrder, tag);
}
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    inner_->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // The container must stay attached, because the other methods go on using inner_.
    if (child == inner_.get()) {
        log("ScrollView: the inner container cannot be removed");
        return;
    }
    if (child && child->getParent() == inner_.get()) {
        inner_->removeChild(child, cleanup);
    } else {
        // Whatever is not content, a null child included, is left to the base class.
        Layout::removeChild(child, cleanup);
    }
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { inner_->removeAllChildrenWithCleanup(cleanup); }

Node* ScrollView::getChildByName(const std::string& name) const { return inner_->getChildByName(name); }
Node* ScrollView::getChildByTag(int tag) const { return inner_->getChildByTag(tag); }
const std::vector<Ref<Node>>& ScrollView::getChildren() const { return inner_->getChildren(); }
size_t ScrollView::getChildrenCount() const { return inner_->getChildrenCount(); }

}  // namespace ui
}  // namespace engine
