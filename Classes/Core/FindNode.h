// Finding a named widget in a loaded layout: a direct child first, then
// anywhere below, so a layout may nest its controls as it likes.
#pragma once

#include <string>

#include "engine/nodes/label.h"
#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/widget.h"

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

// Direct children only, of a parent that may be missing: for a layout whose
// controls sit where the screen expects them. Node's look-up, always: a
// ScrollView's own getChildByName (its inner container's children) is not
// reached through these, so call that one on the scroll view itself.
template <class T>
T* childAs(engine::Node* parent, const std::string& name) {
    return parent ? dynamic_cast<T*>(parent->getChildByName(name)) : nullptr;
}

inline engine::ui::Widget* childWidget(engine::Node* parent, const std::string& name) {
    return childAs<engine::ui::Widget>(parent, name);
}

inline engine::ui::Button* childButton(engine::Node* parent, const std::string& name) {
    return childAs<engine::ui::Button>(parent, name);
}

inline engine::Label* labelByTag(engine::Node* parent, int tag) {
    return parent ? dynamic_cast<engine::Label*>(parent->getChildByTag(tag)) : nullptr;
}

}  // namespace find_node
