/*
 * Builds a scene sized to the director's window, with a centred anchor ignored for positioning.
 */
#include "engine/scene/scene.h"

#include "engine/scene/director.h"

namespace engine {

Ref<Scene> Scene::create() { return createNode<Scene>(); }

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
}

}  // namespace engine
