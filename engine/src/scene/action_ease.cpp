/*
 * Wraps one finite action and bends the fraction it receives with a power curve, so it takes the
 * same time but at a changing speed. Start, stop and abandon are passed on to the inner action,
 * which is not run by anyone else meanwhile. The create functions return null when the given
 * action is null or has no end.
 */
#include "engine/scene/action_ease.h"

#include <cmath>

#include "engine/base/log.h"

namespace engine {

namespace {

Ref<FiniteTimeAction> easeInner(Action* a, const char* who) {
    if (!a) {
        log("%s: null action", who);
        return nullptr;
    }
    auto* f = dynamic_cast<FiniteTimeAction*>(a);
    if (!f) log("%s: %s has no end and cannot be eased", who, a->getClassName());
    return Ref<FiniteTimeAction>(f);
}

// The negated comparison also catches NaN. EaseOut divides by the rate, so zero must not get
// through.
float checkedRate(float rate, const char* who) {
    if (!(rate > 0.f) || !std::isfinite(rate)) {
        log("%s: rate %f is not positive; using 1", who, static_cast<double>(rate));
        return 1.f;
    }
    return rate;
}

}  // namespace

ActionEase::ActionEase(Ref<FiniteTimeAction> inner) : ActionInterval(0.f), inner_(std::move(inner)) {
    // Copied in microseconds, which avoids a round trip through float seconds.
    setDurationMicros(inner_->getDurationMicros());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // A null target means the wrapper is not running, so a second stop does not reach the inner
    // action again.
    if (getTarget()) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::abandon() {
    if (getTarget()) inner_->abandon();
    ActionInterval::abandon();
}

Ref<EaseOut> EaseOut::create(Action* action, float rate) {
    Ref<FiniteTimeAction> inner = easeInner(action, "EaseOut");
    if (!inner) return nullptr;
    return makeRef<EaseOut>(inner, checkedRate(rate, "EaseOut"));
}
Ref<Action> EaseOut::clone() const { return finishClone(makeRef<EaseOut>(cloneAs(inner_.get()), rate_)); }
void EaseOut::update(float t) {
    // With rate 2, t = 0.25 becomes 0.5: fast at first, slow at the end.
    if (getTarget()) inner_->update(t >= 1.f ? 1.f : std::pow(t, 1.f / rate_));
}

Ref<EaseIn> EaseIn::create(Action* action, float rate) {
    Ref<FiniteTimeAction> inner = easeInner(action, "EaseIn");
    if (!inner) return nullptr;
    return makeRef<EaseIn>(inner, checkedRate(rate, "EaseIn"));
}
Ref<Action> EaseIn::clone() const { return finishClone(makeRef<EaseIn>(cloneAs(inner_.get()), rate_)); }
void EaseIn::update(float t) {
    // With rate 2, t = 0.5 becomes 0.25: slow at first, fast at the end.
    if (getTarget()) inner_->update(t >= 1.f ? 1.f : std::pow(t, rate_));
}

Ref<EaseInOut> EaseInOut::create(Action* action, float rate) {
    Ref<FiniteTimeAction> inner = easeInner(action, "EaseInOut");
    if (!inner) return nullptr;
    return makeRef<EaseInOut>(inner, checkedRate(rate, "EaseInOut"));
}
Ref<Action> EaseInOut::clone() const { return finishClone(makeRef<EaseInOut>(cloneAs(inner_.get()), rate_)); }
void EaseInOut::update(float t) {
    if (!getTarget()) return;
    if (t >= 1.f) {
        inner_->update(1.f);
        return;
    }
    float u = t * 2.f;
    // The two halves mirror each other and meet at 0.5. With rate 2, t = 0.25 gives 0.125 and t =
    // 0.75 gives 0.875.
    inner_->update(u < 1.f ? 0.5f * std::pow(u, rate_) : 1.f - 0.5f * std::pow(2.f - u, rate_));
}

}  // namespace engine
