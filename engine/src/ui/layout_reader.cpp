/*
 * Builds a widget tree from JSON layout text. The text is parsed and its root checked, then a
 * Builder makes a widget for an object, applies its properties and recurses into its children. A
 * property of the wrong kind is logged and skipped, so the widget keeps what it had; a missing
 * file or invalid document gives an empty widget. A separate walk over the same document lists the
 * sprite frames it names, without building widgets.
 */
#include "engine/ui/layout_reader.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/layout.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"

namespace engine {
namespace ui {

using json = nlohmann::json;

namespace {

// Limits the value first, because converting a double outside float's range is undefined. For
// example, 1e300 becomes FLT_MAX.
float toFloat(double v) {
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

// Saturates instead of wrapping: 3000000000 becomes INT_MAX. Fractions are cut towards zero, so
// 2.9 gives 2 and -2.9 gives -2.
int toInt(const json& v) {
    if (v.is_number_integer()) {
        // The parser stores non-negative whole numbers as unsigned. Reading a very large one as
        // int64_t could turn it negative, so it is compared as unsigned.
        if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            return u > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(u);
        }
        auto i = v.get<int64_t>();
        return static_cast<int>(std::min<int64_t>(std::max<int64_t>(i, INT_MIN), INT_MAX));
    }
    double d = v.get<double>();
    // Written as a negated test so that NaN, which fails every ordered comparison, also ends here
    // and doesn't reach the cast.
    if (!(d > INT_MIN)) return INT_MIN;
    if (!(d < INT_MAX)) return INT_MAX;
    return static_cast<int>(d);
}

// Clamps to the byte range after rounding towards zero: 300 gives 255, -5 gives 0 and 127.9 gives
// 127.
uint8_t toByte(const json& v) {
    int i = toInt(v);
    return static_cast<uint8_t>(std::min(std::max(i, 0), 255));
}

// Reads one widget object; every accessor checks the kind first, so nothing throws.
class Builder {
public:
    explicit Builder(const std::string& source) : source_(source) {}

    Ref<Widget> build(const json& obj, int depth);

private:
    using Factory = std::function<Ref<Widget>()>;

    // Logs a property that can't be used, with the widget's name to help find it. The name itself
    // may be absent or of another kind, so it is checked too; operator[] on a const object
    // requires the key to exist.
    void bad(const json& obj, const char* key, const char* expected) {
        std::string name =
            obj.contains("name") && obj["name"].is_string() ? obj["name"].get<std::string>() : "";
        log("LayoutReader: %s: widget \"%s\": \"%s\" is not %s; ignored", source_.c_str(), name.c_str(), key,
            expected);
    }

    // The pointer leads into the parsed document and is valid while that document lives unchanged.
    // Null means the key is absent.
    const json* find(const json& obj, const char* key) {
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }

    // The contract shared by the getters below: true means out was written. An absent key returns
    // false silently, a wrong kind returns false with a log line, and in both cases out keeps its
    // value, so callers can preset a default.
    bool getBool(const json& obj, const char* key, bool& out) {
        const json* v = find(obj, key);
        if (!v) return false;
        if (!v->is_boolean()) return bad(obj, key, "true or false"), false;
        out = v->get<bool>();
        return true;
    }
    bool getNumber(const json& obj, const char* key, float& out) {
        const json* v = find(obj, key);
        if (!v) return false;
        if (!v->is_number()) return bad(obj, key, "a number"), false;
        out = toFloat(v->get<double>());
        return true;
    }
    // Accepts fractions as well as whole numbers; toInt cuts and limits them.
    bool getInt(const json& obj, const char* key, int& out) {
        const json* v = find(obj, key);
        if (!v) return false;
        if (!v->is_number()) return bad(obj, key, "a number"), false;
        out = toInt(*v);
        return true;
    }
    bool getByte(const json& obj, const char* key, uint8_t& out) {
        const json* v = find(obj, key);
        if (!v) return false;
        if (!v->is_number()) return bad(obj, key, "a number from 0 to 255"), false;
        out = toByte(*v);
        return true;
    }
    bool getString(const json& obj, const char* key, std::string& out) {
        const json* v = find(obj, key);
        if (!v) return false;
        if (!v->is_string()) return bad(obj, key, "a text"), false;
        out = v->get<std::string>();
        return true;
    }
    // Requires the exact length and numeric entries, which is what lets the callers index the
    // array and call get<double>() without further checks.
    bool numbers(const json& v, size_t n) {
        if (!v.is_array() || v.size() != n) return false;
        for (const auto& e : v) {
            if (!e.is_number()) return false;
        }
        return true;
    }
    bool getVec2(const json& obj, const char* key, Vec2& out) {
        const json* v = find(obj, key);
        if (!v) return false;
        if (!numbers(*v, 2)) return bad(obj, key, "[x, y]"), false;
        out = Vec2(toFloat((*v)[0].get<double>()), toFloat((*v)[1].get<double>()));
        return true;
    }
    bool getSize(const json& obj, const char* key, Size& out) {
        const json* v = find(obj, key);
        if (!v) return false;
        if (!numbers(*v, 2)) return bad(obj, key, "[width, height]"), false;
        // Negative sides become zero, so [-5, 40] is read as 0 by 40.
        out = Size(std::max(0.f, toFloat((*v)[0].get<double>())),
                   std::max(0.f, toFloat((*v)[1].get<double>())));
        return true;
    }
    bool getRect(const json& obj, const char* key, Rect& out) {
        const json* v = find(obj, key);
        if (!v) return false;
        if (!numbers(*v, 4)) return bad(obj, key, "[x, y, width, height]"), false;
        // Unlike getSize, this keeps negative numbers.
        out = Rect(toFloat((*v)[0].get<double>()), toFloat((*v)[1].get<double>()),
                   toFloat((*v)[2].get<double>()), toFloat((*v)[3].get<double>()));
        return true;
    }
    bool getColor(const json& obj, const char* key, Color3B& out) {
        const json* v = find(obj, key);
        if (!v) return false;
        if (!numbers(*v, 3)) return bad(obj, key, "[r, g, b]"), false;
        out = Color3B(toByte((*v)[0]), toByte((*v)[1]), toByte((*v)[2]));
        return true;
    }
    // Accepts three spellings: "a.png" and {"frame": "a.png"} both mean a sprite frame, while
    // {"file": "a.png"} means a file of its own. On failure neither name nor type is changed.
    bool getPicture(const json& obj, const char* key, std::string& name, TextureResType& type) {
        const json* v = find(obj, key);
        if (!v) return false;
        if (v->is_string()) {
            name = v->get<std::string>();
            type = TextureResType::PLIST;
            return true;
        }
        // Demanding a single key refuses an object that gives both a frame and a file, where the
        // choice would be unclear.
        if (v->is_object() && v->size() == 1) {
            auto frame = v->find("frame");
            auto file = v->find("file");
            if (frame != v->end() && frame->is_string()) {
                name = frame->get<std::string>();
                type = TextureResType::PLIST;
                return true;
            }
            if (file != v->end() && file->is_string()) {
                name = file->get<std::string>();
                type = TextureResType::LOCAL;
                return true;
            }
        }
        bad(obj, key, "a frame name, {\"frame\": name} or {\"file\": path}");
        return false;
    }

    Ref<Widget> makeWidget(const json& obj);
    void readCommon(const json& obj, Widget* w);
    void readSpecific(const json& obj, Widget* w);
    void readChildren(const json& obj, Widget* w, int depth);

    // Used just to say in log lines which layout a message is about.
    std::string source_;
    // Belongs to one Builder, so the depth message is logged at most once per document.
    bool depthLogged_ = false;
};

// Chooses the factory by the exact, case-sensitive class name. A missing or non-text "class"
// leaves the preset "Widget".
Ref<Widget> Builder::makeWidget(const json& obj) {
    static const std::map<std::string, Factory> factories = {
        {"Widget", [] { return Ref<Widget>(Widget::create()); }},
        {"Layout", [] { return Ref<Widget>(Layout::create()); }},
        {"Panel", [] { return Ref<Widget>(Layout::create()); }},
        {"ImageView", [] { return Ref<Widget>(ImageView::create()); }},
        {"Button", [] { return Ref<Widget>(Button::create()); }},
        {"Text", [] { return Ref<Widget>(Text::create()); }},
        {"TextBMFont", [] { return Ref<Widget>(TextBMFont::create()); }},
        {"ScrollView", [] { return Ref<Widget>(ScrollView::create()); }},
        {"LoadingBar", [] { return Ref<Widget>(LoadingBar::create()); }},
    };
    std::string cls = "Widget";
    getString(obj, "class", cls);
    auto it = factories.find(cls);
    if (it == factories.end()) {
        std::string name;
        if (obj.contains("name") && obj["name"].is_string()) name = obj["name"].get<std::string>();
        log("LayoutReader: %s: widget \"%s\": unknown class \"%s\"; made a plain Widget", source_.c_str(),
            name.c_str(), cls.c_str());
        // A plain widget stands in for the unknown class, so the common properties and the
        // children below it are still read.
        return Widget::create();
    }
    return it->second();
}

// Applies the properties that belong to one kind of widget, found by dynamic_cast. The locals are
// reused between keys, which works because a setter runs just when its getter has written a new
// value.
void Builder::readSpecific(const json& obj, Widget* w) {
    std::string name;
    TextureResType type = TextureResType::PLIST;
    bool scale9 = false;
    Rect insets;
    // Read before the kind is known, so a malformed value is logged even for a widget that makes
    // no use of it.
    bool hasScale9 = getBool(obj, "scale9", scale9);
    bool hasInsets = getRect(obj, "capInsets", insets);

    if (auto* b = dynamic_cast<Button*>(w)) {
        // The scale9 mode and insets come before the pictures, so each picture is built once in
        // its final mode. The other order would build it and then rebuild it.
        if (hasScale9) b->setScale9Enabled(scale9);
        if (hasInsets) b->setCapInsets(insets);
        if (getPicture(obj, "normal", name, type)) b->loadTextureNormal(name, type);
        if (getPicture(obj, "pressed", name, type)) b->loadTexturePressed(name, type);
        if (getPicture(obj, "disabled", name, type)) b->loadTextureDisabled(name, type);
        std::string text;
        float size = 0.f;
        Color3B color;
        // Font, size and colour come before the text, because setTitleText creates the label and
        // passes these stored values to it.
        if (getString(obj, "titleFont", text)) b->setTitleFontName(text);
        if (getNumber(obj, "titleFontSize", size)) b->setTitleFontSize(size);
        if (getColor(obj, "titleColor", color)) b->setTitleColor(color);
        if (getString(obj, "title", text)) b->setTitleText(text);
        return;
    }
    if (auto* iv = dynamic_cast<ImageView*>(w)) {
        if (hasScale9) iv->setScale9Enabled(scale9);
        if (hasInsets) iv->setCapInsets(insets);
        if (getPicture(obj, "image", name, type)) iv->loadTexture(name, type);
        return;
    }
    if (auto* bar = dynamic_cast<LoadingBar*>(w)) {
        if (getPicture(obj, "image", name, type)) bar->loadTexture(name, type);
        float percent = 0.f;
        // Numbers outside 0 to 100 are left to setPercent, which clamps them: 150 becomes 100.
        if (getNumber(obj, "percent", percent)) bar->setPercent(percent);
        std::string dir;
        if (getString(obj, "direction", dir)) {
            if (dir == "left") {
                bar->setDirection(LoadingBar::Direction::LEFT);
            } else if (dir == "right") {
                bar->setDirection(LoadingBar::Direction::RIGHT);
            } else {
                // The value is a text but not a known word, so it is reported like a wrong kind
                // and the bar keeps its direction.
                bad(obj, "direction", "\"left\" or \"right\"");
            }
        }
        return;
    }
    if (auto* t = dynamic_cast<Text*>(w)) {
        std::string text;
        float size = 0.f;
        if (getString(obj, "font", text)) t->setFontName(text);
        if (getNumber(obj, "fontSize", size)) t->setFontSize(size);
        std::string align;
        if (getString(obj, "hAlign", align)) {
            if (align == "left") {
                t->setTextHorizontalAlignment(TextHAlignment::LEFT);
            } else if (align == "center") {
                t->setTextHorizontalAlignment(TextHAlignment::CENTER);
            } else if (align == "right") {
                t->setTextHorizontalAlignment(TextHAlignment::RIGHT);
            } else {
                bad(obj, "hAlign", "\"left\", \"center\" or \"right\"");
            }
        }
        // Reuses align safely from the block above: the comparisons run just when this getter has
        // replaced its contents.
        if (getString(obj, "vAlign", align)) {
            if (align == "top") {
                t->setTextVerticalAlignment(TextVAlignment::TOP);
            } else if (align == "center") {
                t->setTextVerticalAlignment(TextVAlignment::CENTER);
            } else if (align == "bottom") {
                t->setTextVerticalAlignment(TextVAlignment::BOTTOM);
            } else {
                bad(obj, "vAlign", "\"top\", \"center\" or \"bottom\"");
            }
        }
        if (getString(obj, "text", text)) t->setString(text);
        return;
    }
    if (auto* t = dynamic_cast<TextBMFont*>(w)) {
        std::string text;
        if (getString(obj, "fnt", text)) t->setFntFile(text);
        if (getString(obj, "text", text)) t->setString(text);
        return;
    }
    if (auto* l = dynamic_cast<Layout*>(w)) {
        Color3B color;
        uint8_t opacity = 255;
        bool clipping = false;
        if (hasScale9) l->setBackGroundImageScale9Enabled(scale9);
        if (getPicture(obj, "backgroundImage", name, type)) l->setBackGroundImage(name, type);
        // Setting the colour also makes the fill solid, so the layout format needs no key for the
        // fill type.
        if (getColor(obj, "backgroundColor", color)) l->setBackGroundColor(color);
        if (getByte(obj, "backgroundOpacity", opacity)) l->setBackGroundColorOpacity(opacity);
        if (getBool(obj, "clipping", clipping)) l->setClippingEnabled(clipping);
    }
}

// Applies the properties shared by the widget kinds, with readSpecific called in the middle. That
// position matters for the size, so keep the order when adding keys.
void Builder::readCommon(const json& obj, Widget* w) {
    std::string text;
    int i = 0;
    float f = 0.f;
    bool b = false;
    uint8_t byte = 0;
    Vec2 v;
    Size size;
    Color3B color;

    if (getString(obj, "name", text)) w->setName(text);
    if (getInt(obj, "tag", i)) w->setTag(i);

    readSpecific(obj, w);

    // Must follow readSpecific: loading a picture there calls updateContentSizeFromRenderer, which
    // could replace a size set earlier. Applied here, the size written in the layout has the last
    // word.
    if (getSize(obj, "size", size)) {
        w->ignoreContentAdaptWithSize(false);
        w->setContentSize(size);
    }
    // Handled here and not in readSpecific so that the view's own size is set before its
    // direction, bounce and inner size.
    if (auto* sv = dynamic_cast<ScrollView*>(w)) {
        std::string dir;
        if (getString(obj, "direction", dir)) {
            if (dir == "vertical") {
                sv->setDirection(ScrollView::Direction::VERTICAL);
            } else if (dir == "horizontal") {
                sv->setDirection(ScrollView::Direction::HORIZONTAL);
            } else if (dir == "both") {
                sv->setDirection(ScrollView::Direction::BOTH);
            } else if (dir == "none") {
                sv->setDirection(ScrollView::Direction::NONE);
            } else {
                bad(obj, "direction", "\"vertical\", \"horizontal\", \"both\" or \"none\"");
            }
        }
        if (getBool(obj, "bounce", b)) sv->setBounceEnabled(b);
        if (getSize(obj, "innerSize", size)) sv->setInnerContainerSize(size);
    }
    if (getVec2(obj, "anchor", v)) w->setAnchorPoint(v);
    if (getVec2(obj, "position", v)) w->setPosition(v);
    // One number scales both axes, while a pair sets them apart: 2 doubles both, and [2, 0.5]
    // doubles the width and halves the height.
    if (const json* s = find(obj, "scale")) {
        if (s->is_number()) {
            w->setScale(toFloat(s->get<double>()));
        } else if (numbers(*s, 2)) {
            w->setScaleX(toFloat((*s)[0].get<double>()));
            w->setScaleY(toFloat((*s)[1].get<double>()));
        } else {
            bad(obj, "scale", "a number or [sx, sy]");
        }
    }
    if (getNumber(obj, "rotation", f)) w->setRotation(f);
    if (getBool(obj, "visible", b)) w->setVisible(b);
    if (getByte(obj, "opacity", byte)) w->setOpacity(byte);
    if (getColor(obj, "color", color)) w->setColor(color);
    if (getInt(obj, "zOrder", i)) w->setLocalZOrder(i);
    if (getBool(obj, "touchEnabled", b)) w->setTouchEnabled(b);
    if (getBool(obj, "enabled", b)) w->setEnabled(b);
    if (getBool(obj, "bright", b)) w->setBright(b);
}

// Builds the children in document order and adds them to w. A missing list is normal and isn't
// logged.
void Builder::readChildren(const json& obj, Widget* w, int depth) {
    const json* children = find(obj, "children");
    if (!children) return;
    if (!children->is_array()) {
        bad(obj, "children", "a list of widgets");
        return;
    }
    // Bounds the recursion, so a deeply nested document can't exhaust the stack here. The root has
    // depth 0, so widgets at depth kMaxDepth are still built but their own children are dropped.
    if (depth >= LayoutReader::kMaxDepth) {
        if (!depthLogged_) {
            log("LayoutReader: %s: widgets nested deeper than %d levels dropped", source_.c_str(),
                LayoutReader::kMaxDepth);
            depthLogged_ = true;
        }
        return;
    }
    for (const auto& c : *children) {
        if (!c.is_object()) {
            bad(obj, "children", "a list of widget objects (an entry)");
            // One wrong entry costs just itself; the entries after it are still built.
            continue;
        }
        // The child's whole subtree is complete before the child is attached to its parent.
        Ref<Widget> child = build(c, depth + 1);
        w->addChild(child.get());
    }
}

// Makes one widget with its subtree: first the object, then its properties, then its children,
// which call back into this method one level deeper.
Ref<Widget> Builder::build(const json& obj, int depth) {
    Ref<Widget> w = makeWidget(obj);
    readCommon(obj, w.get());
    readChildren(obj, w.get(), depth);
    // Comes last, once the view's sizes and children are in place, so the scroll position is set
    // on the finished content.
    if (auto* sv = dynamic_cast<ScrollView*>(w.get())) sv->jumpToTop();
    return w;
}

bool parseText(const std::string& text, const std::string& source, json& doc) {
    // The last argument turns parser exceptions off; a syntax error then yields a discarded value,
    // which the next line tests.
    doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        log("LayoutReader: %s is not valid JSON; an empty widget is used", source.c_str());
        return false;
    }
    // Valid JSON can still be a list or a bare number, and the Builder needs an object to look up
    // keys in.
    if (!doc.is_object()) {
        log("LayoutReader: %s: the root is not a widget object; an empty widget is used", source.c_str());
        return false;
    }
    return true;
}

// False (one log line) when the file is missing.
bool readFile(const std::string& path, std::string& text) {
    FileUtils* fu = FileUtils::getInstance();
    std::string full = fu->fullPathForFilename(path);
    if (full.empty()) {
        log("LayoutReader: layout file \"%s\" not found; an empty widget is used", path.c_str());
        return false;
    }
    // An existing file with no content passes here with empty text, and parseText then rejects it
    // as invalid JSON.
    text = fu->getStringFromFile(full);
    return true;
}

// Gathers frame names from an object and its descendants; the set removes duplicates. It goes by
// key and ignores the class, so a name may be listed although its widget doesn't read that key.
void collectFrames(const json& obj, std::set<std::string>& out, int depth) {
    // These match the picture keys read in readSpecific. A picture key added there must be added
    // here too, or its frames will be left out of the list.
    static const char* keys[] = {"image", "normal", "pressed", "disabled", "backgroundImage"};
    for (const char* k : keys) {
        auto it = obj.find(k);
        if (it == obj.end()) continue;
        if (it->is_string()) {
            out.insert(it->get<std::string>());
        } else if (it->is_object()) {
            auto f = it->find("frame");
            // Objects with "file" add nothing, since they name a file and not a sprite frame.
            if (f != it->end() && f->is_string()) out.insert(f->get<std::string>());
        }
    }
    auto children = obj.find("children");
    // Stops at the same depth as readChildren, so frames of widgets that would be dropped aren't
    // listed.
    if (children == obj.end() || !children->is_array() || depth >= LayoutReader::kMaxDepth) return;
    for (const auto& c : *children) {
        if (c.is_object()) collectFrames(c, out, depth + 1);
    }
}

}  // namespace

LayoutReader* LayoutReader::getInstance() {
    // Created on the first call and shared from then on; callers must not delete it.
    static LayoutReader instance;
    return &instance;
}

Ref<Widget> LayoutReader::widgetFromJsonFile(const std::string& path) {
    std::string text;
    // Failure gives a plain widget, not an empty result, so callers can go on as usual; the log
    // line tells the cases apart.
    if (!readFile(path, text)) return Widget::create();
    return widgetFromJsonString(text, path);
}

Ref<Widget> LayoutReader::widgetFromJsonString(const std::string& text, const std::string& source) {
    json doc;
    if (!parseText(text, source, doc)) return Widget::create();
    try {
        return Builder(source).build(doc, 0);
    } catch (const json::exception& e) {
        log("LayoutReader: %s: %s; an empty widget is used", source.c_str(), e.what());
        return Widget::create();
    }
}

std::vector<std::string> LayoutReader::frameNamesInFile(const std::string& path) {
    std::string text;
    json doc;
    if (!readFile(path, text) || !parseText(text, path, doc)) return {};
    std::set<std::string> names;
    collectFrames(doc, names, 0);
    // An empty text is accepted as a picture name but names no frame, so it is taken out. The
    // result is sorted and free of duplicates.
    names.erase(std::string());
    return std::vector<std::string>(names.begin(), names.end());
}

}  // namespace ui
}  // namespace engine
