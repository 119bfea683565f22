// ScrollView: a clipping Layout that shows a part of a larger inner container.
//
// Rules:
// - Children added to the scroll view go into its inner container (a Layout,
//   anchor at its bottom-left corner); getChildByName, getChildByTag,
//   getChildren and the removals act on the inner container's children.
//   findByName searches through it as well.
// - The inner container is at least as large as the view. Setting its size
//   places its top-left corner at the view's top-left corner.
// - Positions: the inner container's y runs from height - innerHeight (the
//   top of the content shown: jumpToTop sets exactly that value) to 0 (the
//   bottom shown); x from width - innerWidth (right end) to 0 (left end).
//   Vertical percent 0 is the top and 100 the bottom; horizontal 0 is the
//   left end. Percents are clamped to 0..100.
// - scrollTo... moves the inner container there over `time` seconds of game
//   time (attenuated: easing out), ending exactly on the target; a time of
//   0 or less jumps. A jump, a new scroll or a touch beginning on the view
//   stops a running scroll.
// - Dragging: a touch that begins on the view (on the view itself or on a
//   widget inside it) drags the content once it has moved more than
//   getScrollThreshold() points from where it began, along the allowed
//   direction, clamped to the ends (no bounce, no inertia). From then on the
//   widget that claimed the touch is cancelled (widget.h).
// - A scroll view is touch-enabled from the start; it takes touches only
//   inside its own rectangle.
#pragma once

#include <functional>

#include "engine/ui/layout.h"

namespace engine {
namespace ui {

class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    enum class EventType { SCROLLING, SCROLL_TO_TOP, SCROLL_TO_BOTTOM };
    using EventCallback = std::function<void(RefCounted* sender, EventType type)>;

    static Ref<ScrollView> create();

    ScrollView();
    const char* getClassName() const override { return "ScrollView"; }

    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setBounceEnabled(bool on) { bounce_ = on; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool on) { inertia_ = on; }
    bool isInertiaScrollEnabled() const { return inertia_; }

    Layout* getInnerContainer() const { return inner_.get(); }
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const { return inner_->getContentSize(); }
    // Clamped to the allowed range.
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const { return inner_->getPosition(); }

    // ---- jumps ----
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);

    // ---- scrolls over time ----
    void scrollToTop(float time, bool attenuated);
    void scrollToBottom(float time, bool attenuated);
    void scrollToPercentVertical(float percent, float time, bool attenuated);
    void scrollToPercentHorizontal(float percent, float time, bool attenuated);
    bool isAutoScrolling() const { return autoScrolling_; }
    void stopAutoScroll();

    // Where the content stands, 0 (top / left) to 100 (bottom / right).
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;

    void addEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

    static float getScrollThreshold() { return 10.f; }
    bool isDragging() const { return dragging_; }

    // ---- children go to the inner container ----
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    Node* getChildByTag(int tag) const;
    const std::vector<Ref<Node>>& getChildren() const;
    size_t getChildrenCount() const;

    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    void update(float dt) override;

protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onSizeChanged() override;

private:
    float minY() const;  // height - innerHeight (top shown)
    float minX() const;  // width - innerWidth (right end shown)
    Vec2 clamp(const Vec2& p) const;
    void startAutoScroll(const Vec2& target, float time, bool attenuated);
    void handlePress();
    void handleMove(Touch* touch, Widget* claimer);
    void handleRelease();
    void notify(EventType type);

    Ref<Layout> inner_;
    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = false;
    bool inertia_ = true;
    bool dragging_ = false;
    bool autoScrolling_ = false;
    bool attenuated_ = false;
    Vec2 autoStart_, autoTarget_;
    double autoTime_ = 0, autoElapsed_ = 0;
    EventCallback eventCallback_;
};

}  // namespace ui
}  // namespace engine
