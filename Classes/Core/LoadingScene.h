// The second scene of every launch: a loading animation over a background
// picture. While the animation runs, the second movement event loads every
// sprite sheet the game needs into the shared frame cache and hands over to
// the home screen (once the opening has been watched, "show_prologue") or to
// the opening cut-scene. Built while GameManager::sceneId is 0.
//
// The hand-over happens once: movement events after it do nothing. When the
// animation cannot be made (its data are missing) the scene hands over at
// once.
#pragma once

#include <string>
#include <vector>

#include "Core/Common.h"
#include "engine/base/ref.h"
#include "engine/nodes/armature.h"
#include "engine/scene/scene.h"

class LoadingScene : public Common {
public:
    static engine::Ref<engine::Scene> createScene();
    static engine::Ref<LoadingScene> create();

    const char* getClassName() const override { return "LoadingScene"; }
    void onEnterTransitionDidFinish() override;

    // The loading animation's movement-event handler (every kind of event).
    void onMovementEvent(engine::Armature* armature, engine::MovementEventType type,
                         const std::string& movementId);

    // The 35 sheets loaded at the hand-over, in loading order.
    static const std::vector<std::string>& sheetPaths();

    // Movement events seen before the hand-over.
    int eventCount = 0;
    // The scene handed over to.
    engine::Weak<engine::Scene> nextScene;

    bool hasHandedOver() const { return handedOver_; }

private:
    void handOver();

    engine::Weak<engine::Armature> armature_;
    bool handedOver_ = false;
};
