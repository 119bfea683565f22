/*
 * Actions that do their whole work in one update call and ignore the fraction passed to it:
 * visibility, position, callbacks and removal from the parent. Each update tests target_ first, so
 * a stopped action has no effect.
 */
#include "engine/scene/action_instant.h"

#include "engine/scene/node.h"

namespace engine {

Ref<Show> Show::create() { return makeRef<Show>(); }
Ref<Action> Show::clone() const { return finishClone(makeRef<Show>()); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Ref<Hide> Hide::create() { return makeRef<Hide>(); }
Ref<Action> Hide::clone() const { return finishClone(makeRef<Hide>()); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Ref<ToggleVisibility> ToggleVisibility::create() { return makeRef<ToggleVisibility>(); }
Ref<Action> ToggleVisibility::clone() const { return finishClone(makeRef<ToggleVisibility>()); }
void ToggleVisibility::update(float) {
    // Unlike Show and Hide, a second update would undo the first. ActionInstant::step guards
    // against that with done_, and the composites send a finished child no further updates.
    if (target_) target_->setVisible(!target_->isVisible());
}

Ref<Place> Place::create(const Vec2& position) { return makeRef<Place>(position); }
Ref<Action> Place::clone() const { return finishClone(makeRef<Place>(position_)); }
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

Ref<CallFunc> CallFunc::create(std::function<void()> fn) { return makeRef<CallFunc>(std::move(fn)); }
// The function object is copied, so state captured by value is duplicated, while anything captured
// by reference or pointer is shared with the clone.
Ref<Action> CallFunc::clone() const { return finishClone(makeRef<CallFunc>(fn_)); }
void CallFunc::update(float) {
    // Calling an empty std::function throws std::bad_function_call, hence the test of fn_.
    if (target_ && fn_) fn_();
}

Ref<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) { return makeRef<CallFuncN>(std::move(fn)); }
Ref<Action> CallFuncN::clone() const { return finishClone(makeRef<CallFuncN>(fn_)); }
void CallFuncN::update(float) {
    if (target_ && fn_) fn_(target_);
}

Ref<RemoveSelf> RemoveSelf::create(bool cleanup) { return makeRef<RemoveSelf>(cleanup); }
Ref<Action> RemoveSelf::clone() const { return finishClone(makeRef<RemoveSelf>(cleanup_)); }
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace engine
