// A scene is the root of a node tree that the Director runs, one at a time.
// Its content size is the window (design) size when it is created, and its
// position is its bottom-left corner. Scenes are replaced whole through
// Director::replaceScene (see director.h).
#pragma once

#include "engine/node.h"

namespace engine {

class Scene : public Node {
public:
    static Ref<Scene> create();

    Scene();
    const char* getClassName() const override { return "Scene"; }
};

}  // namespace engine
