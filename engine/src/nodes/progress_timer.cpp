/*
 * Works out which part of a sprite a progress display shows, and animates its percentage with two
 * actions. The setters clamp their input, so getVisibleRect() can compute without checks.
 * ProgressFromTo runs between two given values; ProgressTo reuses it but takes its start from the
 * timer when it begins.
 */
#include "engine/nodes/progress_timer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"

namespace engine {

namespace {

float clampUnit(float v) { return std::isfinite(v) ? std::min(std::max(v, 0.f), 1.f) : 0.f; }
float clampPercent(float v) { return std::isfinite(v) ? std::min(std::max(v, 0.f), 100.f) : 0.f; }

}  // namespace

// ---- ProgressTimer ----

Ref<ProgressTimer> ProgressTimer::create(Sprite* sprite) {
    Ref<ProgressTimer> timer = createNode<ProgressTimer>();
    if (!sprite) log("ProgressTimer::create: null sprite; the timer is empty");
    timer->setSprite(sprite);
    return timer;
}

ProgressTimer::ProgressTimer() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    // The size is copied once, so a later resize of the sprite does not reach the timer.
    setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setPercentage(float percentage) { percentage_ = clampPercent(percentage); }

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    midpoint_ = Vec2(clampUnit(midpoint.x), clampUnit(midpoint.y));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    barChangeRate_ = Vec2(clampUnit(rate.x), clampUnit(rate.y));
}

Rect ProgressTimer::getVisibleRect() const {
    const Size& size = getContentSize();
    const float p = percentage_ / 100.f;
    // A radial timer reports the whole area as soon as it is above zero; the angle is not
    // expressed in this rectangle.
    if (type_ == Type::RADIAL) return p > 0.f ? Rect(Vec2::ZERO, size) : Rect(Vec2::ZERO, Size::ZERO);
    // fx and fy are the visible shares of each axis; a change rate of 0 keeps an axis full. At 25%
    // with rate (1, 0) on 200 by 50, a midpoint x of 0 shows x from 0 to 50, and a midpoint x of 1
    // shows 150 to 200.
    float fx = 1.f - barChangeRate_.x + barChangeRate_.x * p;
    float fy = 1.f - barChangeRate_.y + barChangeRate_.y * p;
    float x0 = midpoint_.x * (1.f - fx);
    float y0 = midpoint_.y * (1.f - fy);
    return Rect(x0 * size.width, y0 * size.height, fx * size.width, fy * size.height);
}

void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    // setSprite() does not add the sprite as a child, so the colour is handed on here.
    if (sprite_) sprite_->setColor(color);
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (sprite_) sprite_->setOpacity(opacity);
}

// ---- ProgressFromTo / ProgressTo ----

Ref<ProgressFromTo> ProgressFromTo::create(float seconds, float fromPercentage, float toPercentage) {
    return makeRef<ProgressFromTo>(seconds, fromPercentage, toPercentage);
}

ProgressFromTo::ProgressFromTo(float seconds, float fromPercentage, float toPercentage)
    : ActionInterval(seconds), from_(clampPercent(fromPercentage)), to_(clampPercent(toPercentage)) {}

Ref<Action> ProgressFromTo::clone() const { return finishClone(makeRef<ProgressFromTo>(0.f, from_, to_)); }

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Null for any other kind of node; update() then does nothing.
    timer_ = dynamic_cast<ProgressTimer*>(target);
    if (!timer_ && target)
        log("%s: the target %s is not a ProgressTimer", getClassName(), target->getClassName());
}

void ProgressFromTo::update(float t) {
    // Using to_ itself at the end avoids a rounding error in the final value. From 20 to 80, t =
    // 0.5 gives 50.
    if (timer_) timer_->setPercentage(t >= 1.f ? to_ : from_ + (to_ - from_) * t);
}

Ref<ProgressTo> ProgressTo::create(float seconds, float percentage) {
    return makeRef<ProgressTo>(seconds, percentage);
}

ProgressTo::ProgressTo(float seconds, float percentage) : ProgressFromTo(seconds, 0.f, percentage) {}

Ref<Action> ProgressTo::clone() const { return finishClone(makeRef<ProgressTo>(0.f, to_)); }

void ProgressTo::startWithTarget(Node* target) {
    ProgressFromTo::startWithTarget(target);
    // The base call must come first, as it sets timer_. from_ is read anew on each start, so a
    // repeated action goes on from where the bar stands.
    if (timer_) from_ = timer_->getPercentage();
}

}  // namespace engine
