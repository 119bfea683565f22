// The modal pop-ups' base: a swallowing touch listener in drawing order,
// bound to the layer, that hands every touch none of the layer's own
// controls (drawn above it) takes to the virtual onTouchBegan. The base
// claims nothing there; a pop-up that must keep touches from the screen
// below overrides it to claim them (VideoDialog, LineDialog).
// ModalLayer and LineModalLayer are this layer under their own names.
#pragma once

#include <string>

#include "engine/base/ref.h"
#include "engine/scene/action.h"
#include "engine/scene/event_dispatcher.h"
#include "engine/scene/layer.h"

class SwallowingLayer : public engine::Layer {
public:
    const char* getClassName() const override { return "SwallowingLayer"; }

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Claims nothing: returns false, so the touch goes on to what lies below.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // Adds the layer to the running scene at z-order 0 (showPriority: 10000).
    virtual void show();
    virtual void showPriority();
    // Removes the layer from its parent with clean-up; the second form then
    // posts the notification.
    virtual void hide();
    virtual void hide(const std::string& notification);
    // Scale to 1 together with a fade to 255, 0.2 s.
    virtual engine::Ref<engine::Action> createFadeInAction();
    virtual engine::Ref<engine::Action> createFadeInShowAdAction(const std::string& unused);

    engine::Ref<engine::EventListenerTouchOneByOne> touchListener;

protected:
    void showAt(int z);
};
