#!/usr/bin/python3
"""Plays the scripts of check_text_layout.py and checks, in the window's
pixels, that the names written on the placeholder pictures stay clear of
what is drawn over them:

- no picture's name shows under a shown text (within the text's drawn
  letters, give or take 2 pixels);
- no picture's name is cut by a widget or sprite drawn over it: a name that
  runs up to the edge of something drawn later and stops there shows only
  fragments between the widgets.

The names and the texts are found by drawing the same screens three times:
with the committed pictures, with the same pictures without the frames'
names and with blank font pages (scripts/gen_pictures.py --variant), so every
pixel that differs is a name (or a letter) that shows in the window, after
everything drawn over it, tinted, faded or clipped. The `tree` printed at
each screenshot tells where the texts and the widgets are.

A name cut at an edge is only looked for where the cut part would lie on
the widget's parent (or, in a parent as large as the frame, on a widget
drawn before it): a dialog's panel over the screen behind it cuts nothing
that matters.

Needs Debian's python3 with python3-pil and fonts-ipafont-gothic (as
scripts/gen_pictures.py).

  check_picture_names.py --game GAME --resources DIR --gen scripts/gen_pictures.py
                         [--script FILE]... [--demo FILE]... [--frame WxH] [--keep DIR]
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_text_layout as layout  # noqa: E402

SKIP = 77            # ctest: SKIP_RETURN_CODE
try:
    from PIL import Image, ImageChops
except ImportError:
    print("check_picture_names: needs python3-pil")
    sys.exit(SKIP)

THRESHOLD = 24       # a channel difference that a person sees
STRIP = 2            # pixels looked at on each side of an edge
NOT_OCCLUDERS = {"ScrollView", "Scene", "Label", "TextBMFont", "LayerColor", "Layer", "Node", "Menu"}
# Nodes that draw a picture of a sprite sheet, and so perhaps its name.
PICTURES = {"ImageView", "Button", "Sprite", "Scale9Sprite", "MenuItemSprite"}
# Things that walk, bob or rise across the screen: what they pass over or
# under is cut for a moment only.
MOVING = {"walker", "mould", "boss", "girl", "arrowAnimation", "devicePointer", "tapLabel", "lossLabel",
          "fireNode", "fireParticle", "flames", "embers"}


def draw_variant(gen, kind, work):
    pics = os.path.join(work, kind + "-pictures")
    run = subprocess.run([sys.executable, gen, "--variant", kind, pics], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    if run.returncode != 0:
        sys.stderr.write(run.stderr.decode("utf-8", "replace"))
        return None
    return pics


def stale_pictures(gen, resources, work):
    """The committed pictures that scripts/gen_pictures.py would draw
    otherwise: the variants are drawn by it, so the two must agree."""
    pics = draw_variant(gen, "all", work)
    if not pics:
        return ["scripts/gen_pictures.py --variant all failed"]
    stale = []
    for dirpath, _, files in os.walk(pics):
        for f in files:
            rel = os.path.relpath(os.path.join(dirpath, f), pics)
            committed = os.path.join(resources, rel)
            if not os.path.exists(committed):
                stale.append(rel)
                continue
            a = Image.open(committed).convert("RGBA")
            b = Image.open(os.path.join(dirpath, f)).convert("RGBA")
            if a.size != b.size or a.tobytes() != b.tobytes():
                stale.append(rel)
    return sorted(stale)


def variant_resources(gen, resources, kind, work):
    """A copy of RESOURCES (links) with the pictures of the variant."""
    pics = draw_variant(gen, kind, work)
    if not pics:
        return None
    out = os.path.join(work, kind)
    for dirpath, _, files in os.walk(resources):
        rel = os.path.relpath(dirpath, resources)
        os.makedirs(os.path.join(out, rel), exist_ok=True)
        for f in files:
            os.symlink(os.path.abspath(os.path.join(dirpath, f)), os.path.join(out, rel, f))
    for dirpath, _, files in os.walk(pics):
        rel = os.path.relpath(dirpath, pics)
        for f in files:
            target = os.path.join(out, rel, f)
            if os.path.lexists(target):
                os.remove(target)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(os.path.join(dirpath, f), target)
    return out


def shots_script(script, demo, shots, out):
    """The script with a screenshot beside each tree (a demo's screenshots
    become a tree and a screenshot); returns the snapshots' names."""
    names, last_comment, n = [], "", 0
    with open(script, encoding="utf-8") as f, open(out, "w", encoding="utf-8") as o:
        for raw in f:
            line = raw.split("#", 1)[0].split()
            stripped = raw.strip()
            if stripped.startswith("#"):
                last_comment = stripped.lstrip("#").strip()
            if demo and line[:1] == ["screenshot"] and len(line) == 2:
                name = "demo picture " + os.path.basename(line[1])
            elif not demo and line == ["tree"]:
                name = last_comment or "tree %d" % (len(names) + 1)
            else:
                o.write(raw)
                continue
            o.write("tree\nscreenshot %s\n" % os.path.join(shots, "%03d.png" % n))
            names.append(name)
            n += 1
    return names


def mask(a, b):
    """255 where the two pictures differ visibly."""
    d = ImageChops.difference(a, b).split()
    m = ImageChops.lighter(ImageChops.lighter(d[0], d[1]), d[2])
    return m.point(lambda v: 255 if v >= THRESHOLD else 0)


def to_pixels(box, height):
    """A tree box (lower-left origin) as a PIL rectangle (top-left origin)."""
    x, y, w, h = box
    return (int(round(x)), int(round(height - y - h)), int(round(x + w)), int(round(height - y)))


def clip(r, size):
    return (max(0, r[0]), max(0, r[1]), min(size[0], r[2]), min(size[1], r[3]))


def empty(r):
    return r[2] <= r[0] or r[3] <= r[1]


def contains(r, px, py):
    return r[0] <= px < r[2] and r[1] <= py < r[3]


def covers_frame(r, size):
    return r[0] <= 0 and r[1] <= 0 and r[2] >= size[0] and r[3] >= size[1]


def lines_of(m, r, vertical):
    """For each row (vertical strip) or column of the rectangle: any set pixel."""
    r = clip(r, m.size)
    if empty(r):
        return []
    c = m.crop(r)
    data = list(c.getdata())
    w, h = c.size
    if vertical:
        return [any(data[y * w + x] for x in range(w)) for y in range(h)]
    return [any(data[y * w + x] for y in range(h)) for x in range(w)]


def shown_nodes(root):
    """The shown nodes in the order they are drawn (the tree's order)."""
    return [n for n in layout.walk(root) if n.shown()]


def names_under_texts(root, names, letters, height):
    problems = []
    for n in layout.walk(root):
        if not layout.is_text(n):
            continue
        r = clip(to_pixels(n.box, height), names.size)
        if empty(r):
            continue
        ink = letters.crop(r).getbbox()
        if not ink:
            continue
        ink = clip((r[0] + ink[0] - STRIP, r[1] + ink[1] - STRIP, r[0] + ink[2] + STRIP, r[1] + ink[3] + STRIP),
                   names.size)
        hit = names.crop(ink).getbbox()
        if hit:
            problems.append('a picture\'s name shows under "%s" %s at pixels (%d,%d)-(%d,%d)' %
                            (n.text.replace("\n", "\\n"), n.path(), ink[0] + hit[0], ink[1] + hit[1],
                             ink[0] + hit[2], ink[1] + hit[3]))
    return problems


def layout_backgrounds(resources):
    """Names of the layout widgets that draw a background picture."""
    found = set()

    def walk(w):
        if isinstance(w, dict):
            if w.get("backgroundImage"):
                found.add(w.get("name", ""))
            for c in w.get("children") or []:
                walk(c)

    for dirpath, _, files in os.walk(resources):
        for f in files:
            if f.endswith(".json"):
                try:
                    with open(os.path.join(dirpath, f), encoding="utf-8") as fh:
                        walk(json.load(fh))
                except ValueError:
                    pass
    return found


def cut_names(root, names, height, backgrounds):
    problems = []
    order = shown_nodes(root)
    rank = {id(n): i for i, n in enumerate(order)}
    size = names.size

    def moving(n):
        while n:
            if n.name in MOVING:
                return True
            n = n.parent
        return False

    def owns_pictures(n):
        return n.cls in PICTURES or (n.cls == "Layout" and n.name in backgrounds)

    for q in order:
        if q.cls in NOT_OCCLUDERS or q.text or not q.parent or q.box[2] < 4 or q.box[3] < 4 or moving(q):
            continue
        qr = to_pixels(q.box, height)
        if covers_frame(qr, size):
            continue
        # The pictures that a name cut by q could be written on: drawn before
        # q in its own page, bar or dialog.
        layer = layout.top_layer(q)
        owners = [(to_pixels(o.box, height), moving(o)) for o in order[:rank[id(q)]]
                  if owns_pictures(o) and layout.top_layer(o) is layer and o.box[2] > 0 and o.box[3] > 0]
        inside_q = set(id(d) for d in layout.walk(q))
        later = [to_pixels(s.box, height) for s in order[rank[id(q)] + 1:] if id(s) not in inside_q]
        x0, y0, x1, y1 = qr
        edges = (  # outside strip, inside strip, along rows?, the pixels either side of line i, side
            ((x0 - STRIP, y0, x0, y1), (x0, y0, x0 + STRIP, y1), True, lambda i: ((x0 - 1, i), (x0, i)), "left"),
            ((x1, y0, x1 + STRIP, y1), (x1 - STRIP, y0, x1, y1), True, lambda i: ((x1, i), (x1 - 1, i)), "right"),
            ((x0, y0 - STRIP, x1, y0), (x0, y0, x1, y0 + STRIP), False, lambda i: ((i, y0 - 1), (i, y0)), "top"),
            ((x0, y1, x1, y1 + STRIP), (x0, y1 - STRIP, x1, y1), False, lambda i: ((i, y1), (i, y1 - 1)), "bottom"),
        )
        for outside, inside, vertical, points, side in edges:
            oc = clip(outside, size)
            if empty(oc) or not names.crop(oc).getbbox():
                continue
            first = oc[1] if vertical else oc[0]
            outs = lines_of(names, outside, vertical)
            ins = lines_of(names, (inside[0], oc[1], inside[2], oc[3]) if vertical else
                           (oc[0], inside[1], oc[2], inside[3]), vertical)
            cut = []
            for i, (o, n_in) in enumerate(zip(outs, ins)):
                if not o or n_in:
                    continue
                out_px, in_px = points(first + i)
                if any(contains(b, *out_px) for b in later):
                    continue  # drawn over q: not cut by it
                # A picture drawn before q that goes on under it; not when the
                # name may be one of something that moves past q.
                spanning = [mov for b, mov in owners if contains(b, *out_px) and contains(b, *in_px)]
                if spanning and not any(spanning):
                    cut.append(first + i)
            if len(cut) >= 2:
                problems.append("a picture's name is cut at the %s edge of %s %s at %s (pixel lines %d-%d)" %
                                (side, q.cls, q.path(), layout.fmt(q.box), cut[0], cut[-1]))
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--gen", required=True, help="scripts/gen_pictures.py")
    ap.add_argument("--script", action="append", default=[])
    ap.add_argument("--demo", action="append", default=[])
    ap.add_argument("--frame", default="640x1136")
    ap.add_argument("--keep", help="directory for the screenshots and the masks")
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="picture-names-")
    try:
        stale = stale_pictures(args.gen, args.resources, work)
        if stale:
            print("the pictures under %s are not what scripts/gen_pictures.py draws (run it): %s" %
                  (args.resources, ", ".join(stale[:10])))
            return 1
        runs = {"pictures": args.resources}
        for kind in ("no-names", "no-texts"):
            runs[kind] = variant_resources(args.gen, args.resources, kind, work)
            if not runs[kind]:
                print("check_picture_names: scripts/gen_pictures.py --variant %s failed" % kind)
                return 1
        backgrounds = layout_backgrounds(args.resources)
        scripts = [(s, False) for s in args.script] + [(d, True) for d in args.demo]
        failed = total = 0
        for script, demo in scripts:
            base = os.path.basename(script)
            outputs, names = {}, None
            for run, resources in runs.items():
                shots = os.path.join(work, "shots", base, run)
                os.makedirs(shots)
                converted = os.path.join(work, "%s.%s.script" % (base, run))
                names = shots_script(script, demo, shots, converted)
                outputs[run] = layout.play(args.game, resources, converted, args.frame)
                if outputs[run] is None:
                    print("%s: the game stopped with an error (%s)" % (base, run))
                    return 1
            trees = layout.parse_trees(outputs["pictures"])
            if len(trees) != len(names):
                print("%s asks for %d trees, the output has %d" % (base, len(names), len(trees)))
                return 1
            for i, (name, tree) in enumerate(zip(names, trees)):
                total += 1
                shot = {run: Image.open(os.path.join(work, "shots", base, run, "%03d.png" % i)).convert("RGB")
                        for run in runs}
                picture_names = mask(shot["pictures"], shot["no-names"])
                letters = mask(shot["pictures"], shot["no-texts"])
                height = shot["pictures"].size[1]
                problems = names_under_texts(tree, picture_names, letters, height)
                problems += cut_names(tree, picture_names, height, backgrounds)
                if args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    stem = os.path.join(args.keep, "%s.%03d" % (base, i))
                    shot["pictures"].save(stem + ".png")
                    picture_names.save(stem + ".names.png")
                    letters.save(stem + ".letters.png")
                if problems:
                    failed += 1
                    print("%s: %s:" % (base, name))
                    for p in dict.fromkeys(problems):
                        print("  " + p)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d of %d screens show a picture's name under a text or cut" % (failed, total) if failed else
          "%d screens checked, every picture's name clear" % total)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
