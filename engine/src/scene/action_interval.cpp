/*
 * Composite actions that run children in a row, side by side or repeatedly, and tweens that change
 * a node's position, scale, rotation, opacity or colour. The composites count in whole
 * microseconds, and a child that reaches its end is fed its full duration before it is stopped. A
 * child's update may stop the whole composite, so target_ is tested again afterwards. Tweens read
 * their start values from the node in startWithTarget and compute later values from those, taking
 * the end value without interpolation once the fraction reaches 1.
 */
#include "engine/scene/action_interval.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/scene/node.h"

namespace engine {

namespace {

// Valid entries keep their order. A bad entry shortens the composite instead of making its
// creation fail, and if none is left the composite has a duration of 0.
std::vector<Ref<FiniteTimeAction>> finiteChildren(const std::vector<Action*>& in, const char* who) {
    std::vector<Ref<FiniteTimeAction>> out;
    out.reserve(in.size());
    for (Action* a : in) {
        if (!a) {
            log("%s: null action skipped", who);
            continue;
        }
        auto* f = dynamic_cast<FiniteTimeAction*>(a);
        if (!f) {
            log("%s: %s has no end and is skipped", who, a->getClassName());
            continue;
        }
        out.emplace_back(f);
    }
    return out;
}

// Children hold their own target and progress, so a clone needs its own copies to run at the same
// time as the original.
std::vector<Ref<FiniteTimeAction>> cloneChildren(const std::vector<Ref<FiniteTimeAction>>& in) {
    std::vector<Ref<FiniteTimeAction>> out;
    out.reserve(in.size());
    for (const auto& a : in) out.push_back(cloneAs(a.get()));
    return out;
}

// Here a bad action cannot be skipped as in finiteChildren, so the null result makes the calling
// create function return null as well.
Ref<FiniteTimeAction> finite(Action* a, const char* who) {
    if (!a) {
        log("%s: null action", who);
        return nullptr;
    }
    auto* f = dynamic_cast<FiniteTimeAction*>(a);
    if (!f) log("%s: %s has no end and cannot be used here", who, a->getClassName());
    return Ref<FiniteTimeAction>(f);
}

// Reverses the division in FiniteTimeAction::updateElapsed: t = 0.25 of 2000000 gives 500000. At
// the end the exact duration is returned instead of a product, so the last child is sure to
// finish.
int64_t elapsedOf(float t, int64_t duration) {
    if (t >= 1.f) return duration;
    // Written as a negation so that NaN gives 0 too, instead of reaching llround.
    if (!(t > 0.f)) return 0;
    return std::llround(static_cast<double>(t) * static_cast<double>(duration));
}

// RepeatForever::clone copies its tag this way instead of through finishClone. Without it, a
// lookup by tag would miss the clone.
template <class T>
Ref<Action> tagged(Ref<T> copy, int tag) {
    copy->setTag(tag);
    return Ref<Action>(copy.get());
}

// In float arithmetic a + (b - a) can differ slightly from b, so the end value is returned
// directly.
float lerp(float a, float b, float t) { return t >= 1.f ? b : a + (b - a) * t; }

// The fraction is cut off, not rounded: from 10 to 15 at t = 0.5 gives 12. The clamp is needed
// because converting a double outside the range of uint8_t is undefined behaviour.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    if (t >= 1.f) return b;
    double v = a + (static_cast<double>(b) - a) * t;
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    return static_cast<uint8_t>(v);
}

}  // namespace

// ---- Sequence ----

Ref<Sequence> Sequence::create(std::initializer_list<Action*> actions) {
    return createWithVector(std::vector<Action*>(actions));
}

Ref<Sequence> Sequence::createWithVector(const std::vector<Action*>& actions) {
    return makeRef<Sequence>(finiteChildren(actions, "Sequence"));
}

Sequence::Sequence(std::vector<Ref<FiniteTimeAction>> actions)
    : ActionInterval(0.f), actions_(std::move(actions)) {
    // Children of 0.5 and 1.5 seconds add up to 2000000. The total is fixed here, so a child's
    // duration must not change afterwards.
    int64_t total = 0;
    for (const auto& a : actions_) total += a->getDurationMicros();
    setDurationMicros(total);
}

Ref<Action> Sequence::clone() const { return finishClone(makeRef<Sequence>(cloneChildren(actions_))); }

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Rewinds without starting the first child. Children start in updateElapsed when their turn
    // comes, so that each reads the node as the ones before it left it.
    current_ = 0;
    currentStart_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_) {
        // Cleared before the call, so that a stop coming back in from the child does not stop it
        // twice.
        currentStarted_ = false;
        actions_[current_]->stop();
    }
    ActionInterval::stop();
}

void Sequence::abandon() {
    if (current_ < actions_.size() && currentStarted_) {
        currentStarted_ = false;
        actions_[current_]->abandon();
    }
    ActionInterval::abandon();
}

// Easing wrappers reach a composite through this fraction, outer composites through updateElapsed.
// Both paths end in the same microsecond logic.
void Sequence::update(float t) { updateElapsed(elapsedOf(t, getDurationMicros())); }

// Catches up over as many children as the time covers. With children of 100, 0 and 200 and an
// elapsed time of 150, the first two run to their end and are stopped, then the third starts and
// receives 50. current_ moves only forward until the next startWithTarget.
void Sequence::updateElapsed(int64_t elapsed) {
    while (current_ < actions_.size()) {
        if (!target_) return;
        // An own reference, so that the child outlives its update and stop calls whatever they
        // release.
        Ref<FiniteTimeAction> a = actions_[current_];
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        int64_t end = currentStart_ + a->getDurationMicros();
        // The comparison is strict: a child whose end is hit exactly finishes now, and the next
        // one starts in the same call with 0 elapsed.
        if (elapsed < end) {
            a->updateElapsed(elapsed - currentStart_);
            return;
        }
        a->updateElapsed(a->getDurationMicros());
        if (!target_) return;  // stopped from inside; stop() ended the child
        // Cleared before stop, so that Sequence::stop called from inside leaves this child alone.
        currentStarted_ = false;
        a->stop();
        currentStart_ = end;
        ++current_;
    }
}

// ---- Spawn ----

Ref<Spawn> Spawn::create(std::initializer_list<Action*> actions) {
    return createWithVector(std::vector<Action*>(actions));
}

Ref<Spawn> Spawn::createWithVector(const std::vector<Action*>& actions) {
    return makeRef<Spawn>(finiteChildren(actions, "Spawn"));
}

Spawn::Spawn(std::vector<Ref<FiniteTimeAction>> actions) : ActionInterval(0.f), actions_(std::move(actions)) {
    // The longest child sets the duration: 1 and 3 seconds give 3000000. Shorter children finish
    // early and are skipped after that.
    int64_t longest = 0;
    for (const auto& a : actions_) longest = std::max(longest, a->getDurationMicros());
    setDurationMicros(longest);
    // All count as finished until the first start, so an early stop or abandon touches no child.
    finished_.assign(actions_.size(), true);
}

Ref<Action> Spawn::clone() const { return finishClone(makeRef<Spawn>(cloneChildren(actions_))); }

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (size_t i = 0; i < actions_.size(); ++i) {
        // Unlike in a Sequence, all children start now, so they read the node before the first
        // update has changed it.
        finished_[i] = false;
        actions_[i]->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        // Children that reached their end were already stopped in updateElapsed, and the flag
        // prevents a second stop.
        if (!finished_[i]) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::abandon() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) {
            finished_[i] = true;
            actions_[i]->abandon();
        }
    }
    ActionInterval::abandon();
}

void Spawn::update(float t) { updateElapsed(elapsedOf(t, getDurationMicros())); }

// With children of 100 and 300 and an elapsed time of 150, the first gets its full 100 and is
// stopped, and the second gets 150. The next call passes over the first.
void Spawn::updateElapsed(int64_t elapsed) {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!target_) return;
        if (finished_[i]) continue;
        Ref<FiniteTimeAction> a = actions_[i];
        int64_t d = a->getDurationMicros();
        if (elapsed < d) {
            a->updateElapsed(elapsed);
            continue;
        }
        a->updateElapsed(d);
        // The child's update stopped the whole spawn, and Spawn::stop has already ended this child
        // since its flag was still false.
        if (!target_) return;
        finished_[i] = true;
        a->stop();
    }
}

// ---- Repeat ----

Ref<Repeat> Repeat::create(Action* action, unsigned times) {
    Ref<FiniteTimeAction> inner = finite(action, "Repeat");
    if (!inner) return nullptr;
    return makeRef<Repeat>(inner, times);
}

Repeat::Repeat(Ref<FiniteTimeAction> inner, unsigned times)
    : ActionInterval(0.f), inner_(std::move(inner)), times_(times) {
    int64_t d = inner_->getDurationMicros();
    // Signed overflow is undefined, so the product is checked by division before it is computed.
    // Half the maximum leaves room for the elapsed_ + dt sum in ActionInterval::step. In the plain
    // case, 1000000 repeated 3 times gives 3000000.
    int64_t cap = std::numeric_limits<int64_t>::max() / 2;
    setDurationMicros(d > 0 && static_cast<int64_t>(times_) > cap / d ? cap
                                                                      : d * static_cast<int64_t>(times_));
}

Ref<Action> Repeat::clone() const { return finishClone(makeRef<Repeat>(cloneAs(inner_.get()), times_)); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    round_ = 0;
    innerRunning_ = false;
    // With zero rounds the inner action is not started, and the loop in updateElapsed has nothing
    // to do.
    if (times_ > 0) {
        inner_->startWithTarget(target);
        innerRunning_ = true;
    }
}

void Repeat::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

void Repeat::abandon() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->abandon();
    }
    ActionInterval::abandon();
}

void Repeat::update(float t) { updateElapsed(elapsedOf(t, getDurationMicros())); }

// With an inner duration of 100, 3 rounds and an elapsed time of 250, rounds 0 and 1 run to their
// end and round 2 starts and receives 50. If the inner duration is 0, all remaining rounds run in
// this one call.
void Repeat::updateElapsed(int64_t elapsed) {
    const int64_t d = inner_->getDurationMicros();
    while (round_ < times_) {
        if (!target_) return;
        // Restarted only when another round is due, so nothing is left running after the last one.
        // The restart lets the inner action read the node's present state, which makes a MoveBy
        // continue from where it got to.
        if (!innerRunning_) {
            inner_->startWithTarget(target_);
            innerRunning_ = true;
        }
        int64_t roundStart = static_cast<int64_t>(round_) * d;
        if (elapsed < roundStart + d) {
            inner_->updateElapsed(elapsed - roundStart);
            return;
        }
        inner_->updateElapsed(d);
        if (!target_) return;
        innerRunning_ = false;
        inner_->stop();
        ++round_;
    }
}

// ---- RepeatForever ----

Ref<RepeatForever> RepeatForever::create(Action* action) {
    Ref<FiniteTimeAction> inner = finite(action, "RepeatForever");
    if (!inner) return nullptr;
    return makeRef<RepeatForever>(inner);
}

RepeatForever::RepeatForever(Ref<FiniteTimeAction> inner) : inner_(std::move(inner)) {}

Ref<Action> RepeatForever::clone() const {
    return tagged(makeRef<RepeatForever>(cloneAs(inner_.get())), getTag());
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    innerElapsed_ = 0;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    // target_ doubles as the running flag here: it is set at start and cleared by stop and
    // abandon.
    if (target_) inner_->stop();
    Action::stop();
}

void RepeatForever::abandon() {
    if (target_) inner_->abandon();
    Action::abandon();
}

void RepeatForever::step(int64_t dt) {
    if (!target_) return;
    if (dt < 0) dt = 0;
    const int64_t d = inner_->getDurationMicros();
    // Handled apart because the loop below would not end: taking 0 away from innerElapsed_ makes
    // no progress.
    if (d <= 0) {
        // A round without duration runs once per step.
        inner_->updateElapsed(0);
        if (!target_) return;
        inner_->stop();
        inner_->startWithTarget(target_);
        return;
    }
    innerElapsed_ += dt;
    // Time left over carries into the next round, so the rhythm does not drift. With a duration of
    // 100, 90 already elapsed and a dt of 130, the sum of 220 makes two full rounds and leaves 20
    // for the new one.
    while (innerElapsed_ >= d) {
        inner_->updateElapsed(d);
        if (!target_) return;
        inner_->stop();
        innerElapsed_ -= d;
        inner_->startWithTarget(target_);
    }
    inner_->updateElapsed(innerElapsed_);
}

// ---- DelayTime ----

Ref<DelayTime> DelayTime::create(float seconds) { return makeRef<DelayTime>(seconds); }
Ref<Action> DelayTime::clone() const { return finishClone(makeRef<DelayTime>(getDuration())); }

// ---- MoveBy / MoveTo / JumpBy ----

Ref<MoveBy> MoveBy::create(float seconds, const Vec2& delta) { return makeRef<MoveBy>(seconds, delta); }
Ref<Action> MoveBy::clone() const { return finishClone(makeRef<MoveBy>(getDuration(), delta_)); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // previous_ is the last position this action knows of. Setting it equal to start_ makes the
    // first update see no outside movement.
    start_ = previous_ = target ? target->getPosition() : Vec2();
}

// With start x 0 and delta 100, t = 0.5 writes 50. If other code then moves the node to 60, the
// next update shifts start_ by 10 and the move ends at 110. Two MoveBy actions on one node
// therefore add up.
void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever else moved the node since our last update moves our path too.
    start_ += target_->getPosition() - previous_;
    Vec2 p = t >= 1.f ? start_ + delta_ : start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

Ref<MoveTo> MoveTo::create(float seconds, const Vec2& position) { return makeRef<MoveTo>(seconds, position); }
Ref<Action> MoveTo::clone() const { return finishClone(makeRef<MoveTo>(getDuration(), end_)); }

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->getPosition() : Vec2();
}

void MoveTo::update(float t) {
    if (!target_) return;
    // The path is absolute: if other code moves the node meanwhile, the next update overwrites
    // that.
    target_->setPosition(t >= 1.f ? end_ : start_ + (end_ - start_) * t);
}

Ref<JumpBy> JumpBy::create(float seconds, const Vec2& delta, float height, int jumps) {
    return makeRef<JumpBy>(seconds, delta, height, jumps);
}
Ref<Action> JumpBy::clone() const {
    return finishClone(makeRef<JumpBy>(getDuration(), delta_, height_, jumps_));
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target ? target->getPosition() : Vec2();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Corrects for outside movement as MoveBy does. previous_ includes the arc, so our own jump
    // height is not mistaken for a foreign move.
    start_ += target_->getPosition() - previous_;
    Vec2 p;
    if (t >= 1.f) {
        p = start_ + delta_;
    } else {
        // frac is the progress within the current jump, and 4 * frac * (1 - frac) is 0 at both
        // ends and 1 in the middle. With 2 jumps, t = 0.25 gives frac 0.5 and the full height_.
        // With no jumps the path is a straight line.
        float arc = 0.f;
        if (jumps_ > 0) {
            float frac = std::fmod(t * static_cast<float>(jumps_), 1.f);
            arc = height_ * 4.f * frac * (1.f - frac);
        }
        p = start_ + Vec2(delta_.x * t, delta_.y * t + arc);
    }
    target_->setPosition(p);
    previous_ = p;
}

// ---- ScaleTo / ScaleBy ----

Ref<ScaleTo> ScaleTo::create(float seconds, float scale) { return makeRef<ScaleTo>(seconds, scale, scale); }
Ref<ScaleTo> ScaleTo::create(float seconds, float sx, float sy) { return makeRef<ScaleTo>(seconds, sx, sy); }
Ref<Action> ScaleTo::clone() const { return finishClone(makeRef<ScaleTo>(getDuration(), endX_, endY_)); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        startX_ = target->getScaleX();
        startY_ = target->getScaleY();
    }
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerp(startX_, endX_, t));
    target_->setScaleY(lerp(startY_, endY_, t));
}

Ref<ScaleBy> ScaleBy::create(float seconds, float scale) { return makeRef<ScaleBy>(seconds, scale, scale); }
Ref<ScaleBy> ScaleBy::create(float seconds, float sx, float sy) { return makeRef<ScaleBy>(seconds, sx, sy); }
Ref<Action> ScaleBy::clone() const { return finishClone(makeRef<ScaleBy>(getDuration(), byX_, byY_)); }

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The base call must come first because it reads startX_ and startY_. The end is worked out
    // anew at each start, so a ScaleBy of 2 repeated three times gives 2, 4 and then 8 times the
    // first scale.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

// ---- RotateTo / RotateBy ----

Ref<RotateTo> RotateTo::create(float seconds, float degrees) { return makeRef<RotateTo>(seconds, degrees); }
Ref<Action> RotateTo::clone() const { return finishClone(makeRef<RotateTo>(getDuration(), end_)); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->getRotation() : 0.f;
    // Drops whole turns but keeps the sign: 730 becomes 10 and -450 becomes -90. With a start of
    // 350 and an end of 10, diff_ is first -340 and then 20, so the node turns forward and
    // finishes at 370, not 10.
    start_ = std::fmod(start_, 360.f);
    diff_ = end_ - start_;
    // The shorter way round.
    while (diff_ > 180.f) diff_ -= 360.f;
    while (diff_ < -180.f) diff_ += 360.f;
}

void RotateTo::update(float t) {
    if (!target_) return;
    target_->setRotation(t >= 1.f ? start_ + diff_ : start_ + diff_ * t);
}

Ref<RotateBy> RotateBy::create(float seconds, float degrees) { return makeRef<RotateBy>(seconds, degrees); }
Ref<Action> RotateBy::clone() const { return finishClone(makeRef<RotateBy>(getDuration(), by_)); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->getRotation() : 0.f;
}

void RotateBy::update(float t) {
    if (!target_) return;
    // No shortening as in RotateTo: the sign of by_ gives the direction, and 720 makes two full
    // turns.
    target_->setRotation(t >= 1.f ? start_ + by_ : start_ + by_ * t);
}

// ---- FadeTo / FadeIn / FadeOut / TintTo ----

Ref<FadeTo> FadeTo::create(float seconds, uint8_t opacity) { return makeRef<FadeTo>(seconds, opacity); }
Ref<Action> FadeTo::clone() const { return finishClone(makeRef<FadeTo>(getDuration(), to_)); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target ? target->getOpacity() : 255;
}

void FadeTo::update(float t) {
    if (!target_) return;
    target_->setOpacity(lerpByte(from_, to_, t));
}

Ref<FadeIn> FadeIn::create(float seconds) { return makeRef<FadeIn>(seconds); }
Ref<Action> FadeIn::clone() const { return finishClone(makeRef<FadeIn>(getDuration())); }
Ref<FadeOut> FadeOut::create(float seconds) { return makeRef<FadeOut>(seconds); }
Ref<Action> FadeOut::clone() const { return finishClone(makeRef<FadeOut>(getDuration())); }

Ref<TintTo> TintTo::create(float seconds, uint8_t r, uint8_t g, uint8_t b) {
    return makeRef<TintTo>(seconds, Color3B(r, g, b));
}
Ref<TintTo> TintTo::create(float seconds, const Color3B& color) { return makeRef<TintTo>(seconds, color); }
Ref<Action> TintTo::clone() const { return finishClone(makeRef<TintTo>(getDuration(), to_)); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target ? target->getColor() : Color3B::WHITE;
}

void TintTo::update(float t) {
    if (!target_) return;
    // The channels share one fraction but are cut to whole numbers separately.
    target_->setColor(
        Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)));
}

}  // namespace engine
