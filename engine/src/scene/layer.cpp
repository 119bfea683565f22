/*
 * Builds layers, which are nodes that start out at the window size reported by the Director, and
 * coloured layers that keep their colour and opacity in the node's own properties.
 */
#include "engine/scene/layer.h"

#include "engine/scene/director.h"

namespace engine {

// ---- Layer ----

Ref<Layer> Layer::create() { return createNode<Layer>(); }

Layer::Layer() {
    // Position then refers to the bottom left corner, while scaling and rotation still pivot on
    // the centre anchor.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
}

// A listener that passes this result on claims nothing, so a subclass must return true to receive
// the later phases.
bool Layer::onTouchBegan(Touch*, Event*) { return false; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}

// ---- LayerColor ----

Ref<LayerColor> LayerColor::create() { return createNode<LayerColor>(); }

Ref<LayerColor> LayerColor::create(const Color4B& color) {
    Size s = Director::getInstance()->getWinSize();
    return createNode<LayerColor>(color, s.width, s.height);
}

Ref<LayerColor> LayerColor::create(const Color4B& color, float width, float height) {
    return createNode<LayerColor>(color, width, height);
}

LayerColor::LayerColor() : LayerColor(Color4B(0, 0, 0, 0), 0.f, 0.f) {
    // The delegated constructor has just set the size to 0x0, so the window size has to be applied
    // after it.
    setContentSize(Director::getInstance()->getWinSize());
}

LayerColor::LayerColor(const Color4B& color, float width, float height) {
    setColor(color.rgb());
    setOpacity(color.a);
    setContentSize(Size(width, height));
}

}  // namespace engine
