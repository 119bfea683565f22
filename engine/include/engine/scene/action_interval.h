// Actions that run over a duration, and the containers that combine them.
//
// - Sequence runs its actions one after another; an instant action in it
//   runs the moment the one before ends (within the same step). Leftover
//   time of a step passes on to the next action, so a sequence's timing is
//   exact.
// - Spawn runs its actions together; it lasts as long as the longest.
// - Repeat runs an action n times (n = 0 does nothing); RepeatForever never
//   ends. Each round restarts the action from the node's state at that time
//   (a repeated MoveBy keeps moving).
// - MoveBy and JumpBy add their movement to whatever else moves the node
//   meanwhile, so a jump and a move can run together; MoveTo ends exactly at
//   its position.
// - RotateTo turns the shorter way; FadeTo/TintTo interpolate from the
//   node's values when the action starts.
// Containers skip null or endless (RepeatForever) children with a log line.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/scene/action.h"
#include "engine/scene/geometry.h"

namespace engine {

class Sequence : public ActionInterval {
public:
    static Ref<Sequence> create(std::initializer_list<Action*> actions);
    static Ref<Sequence> createWithVector(const std::vector<Action*>& actions);
    const char* getClassName() const override { return "Sequence"; }
    Ref<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void abandon() override;
    void update(float t) override;
    void updateElapsed(int64_t elapsedMicros) override;

    explicit Sequence(std::vector<Ref<FiniteTimeAction>> actions);

private:
    std::vector<Ref<FiniteTimeAction>> actions_;
    size_t current_ = 0;
    int64_t currentStart_ = 0;
    bool currentStarted_ = false;
};

class Spawn : public ActionInterval {
public:
    static Ref<Spawn> create(std::initializer_list<Action*> actions);
    static Ref<Spawn> createWithVector(const std::vector<Action*>& actions);
    const char* getClassName() const override { return "Spawn"; }
    Ref<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void abandon() override;
    void update(float t) override;
    void updateElapsed(int64_t elapsedMicros) override;

    explicit Spawn(std::vector<Ref<FiniteTimeAction>> actions);

private:
    std::vector<Ref<FiniteTimeAction>> actions_;
    std::vector<bool> finished_;
};

class Repeat : public ActionInterval {
public:
    static Ref<Repeat> create(Action* action, unsigned times);
    const char* getClassName() const override { return "Repeat"; }
    Ref<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void abandon() override;
    void update(float t) override;
    void updateElapsed(int64_t elapsedMicros) override;
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

    Repeat(Ref<FiniteTimeAction> inner, unsigned times);

private:
    Ref<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned round_ = 0;  // rounds completed
    bool innerRunning_ = false;
};

class RepeatForever : public Action {
public:
    static Ref<RepeatForever> create(Action* action);
    const char* getClassName() const override { return "RepeatForever"; }
    Ref<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void abandon() override;
    void step(int64_t dtMicros) override;
    bool isDone() const override { return false; }
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

    explicit RepeatForever(Ref<FiniteTimeAction> inner);

private:
    Ref<FiniteTimeAction> inner_;
    int64_t innerElapsed_ = 0;
};

// Waits.
class DelayTime : public ActionInterval {
public:
    static Ref<DelayTime> create(float seconds);
    const char* getClassName() const override { return "DelayTime"; }
    Ref<Action> clone() const override;
    explicit DelayTime(float seconds) : ActionInterval(seconds) {}
};

class MoveBy : public ActionInterval {
public:
    static Ref<MoveBy> create(float seconds, const Vec2& delta);
    const char* getClassName() const override { return "MoveBy"; }
    Ref<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy(float seconds, const Vec2& delta) : ActionInterval(seconds), delta_(delta) {}

private:
    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
};

class MoveTo : public ActionInterval {
public:
    static Ref<MoveTo> create(float seconds, const Vec2& position);
    const char* getClassName() const override { return "MoveTo"; }
    Ref<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo(float seconds, const Vec2& position) : ActionInterval(seconds), end_(position) {}

private:
    Vec2 end_;
    Vec2 start_;
};

// Moves by delta while jumping `jumps` times, each arc `height` high.
class JumpBy : public ActionInterval {
public:
    static Ref<JumpBy> create(float seconds, const Vec2& delta, float height, int jumps);
    const char* getClassName() const override { return "JumpBy"; }
    Ref<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy(float seconds, const Vec2& delta, float height, int jumps)
        : ActionInterval(seconds), delta_(delta), height_(height), jumps_(jumps) {}

private:
    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 start_;
    Vec2 previous_;
};

class ScaleTo : public ActionInterval {
public:
    static Ref<ScaleTo> create(float seconds, float scale);
    static Ref<ScaleTo> create(float seconds, float scaleX, float scaleY);
    const char* getClassName() const override { return "ScaleTo"; }
    Ref<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo(float seconds, float sx, float sy) : ActionInterval(seconds), endX_(sx), endY_(sy) {}

protected:
    float endX_, endY_;
    float startX_ = 1.f, startY_ = 1.f;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static Ref<ScaleBy> create(float seconds, float scale);
    static Ref<ScaleBy> create(float seconds, float scaleX, float scaleY);
    const char* getClassName() const override { return "ScaleBy"; }
    Ref<Action> clone() const override;
    void startWithTarget(Node* target) override;
    ScaleBy(float seconds, float sx, float sy) : ScaleTo(seconds, sx, sy), byX_(sx), byY_(sy) {}

private:
    float byX_, byY_;
};

class RotateTo : public ActionInterval {
public:
    static Ref<RotateTo> create(float seconds, float degrees);
    const char* getClassName() const override { return "RotateTo"; }
    Ref<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo(float seconds, float degrees) : ActionInterval(seconds), end_(degrees) {}

private:
    float end_;
    float start_ = 0.f;
    float diff_ = 0.f;
};

class RotateBy : public ActionInterval {
public:
    static Ref<RotateBy> create(float seconds, float degrees);
    const char* getClassName() const override { return "RotateBy"; }
    Ref<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy(float seconds, float degrees) : ActionInterval(seconds), by_(degrees) {}

private:
    float by_;
    float start_ = 0.f;
};

class FadeTo : public ActionInterval {
public:
    static Ref<FadeTo> create(float seconds, uint8_t opacity);
    const char* getClassName() const override { return "FadeTo"; }
    Ref<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo(float seconds, uint8_t opacity) : ActionInterval(seconds), to_(opacity) {}

private:
    uint8_t to_;
    uint8_t from_ = 255;
};

// FadeTo 255.
class FadeIn : public FadeTo {
public:
    static Ref<FadeIn> create(float seconds);
    const char* getClassName() const override { return "FadeIn"; }
    Ref<Action> clone() const override;
    explicit FadeIn(float seconds) : FadeTo(seconds, 255) {}
};

// FadeTo 0.
class FadeOut : public FadeTo {
public:
    static Ref<FadeOut> create(float seconds);
    const char* getClassName() const override { return "FadeOut"; }
    Ref<Action> clone() const override;
    explicit FadeOut(float seconds) : FadeTo(seconds, 0) {}
};

class TintTo : public ActionInterval {
public:
    static Ref<TintTo> create(float seconds, uint8_t r, uint8_t g, uint8_t b);
    static Ref<TintTo> create(float seconds, const Color3B& color);
    const char* getClassName() const override { return "TintTo"; }
    Ref<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo(float seconds, const Color3B& color) : ActionInterval(seconds), to_(color) {}

private:
    Color3B to_;
    Color3B from_;
};

}  // namespace engine
