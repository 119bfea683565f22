// Layers are window-sized nodes that group a screen's content. A Layer has
// virtual touch handlers that subclasses override and bind to a listener of
// their own (the layer does not register one by itself). A LayerColor also
// draws a solid colour over its content size; its colour and opacity are
// the node's colour and opacity.
#pragma once

#include "engine/scene/node.h"

namespace engine {

class Event;

class Layer : public Node {
public:
    static Ref<Layer> create();

    Layer();
    const char* getClassName() const override { return "Layer"; }

    // Handlers for a touch listener that a subclass binds to these.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
};

class LayerColor : public Layer {
public:
    // Window-sized.
    static Ref<LayerColor> create();
    static Ref<LayerColor> create(const Color4B& color);
    static Ref<LayerColor> create(const Color4B& color, float width, float height);

    LayerColor();
    LayerColor(const Color4B& color, float width, float height);
    const char* getClassName() const override { return "LayerColor"; }

    void changeWidth(float w) { setContentSize(Size(w, getContentSize().height)); }
    void changeHeight(float h) { setContentSize(Size(getContentSize().width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }
};

}  // namespace engine
