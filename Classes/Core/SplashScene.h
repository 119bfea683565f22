// The first scene of every launch: the title picture for 2 seconds, then the
// loading scene. Built while GameManager::sceneId is 0, so it gets no header,
// no sheets and no raid timer. Touches do nothing here.
#pragma once

#include "Core/Common.h"
#include "engine/base/ref.h"
#include "engine/scene/scene.h"

class SplashScene : public Common {
public:
    // A new scene whose only child is a new, initialised splash layer.
    static engine::Ref<engine::Scene> createScene();
    static engine::Ref<SplashScene> create();

    const char* getClassName() const override { return "SplashScene"; }
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // Replaces the running scene by the loading scene (scheduled once, 2.0 s).
    void replaceLoadScene(float dt);
};
