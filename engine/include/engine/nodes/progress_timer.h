// A progress timer shows part of a sprite according to a percentage, as a
// bar or as a radial sweep, and the actions that move the percentage.
//
// The sprite is held outside the child list (like a widget's picture) and
// drawn in the timer's content space; the content size is the sprite's.
//
// Rules:
// - Percentage is 0..100 (clamped; non-finite gives 0). A new timer is
//   RADIAL at 0 %, midpoint (0.5, 0.5), bar change rate (1, 1), anchor
//   (0.5, 0.5).
// - BAR: along each axis the shown fraction is 1 - rate + rate * p, where p
//   is percentage / 100 and rate the bar change rate's component on that
//   axis (0: the axis never shrinks, 1: it follows the percentage). The
//   shown interval lies around the midpoint: it starts at midpoint * (1 -
//   fraction), so a midpoint of 0 grows from the left (bottom), 1 from the
//   right (top). getVisibleRect() is that part in content coordinates.
// - RADIAL: the shown part is a sweep of p * 360 degrees around the
//   midpoint, clockwise from twelve o'clock (counter-clockwise when
//   reversed); getVisibleRect() is the whole content while p > 0.
// - Midpoint and bar change rate are clamped to 0..1.
// - ProgressTo runs from the timer's percentage when it starts to its end
//   value; ProgressFromTo from its own start value. On a node that is not a
//   ProgressTimer they only last their duration (one log line).
#pragma once

#include "engine/nodes/sprite.h"
#include "engine/scene/action.h"
#include "engine/scene/node.h"

namespace engine {

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    // A null sprite gives an empty timer (0 x 0) and a log line.
    static Ref<ProgressTimer> create(Sprite* sprite);

    ProgressTimer();
    const char* getClassName() const override { return "ProgressTimer"; }

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }

    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

    // The part of the content shown (see above).
    Rect getVisibleRect() const;
    // RADIAL: the swept angle in degrees (0..360).
    float getSweepDegrees() const { return percentage_ * 3.6f; }

    // Colour and opacity reach the sprite.
    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;

private:
    Ref<Sprite> sprite_;
    Type type_ = Type::RADIAL;
    float percentage_ = 0.f;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1.f, 1.f};
    bool reverse_ = false;
};

class ProgressFromTo : public ActionInterval {
public:
    static Ref<ProgressFromTo> create(float seconds, float fromPercentage, float toPercentage);
    ProgressFromTo(float seconds, float fromPercentage, float toPercentage);
    const char* getClassName() const override { return "ProgressFromTo"; }
    Ref<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float from_;
    float to_;
    ProgressTimer* timer_ = nullptr;
};

class ProgressTo : public ProgressFromTo {
public:
    static Ref<ProgressTo> create(float seconds, float percentage);
    ProgressTo(float seconds, float percentage);
    const char* getClassName() const override { return "ProgressTo"; }
    Ref<Action> clone() const override;
    void startWithTarget(Node* target) override;
};

}  // namespace engine
