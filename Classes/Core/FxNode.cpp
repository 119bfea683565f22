#include "Core/FxNode.h"

#include "engine/base/log.h"
#include "engine/nodes/particle_system.h"

namespace Fx {

engine::Ref<FxNode> FxNode::create() { return engine::createNode<FxNode>(); }

void FxNode::startParticle() {
    // Only direct children are visited; a child that isn't a particle system is skipped.
    for (const auto& child : getChildren())
        if (auto* particles = dynamic_cast<engine::ParticleSystem*>(child.get())) particles->resetSystem();
}

void FxNode::stopParticle() {
    for (const auto& child : getChildren())
        if (auto* particles = dynamic_cast<engine::ParticleSystem*>(child.get())) particles->stopSystem();
}

engine::MenuCallback FxNode::onResolveMenuItemSelector(engine::RefCounted*, const std::string&) { return {}; }

engine::CallFuncHandler FxNode::onResolveCallFuncSelector(engine::RefCounted*, const std::string&) {
    return {};
}

engine::ControlHandler FxNode::onResolveControlSelector(engine::RefCounted*, const std::string&) {
    return {};
}

bool FxNode::onAssignMember(engine::RefCounted*, const std::string&, engine::Node*) { return false; }

engine::Ref<FxNodeLoader> FxNodeLoader::create() { return engine::makeRef<FxNodeLoader>(); }

engine::Ref<engine::Node> FxNodeLoader::createNode(engine::Node*, engine::TimelineReader*) {
    return engine::Ref<engine::Node>(FxNode::create());
}

engine::Ref<FxNode> FxNodeCreator::createFromFile(const std::string& path) {
    engine::Ref<engine::NodeLoaderLibrary> library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    engine::Ref<FxNodeLoader> loader = FxNodeLoader::create();
    // Must come before the read: the reader picks the loader by the class name in the file, and
    // the root has to be an FxNode to pass the cast below.
    library->registerNodeLoader(kClassName, loader.get());
    engine::Ref<engine::TimelineReader> reader = engine::makeRef<engine::TimelineReader>(library.get());
    engine::Ref<engine::Node> root = reader->readNodeGraphFromFile(path);
    if (!root) return nullptr;
    // Takes its own reference, so the node outlives the local root when the function returns.
    engine::Ref<FxNode> node(dynamic_cast<FxNode*>(root.get()));
    if (!node) {
        engine::log("%s: the root is not a %s", path.c_str(), kClassName);
        return nullptr;
    }
    // Keeps the loaded systems from emitting before the caller starts them.
    node->stopParticle();
    return node;
}

engine::Ref<FxNode> FxNodeCreator::createKabiNode() { return createFromFile("ccbItems/kabiParticle.ccbi"); }

engine::Ref<FxNode> FxNodeCreator::createFireNode() { return createFromFile("ccbItems/fireParticle.ccbi"); }

engine::Ref<FxNode> FxNodeCreator::createItemUseNode() {
    return createFromFile("ccbItems/itemUseParticle.ccbi");
}

}  // namespace Fx
