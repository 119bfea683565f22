// Finding and tapping nodes by name, for the host's `tap-node` command and
// for tests.
//
// A path is one or more names separated by "/" ("imgClass01/btnLvUp"). Each
// name is looked for depth-first (children in drawing order) below the node
// found for the name before it, starting below `root`; only visible nodes
// count, and nothing below a hidden node is visible. An empty name in the
// path finds nothing.
#pragma once

#include <string>

#include "engine/scene/geometry.h"
#include "engine/scene/node.h"

namespace engine {
namespace ui {

// The first visible node named `name` below `root` (not root itself), or null.
Node* findVisibleNodeByName(Node* root, const std::string& name);
// The node at the end of the path, or null.
Node* findVisibleNodeByPath(Node* root, const std::string& path);
// The centre of the node's content rectangle in world (scene) space.
Vec2 worldCenterOf(const Node* node);
// Finds the node in the running scene and sends a touch began and ended at
// its centre through the Director's event dispatcher. False (and nothing
// sent) when there is no running scene or no such visible node.
bool tapNodeByPath(const std::string& path);

}  // namespace ui
}  // namespace engine
