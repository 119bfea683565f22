// A scene is the root of a node tree that the Director runs, one at a time.
// Its content size is the window (design) size when it is created, and its
// position is its bottom-left corner. Scenes are replaced whole through
// Director::replaceScene, or pushed over the running one and popped off
// again (pushScene, popScene); see director.h. A scene under a pushed one
// is covered: it stays entered, but nothing of it runs or takes touches.
#pragma once

#include "engine/scene/node.h"

namespace engine {

class Scene : public Node {
public:
    static Ref<Scene> create();

    Scene();
    const char* getClassName() const override { return "Scene"; }
    // Set by the Director while a pushed scene lies over this one.
    bool isCovered() const { return covered_; }

private:
    friend class Director;
    bool covered_ = false;
};

}  // namespace engine
