// Layout files: widget trees in JSON, in our own schema.
//
// A file holds one JSON object: the root widget. A widget object has these
// keys, all optional:
//
//   "class"      "Widget" (default), "Layout" or "Panel", "ImageView",
//                "Button", "Text", "TextBMFont", "ScrollView", "LoadingBar".
//                An unknown class logs one line and becomes a plain Widget
//                (its keys and children are still read).
//   "name"       text                          "tag"     integer
//   "position"   [x, y]                        "anchor"  [x, y]
//   "size"       [w, h]: the content size; pictures and texts are fitted to
//                it. Without it pictures and texts give their own size.
//   "visible"    bool (true)                   "zOrder"  integer (0)
//   "scale"      number, or [sx, sy]           "rotation" degrees
//   "opacity"    0..255 (255)                  "color"   [r, g, b]
//   "touchEnabled", "enabled", "bright"   bools; Button and ScrollView
//                start touch-enabled, the others not.
//   "children"   [widget, ...] in drawing order (equal zOrder keeps it).
//
// Pictures: a picture is either a text, the name of a frame of the shared
// sprite-frame cache, or an object {"frame": name} or {"file": path} (a
// picture file resolved by FileUtils). A frame that is not in the cache
// when the file is loaded gives an empty picture and one log line.
//   ImageView   "image"; "scale9" bool, "capInsets" [x, y, w, h]
//   Button      "normal", "pressed", "disabled"; "scale9", "capInsets";
//               "title", "titleFont", "titleFontSize", "titleColor" [r, g, b]
//   Layout      "backgroundImage"; "backgroundColor" [r, g, b] (makes the
//               background solid), "backgroundOpacity" 0..255; "clipping" bool
//   LoadingBar  "image", "percent" (0..100), "direction" "left" | "right"
//
// Texts:
//   Text        "text", "font" (TrueType path), "fontSize" (number),
//               "hAlign" "left" | "center" | "right",
//               "vAlign" "top" | "center" | "bottom"
//   TextBMFont  "text", "fnt" (".fnt" path)
//
// ScrollView (a Layout that clips): "innerSize" [w, h], "direction"
// "vertical" (default) | "horizontal" | "both" | "none", "bounce" bool.
// Its "children" go into the inner container, which starts scrolled to the
// top.
//
// Defaults for "anchor": (0, 0) for Layout, Panel and ScrollView; (0.5, 0.5)
// for the others (Widget, ImageView, Button, Text, TextBMFont, LoadingBar).
//
// Errors never stop a load: a missing file, text that is not JSON or a root
// that is not an object gives an empty Widget and one log line; a key of the
// wrong kind is ignored with one log line naming the file, the widget and
// the key; unknown keys are ignored; numbers are clamped to their ranges;
// children nested deeper than kMaxDepth are dropped with one log line.
// Every load builds a new, independent tree.
#pragma once

#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/ui/widget.h"

namespace engine {
namespace ui {

class LayoutReader {
public:
    static LayoutReader* getInstance();

    static constexpr int kMaxDepth = 64;

    // A new tree from a layout file (resolved by FileUtils). Never null.
    Ref<Widget> widgetFromJsonFile(const std::string& path);
    // The same from JSON text; `source` names it in log lines.
    Ref<Widget> widgetFromJsonString(const std::string& json, const std::string& source = "<text>");

    // The sprite-frame names a layout file uses, sorted, without repeats
    // (for checking that sheets carry them). Empty for a file that cannot
    // be read.
    std::vector<std::string> frameNamesInFile(const std::string& path);

private:
    LayoutReader() = default;
};

}  // namespace ui
}  // namespace engine
