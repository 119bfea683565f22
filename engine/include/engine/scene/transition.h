// Scene transitions. Passing a transition to Director::replaceScene runs
// it as the scene: when it starts (at the next step) touch dispatch is
// disabled, the outgoing scene gets onExit (it stays on screen, frozen) and
// the incoming scene gets onEnter, so its timers and actions run during the
// transition. When the duration has passed the incoming scene takes over at
// the next step: it gets onEnterTransitionDidFinish, the outgoing scene is
// cleaned up and released, and touch dispatch is enabled again.
//
// TransitionFade covers the outgoing scene with a colour over the first half
// of the duration and uncovers the incoming scene over the second half.
#pragma once

#include <algorithm>

#include "engine/scene/geometry.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    const char* getClassName() const override { return "TransitionScene"; }
    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    float getDuration() const { return static_cast<float>(duration_ / 1e6); }
    bool isFinished() const { return finished_; }
    // 0..1 over the whole duration (for a renderer: which scene shows).
    float getProgress() const {
        return duration_ <= 0 ? 1.f : static_cast<float>(std::min<double>(1.0, double(elapsed_) / duration_));
    }

    // Driven by the Director.
    void begin(Scene* outgoing);
    void advance(int64_t dtMicros);
    // Releases the scenes; the Director calls it when the transition ends.
    Ref<Scene> takeInScene();
    Ref<Scene> takeOutScene();

protected:
    TransitionScene(float seconds, Scene* incoming);
    // progress 0..1 over the whole duration
    virtual void onProgress(float progress) { (void)progress; }

private:
    Ref<Scene> in_;
    Ref<Scene> out_;
    int64_t duration_;
    int64_t elapsed_ = 0;
    bool finished_ = false;
};

class TransitionFade : public TransitionScene {
public:
    static Ref<TransitionFade> create(float seconds, Scene* scene, const Color3B& color = Color3B::BLACK);
    const char* getClassName() const override { return "TransitionFade"; }
    // 0 clear .. 255 fully covered by the colour.
    uint8_t getCoverOpacity() const;

    TransitionFade(float seconds, Scene* scene, const Color3B& color);

protected:
    void onProgress(float progress) override;

private:
    Ref<LayerColor> cover_;
};

}  // namespace engine
