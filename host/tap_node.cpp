// tap-node NAME[/NAME...]: taps the centre of the first visible node with
// that name (depth first), each name searched below the one before.
#include "commands.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/ui/ui_helper.h"
#include "session.h"

namespace {

std::string cmdTapNode(host::Session& s, const host::Args& a) {
    engine::Node* root = engine::Director::getInstance()->getRunningScene();
    engine::Node* node = root ? engine::ui::findVisibleNodeByPath(root, a[0]) : nullptr;
    if (!node) return "no visible node \"" + a[0] + "\" in the running scene";
    const engine::Vec2 centre = engine::ui::worldCenterOf(node);
    s.touch(engine::TouchPhase::Began, centre);
    s.touch(engine::TouchPhase::Ended, centre);
    return "";
}

host::CommandRegistrar tapNode({"tap-node", "tap-node NAME[/NAME...]", 1, 1, cmdTapNode});

}  // namespace
