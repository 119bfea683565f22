/*
 * Gives a node touch handling, press states and a size that can follow its renderer. A listener
 * passes touches to the onTouch methods; a claimed touch is offered to the widget ancestors before
 * the widget's own callback hears of it, which lets a scrolling ancestor take it over. touchHeld_
 * spans the time from claim to release and guards the later phases.
 */
#include "engine/ui/widget.h"

#include <vector>

#include "engine/scene/director.h"

namespace engine {
namespace ui {

Ref<Widget> Widget::create() { return createNode<Widget>(); }

Widget::Widget() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

Widget::~Widget() {
    // The listener's callbacks point at this widget: drop it before it dangles.
    if (listener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
        // Someone else may still hold the listener, so its callbacks are emptied too.
        listener_->onTouchBegan = nullptr;
        listener_->onTouchMoved = nullptr;
        listener_->onTouchEnded = nullptr;
        listener_->onTouchCancelled = nullptr;
    }
}

// ---- touch switches ----

void Widget::registerListener() {
    if (!listener_) {
        listener_ = EventListenerTouchOneByOne::create();
        Widget* self = this;
        // Each callback keeps the widget alive: a handler may remove it.
        listener_->onTouchBegan = [self](Touch* t, Event* e) {
            Ref<Widget> keep(self);
            return self->onTouchBegan(t, e);
        };
        listener_->onTouchMoved = [self](Touch* t, Event* e) {
            Ref<Widget> keep(self);
            self->onTouchMoved(t, e);
        };
        listener_->onTouchEnded = [self](Touch* t, Event* e) {
            Ref<Widget> keep(self);
            self->onTouchEnded(t, e);
        };
        listener_->onTouchCancelled = [self](Touch* t, Event* e) {
            Ref<Widget> keep(self);
            self->onTouchCancelled(t, e);
        };
    }
    listener_->setSwallowTouches(swallow_);
    // onEnter() comes here again for a widget that may still be registered; the check prevents a
    // second registration.
    if (!listener_->isRegistered()) {
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(),
                                                                                              this);
    }
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (enabled) {
        registerListener();
        return;
    }
    // The listener object is kept and is registered again when touch is switched back on.
    if (listener_) Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
    if (touchHeld_) {
        // The listener is gone, so the release would never arrive: end the touch here.
        Ref<Widget> keep(this);
        // Cleared before the callback, so a handler that changes the touch switch cannot end the
        // same touch twice.
        touchHeld_ = false;
        setHighlighted(false);
        report(TouchEventType::CANCELED);
    }
}

void Widget::onEnter() {
    Node::onEnter();
    // The dispatcher may have been cleared (Director::reset) since the widget registered.
    if (touchEnabled_) registerListener();
}

void Widget::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Set directly, not through setHighlighted(), so that onPressStateChanged() runs once. A held
    // touch stays held and ends as CANCELED, because a disabled widget fails canClaimTouchAt().
    if (!enabled) highlighted_ = false;
    onPressStateChanged();
}

void Widget::setBright(bool bright) {
    if (bright == bright_) return;
    bright_ = bright;
    onPressStateChanged();
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    onPressStateChanged();
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

Widget::LookState Widget::lookState() const {
    // Pressed wins over not bright, but a disabled widget never looks pressed.
    if (highlighted_ && enabled_) return LookState::PRESSED;
    if (!enabled_ || !bright_) return LookState::DISABLED;
    return LookState::NORMAL;
}

// ---- hit testing ----

bool Widget::hitTest(const Vec2& worldPoint) const {
    // In node space the test is a plain rectangle from the origin, whatever the node's transform.
    Vec2 local = convertToNodeSpace(worldPoint);
    const Size& s = getContentSize();
    return Rect(0.f, 0.f, s.width, s.height).containsPoint(local);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (Node* p = getParent(); p; p = p->getParent()) {
        auto* w = dynamic_cast<Widget*>(p);
        // Content moved out of a clipping ancestor's area cannot be touched there, even where its
        // own rectangle contains the point.
        if (w && w->isClippingContainer() && !w->hitTest(worldPoint)) return false;
    }
    return true;
}

// Asked again on moves and at the release, so a widget hidden or disabled during the touch gets no
// click.
bool Widget::canClaimTouchAt(const Vec2& worldPoint) const {
    return touchEnabled_ && enabled_ && isVisibleWithAncestors() && hitTest(worldPoint) &&
           isClippingParentContainsPoint(worldPoint);
}

Widget* Widget::getWidgetParent() const {
    for (Node* p = getParent(); p; p = p->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(p)) return w;
    }
    return nullptr;
}

// ---- touch phases ----

void Widget::report(TouchEventType type) {
    TouchCallback cb = touchCallback_;  // the handler may replace itself
    if (cb) cb(this, type);
}

// Nearest ancestor first. The list is collected with references beforehand, since a handler may
// change the tree on the way.
void Widget::offerToAncestors(TouchEventType type, Touch* touch) {
    std::vector<Ref<Widget>> ancestors;
    for (Node* p = getParent(); p; p = p->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(p)) ancestors.emplace_back(w);
    }
    for (auto& w : ancestors) w->interceptTouchEvent(type, this, touch);
}

void Widget::interceptTouchEvent(TouchEventType, Widget*, Touch*) {}

// Called by an ancestor that starts to scroll. The touch stays held and moves are still reported,
// but the release can no longer click.
void Widget::cancelTouchByScroll() {
    if (!touchHeld_) return;
    cancelledByScroll_ = true;
    setHighlighted(false);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    Vec2 p = touch->getLocation();
    if (!canClaimTouchAt(p)) return false;
    touchBegan_ = p;
    // Set before anyone is told, because cancelTouchByScroll() has no effect without it.
    touchHeld_ = true;
    cancelledByScroll_ = false;
    setHighlighted(true);
    offerToAncestors(TouchEventType::BEGAN, touch);
    report(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (!touchHeld_) return;
    Vec2 p = touch->getLocation();
    touchMoved_ = p;
    // The highlight follows the finger out and back in, until a scroll takes the touch; from then
    // on it stays off.
    if (!cancelledByScroll_) setHighlighted(canClaimTouchAt(p));
    offerToAncestors(TouchEventType::MOVED, touch);
    report(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (!touchHeld_) return;
    Vec2 p = touch->getLocation();
    touchEnded_ = p;
    offerToAncestors(TouchEventType::ENDED, touch);
    // Evaluated after the ancestors had their turn and before the flag is reset, so a cancellation
    // from them still counts.
    bool inside = !cancelledByScroll_ && canClaimTouchAt(p);
    // The state is cleared before the callbacks, so a handler that disables touch does not cause a
    // CANCELED on top of this report.
    touchHeld_ = false;
    cancelledByScroll_ = false;
    setHighlighted(false);
    report(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
    if (inside) {
        ClickCallback click = clickCallback_;
        if (click) click(this);
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (!touchHeld_) return;
    touchEnded_ = touch->getLocation();
    offerToAncestors(TouchEventType::CANCELED, touch);
    touchHeld_ = false;
    cancelledByScroll_ = false;
    setHighlighted(false);
    report(TouchEventType::CANCELED);
}

// ---- size ----

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSize_ = ignore;
    if (ignore) updateContentSizeFromRenderer();
}

void Widget::setContentSize(const Size& size) {
    // A size set from outside becomes fixed and ends the adapting. adapting_ marks the widget's
    // own call, which would otherwise switch adapting off at the first measurement.
    if (!adapting_) ignoreSize_ = false;
    Node::setContentSize(size);
    onSizeChanged();
}

// Without an override, an adapting widget shrinks to zero.
Size Widget::getVirtualRendererSize() const { return Size::ZERO; }

void Widget::updateContentSizeFromRenderer() {
    if (!ignoreSize_) {
        // The size stays, but subclasses still have to fit their renderer to the changed content.
        onSizeChanged();
        return;
    }
    adapting_ = true;
    setContentSize(getVirtualRendererSize());
    adapting_ = false;
}

}  // namespace ui
}  // namespace engine
