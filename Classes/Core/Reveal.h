// A picture that takes its place by fading in while the cover over it fades
// out (a level or item unlocked on the class and shop screens).
#pragma once

#include "engine/scene/action_interval.h"
#include "engine/scene/node.h"

inline void revealUnderCover(engine::Node* picture, engine::Node* cover, float seconds) {
    if (picture) {
        picture->setVisible(true);
        picture->setOpacity(0);
        picture->runAction(engine::FadeTo::create(seconds, 255));
    }
    if (cover) {
        cover->setVisible(true);
        cover->setOpacity(255);
        cover->runAction(engine::FadeTo::create(seconds, 0));
    }
}
