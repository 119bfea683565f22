/*
 * Finds visible nodes by name or by a slash-separated path below a root, and taps the one found
 * through the event dispatcher.
 */
#include "engine/ui/ui_helper.h"

#include "engine/scene/director.h"

namespace engine {
namespace ui {

namespace {

// Depth first, so a match deep in an earlier child wins over a later sibling. A hidden child hides
// its whole subtree.
Node* searchBelow(Node* node, const std::string& name) {
    // Node::getChildren, not a scroll view's: the inner container is searched through.
    for (const auto& child : node->getChildren()) {
        if (!child->isVisible()) continue;
        if (child->getName() == name) return child.get();
        if (Node* found = searchBelow(child.get(), name)) return found;
    }
    return nullptr;
}

}  // namespace

Node* findVisibleNodeByName(Node* root, const std::string& name) {
    if (!root || name.empty() || !root->isVisibleWithAncestors()) return nullptr;
    return searchBelow(root, name);
}

// Each part may lie at any depth below the previous match. There is no backtracking: for
// "menu/play" just the first visible "menu" is searched. An empty part, as in "a//b" or "a/",
// gives null.
Node* findVisibleNodeByPath(Node* root, const std::string& path) {
    Node* current = root;
    size_t start = 0;
    while (current) {
        size_t slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        current = findVisibleNodeByName(current, name);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return current;
}

Vec2 worldCenterOf(const Node* node) {
    if (!node) return Vec2::ZERO;
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width * 0.5f, s.height * 0.5f));
}

bool tapNodeByPath(const std::string& path) {
    Director* d = Director::getInstance();
    // Held by reference, since a handler may remove the node during the tap.
    Ref<Node> node(findVisibleNodeByPath(d->getRunningScene(), path));
    if (!node) return false;
    Vec2 p = worldCenterOf(node.get());
    EventDispatcher* events = d->getEventDispatcher();
    events->dispatchTouch(TouchPhase::Began, p);
    events->dispatchTouch(TouchPhase::Ended, p);
    // Tells that the node was found, not that it took the touch.
    return true;
}

}  // namespace ui
}  // namespace engine
