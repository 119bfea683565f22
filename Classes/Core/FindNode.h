// Finding a named widget in a loaded layout: a direct child first, then
// anywhere below, so a layout may nest its controls as it likes.
#pragma once

#include <string>

#include "engine/node.h"

namespace find_node {

inline engine::Node* findChild(engine::Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (engine::Node* child = root->getChildByName(name)) return child;
    return root->findByName(name);
}

template <class T>
T* findAs(engine::Node* root, const std::string& name) {
    return dynamic_cast<T*>(findChild(root, name));
}

}  // namespace find_node
