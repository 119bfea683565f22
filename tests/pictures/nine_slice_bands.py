#!/usr/bin/python3
"""The stretched bands of every nine-sliced picture hold plain rows and
columns, so that stretching draws no blocks or bars.

Finds every nine-sliced use where the game draws one: widgets with "scale9"
in the layouts (Resources/**/*.json), Scale9Sprite nodes in the timelines
(Resources/**/*.ccbi) and Scale9Sprite::create... calls in Classes/ (their
frame and insets given as literals or named constants). Each use's picture is
read from its sprite sheet (or picture file) and its insets resolved as the
engine resolves them (a zero rectangle is the middle third; clamped to the
picture). Across the centre columns every row must be one colour, and down
the centre rows every column must be one colour (fully transparent pixels
count as one colour).

  nine_slice_bands.py RESOURCES_DIR CLASSES_DIR
"""
import glob
import json
import math
import os
import plistlib
import re
import sys

from PIL import Image

PICTURE_KEYS = ("image", "normal", "pressed", "disabled", "backgroundImage")
LAYOUT_CLASSES = ("Layout", "Panel", "ScrollView")


def picture_ref(value):
    """('frame', name) or ('file', path) for a layout or timeline picture."""
    if isinstance(value, str):
        return ("frame", value)
    if isinstance(value, dict):
        if "frame" in value:
            return ("frame", value["frame"])
        if "file" in value:
            return ("file", value["file"])
    return None


def insets_of(value):
    if isinstance(value, list) and len(value) == 4 and all(isinstance(v, (int, float)) for v in value):
        return tuple(float(v) for v in value)
    return (0.0, 0.0, 0.0, 0.0)


def json_trees(res, pattern, root_of):
    """(relative path, node) for every dict node below each file's root."""
    for path in sorted(glob.glob(os.path.join(res, "**", pattern), recursive=True)):
        try:
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
        except ValueError:
            continue
        todo = [root_of(doc)]
        while todo:
            n = todo.pop()
            if not isinstance(n, dict):
                continue
            yield os.path.relpath(path, res), n
            todo.extend(reversed(n.get("children", []) or []))


def layout_uses(res):
    uses = []
    for rel, w in json_trees(res, "*.json", lambda doc: doc):
        if w.get("scale9") is True:
            # A layout's background stretches by thirds: the reader gives it no insets.
            cls = w.get("class", "Widget")
            insets = (0.0,) * 4 if cls in LAYOUT_CLASSES else insets_of(w.get("capInsets"))
            for key in PICTURE_KEYS:
                ref = picture_ref(w.get(key))
                if ref:
                    uses.append((ref, insets, "%s: %s" % (rel, w.get("name"))))
    return uses


def timeline_uses(res):
    uses = []
    for rel, n in json_trees(res, "*.ccbi", lambda doc: doc.get("root") if isinstance(doc, dict) else None):
        if n.get("class") == "Scale9Sprite":
            ref = picture_ref({k: n[k] for k in ("frame", "file") if k in n})
            if ref:
                uses.append((ref, insets_of(n.get("capInsets")), "%s: %s" % (rel, n.get("name"))))
    return uses


NUMBER = r"\s*(-?[\d.]+)f?\s*"


def code_uses(classes, errors):
    sources = {}
    for path in sorted(glob.glob(os.path.join(classes, "**", "*.*"), recursive=True)):
        if path.endswith((".cpp", ".h")):
            with open(path, encoding="utf-8") as f:
                sources[path] = f.read()
    text_all = "\n".join(sources.values())

    def string_arg(arg):
        m = re.fullmatch(r'\s*"([^"]*)"\s*', arg)
        if m:
            return m.group(1)
        name = arg.strip().split("::")[-1]
        m = re.search(r"\b%s\s*=\s*\"([^\"]*)\"" % re.escape(name), text_all)
        return m.group(1) if m else None

    def rect_arg(arg):
        literal = re.fullmatch(r"\s*(?:engine::)?Rect\s*[({]" + ",".join([NUMBER] * 4) + r"[)}]\s*", arg)
        if literal:
            return tuple(float(v) for v in literal.groups())
        name = arg.strip().split("::")[-1]
        m = re.search(r"Rect\s+%s\s*(?:=\s*(?:engine::)?Rect\s*)?[({]" % re.escape(name) + ",".join([NUMBER] * 4)
                      + r"[)}]", text_all)
        return tuple(float(v) for v in m.groups()) if m else None

    uses = []
    for path, text in sources.items():
        rel = os.path.relpath(path, os.path.dirname(classes))
        for m in re.finditer(r"Scale9Sprite::(create\w*)\s*\(([^;]*?)\)\s*;", text):
            line = text.count("\n", 0, m.start()) + 1
            args = [a for a in re.split(r",(?![^(]*\))", m.group(2)) if a.strip()]
            kind = "frame" if m.group(1) == "createWithSpriteFrameName" else "file"
            if m.group(1) not in ("create", "createWithSpriteFrameName") or not args:
                errors.append("%s:%d: a nine-slice made in a way this test cannot read (%s)" % (rel, line, m.group(1)))
                continue
            name = string_arg(args[0])
            insets = rect_arg(args[1]) if len(args) > 1 else (0.0,) * 4
            if name is None or insets is None:
                errors.append("%s:%d: give the nine-slice's picture and insets as literals or named constants"
                              % (rel, line))
                continue
            uses.append(((kind, name), insets, "%s:%d" % (rel, line)))
        for m in re.finditer(r"\b(setScale9Enabled|setBackGroundImageScale9Enabled|setCapInsets)\s*\(", text):
            line = text.count("\n", 0, m.start()) + 1
            errors.append("%s:%d: %s in code: teach this test which picture it stretches" % (rel, line, m.group(1)))
    return uses


def sheet_frames(res):
    """{frame name: (page path, (x, y, w, h))} over every sprite sheet."""
    frames = {}
    for path in sorted(glob.glob(os.path.join(res, "**", "*.plist"), recursive=True)):
        try:
            with open(path, "rb") as f:
                p = plistlib.load(f)
        except Exception:
            continue
        if not isinstance(p, dict) or not isinstance(p.get("frames"), dict):
            continue
        page = os.path.join(os.path.dirname(path), p.get("metadata", {}).get("textureFileName", ""))
        for name, entry in p["frames"].items():
            x, y, w, h = (int(v) for v in re.findall(r"-?\d+", entry["frame"]))
            frames[name] = (page, (x, y, w, h), bool(entry.get("rotated")))
    return frames


def resolve(insets, w, h):
    """The centre rectangle as the engine resolves it."""
    x, y, iw, ih = insets
    if (x, y, iw, ih) == (0.0, 0.0, 0.0, 0.0):
        return w / 3.0, h / 3.0, w / 3.0, h / 3.0
    x = min(max(x, 0.0), w)
    y = min(max(y, 0.0), h)
    return x, y, min(max(iw, 0.0), w - x), min(max(ih, 0.0), h - y)


def plain(pixels):
    first = pixels[0]
    return all(p == first or (p[3] == 0 and first[3] == 0) for p in pixels)


def check_bands(img, insets):
    """Lines of the picture that are not plain across a stretched band."""
    w, h = img.size
    px = img.load()
    x, y, iw, ih = resolve(insets, w, h)
    cols = range(int(math.floor(x)), min(w, int(math.ceil(x + iw))))
    rows = range(int(math.floor(y)), min(h, int(math.ceil(y + ih))))
    bad = []
    if len(cols) > 1:
        bad += ["row %d across columns %d-%d" % (r, cols[0], cols[-1])
                for r in range(h) if not plain([px[c, r] for c in cols])]
    if len(rows) > 1:
        bad += ["column %d down rows %d-%d" % (c, rows[0], rows[-1])
                for c in range(w) if not plain([px[c, r] for r in rows])]
    return bad


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    res, classes = argv[1], argv[2]
    errors = []
    uses = layout_uses(res) + timeline_uses(res) + code_uses(classes, errors)
    if not uses:
        errors.append("no nine-sliced picture found: the layouts, timelines or code were not understood")
    frames = sheet_frames(res)
    pages = {}
    checked = 0
    for (kind, name), insets, where in uses:
        if kind == "frame":
            if name not in frames:
                errors.append("%s: frame %s is in no sprite sheet" % (where, name))
                continue
            page, (x, y, w, h), rotated = frames[name]
            if rotated:
                errors.append("%s: frame %s is rotated in its sheet" % (where, name))
                continue
            if page not in pages:
                pages[page] = Image.open(page).convert("RGBA")
            img = pages[page].crop((x, y, x + w, y + h))
        else:
            path = os.path.join(res, name)
            if not os.path.exists(path):
                errors.append("%s: picture %s is missing" % (where, name))
                continue
            img = Image.open(path).convert("RGBA")
        bad = check_bands(img, insets)
        checked += 1
        if bad:
            errors.append("%s: %s (insets %s) is not plain in its stretched bands: %s%s"
                          % (where, name, tuple(insets), "; ".join(bad[:4]),
                             " and %d more" % (len(bad) - 4) if len(bad) > 4 else ""))
    for e in errors:
        print("FAIL " + e)
    print("%d nine-sliced uses checked, %d problems" % (checked, len(errors)))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
