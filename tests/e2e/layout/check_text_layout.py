#!/usr/bin/env python3
"""Plays a host script that opens screens and dialogs and prints `tree` at
each, and checks the geometry of every shown text in those trees:

- no two shown texts of one parent overlap, nor two texts of one open dialog;
- every shown text lies inside the frame (inside a scroll view: inside its
  scrolled content, and across the frame's width) and inside the panel,
  picture or button that holds it;
- every shown text lies inside the plate drawn under it: the last picture
  before it (in its page, bar or dialog) that holds the text's middle, or
  the plate that the layout lays beside it (SIBLING_PLATES below);
- no scroll view reaches under the header or the tab bar, so whatever it
  holds can be scrolled clear of them.

Boxes are the `box=(x,y,w,h)` of the tree lines (window pixels, lower-left
corner). A few labels get a wrap width wider than the slot they stand in from
the game's own layout rules (a caption and a value of one row, each as wide as
the row); for those the drawn line is measured from the font instead of the
wrap box (KNOWN_WIDE below).

A snapshot is named by the comment line just above its `tree` command.

  check_text_layout.py --game GAME --resources DIR [--script FILE]... [--demo FILE]...
                       [--frame WxH] [--keep DIR]

--script: a script with `tree` commands; --demo: a script whose screenshots
are checked (each `screenshot` becomes a `tree`).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

LINE = re.compile(r'^( *)(\S+) name="((?:[^"\\]|\\.)*)" tag=(-?\d+) pos=\([^)]*\) (visible|hidden) '
                  r'box=\(([^)]*)\)(.*)$')
TEXT = re.compile(r' text="((?:[^"\\]|\\.)*)"$')

# Labels that the game's rules make as wide as their whole row while they
# share it with another label: (parent name, node name) -> (size, alignment,
# line height in label units). Their drawn line is measured with the font.
KNOWN_WIDE = {
    # records, statistics: caption at x 17 and value at W - 15, both W wide
    ("layoutStatus", "captionLabel"): (20, "left", 52),
    ("layoutStatus", "valueLabel"): (20, "right", 52),
    # records, completion: three columns a third apart, titles W wide
    ("layoutComplete", "titleLabel"): (30, "center", 52),
    ("layoutComplete", "valueLabel"): (60, "right", 52),
    ("layoutComplete", "denominatorLabel"): (30, "left", 52),
    # home rows: the left and the right heading, each as wide as the plate
    ("imgStatus", "headingLeft"): (19, "left", 52),
    ("imgStatus", "headingRight"): (19, "right", 52),
    # a dialog's points price: from the button's middle, as wide as the button
    ("btnHeart", ""): (35, "left", 52),
}
PANELS = {"Layout", "ImageView", "Button"}
PLATES = {"ImageView", "Button", "Sprite", "Scale9Sprite", "LayerColor"}
# Texts that the layouts lay on a plate beside them rather than in it: the
# text's name -> the plate's, drawn before it in its page or dialog.
SIBLING_PLATES = {
    "bgmLabel": "imgSoundBg",   # records: the sound switches' captions
    "seLabel": "imgSoundBg",
    "narration": "textBack",    # the cut-scenes' narration on its dark band
    "text": "bubble",           # a chat message in its bubble
}
# Texts that rise over whatever stands below them (a tap's love, a raid's loss).
RISING = {"tapLabel", "lossLabel"}

DIALOG_TAGS = {2005, 2006, 3005}   # the open dialog, the confirmation, the item dialog
BAR_TAGS = {2001: "the header", 2002: "the tab bar"}
EPS = 0.05


class Node:
    def __init__(self, depth, cls, name, tag, visible, box, text):
        self.depth, self.cls, self.name, self.tag = depth, cls, name, tag
        self.visible, self.box, self.text = visible, box, text
        self.children, self.parent = [], None
        self.ink = box

    def shown(self):
        n = self
        while n:
            if not n.visible:
                return False
            n = n.parent
        return True

    def path(self):
        names, n = [], self
        while n and n.parent:
            names.append(n.name or n.cls)
            n = n.parent
        return "/".join(reversed(names))


def unescape(s):
    return re.sub(r'\\(.)', lambda m: "\n" if m.group(1) == "n" else m.group(1), s)


def parse_trees(output):
    trees, stack = [], []
    for line in output.splitlines():
        m = LINE.match(line)
        if not m:
            continue
        depth = len(m.group(1)) // 2
        box = tuple(float(v) for v in m.group(6).split(","))
        t = TEXT.search(m.group(7))
        node = Node(depth, m.group(2), unescape(m.group(3)), int(m.group(4)), m.group(5) == "visible", box,
                    unescape(t.group(1)) if t else "")
        if depth == 0:
            trees.append(node)
            stack = [node]
            continue
        while stack and stack[-1].depth >= depth:
            stack.pop()
        if not stack:
            continue
        node.parent = stack[-1]
        stack[-1].children.append(node)
        stack.append(node)
    return trees


def snapshot_names(script):
    names, last_comment = [], ""
    with open(script, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            if line.startswith("#"):
                last_comment = line.lstrip("#").strip()
            elif line.split("#", 1)[0].split() == ["tree"]:
                names.append(last_comment or "tree %d" % (len(names) + 1))
    return names


def read_advances(fnt):
    adv = {}
    with open(fnt, encoding="utf-8") as f:
        for line in f:
            if line.startswith("char "):
                v = dict(re.findall(r"(\w+)=(\S+)", line))
                adv[chr(int(v["id"]))] = float(v["xadvance"])
    return adv


def measure_known_wide(node, advances):
    look = KNOWN_WIDE.get((node.parent.name if node.parent else "", node.name))
    if not look or not node.text:
        return
    size, align, line_height = look
    scale = size / 40.0
    lines = node.text.split("\n")
    x, y, w, h = node.box
    if abs(h - len(lines) * line_height * scale) > 0.5:
        return  # wrapped: the drawn text may fill the box
    ink = min(w, max(sum(advances.get(ch, 0.0) for ch in ln) for ln in lines) * scale)
    left = x if align == "left" else x + w - ink if align == "right" else x + (w - ink) / 2
    node.ink = (left, y, ink, h)


def same_text_at_one_place(a, b):
    # Copies of one text drawn at one place read as one (the tap labels of
    # quick taps before the first has risen).
    return a.text == b.text and all(abs(p - q) <= EPS for p, q in zip(a.ink, b.ink))


def overlap(a, b):
    return (min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0]) > EPS and
            min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1]) > EPS)


def inside(a, outer):
    return (a[0] >= outer[0] - EPS and a[1] >= outer[1] - EPS and a[0] + a[2] <= outer[0] + outer[2] + EPS and
            a[1] + a[3] <= outer[1] + outer[3] + EPS)


def fmt(box):
    return "(%s)" % ",".join("%g" % round(v, 2) for v in box)


def top_layer(n):
    """The child of the scene's layer that holds n (a page, a bar, a dialog)."""
    chain = []
    while n:
        chain.append(n)
        n = n.parent
    return chain[-3] if len(chain) >= 3 else chain[0]


def walk(node):
    yield node
    for c in node.children:
        yield from walk(c)


def is_text(n):
    return bool(n.text) and n.ink[2] > EPS and n.ink[3] > EPS and n.shown()


def check_tree(root, frame, advances):
    problems = []
    for n in walk(root):
        measure_known_wide(n, advances)

    def describe(n):
        return '"%s" %s at %s' % (n.text.replace("\n", "\\n"), n.path(), fmt(n.ink))

    # Texts of one parent.
    for n in walk(root):
        texts = [c for c in n.children if is_text(c)]
        for i, a in enumerate(texts):
            for b in texts[i + 1:]:
                if overlap(a.ink, b.ink) and not same_text_at_one_place(a, b):
                    problems.append("overlap: %s and %s" % (describe(a), describe(b)))

    # Texts of one open dialog, whatever their parents.
    layer = root.children[0] if root.children else None
    for d in (layer.children if layer else []):
        if d.tag not in DIALOG_TAGS or not d.shown():
            continue
        texts = [n for n in walk(d) if is_text(n)]
        for i, a in enumerate(texts):
            for b in texts[i + 1:]:
                if a.parent is not b.parent and overlap(a.ink, b.ink):
                    problems.append("overlap in the dialog: %s and %s" % (describe(a), describe(b)))

    # Inside the frame, or inside the scrolled content.
    full = (0.0, 0.0, frame[0], frame[1])
    for n in walk(root):
        if not is_text(n):
            continue
        content, p = None, n.parent
        while p:
            if p.parent and p.parent.cls == "ScrollView":
                content = p
                break
            p = p.parent
        if content is None:
            if not inside(n.ink, full):
                problems.append("off the frame: %s" % describe(n))
        else:
            across = (0.0, content.box[1], frame[0], content.box[3])
            if not inside(n.ink, content.box) or not inside(n.ink, across):
                problems.append("off the scrolled content %s: %s" % (fmt(content.box), describe(n)))

    # Inside the panel, picture or button that holds it.
    for n in walk(root):
        if not is_text(n):
            continue
        p = n.parent
        while p and p.cls not in PANELS:
            p = p.parent
        if p and p.box[2] > EPS and p.box[3] > EPS and not inside(n.ink, p.box):
            problems.append("out of its %s %s at %s: %s" % (p.cls, p.path(), fmt(p.box), describe(n)))

    # Inside the plate drawn under it: the last picture drawn before the text
    # (in its page, bar or dialog) that holds the text's middle, when that is
    # not the text's own panel (the rule above) nor the whole frame.
    order = [n for n in walk(root) if n.shown()]
    for i, n in enumerate(order):
        if not is_text(n) or n.name in RISING:
            continue
        x, y, w, h = n.ink
        mx, my = x + w / 2, y + h / 2
        layer, ancestors = top_layer(n), set()
        a = n.parent
        while a:
            ancestors.add(id(a))
            a = a.parent
        paired = SIBLING_PLATES.get(n.name)
        if paired:
            # The plate that the layout puts under this text, wherever the text went.
            plate = next((p for p in reversed(order[:i]) if p.name == paired and top_layer(p) is layer), None)
            if plate is None:
                problems.append('no %s under "%s" %s' % (paired, n.text.replace("\n", "\\n"), n.path()))
            elif not inside(n.ink, plate.box):
                problems.append("off its plate %s %s at %s: %s" % (plate.cls, plate.path(), fmt(plate.box),
                                                                   describe(n)))
            continue
        for p in reversed(order[:i]):
            px, py, pw, ph = p.box
            if not (px < mx < px + pw and py < my < py + ph) or top_layer(p) is not layer:
                continue
            if id(p) in ancestors:
                if p.cls in PANELS:
                    break  # its own panel: the rule above
                continue
            if inside(full, p.box):
                break  # a backdrop
            if p.cls in PLATES and not p.text:
                if not inside(n.ink, p.box):
                    problems.append("off its plate %s %s at %s: %s" % (p.cls, p.path(), fmt(p.box), describe(n)))
                break

    # Scroll views clear of the bars.
    bars = [c for c in (layer.children if layer else []) if c.tag in BAR_TAGS and c.shown()]
    for n in walk(root):
        if n.cls == "ScrollView" and n.shown():
            for bar in bars:
                if overlap(n.box, bar.box):
                    problems.append("scroll view %s at %s reaches under %s at %s" %
                                    (n.path(), fmt(n.box), BAR_TAGS[bar.tag], fmt(bar.box)))
    return problems


def demo_as_tree_script(demo, out):
    """The demo with a `tree` in place of each screenshot, named by the picture."""
    with open(demo, encoding="utf-8") as f, open(out, "w", encoding="utf-8") as o:
        for raw in f:
            words = raw.split("#", 1)[0].split()
            if words[:1] == ["screenshot"] and len(words) == 2:
                o.write("# demo picture %s\ntree\n" % os.path.basename(words[1]))
            else:
                o.write(raw)


def play(game, resources, script, frame):
    with tempfile.TemporaryDirectory() as save:
        run = subprocess.run([game, "--headless", "--script", script, "--resources", resources, "--save-dir", save,
                              "--clock", "1767225600", "--seed", "7", "--frame", frame],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=dict(os.environ, TZ="UTC"))
    if run.returncode != 0:
        err = run.stderr.decode("utf-8", "replace").splitlines()
        sys.stderr.write("\n".join([l for l in err if l.startswith("game:")] or err[-20:]) + "\n")
        return None
    return run.stdout.decode("utf-8", "replace")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--script", action="append", default=[], help="a script that prints trees")
    ap.add_argument("--demo", action="append", default=[], help="a script whose screenshots are checked")
    ap.add_argument("--frame", default="640x1136")
    ap.add_argument("--keep", help="directory for the games' output")
    args = ap.parse_args()
    frame = tuple(float(v) for v in args.frame.lower().split("x"))
    advances = read_advances(os.path.join(args.resources, "ccbResources/fonts/plumet.fnt"))

    with tempfile.TemporaryDirectory() as work:
        scripts = list(args.script)
        for demo in args.demo:
            out = os.path.join(work, os.path.basename(demo))
            demo_as_tree_script(demo, out)
            scripts.append(out)
        failed = total = 0
        for script in scripts:
            output = play(args.game, args.resources, script, args.frame)
            if output is None:
                print("%s: the game stopped with an error" % os.path.basename(script))
                return 1
            if args.keep:
                os.makedirs(args.keep, exist_ok=True)
                with open(os.path.join(args.keep, os.path.basename(script) + ".txt"), "w", encoding="utf-8") as f:
                    f.write(output)
            names = snapshot_names(script)
            trees = parse_trees(output)
            if len(trees) != len(names):
                print("%s asks for %d trees, the output has %d" % (os.path.basename(script), len(names), len(trees)))
                return 1
            for name, tree in zip(names, trees):
                total += 1
                problems = list(dict.fromkeys(check_tree(tree, frame, advances)))
                if problems:
                    failed += 1
                    print("%s: %s:" % (os.path.basename(script), name))
                    for p in problems:
                        print("  " + p)
    print("%d of %d screens have text out of place" % (failed, total) if failed else
          "%d screens checked, every text in place" % total)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
