// The pop-up tests' stage: a running scene whose only control is a
// full-screen button, as the home screen's controls are, so a touch that
// gets past a pop-up shows up in belowTaps.
#pragma once

#include "common_fixture.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"

class PopupFixture : public CommonFixture {
protected:
    void SetUp() override {
        CommonFixture::SetUp();
        scene = engine::Scene::create();
        below = engine::ui::Button::create();
        below->setContentSize(engine::Size(640, 1136));
        below->setPosition(engine::Vec2(320, 568));
        below->addTouchEventListener([this](engine::RefCounted*, engine::ui::Widget::TouchEventType type) {
            if (type == engine::ui::Widget::TouchEventType::ENDED) ++belowTaps;
        });
        scene->addChild(below);
        director()->runWithScene(scene);
    }
    void TearDown() override {
        scene = nullptr;
        CommonFixture::TearDown();
    }

    engine::Ref<engine::Scene> scene;
    engine::Ref<engine::ui::Button> below;
    int belowTaps = 0;
};
