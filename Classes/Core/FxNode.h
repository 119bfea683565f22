// Effect nodes: particle effects authored as timeline files.
//
// Each file's root is an Fx::FxNode (class name "particleNode") whose direct
// children are the particle systems. FxNodeCreator reads a file and hands
// back its root with every system stopped, so nothing shows until the
// caller adds it somewhere and calls startParticle(). Starting and stopping
// can be repeated; start always restarts from the beginning.
//
// A missing or broken file gives null (the reader logs it); callers check.
#pragma once

#include <string>

#include "engine/base/ref.h"
#include "engine/scene/node.h"
#include "engine/timeline/node_loader.h"
#include "engine/timeline/timeline_reader.h"

namespace Fx {

// Binds nothing by name: every selector request has no handler, every
// member assignment is refused.
class FxNode : public engine::Node,
               public engine::TimelineSelectorResolver,
               public engine::TimelineMemberAssigner {
public:
    static engine::Ref<FxNode> create();

    const char* getClassName() const override { return "FxNode"; }

    // Restarts every child particle system from its beginning.
    void startParticle();
    // Stops every child particle system; particles already out run out.
    void stopParticle();

    engine::MenuCallback onResolveMenuItemSelector(engine::RefCounted* target,
                                                   const std::string& name) override;
    engine::CallFuncHandler onResolveCallFuncSelector(engine::RefCounted* target,
                                                      const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::RefCounted* target,
                                                    const std::string& name) override;
    bool onAssignMember(engine::RefCounted* target, const std::string& memberName,
                        engine::Node* node) override;
};

class FxNodeLoader : public engine::NodeLoader {
public:
    static engine::Ref<FxNodeLoader> create();
    engine::Ref<engine::Node> createNode(engine::Node* parent, engine::TimelineReader* reader) override;
};

class FxNodeCreator {
public:
    // The class name the effect files give their root.
    static constexpr const char* kClassName = "particleNode";

    // "ccbItems/kabiParticle.ccbi": the mould's cloud.
    static engine::Ref<FxNode> createKabiNode();
    // "ccbItems/fireParticle.ccbi": the boss's fire.
    static engine::Ref<FxNode> createFireNode();
    // "ccbItems/itemUseParticle.ccbi": a defence item's flash.
    static engine::Ref<FxNode> createItemUseNode();

    // Reads any effect file the same way; null when it has no FxNode root.
    static engine::Ref<FxNode> createFromFile(const std::string& path);

    FxNodeCreator() = delete;
};

}  // namespace Fx
