/*
 * Holds the host's script commands: splitLine() cuts a line into words, findCommand() looks up the
 * first, and the handler found does the work on the session. A handler returns an empty string for
 * success or a message for failure, and writes its results to the session's output. Handlers index
 * their arguments without checking, so the counts given in the registry must be enforced before
 * the call.
 */
#include "commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "Core/GameManager.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/clock.h"
#include "engine/base/user_default.h"
#include "engine/nodes/label.h"
#include "engine/scene/director.h"
#include "engine/scene/gl_view.h"
#include "options.h"
#include "screenshot.h"
#include "session.h"

namespace host {

namespace {

std::map<std::string, CommandSpec>& registry();

// Reads a finite number of at most 1e7 in magnitude and leaves *out alone on failure. "1e3" gives
// 1000; "12px" is refused for the text left after the number.
bool parseCoordinate(const std::string& text, float* out) {
    // strtod leaves `end` on the terminator for an empty string, which would pass for a valid 0.
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e7) return false;
    *out = static_cast<float>(v);
    return true;
}

std::string cmdWait(Session& s, const Args& a) {
    int64_t micros = 0;
    // The session's time runs in whole microseconds: "0.5" runs it for 500000.
    if (!parseDecimalSeconds(a[0], &micros))
        return "wait wants seconds (\"2\", \"0.5\"), got \"" + a[0] + "\"";
    s.runFor(micros);
    return "";
}

std::string cmdTap(Session& s, const Args& a) {
    engine::Vec2 p;
    // Both numbers are checked before the first touch, so a bad Y does not leave a press without
    // its release.
    if (!parseCoordinate(a[0], &p.x) || !parseCoordinate(a[1], &p.y))
        return "tap wants two numbers, got \"" + a[0] + " " + a[1] + "\"";
    // No session time is run between press and release.
    s.touch(engine::TouchPhase::Began, p);
    s.touch(engine::TouchPhase::Ended, p);
    return "";
}

std::string cmdTouch(Session& s, const Args& a) {
    engine::TouchPhase phase;
    if (a[0] == "began")
        phase = engine::TouchPhase::Began;
    else if (a[0] == "moved")
        phase = engine::TouchPhase::Moved;
    else if (a[0] == "ended")
        phase = engine::TouchPhase::Ended;
    else
        return "touch wants began, moved or ended, got \"" + a[0] + "\"";
    engine::Vec2 p;
    if (!parseCoordinate(a[1], &p.x) || !parseCoordinate(a[2], &p.y))
        return "touch wants two numbers, got \"" + a[1] + " " + a[2] + "\"";
    // Sends a single phase; pairing a began with an ended is up to the script, which can run other
    // commands in between.
    s.touch(phase, p);
    return "";
}

std::string cmdBackground(Session& s, const Args&) {
    s.background();
    return "";
}

std::string cmdForeground(Session& s, const Args&) {
    s.foreground();
    return "";
}

std::string cmdAway(Session& s, const Args& a) {
    int64_t seconds = 0;
    if (!parseInt64(a[0], &seconds) || seconds < 0) return "away wants whole seconds, got \"" + a[0] + "\"";
    // Any length of absence is accepted; the clock stops at the latest time it can hold.
    const int64_t headroom = kLatestClock - engine::Clock::now();
    // With 100 seconds of headroom, 500 become 100. The outer max covers a clock already past the
    // limit, where the headroom is negative.
    s.away(std::max<int64_t>(0, std::min(seconds, headroom)));
    return "";
}

// Writes one value to the stored user defaults. A wrong kind or value returns before anything is
// changed.
std::string cmdSet(Session&, const Args& a) {
    auto* store = engine::UserDefault::getInstance();
    const std::string& kind = a[0];
    const std::string& key = a[1];
    const std::string& value = a[2];
    if (kind == "bool") {
        if (value != "true" && value != "false" && value != "1" && value != "0")
            return "set bool wants true or false, got \"" + value + "\"";
        store->setBoolForKey(key, value == "true" || value == "1");
    } else if (kind == "int") {
        int64_t v = 0;
        // Parsed as 64 bits first, so that 3000000000 is refused instead of wrapping in the cast
        // to int.
        if (!parseInt64(value, &v) || v < INT32_MIN || v > INT32_MAX)
            return "set int wants a 32-bit integer, got \"" + value + "\"";
        store->setIntegerForKey(key, static_cast<int>(v));
    } else if (kind == "text") {
        store->setStringForKey(key, value);
    } else {
        return "set wants bool, int or text, got \"" + kind + "\"";
    }
    // Written out at once rather than left to a later flush.
    store->flush();
    return "";
}

std::string cmdSave(Session& s, const Args& a) {
    auto values = engine::UserDefault::getInstance()->allValues();
    if (a.empty()) {
        for (const auto& kv : values) s.out() << kv.first << '=' << kv.second << '\n';
        return "";
    }
    // The map sorts the keys and merges repeats: `save b a b` prints a, then b, once each. A key
    // that is not stored prints as (unset) and is no error.
    std::map<std::string, std::string> named;
    for (const auto& key : a) {
        auto it = values.find(key);
        named[key] = it == values.end() ? std::string("(unset)") : it->second;
    }
    for (const auto& kv : named) s.out() << kv.first << '=' << kv.second << '\n';
    return "";
}

// The node's content rectangle in window pixels, y up from the frame's bottom
// edge: through the node's world transform, then onto the view's viewport as
// the renderer draws it.
engine::Rect windowBox(const engine::Node& n, const engine::GLView* view) {
    const engine::Size size = n.getContentSize();
    const engine::Rect world =
        n.getNodeToWorldTransform().applyToRect(engine::Rect(0.f, 0.f, size.width, size.height));
    // Without a view there is no viewport to map onto, and the box stays in world units.
    if (!view) return world;
    const engine::Rect vp = view->getViewPortRect();
    const float sx = view->getScaleX(), sy = view->getScaleY();
    // With the viewport at (0, 60) and a scale of 2, a world box at (10, 20) sized 30 by 40
    // becomes (20, 100) sized 60 by 80.
    return engine::Rect(vp.origin.x + world.origin.x * sx, vp.origin.y + world.origin.y * sy,
                        world.size.width * sx, world.size.height * sy);
}

// Prints a node before its children, two spaces deeper per level. The children are read through
// Node, so a scroll view's inner container appears as a level of its own.
void printTree(std::ostream& out, const engine::Node& n, int depth, const engine::GLView* view) {
    const engine::Rect box = windowBox(n, view);
    std::string extra = " box=(" + engine::Node::describeNumber(box.origin.x) + "," +
                        engine::Node::describeNumber(box.origin.y) + "," +
                        engine::Node::describeNumber(box.size.width) + "," +
                        engine::Node::describeNumber(box.size.height) + ")";
    auto* label = dynamic_cast<const engine::Label*>(&n);
    if (label && !label->getWrapBreaks().empty()) {
        extra += " breaks=(";
        // The last character tells whether a number came before, giving "breaks=(3,7)" without a
        // stray comma.
        for (int b : label->getWrapBreaks()) extra += (extra.back() == '(' ? "" : ",") + std::to_string(b);
        extra += ")";
    }
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << n.describe(extra) << '\n';
    for (const auto& child : n.getChildren()) printTree(out, *child, depth + 1, view);
}

std::string cmdTree(Session& s, const Args&) {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (!scene) {
        s.out() << "(no scene)\n";
        return "";
    }
    printTree(s.out(), *scene, 0, director->getOpenGLView());
    return "";
}

std::string cmdScene(Session& s, const Args&) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    const char* name = "(none)";
    // The first child's class is printed in place of the scene's own, which is used just for a
    // scene without children.
    if (scene)
        name = scene->getChildren().empty() ? scene->getClassName()
                                            : scene->getChildren().front()->getClassName();
    s.out() << "scene " << name << " sceneId=" << GameManager::getInstance()->sceneId << '\n';
    return "";
}

// The looping effects that sound now: a loop left on is heard without end.
std::string cmdSounds(Session& s, const Args&) {
    std::vector<std::string> loops;
    for (const auto& effect : engine::AudioEngine::getInstance()->playingEffects())
        if (effect.loop) loops.push_back(effect.path);
    // The count comes first, so silence still gives a line, "sounds 0".
    s.out() << "sounds " << loops.size() << '\n';
    for (const std::string& path : loops) s.out() << "loop " << path << '\n';
    return "";
}

// Names the written picture in the output, so a reader of a script's output
// finds it. A relative path is taken from the picture directory when the host
// has one (the demo's: the checkout, wherever the host was started), whose
// subdirectories are made as needed.
std::string cmdScreenshotNamed(Session& s, const Args& a) {
    std::string file = a[0];
    const std::string& base = s.options().pictureDir;
    // An absolute path is used as it stands, and an empty name is passed on without the directory.
    // With "out" as base, "a/b.png" becomes "out/a/b.png" and "out/a" is created.
    if (!base.empty() && !file.empty() && file.front() != '/') {
        file = base + "/" + file;
        std::error_code ec;
        const std::filesystem::path parent = std::filesystem::path(file).parent_path();
        // With an error code the call reports failure instead of throwing, and a directory that
        // already exists is no failure.
        std::filesystem::create_directories(parent, ec);
        if (ec) return "screenshot: cannot make \"" + parent.string() + "\": " + ec.message();
    }
    const std::string error = cmdScreenshot(s, Args{file});
    if (error.empty()) s.out() << "screenshot: " << file << '\n';
    return error;
}

// `quit` is handled by the runner; the entry makes it known and checked.
std::string cmdQuit(Session&, const Args&) { return ""; }

// The table is built at the first call, so a command can be registered from another file's static
// initialiser, whatever order those run in.
std::map<std::string, CommandSpec>& registry() {
    static std::map<std::string, CommandSpec> commands = [] {
        // The two numbers are the fewest and the most arguments; -1 as the most means no upper
        // limit, as `save` needs for its list of keys.
        const CommandSpec builtins[] = {
            {"wait", "wait S", 1, 1, cmdWait},
            {"tap", "tap X Y", 2, 2, cmdTap},
            {"touch", "touch began|moved|ended X Y", 3, 3, cmdTouch},
            {"background", "background", 0, 0, cmdBackground},
            {"foreground", "foreground", 0, 0, cmdForeground},
            {"away", "away S", 1, 1, cmdAway},
            {"set", "set bool|int|text KEY VALUE", 3, 3, cmdSet},
            {"save", "save [KEY...]", 0, -1, cmdSave},
            {"tree", "tree", 0, 0, cmdTree},
            {"scene", "scene", 0, 0, cmdScene},
            {"sounds", "sounds", 0, 0, cmdSounds},
            {"screenshot", "screenshot FILE", 1, 1, cmdScreenshotNamed},
            {"quit", "quit", 0, 0, cmdQuit},
        };
        std::map<std::string, CommandSpec> m;
        for (const auto& c : builtins) m.emplace(c.name, c);
        return m;
    }();
    return commands;
}

}  // namespace

// Adds a command or replaces the one of that name, built-in ones included. The name is copied out
// first because the move may empty the original.
void registerCommand(CommandSpec command) {
    std::string name = command.name;
    registry()[name] = std::move(command);
}

// Null for an unknown name. The pointer outlasts later registrations, since map elements do not
// move, but registering the same name again changes what it points to.
const CommandSpec* findCommand(const std::string& name) {
    auto& m = registry();
    auto it = m.find(name);
    return it == m.end() ? nullptr : &it->second;
}

// Splits at spaces, tabs and carriage returns. `set text name "A B" # note` gives set, text, name
// and A B. The result is false just for a quote left open, and *words then holds the words before
// it.
bool splitLine(const std::string& line, Args* words) {
    words->clear();
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // A # starts a comment only where a word would begin; in a#b or inside quotes it is an
        // ordinary character.
        if (i >= n || line[i] == '#') break;
        std::string word;
        // Quotes count only at the start of a word and know no escapes.
        if (line[i] == '"') {
            ++i;
            while (i < n && line[i] != '"') word.push_back(line[i++]);
            if (i >= n) return false;
            ++i;
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word.push_back(line[i++]);
        }
        // Empty quotes add an empty word, which is how a script passes an empty value to `set
        // text`.
        words->push_back(word);
    }
    return true;
}

}  // namespace host
