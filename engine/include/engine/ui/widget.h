// Widgets: the nodes that layout files are made of (namespace engine::ui).
//
// A Widget is a Node with a name, a tag, and three switches that decide
// whether it answers touches:
// - touch-enabled: it has a scene-graph touch listener (eventdispatcher.h),
//   asked topmost first; a widget that claims a touch swallows it;
// - enabled: a disabled widget refuses touches and shows its disabled look;
// - bright: a widget that is not bright shows its disabled look (dimmed) but
//   still takes touches.
//
// A widget claims a touch that begins inside its bounds (the content
// rectangle, edges included, tested in world space) when it is visible with
// all its ancestors, enabled, touch-enabled, and the point lies inside every
// clipping ancestor (a scroll view). Opacity plays no part: an opacity-0
// widget still takes touches. A claimed touch reports, in this order:
//   BEGAN; MOVED for every move (the widget is highlighted while the touch is
//   over it); then ENDED when released over the widget while it could still
//   claim a touch there, or CANCELED when released outside it (or after it
//   was hidden or disabled), when the touch was cancelled, or when a scroll
//   view above it started scrolling with this touch (that touch can no
//   longer end on the widget).
// Click listeners are called after the touch listener's ENDED.
// A widget's anchor starts at its centre (0.5, 0.5); layouts and scroll
// views start at their bottom-left corner.
//
// Every touch phase is also offered to the widget ancestors
// (interceptTouchEvent), which is how a scroll view notices a drag that
// began on one of its buttons.
//
// Callbacks may remove or destroy the widget, replace its listeners or
// disable it: the widget stays alive until the callback returns.
//
// Pictures and texts of a widget (its renderers: sprites, nine-slice sprites,
// labels) are held outside the child list, so removeAllChildren() leaves the
// widget's look alone; getVirtualRenderer() gives the one shown, which draws
// in the widget's content space with the widget's displayed colour and
// opacity. Widgets cascade opacity and colour to their children.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/event_dispatcher.h"
#include "engine/scene/node.h"
#include "engine/scene/touch.h"

namespace engine {
namespace ui {

// Where a picture comes from: a file, or a frame of the shared sprite-frame cache.
enum class TextureResType { LOCAL, PLIST };

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TextureResType = ui::TextureResType;
    using TouchCallback = std::function<void(RefCounted* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(RefCounted* sender)>;

    static Ref<Widget> create();

    Widget();
    const char* getClassName() const override { return "Widget"; }

    // ---- touch switches ----
    // Adds or removes this widget's touch listener.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // Disabling cancels a touch the widget holds (it reports CANCELED at release).
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    virtual void setBright(bool bright);
    bool isBright() const { return bright_; }
    // Pressed: a claimed touch is over the widget.
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // Default true: a claimed touch goes no further.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }

    // ---- listeners ----
    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }

    // ---- hit testing ----
    // Whether a world point lies in the content rectangle (edges included).
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Whether every clipping ancestor contains the world point.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // All conditions for claiming a touch that begins at the world point.
    bool canClaimTouchAt(const Vec2& worldPoint) const;

    const Vec2& getTouchBeganPosition() const { return touchBegan_; }
    const Vec2& getTouchMovePosition() const { return touchMoved_; }
    const Vec2& getTouchEndPosition() const { return touchEnded_; }

    // The nearest ancestor that is a widget, or null.
    Widget* getWidgetParent() const;

    // ---- size and look ----
    // true (default for pictures and texts): the content size follows the
    // renderer's own size; false: the size set stays and the renderer is
    // fitted to it. setContentSize turns it off.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }
    void setContentSize(const Size& size) override;
    // The renderer shown now (a picture or a label), or null.
    virtual Node* getVirtualRenderer() const { return nullptr; }
    // The renderer's own size (zero without one).
    virtual Size getVirtualRendererSize() const;

    // Cancels a touch this widget holds: it no longer ends on the widget
    // (called by a scroll view that started scrolling with the touch).
    void cancelTouchByScroll();
    bool isTouchCancelledByScroll() const { return cancelledByScroll_; }

    // Offered every touch phase of a descendant's claimed touch; the
    // default does nothing. `sender` is the widget that claimed it.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

    void onEnter() override;

protected:
    ~Widget() override;

    // Touch handling; the scroll view overrides to scroll.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // Look hooks: called when highlighted, enabled or bright change.
    virtual void onPressStateChanged() {}
    // The look to show now.
    enum class LookState { NORMAL, PRESSED, DISABLED };
    LookState lookState() const;

    // Called by setContentSize and by renderers whose size changed.
    virtual void onSizeChanged() {}
    // Subclasses call this when their renderer's own size changed.
    void updateContentSizeFromRenderer();

    // Is this widget a clipping container (Layout with clipping on)?
    virtual bool isClippingContainer() const { return false; }

private:
    void offerToAncestors(TouchEventType type, Touch* touch);
    void report(TouchEventType type);
    void registerListener();

    Ref<EventListenerTouchOneByOne> listener_;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    Vec2 touchBegan_, touchMoved_, touchEnded_;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool swallow_ = true;
    bool ignoreSize_ = true;
    bool touchHeld_ = false;
    bool cancelledByScroll_ = false;
    bool adapting_ = false;
};

}  // namespace ui
}  // namespace engine
