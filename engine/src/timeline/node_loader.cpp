/*
 * Maps class-name strings to loaders that create nodes, with the default loaders each wrapping a
 * factory function. A library made by create has no defaults; newDefaultNodeLoaderLibrary also
 * registers the built-in names, and callers can then add, replace or remove entries.
 */
#include "engine/timeline/node_loader.h"

#include "engine/base/log.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/scale9_sprite.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/layer.h"
#include "engine/ui/button.h"

namespace engine {

namespace {

// Adapts a plain function to the NodeLoader interface. Both createNode arguments are ignored, and
// an empty function gives a null node.
class FunctionLoader : public NodeLoader {
public:
    explicit FunctionLoader(std::function<Ref<Node>()> factory) : factory_(std::move(factory)) {}
    Ref<Node> createNode(Node*, TimelineReader*) override { return factory_ ? factory_() : nullptr; }

private:
    std::function<Ref<Node>()> factory_;
};

template <class T>
Ref<NodeLoader> plainLoader() {
    // Converting to Ref<Node> gives the lambda the one factory signature that fromFunction takes,
    // whatever T is.
    return NodeLoader::fromFunction([] { return Ref<Node>(createNode<T>()); });
}

}  // namespace

Ref<NodeLoader> NodeLoader::fromFunction(std::function<Ref<Node>()> factory) {
    return makeRef<FunctionLoader>(std::move(factory));
}

Ref<NodeLoaderLibrary> NodeLoaderLibrary::create() { return makeRef<NodeLoaderLibrary>(); }

Ref<NodeLoaderLibrary> NodeLoaderLibrary::newDefaultNodeLoaderLibrary() {
    Ref<NodeLoaderLibrary> library = create();
    library->registerDefaultNodeLoaders();
    return library;
}

void NodeLoaderLibrary::registerDefaultNodeLoaders() {
    registerNodeLoader("Node", plainLoader<Node>());
    registerNodeLoader("Layer", plainLoader<Layer>());
    registerNodeLoader("LayerColor", plainLoader<LayerColor>());
    registerNodeLoader("Sprite", plainLoader<Sprite>());
    registerNodeLoader("Scale9Sprite", plainLoader<Scale9Sprite>());
    // One loader object serves all three label names, so they build the same kind of node.
    Ref<NodeLoader> label = plainLoader<Label>();
    registerNodeLoader("Label", label);
    registerNodeLoader("LabelTTF", label);
    registerNodeLoader("LabelBMFont", label);
    registerNodeLoader("Menu", plainLoader<Menu>());
    registerNodeLoader("MenuItemImage", plainLoader<MenuItemSprite>());
    registerNodeLoader("ControlButton", plainLoader<ui::Button>());
    Ref<NodeLoader> particles = plainLoader<ParticleSystem>();
    registerNodeLoader("ParticleSystem", particles);
    registerNodeLoader("ParticleSystemQuad", particles);
}

void NodeLoaderLibrary::registerNodeLoader(const std::string& className, NodeLoader* loader) {
    if (!loader) {
        log("NodeLoaderLibrary: null loader for \"%s\" ignored", className.c_str());
        return;
    }
    // A name already present gets the new loader, which is how a default can be overridden.
    loaders_[className] = loader;
}

void NodeLoaderLibrary::unregisterNodeLoader(const std::string& className) { loaders_.erase(className); }

// The result is a borrowed pointer, or nullptr for an unknown name. Replacing or unregistering the
// name can destroy the loader, so take a Ref to keep it longer.
NodeLoader* NodeLoaderLibrary::getNodeLoader(const std::string& className) const {
    auto it = loaders_.find(className);
    return it == loaders_.end() ? nullptr : it->second.get();
}

}  // namespace engine
