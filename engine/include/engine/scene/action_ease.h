// Easing wrappers: they run an inner action with its time reshaped.
// EaseOut(rate) runs t^(1/rate): fast first, slow at the end; EaseIn runs
// t^rate; EaseInOut eases both ends. Start and end states are the inner
// action's own (t = 0 and t = 1 map to themselves).
#pragma once

#include "engine/scene/action.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void abandon() override;
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

protected:
    explicit ActionEase(Ref<FiniteTimeAction> inner);
    Ref<FiniteTimeAction> inner_;
};

class EaseOut : public ActionEase {
public:
    static Ref<EaseOut> create(Action* action, float rate);
    const char* getClassName() const override { return "EaseOut"; }
    Ref<Action> clone() const override;
    void update(float t) override;
    EaseOut(Ref<FiniteTimeAction> inner, float rate) : ActionEase(std::move(inner)), rate_(rate) {}

private:
    float rate_;
};

class EaseIn : public ActionEase {
public:
    static Ref<EaseIn> create(Action* action, float rate);
    const char* getClassName() const override { return "EaseIn"; }
    Ref<Action> clone() const override;
    void update(float t) override;
    EaseIn(Ref<FiniteTimeAction> inner, float rate) : ActionEase(std::move(inner)), rate_(rate) {}

private:
    float rate_;
};

class EaseInOut : public ActionEase {
public:
    static Ref<EaseInOut> create(Action* action, float rate);
    const char* getClassName() const override { return "EaseInOut"; }
    Ref<Action> clone() const override;
    void update(float t) override;
    EaseInOut(Ref<FiniteTimeAction> inner, float rate) : ActionEase(std::move(inner)), rate_(rate) {}

private:
    float rate_;
};

}  // namespace engine
