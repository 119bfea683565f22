// tap-node NAME[/NAME...]: taps the centre of the first visible node with
// that name (depth first), each name searched below the one before. A name
// may carry a tag, NAME@TAG (or @TAG for any name), to pick one of several
// nodes of the same name, such as the class rows.
#include <cstdlib>

#include "commands.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui_helper.h"
#include "session.h"

namespace {

struct Segment {
    std::string name;
    bool byTag = false;
    int tag = 0;
};

bool parseSegment(const std::string& text, Segment* out) {
    const size_t at = text.find('@');
    if (at == std::string::npos) {
        out->name = text;
        return !text.empty();
    }
    out->name = text.substr(0, at);
    const std::string digits = text.substr(at + 1);
    if (digits.empty()) return false;
    char* end = nullptr;
    const long tag = std::strtol(digits.c_str(), &end, 10);
    if (!end || *end != '\0') return false;
    out->byTag = true;
    out->tag = static_cast<int>(tag);
    return true;
}

bool matches(const engine::Node* node, const Segment& seg) {
    if (!seg.name.empty() && node->getName() != seg.name) return false;
    return !seg.byTag || node->getTag() == seg.tag;
}

engine::Node* searchBelow(engine::Node* node, const Segment& seg) {
    for (const auto& child : node->getChildren()) {
        if (!child->isVisible()) continue;
        if (matches(child.get(), seg)) return child.get();
        if (engine::Node* found = searchBelow(child.get(), seg)) return found;
    }
    return nullptr;
}

std::string cmdTapNode(host::Session& s, const host::Args& a) {
    engine::Node* node = engine::Director::getInstance()->getRunningScene();
    if (node && !node->isVisibleWithAncestors()) node = nullptr;
    size_t start = 0;
    while (node) {
        const size_t slash = a[0].find('/', start);
        Segment seg;
        if (!parseSegment(a[0].substr(start, slash == std::string::npos ? std::string::npos : slash - start),
                          &seg))
            return "bad node path \"" + a[0] + "\"";
        node = searchBelow(node, seg);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (!node) return "no visible node \"" + a[0] + "\" in the running scene";
    const engine::Vec2 centre = engine::ui::worldCenterOf(node);
    s.touch(engine::TouchPhase::Began, centre);
    s.touch(engine::TouchPhase::Ended, centre);
    return "";
}

host::CommandRegistrar tapNode({"tap-node", "tap-node NAME[@TAG][/NAME[@TAG]...]", 1, 1, cmdTapNode});

}  // namespace
