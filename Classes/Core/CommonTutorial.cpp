// The tutorial's dialogs and the pointer arrows.
#include "Core/Common.h"

void Common::createTutorialDialog(int) {}

engine::Ref<engine::Armature> Common::getArrowAnimation(float) { return nullptr; }

void Common::tutorialOkEvent(engine::RefCounted*, engine::ui::Widget::TouchEventType, int) {}

void Common::openTutorialStepLater(int) {}

void Common::tutorialGift() {}

void Common::finishTutorial() {}
