// The first scene of every launch. For now the plainest scene that lets the
// launch complete: a scene holding one initialised, empty layer. The title
// picture and the hand-over to the loading scene come with the base layer.
#pragma once

#include "engine/layer.h"
#include "engine/ref.h"
#include "engine/scene.h"

class SplashScene : public engine::Layer {
public:
    // A new scene whose only child is a new, initialised splash layer.
    static engine::Ref<engine::Scene> createScene();
    static engine::Ref<SplashScene> create();

    const char* getClassName() const override { return "SplashScene"; }
    bool init() override;
};
