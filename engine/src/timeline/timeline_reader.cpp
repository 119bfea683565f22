/*
 * Turns a JSON timeline document into a node tree with its animations, in two phases. Build first
 * walks the document: it makes and configures the nodes and collects member bindings, selectors
 * and keyframe tracks in pending lists. readNodeGraphFromString then resolves those lists against
 * the root or the owner and hands sequences and tracks to an AnimationManager. The second phase
 * has to wait because the root, a possible target, does not exist until the walk ends. Sequences
 * are read before nodes, since animations are checked against the sequence names. A malformed
 * field is logged and passed over, but without a root node there is no result.
 */
#include "engine/timeline/timeline_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/value.h"
#include "engine/nodes/label.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/scale9_sprite.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/scheduler.h"
#include "engine/ui/button.h"

namespace engine {

using json = nlohmann::json;

// An empty result means "not resolved". It tests false in resolveWith, which then moves on to the
// fallback resolver, so a subclass need override just the kinds of selector it handles.
MenuCallback TimelineSelectorResolver::onResolveMenuItemSelector(RefCounted*, const std::string&) {
    return {};
}
CallFuncHandler TimelineSelectorResolver::onResolveCallFuncSelector(RefCounted*, const std::string&) {
    return {};
}
ControlHandler TimelineSelectorResolver::onResolveControlSelector(RefCounted*, const std::string&) {
    return {};
}

namespace {

// Turns the enum value into a mask bit, so several events fit in one unsigned: a value of 3 gives
// 1 << 3 = 8. The enum values must stay below the bit width of unsigned.
unsigned eventBit(ControlEvent e) { return 1u << static_cast<unsigned>(e); }

// A selector name and where to look it up. The lookup itself comes later, because the root may be
// the target and is still being built when this is read.
struct CallbackRef {
    std::string selector;
    bool toOwner = false;
};

// A link from a node to a member, menu selector or control selector, noted during the walk and
// resolved after it. The Ref keeps the node alive in between.
struct Binding {
    enum class Kind { MEMBER, MENU, CONTROL } kind;
    Ref<Node> node;
    std::string name;  // member or selector
    bool toOwner = false;
    // Mask of eventBit values, used by CONTROL bindings; the other kinds leave it 0.
    unsigned events = 0;
    std::string where;
};

// Keyframes of one property of one node in one sequence. They are parked here because the
// AnimationManager that takes them is created from the finished root.
struct PendingTrack {
    Ref<Node> node;
    std::string sequence;
    TimelineTrack track;
};

// A sequence whose callback handlers are still empty. They are filled in once root and owner can
// be asked.
struct PendingSequence {
    TimelineSequence sequence;
    std::vector<CallbackRef> targets;  // parallel to sequence.callbacks
    bool autoplay = false;
};

// One read of one file.
class Build {
public:
    Build(NodeLoaderLibrary* library, TimelineReader* reader, const std::string& source)
        : library_(library), reader_(reader), source_(source) {}

    // These three lists are the output of the walk. readNodeGraphFromString consumes them and
    // moves sequences and tracks out, so a Build serves for a single read.
    std::vector<PendingSequence> sequences;
    std::vector<Binding> bindings;
    std::vector<PendingTrack> tracks;

    void readSequences(const json& doc);
    Ref<Node> readNode(const json& j, Node* parent, int depth, const std::string& where);

private:
    // Builds a message such as: menu.json: Node(hud)/Label(score): "width" is not a number;
    // ignored. The value that follows the key must be a plain phrase that fits this sentence.
    void bad(const std::string& where, const char* key, const char* what) {
        log("TimelineReader: %s: %s: \"%s\" %s; ignored", source_.c_str(), where.c_str(), key, what);
    }
    bool number(const json& j, const char* key, float& out, const std::string& where);
    bool integer(const json& j, const char* key, int& out, const std::string& where);
    bool boolean(const json& j, const char* key, bool& out, const std::string& where);
    bool text(const json& j, const char* key, std::string& out, const std::string& where);
    bool numbers(const json& j, const char* key, size_t count, float* out, const std::string& where);
    bool color(const json& j, const char* key, Color3B& out, const std::string& where);
    bool picture(const json& j, const char* key, std::string& name, bool& isFile, const std::string& where);
    bool callback(const json& j, const char* key, CallbackRef& out, const std::string& where);
    bool callbackObject(const json& c, CallbackRef& out, const std::string& where);
    bool seconds(const json& j, const char* key, int64_t& out, const std::string& where);

    void applyClassProperties(const json& j, Node* node, const std::string& where);
    void applyNodeProperties(const json& j, Node* node, const std::string& where);
    void readBindings(const json& j, Node* node, const std::string& where);
    void readAnimations(const json& j, Node* node, const std::string& where);
    bool readKeyframe(const json& k, TimelineProperty property, TimelineKeyframe& out,
                      const std::string& where);

    NodeLoaderLibrary* library_;
    TimelineReader* reader_;
    std::string source_;
    // Filled by readSequences and consulted by readAnimations, which is why the sequences must be
    // read first.
    std::set<std::string> sequenceNames_;
};

// The type test has to come first, since get<double> throws on a value that is not a number.
bool finite(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// A finite number beyond the float range saturates, as in layouts.
float toFloat(const json& v) { return saturatedFloat(v.get<double>()); }

// This contract is shared by the typed readers below: a missing key gives false silently, a wrong
// type gives false with a log line, and in both cases out is left untouched. Callers can therefore
// preload a default, or try one key after another in an if chain.
bool Build::number(const json& j, const char* key, float& out, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    if (!finite(*it)) {
        bad(where, key, "is not a number");
        return false;
    }
    out = toFloat(*it);
    return true;
}

bool Build::integer(const json& j, const char* key, int& out, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    if (!finite(*it)) {
        bad(where, key, "is not a number");
        return false;
    }
    // Drops the fraction toward zero, then clamps before the cast, because converting an
    // out-of-range double to int is undefined. So 3.9 gives 3, -3.9 gives -3 and 1e12 gives
    // INT_MAX.
    double v = std::trunc(it->get<double>());
    out = static_cast<int>(std::min<double>(std::max<double>(v, INT_MIN), INT_MAX));
    return true;
}

bool Build::boolean(const json& j, const char* key, bool& out, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    if (!it->is_boolean()) {
        bad(where, key, "is not a bool");
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool Build::text(const json& j, const char* key, std::string& out, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    if (!it->is_string()) {
        bad(where, key, "is not a text");
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Fills out with exactly count values or writes nothing at all. Callers pass uninitialised arrays
// and may read them only after a true result.
bool Build::numbers(const json& j, const char* key, size_t count, float* out, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    if (!it->is_array() || it->size() != count || !std::all_of(it->begin(), it->end(), finite)) {
        bad(where, key, count == 2 ? "is not a pair of numbers" : "is not a list of numbers");
        return false;
    }
    for (size_t i = 0; i < count; ++i) out[i] = toFloat((*it)[i]);
    return true;
}

bool Build::color(const json& j, const char* key, Color3B& out, const std::string& where) {
    float c[3];
    if (!numbers(j, key, 3, c, where)) return false;
    // Clamps before rounding, so the result fits a byte: 300 gives 255, -5 gives 0 and 127.5 gives
    // 128.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::min(std::max(v, 0.f), 255.f))); };
    out = Color3B(byte(c[0]), byte(c[1]), byte(c[2]));
    return true;
}

// Accepts a bare text, taken as a frame name, or an object with "frame" or "file". isFile tells
// the caller which kind of name it got, and must be looked at only after a true result.
bool Build::picture(const json& j, const char* key, std::string& name, bool& isFile,
                    const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    if (it->is_string()) {
        name = it->get<std::string>();
        isFile = false;
        // An empty name counts as "no picture" and is not logged.
        return !name.empty();
    }
    if (it->is_object()) {
        auto frame = it->find("frame");
        auto file = it->find("file");
        // "frame" beats "file" when both are texts. An empty "frame" ends the search here, without
        // a look at "file".
        if (frame != it->end() && frame->is_string()) {
            name = frame->get<std::string>();
            isFile = false;
            return !name.empty();
        }
        if (file != it->end() && file->is_string()) {
            name = file->get<std::string>();
            isFile = true;
            return !name.empty();
        }
    }
    bad(where, key, "is not a picture");
    return false;
}

bool Build::callback(const json& j, const char* key, CallbackRef& out, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    return callbackObject(*it, out, where + " " + key);
}

// Shared by node callbacks and by the entries of a sequence's callback list. Without a usable
// selector the callback is refused; a bad target is merely logged and the callback stays on the
// root.
bool Build::callbackObject(const json& c, CallbackRef& out, const std::string& where) {
    // The order of these tests matters: the const operator[] may be used only on an object that is
    // known to hold the key.
    if (!c.is_object() || !c.contains("selector") || !c["selector"].is_string() ||
        c["selector"].get<std::string>().empty()) {
        log("TimelineReader: %s: %s: a callback without a selector; ignored", source_.c_str(), where.c_str());
        return false;
    }
    out.selector = c["selector"].get<std::string>();
    // Reset explicitly, because readBindings passes the same CallbackRef for "block" and then for
    // "control".
    out.toOwner = false;
    std::string target;
    if (text(c, "target", target, where)) {
        if (target == "owner") {
            out.toOwner = true;
        } else if (target != "root") {
            bad(where, "target", "is neither \"root\" nor \"owner\"");
        }
    }
    return true;
}

bool Build::seconds(const json& j, const char* key, int64_t& out, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    // Zero is a valid time, a negative one is not. On refusal out keeps its earlier value.
    if (!finite(*it) || it->get<double>() < 0.0) {
        bad(where, key, "is not a time in seconds");
        return false;
    }
    out = secondsToMicros(it->get<double>());
    return true;
}

// Collects the sequences and records their names for readAnimations. A sequence needs a non-empty,
// unique name; other bad fields leave it in place with its defaults.
void Build::readSequences(const json& doc) {
    auto list = doc.find("sequences");
    if (list == doc.end()) return;
    if (!list->is_array()) {
        bad("file", "sequences", "is not a list");
        return;
    }
    for (const json& s : *list) {
        std::string name;
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() ||
            (name = s["name"].get<std::string>()).empty()) {
            log("TimelineReader: %s: a sequence without a name; skipped", source_.c_str());
            continue;
        }
        const std::string where = "sequence \"" + name + "\"";
        // insert reports false in second when the name is already there, so the first sequence of
        // a name wins and later ones are dropped whole, callbacks included.
        if (!sequenceNames_.insert(name).second) {
            log("TimelineReader: %s: %s repeats; skipped", source_.c_str(), where.c_str());
            continue;
        }
        PendingSequence p;
        p.sequence.name = name;
        // Read before the callbacks, whose times are checked against it.
        seconds(s, "duration", p.sequence.durationMicros, where);
        boolean(s, "autoplay", p.autoplay, where);
        text(s, "next", p.sequence.next, where);
        auto callbacks = s.find("callbacks");
        if (callbacks != s.end()) {
            if (!callbacks->is_array()) {
                bad(where, "callbacks", "is not a list");
            } else {
                for (const json& c : *callbacks) {
                    CallbackRef ref;
                    if (!callbackObject(c, ref, where + " callbacks")) continue;
                    TimelineCallbackKey key;
                    key.selector = ref.selector;
                    seconds(c, "time", key.timeMicros, where + " callback \"" + ref.selector + "\"");
                    // Keeps callback times within the sequence. With a duration of 2 s, a callback
                    // at 2.5 s is moved to 2 s and still belongs to the sequence.
                    if (key.timeMicros > p.sequence.durationMicros) {
                        log("TimelineReader: %s: %s: callback \"%s\" lies after the end; moved to the end",
                            source_.c_str(), where.c_str(), ref.selector.c_str());
                        key.timeMicros = p.sequence.durationMicros;
                    }
                    // Both lists must grow together: the target at index i is later used to
                    // resolve the callback at index i. A callback refused above has skipped both
                    // pushes.
                    p.sequence.callbacks.push_back(std::move(key));
                    p.targets.push_back(ref);
                }
            }
        }
        sequences.push_back(std::move(p));
    }
}

// Makes one node, configures it, then recurses into its children, so parents are created and their
// bindings recorded before those of their descendants. Returns null if the entry is not an object
// or its loader makes nothing; the whole subtree is then skipped.
Ref<Node> Build::readNode(const json& j, Node* parent, int depth, const std::string& parentWhere) {
    if (!j.is_object()) {
        log("TimelineReader: %s: %s: a node that is not an object; skipped", source_.c_str(),
            parentWhere.c_str());
        return nullptr;
    }
    std::string className = "Node";
    auto cls = j.find("class");
    if (cls != j.end()) {
        if (cls->is_string()) {
            className = cls->get<std::string>();
        } else {
            bad(parentWhere, "class", "is not a text");
        }
    }
    // The log path grows with the recursion, for example Node(hud)/Label(score).
    std::string where = parentWhere.empty() ? className : parentWhere + "/" + className;
    auto nameIt = j.find("name");
    if (nameIt != j.end() && nameIt->is_string()) where += "(" + nameIt->get<std::string>() + ")";

    Ref<Node> node;
    NodeLoader* loader = library_->getNodeLoader(className);
    if (loader) {
        node = loader->createNode(parent, reader_);
        if (!node) {
            log("TimelineReader: %s: %s: the loader made no node; skipped", source_.c_str(), where.c_str());
            return nullptr;
        }
    } else {
        log("TimelineReader: %s: %s: no loader for class \"%s\"; a plain Node instead", source_.c_str(),
            where.c_str(), className.c_str());
        node = Node::create();
    }

    // Class properties go first, so an explicit "size" from the node properties is applied after a
    // sprite has been given its picture.
    applyClassProperties(j, node, where);
    applyNodeProperties(j, node, where);
    readBindings(j, node, where);
    readAnimations(j, node, where);

    auto children = j.find("children");
    if (children != j.end()) {
        if (!children->is_array()) {
            bad(where, "children", "is not a list");
        } else if (depth + 1 >= TimelineReader::kMaxDepth && !children->empty()) {
            log("TimelineReader: %s: %s: children deeper than %d levels dropped", source_.c_str(),
                where.c_str(), TimelineReader::kMaxDepth);
        } else {
            for (const json& c : *children) {
                // The child comes back complete, with its own subtree and z order, before it is
                // attached.
                Ref<Node> child = readNode(c, node, depth + 1, where);
                if (child) node->addChild(child);
            }
        }
    }
    return node;
}

// Picks the properties to read by the node's real type, not by the class name in the document, so
// nodes from custom loaders are served too. The first cast that succeeds wins: a type derived from
// another one in this chain must be tested before it.
void Build::applyClassProperties(const json& j, Node* node, const std::string& where) {
    std::string name;
    bool isFile = false;
    using ui::TextureResType;

    if (auto* s9 = dynamic_cast<Scale9Sprite*>(node)) {
        Rect insets;
        float r[4];
        if (numbers(j, "capInsets", 4, r, where)) insets = Rect(r[0], r[1], r[2], r[3]);
        // "frame" wins over "file" when it is a text. If it is missing or of the wrong type,
        // "file" gets its turn.
        if (text(j, "frame", name, where)) {
            s9->setSpriteFrame(name, insets);
        } else if (text(j, "file", name, where)) {
            s9->setTexture(name, insets);
        } else if (insets != Rect::ZERO) {
            s9->setCapInsets(insets);
        }
    } else if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        if (text(j, "frame", name, where)) {
            sprite->setSpriteFrame(name);
        } else if (text(j, "file", name, where)) {
            sprite->setTexture(name);
        }
    } else if (auto* label = dynamic_cast<Label*>(node)) {
        float size = 0.f;
        // Read ahead of the font keys because two of the branches below need it. It stays 0 when
        // missing, and a bitmap font from "fnt" does not use it.
        number(j, "fontSize", size, where);
        if (text(j, "fnt", name, where)) {
            label->setBMFontFilePath(name);
        } else if (text(j, "font", name, where)) {
            label->setTTFFont(name, std::max(size, 0.f));
        } else if (size > 0.f) {
            label->setTTFFont(std::string(), size);
        }
        std::string align;
        if (text(j, "hAlign", align, where)) {
            if (align == "left") {
                label->setHorizontalAlignment(TextHAlignment::LEFT);
            } else if (align == "center") {
                label->setHorizontalAlignment(TextHAlignment::CENTER);
            } else if (align == "right") {
                label->setHorizontalAlignment(TextHAlignment::RIGHT);
            } else {
                bad(where, "hAlign", "is not left, center or right");
            }
        }
        float dims[2];
        float width = 0.f;
        // "dimensions" sets width and height together and takes precedence; "width" is looked at
        // only when there is no valid pair. Negative values become 0.
        if (numbers(j, "dimensions", 2, dims, where)) {
            label->setDimensions(std::max(dims[0], 0.f), std::max(dims[1], 0.f));
        } else if (number(j, "width", width, where)) {
            label->setWidth(std::max(width, 0.f));
        }
        // The string goes in last, when font, alignment and box are already set.
        if (text(j, "text", name, where)) label->setString(name);
    } else if (auto* item = dynamic_cast<MenuItemSprite*>(node)) {
        // Gives null when the key is absent or unusable, so the matching image of the item is left
        // as the loader made it.
        auto load = [&](const char* key) -> Ref<Node> {
            if (!picture(j, key, name, isFile, where)) return nullptr;
            return Ref<Node>(isFile ? Sprite::create(name) : Sprite::createWithSpriteFrameName(name));
        };
        if (Ref<Node> n = load("normal")) item->setNormalImage(n);
        if (Ref<Node> n = load("selected")) item->setSelectedImage(n);
        if (Ref<Node> n = load("disabled")) item->setDisabledImage(n);
        bool enabled = true;
        if (boolean(j, "enabled", enabled, where)) item->setEnabled(enabled);
    } else if (auto* button = dynamic_cast<ui::Button*>(node)) {
        // A file name loads as LOCAL, a frame name as PLIST. name and isFile are reused for the
        // three states, which works because they are used only right after a successful picture
        // call.
        if (picture(j, "normal", name, isFile, where))
            button->loadTextureNormal(name, isFile ? TextureResType::LOCAL : TextureResType::PLIST);
        if (picture(j, "pressed", name, isFile, where))
            button->loadTexturePressed(name, isFile ? TextureResType::LOCAL : TextureResType::PLIST);
        if (picture(j, "disabled", name, isFile, where))
            button->loadTextureDisabled(name, isFile ? TextureResType::LOCAL : TextureResType::PLIST);
        if (text(j, "titleFont", name, where)) button->setTitleFontName(name);
        float size = 0.f;
        if (number(j, "titleFontSize", size, where)) button->setTitleFontSize(std::max(size, 0.f));
        Color3B c;
        if (color(j, "titleColor", c, where)) button->setTitleColor(c);
        if (text(j, "title", name, where)) button->setTitleText(name);
        bool enabled = true;
        if (boolean(j, "enabled", enabled, where)) button->setEnabled(enabled);
    } else if (auto* particles = dynamic_cast<ParticleSystem*>(node)) {
        float v = 0.f;
        int n = 0;
        if (integer(j, "totalParticles", n, where)) particles->setTotalParticles(n);
        if (number(j, "life", v, where)) particles->setLife(v);
        // An explicit rate wins. Otherwise, if the document touches the particle count or the
        // life, the rate is derived so that the count is reached over one lifetime: 100 particles
        // with a life of 2 give 50 per second.
        if (number(j, "emissionRate", v, where)) {
            particles->setEmissionRate(v);
        } else if (j.contains("totalParticles") || j.contains("life")) {
            // Both values are read back from the system, not from the document, so the one that
            // was not given still counts with its current value. This needs the two setters above
            // to have run. A life of zero or less gives rate 0 and avoids the division.
            float life = particles->getLife();
            particles->setEmissionRate(life > 0.f ? static_cast<float>(particles->getTotalParticles()) / life
                                                  : 0.f);
        }
        if (number(j, "duration", v, where)) particles->setDuration(v);
        bool on = false;
        if (boolean(j, "autoRemove", on, where)) particles->setAutoRemoveOnFinish(on);
    }
}

// Properties common to nodes of any class. A key that is absent leaves what the loader or
// applyClassProperties has set.
void Build::applyNodeProperties(const json& j, Node* node, const std::string& where) {
    float v[2];
    float f = 0.f;
    int n = 0;
    bool b = false;
    std::string s;
    Color3B c;
    if (numbers(j, "size", 2, v, where)) {
        // A label has its box set through "dimensions" in applyClassProperties, so "size" is
        // refused here and the label is left alone.
        if (dynamic_cast<Label*>(node)) {
            bad(where, "size", "does not apply to a label (use \"dimensions\")");
        } else {
            node->setContentSize(Size(std::max(v[0], 0.f), std::max(v[1], 0.f)));
        }
    }
    if (numbers(j, "anchor", 2, v, where)) node->setAnchorPoint(Vec2(v[0], v[1]));
    if (boolean(j, "ignoreAnchor", b, where)) node->setIgnoreAnchorPointForPosition(b);
    if (numbers(j, "position", 2, v, where)) node->setPosition(v[0], v[1]);
    auto scale = j.find("scale");
    if (scale != j.end()) {
        // A single number scales both axes; anything else must be a pair. Testing for the number
        // first keeps a valid single value from being logged as a bad pair.
        if (finite(*scale)) {
            node->setScale(toFloat(*scale));
        } else if (numbers(j, "scale", 2, v, where)) {
            node->setScaleX(v[0]);
            node->setScaleY(v[1]);
        }
    }
    if (number(j, "rotation", f, where)) node->setRotation(f);
    if (boolean(j, "flipX", b, where)) node->setFlippedX(b);
    if (boolean(j, "flipY", b, where)) node->setFlippedY(b);
    if (boolean(j, "visible", b, where)) node->setVisible(b);
    if (number(j, "opacity", f, where)) {
        // Clamping to 0..255 before rounding keeps the cast to a byte in range.
        node->setOpacity(static_cast<uint8_t>(std::lround(std::min(std::max(f, 0.f), 255.f))));
    }
    if (color(j, "color", c, where)) node->setColor(c);
    if (integer(j, "tag", n, where)) node->setTag(n);
    if (text(j, "name", s, where)) node->setName(s);
    if (integer(j, "zOrder", n, where)) node->setLocalZOrder(n);
}

// Records what to connect, without connecting anything. A node can yield a member, a menu and a
// control binding, each on its own conditions.
void Build::readBindings(const json& j, Node* node, const std::string& where) {
    std::string member;
    if (text(j, "memberName", member, where) && !member.empty()) {
        Binding bind{Binding::Kind::MEMBER, node, member, false, 0, where};
        std::string target;
        if (text(j, "memberTarget", target, where)) {
            if (target == "owner") {
                bind.toOwner = true;
            } else if (target != "root") {
                // An unknown target is logged, but the binding is kept and goes to the root.
                bad(where, "memberTarget", "is neither \"root\" nor \"owner\"");
            }
        }
        bindings.push_back(std::move(bind));
    }
    CallbackRef ref;
    if (j.contains("block")) {
        // This check is what permits the static_cast to MenuItem when the binding is resolved. The
        // control branch does the same for ui::Widget.
        if (!dynamic_cast<MenuItem*>(node)) {
            bad(where, "block", "needs a menu item");
        } else if (callback(j, "block", ref, where)) {
            bindings.push_back(Binding{Binding::Kind::MENU, node, ref.selector, ref.toOwner, 0, where});
        }
    }
    if (j.contains("control")) {
        if (!dynamic_cast<ui::Widget*>(node)) {
            bad(where, "control", "needs a control button");
        } else if (callback(j, "control", ref, where)) {
            // The default when "events" is missing or is not a list.
            unsigned events = eventBit(ControlEvent::TOUCH_UP_INSIDE);
            // callback has just succeeded, so this is known to be an object and find can be used
            // on it.
            const json& c = j["control"];
            auto list = c.find("events");
            if (list != c.end()) {
                if (!list->is_array()) {
                    bad(where + " control", "events", "is not a list");
                } else {
                    // A given list replaces the default instead of adding to it. Unknown names are
                    // logged and the rest still count; an empty list leaves mask 0, and the
                    // handler is then never called.
                    events = 0;
                    for (const json& e : *list) {
                        std::string name = e.is_string() ? e.get<std::string>() : std::string();
                        if (name == "touchDown") {
                            events |= eventBit(ControlEvent::TOUCH_DOWN);
                        } else if (name == "touchUpInside") {
                            events |= eventBit(ControlEvent::TOUCH_UP_INSIDE);
                        } else if (name == "touchUpOutside") {
                            events |= eventBit(ControlEvent::TOUCH_UP_OUTSIDE);
                        } else {
                            bad(where + " control", "events", "holds an unknown event");
                        }
                    }
                }
            }
            bindings.push_back(
                Binding{Binding::Kind::CONTROL, node, ref.selector, ref.toOwner, events, where});
        }
    }
}

// Reads one keyframe, with the form of "value" set by the property. Only an unusable value drops
// the keyframe; a bad time or easing is logged and the field keeps its default.
bool Build::readKeyframe(const json& k, TimelineProperty property, TimelineKeyframe& out,
                         const std::string& where) {
    if (!k.is_object() || !k.contains("value")) {
        log("TimelineReader: %s: %s: a keyframe without a value; skipped", source_.c_str(), where.c_str());
        return false;
    }
    seconds(k, "time", out.timeMicros, where);
    std::string easing;
    if (text(k, "easing", easing, where)) {
        if (easing == "linear") {
            out.easing = TimelineEasing::LINEAR;
        } else if (easing == "instant") {
            out.easing = TimelineEasing::INSTANT;
        } else if (easing == "easeIn") {
            out.easing = TimelineEasing::EASE_IN;
        } else if (easing == "easeOut") {
            out.easing = TimelineEasing::EASE_OUT;
        } else if (easing == "easeInOut") {
            out.easing = TimelineEasing::EASE_IN_OUT;
        } else {
            bad(where, "easing", "is not a known easing (linear used)");
        }
    }
    const json& v = k["value"];
    float p[3];
    bool ok = false;
    switch (property) {
        case TimelineProperty::POSITION:
            if ((ok = numbers(k, "value", 2, p, where))) {
                out.value.x = p[0];
                out.value.y = p[1];
            }
            return ok;
        case TimelineProperty::SCALE:
            // One number stands for both axes: 1.5 gives x = y = 1.5. Anything else has to be a
            // pair.
            if (finite(v)) {
                out.value.x = out.value.y = toFloat(v);
                return true;
            }
            if ((ok = numbers(k, "value", 2, p, where))) {
                out.value.x = p[0];
                out.value.y = p[1];
            }
            return ok;
        case TimelineProperty::ROTATION:
        case TimelineProperty::OPACITY:
            // Single-number properties travel in x. Opacity is passed on as read, without the
            // clamp that applyNodeProperties makes.
            return number(k, "value", out.value.x, where);
        case TimelineProperty::COLOR:
            // Channels stay floats in x, y and z, neither clamped nor rounded here, unlike in
            // color().
            if ((ok = numbers(k, "value", 3, p, where))) {
                out.value.x = p[0];
                out.value.y = p[1];
                out.value.z = p[2];
            }
            return ok;
        case TimelineProperty::VISIBLE:
            return boolean(k, "value", out.value.flag, where);
        case TimelineProperty::FRAME:
            return text(k, "value", out.value.text, where);
    }
    return false;
}

// The layout is nested: sequence name, then property name, then a list of keyframes. A fault at
// one level skips just that entry, and its siblings are still read.
void Build::readAnimations(const json& j, Node* node, const std::string& where) {
    auto anims = j.find("animations");
    if (anims == j.end()) return;
    if (!anims->is_object()) {
        bad(where, "animations", "is not an object");
        return;
    }
    for (auto seq = anims->begin(); seq != anims->end(); ++seq) {
        const std::string here = where + " animations \"" + seq.key() + "\"";
        if (!sequenceNames_.count(seq.key())) {
            log("TimelineReader: %s: %s: no such sequence; skipped", source_.c_str(), here.c_str());
            continue;
        }
        if (!seq->is_object()) {
            log("TimelineReader: %s: %s is not an object; skipped", source_.c_str(), here.c_str());
            continue;
        }
        for (auto prop = seq->begin(); prop != seq->end(); ++prop) {
            TimelineTrack track;
            if (!timelinePropertyFromName(prop.key(), track.property)) {
                log("TimelineReader: %s: %s: unknown property \"%s\"; skipped", source_.c_str(), here.c_str(),
                    prop.key().c_str());
                continue;
            }
            if (!prop->is_array()) {
                bad(here, prop.key().c_str(), "is not a list of keyframes");
                continue;
            }
            const std::string keyWhere = here + " " + prop.key();
            for (const json& k : *prop) {
                TimelineKeyframe key;
                // Keyframes are kept in document order; nothing here sorts them by time.
                if (readKeyframe(k, track.property, key, keyWhere)) track.keys.push_back(std::move(key));
            }
            // A track left without a single usable keyframe is not recorded.
            if (!track.keys.empty()) tracks.push_back(PendingTrack{node, seq.key(), std::move(track)});
        }
    }
}

// Looks up a handler by name. The target is asked first if it is itself a resolver, then the
// reader's own resolver. The member pointer chooses which of the three lookup methods is called,
// so one template covers menu, control and sequence callbacks. The result is empty if nobody knows
// the name.
template <class Fn>
Fn resolveWith(RefCounted* target, TimelineSelectorResolver* fallback,
               Fn (TimelineSelectorResolver::*ask)(RefCounted*, const std::string&),
               const std::string& name) {
    Fn fn;
    auto* own = dynamic_cast<TimelineSelectorResolver*>(target);
    if (own) fn = (own->*ask)(target, name);
    // The comparison keeps an object that is both target and fallback from being asked twice.
    if (!fn && fallback && fallback != own) fn = (fallback->*ask)(target, name);
    return fn;
}

}  // namespace

// Without a library the reader falls back to a new default one, so library_ can be used later
// without a null check of the argument.
TimelineReader::TimelineReader(NodeLoaderLibrary* library, TimelineMemberAssigner* assigner,
                               TimelineSelectorResolver* resolver)
    : library_(library ? Ref<NodeLoaderLibrary>(library) : NodeLoaderLibrary::newDefaultNodeLoaderLibrary()),
      assigner_(assigner),
      resolver_(resolver) {}

Ref<Node> TimelineReader::readNodeGraphFromFile(const std::string& path, RefCounted* owner) {
    FileUtils* fu = FileUtils::getInstance();
    std::string full = fu->fullPathForFilename(path);
    if (full.empty()) {
        log("TimelineReader: cannot find %s", path.c_str());
        return nullptr;
    }
    // The path as given, not the resolved one, goes on as the source, so that is what log messages
    // show.
    return readNodeGraphFromString(fu->getStringFromFile(full), path, owner);
}

// Runs the whole read. Returns null if the text is not JSON with a root object or if the root node
// cannot be made; other faults are logged and the tree is still returned. A null owner is
// accepted, but whatever is meant for the owner then stays unconnected.
Ref<Node> TimelineReader::readNodeGraphFromString(const std::string& text, const std::string& source,
                                                  RefCounted* owner) {
    // The false argument turns off parse exceptions; a syntax error comes back as a discarded
    // value, tested on the next line.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("root") || !doc["root"].is_object()) {
        log("TimelineReader: %s is not a timeline (a JSON object with a \"root\" node)", source.c_str());
        return nullptr;
    }
    // Holds the owner for the length of the read, since assigners and resolvers run foreign code
    // that could drop other references to it.
    Ref<RefCounted> keepOwner(owner);
    // Loaders receive this reader and may start another read with it. Saving the owner and putting
    // it back on both exits below lets the outer read go on with its own.
    RefCounted* previousOwner = owner_;
    owner_ = owner;

    Build build(library_.get(), this, source);
    build.readSequences(doc);
    Ref<Node> root = build.readNode(doc["root"], nullptr, 0, std::string());
    if (!root) {
        owner_ = previousOwner;
        log("TimelineReader: %s: the root node could not be made", source.c_str());
        return nullptr;
    }
    Ref<AnimationManager> manager = AnimationManager::create(root);
    // Set after the walk, so that a nested read made by a loader does not leave its manager in
    // place of this one.
    manager_ = manager;

    auto targetOf = [&](bool toOwner) -> RefCounted* { return toOwner ? owner : root.get(); };

    // Runs in document order, a parent's bindings before those of its children, and before the
    // sequence callbacks are resolved.
    for (Binding& b : build.bindings) {
        RefCounted* target = targetOf(b.toOwner);
        if (!target) {
            log("TimelineReader: %s: %s: \"%s\" is for the owner, and there is none", source.c_str(),
                b.where.c_str(), b.name.c_str());
            continue;
        }
        if (b.kind == Binding::Kind::MEMBER) {
            bool done = false;
            // The target gets the first chance to take the member, then the reader's assigner,
            // unless that is the same object. onAssignMember returns true once the member is
            // taken.
            auto* own = dynamic_cast<TimelineMemberAssigner*>(target);
            if (own) done = own->onAssignMember(target, b.name, b.node);
            if (!done && assigner_ && assigner_ != own)
                done = assigner_->onAssignMember(target, b.name, b.node);
            if (!done) {
                log("TimelineReader: %s: %s: member \"%s\" was not assigned", source.c_str(), b.where.c_str(),
                    b.name.c_str());
            }
        } else if (b.kind == Binding::Kind::MENU) {
            MenuCallback fn =
                resolveWith(target, resolver_, &TimelineSelectorResolver::onResolveMenuItemSelector, b.name);
            if (!fn) {
                log("TimelineReader: %s: %s: no handler for menu selector \"%s\"", source.c_str(),
                    b.where.c_str(), b.name.c_str());
                continue;
            }
            static_cast<MenuItem*>(b.node.get())->setCallback(fn);
        } else {
            ControlHandler fn =
                resolveWith(target, resolver_, &TimelineSelectorResolver::onResolveControlSelector, b.name);
            if (!fn) {
                log("TimelineReader: %s: %s: no handler for control selector \"%s\"", source.c_str(),
                    b.where.c_str(), b.name.c_str());
                continue;
            }
            const unsigned events = b.events;
            static_cast<ui::Widget*>(b.node.get())
                ->addTouchEventListener([fn, events](RefCounted* sender, ui::Widget::TouchEventType type) {
                    ControlEvent event;
                    switch (type) {
                        case ui::Widget::TouchEventType::BEGAN:
                            event = ControlEvent::TOUCH_DOWN;
                            break;
                        case ui::Widget::TouchEventType::ENDED:
                            event = ControlEvent::TOUCH_UP_INSIDE;
                            break;
                        // A canceled touch is reported to the handler as a release outside.
                        case ui::Widget::TouchEventType::CANCELED:
                            event = ControlEvent::TOUCH_UP_OUTSIDE;
                            break;
                        default:
                            // Other touch events, such as moves, have no ControlEvent here and are
                            // dropped.
                            return;
                    }
                    // For a mask made from "touchDown" alone, an ENDED touch maps to
                    // TOUCH_UP_INSIDE, whose bit is not set, and the handler is not called.
                    if (events & eventBit(event)) fn(sender, event);
                });
        }
    }

    std::string autoplay;
    for (PendingSequence& p : build.sequences) {
        for (size_t i = 0; i < p.sequence.callbacks.size(); ++i) {
            TimelineCallbackKey& key = p.sequence.callbacks[i];
            RefCounted* target = targetOf(p.targets[i].toOwner);
            if (target) {
                key.handler = resolveWith(target, resolver_,
                                          &TimelineSelectorResolver::onResolveCallFuncSelector, key.selector);
            }
            // Covers both an unknown selector and a missing owner. The callback remains in the
            // sequence with an empty handler.
            if (!key.handler) {
                log("TimelineReader: %s: sequence \"%s\": no handler for callback \"%s\"", source.c_str(),
                    p.sequence.name.c_str(), key.selector.c_str());
            }
        }
        if (p.autoplay) {
            if (autoplay.empty()) {
                // The first sequence marked autoplay wins. Its name must be copied before the
                // sequence is moved into the manager below.
                autoplay = p.sequence.name;
            } else {
                log("TimelineReader: %s: a second autoplay sequence \"%s\" is ignored", source.c_str(),
                    p.sequence.name.c_str());
            }
        }
        manager->addSequence(std::move(p.sequence));
    }
    // Tracks refer to sequences by name, so they follow once the sequences are in the manager.
    for (PendingTrack& t : build.tracks) manager->addTrack(t.node, t.sequence, std::move(t.track));
    manager->setAutoPlaySequenceName(autoplay);
    // Starts playback last, with sequences and tracks in place, and before the caller receives the
    // root.
    if (!autoplay.empty()) manager->runAnimationsForSequenceNamed(autoplay);

    owner_ = previousOwner;
    return root;
}

}  // namespace engine
