// The in-scene scenario player: script lines, typing, skipping and closing.
#include "Core/Common.h"

void Common::scenarioStart(int, int) {}

void Common::updateScenario() {}

void Common::changeSpeaker(const std::string&) {}

void Common::showText() {}

void Common::showTextAll() {}

engine::Ref<engine::ui::Button> Common::createSkipButton() { return nullptr; }

void Common::addTouchEvent(float) {}

void Common::removeTouchEvent() {}

void Common::characterAction(const engine::ValueMap&, bool, float) {}

void Common::applyGrayout() {}

void Common::applyTextBoxFade(const engine::ValueMap&) {}

void Common::playLineSounds() {}

void Common::scenarioTouchEnded() {}

void Common::skipButtonEvent(engine::RefCounted*, engine::ui::Widget::TouchEventType) {}

void Common::beginCloseScenario() {}

void Common::closeScenario() {}

engine::Ref<engine::Label> Common::makeScenarioTextLabel() { return nullptr; }

bool Common::onTouchBegan(engine::Touch*, engine::Event*) { return canTouch; }

void Common::onTouchMoved(engine::Touch*, engine::Event*) {}

void Common::onTouchEnded(engine::Touch*, engine::Event*) {}

void Common::onTouchCancelled(engine::Touch*, engine::Event*) {}
