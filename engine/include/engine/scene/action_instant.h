// Actions that act once, at the moment they run (inside a Sequence: the
// moment the action before them ends).
// - CallFunc may remove or destroy its own node: the node stays alive until
//   the step returns, and nothing else runs on it once it is cleaned up.
// - RemoveSelf removes the node from its parent, with clean-up by default.
#pragma once

#include <functional>

#include "engine/scene/action.h"
#include "engine/scene/geometry.h"

namespace engine {

class Show : public ActionInstant {
public:
    static Ref<Show> create();
    const char* getClassName() const override { return "Show"; }
    Ref<Action> clone() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Ref<Hide> create();
    const char* getClassName() const override { return "Hide"; }
    Ref<Action> clone() const override;
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static Ref<ToggleVisibility> create();
    const char* getClassName() const override { return "ToggleVisibility"; }
    Ref<Action> clone() const override;
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Ref<Place> create(const Vec2& position);
    const char* getClassName() const override { return "Place"; }
    Ref<Action> clone() const override;
    void update(float t) override;
    explicit Place(const Vec2& p) : position_(p) {}

private:
    Vec2 position_;
};

class CallFunc : public ActionInstant {
public:
    static Ref<CallFunc> create(std::function<void()> fn);
    const char* getClassName() const override { return "CallFunc"; }
    Ref<Action> clone() const override;
    void update(float t) override;
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}

private:
    std::function<void()> fn_;
};

// CallFunc that receives the node it runs on.
class CallFuncN : public ActionInstant {
public:
    static Ref<CallFuncN> create(std::function<void(Node*)> fn);
    const char* getClassName() const override { return "CallFuncN"; }
    Ref<Action> clone() const override;
    void update(float t) override;
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}

private:
    std::function<void(Node*)> fn_;
};

class RemoveSelf : public ActionInstant {
public:
    static Ref<RemoveSelf> create(bool cleanup = true);
    const char* getClassName() const override { return "RemoveSelf"; }
    Ref<Action> clone() const override;
    void update(float t) override;
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}

private:
    bool cleanup_;
};

}  // namespace engine
