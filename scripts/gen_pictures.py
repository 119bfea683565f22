#!/usr/bin/python3
"""Draws real placeholder pictures, font pages and sounds over the tables of
scripts/gen_resources.py, so that a person playing in the window can tell
what is where:

- every sprite-sheet frame becomes a clear shape in its own colour (figures
  for girls, blobs for the mould, panels, buttons, icons, landscape bands)
  with its name written small; the sheets' frame rectangles and plists stay
  exactly as gen_resources.py makes them;
- each picture is drawn for how the game draws it: one that is nine-sliced
  (cap insets in a layout or timeline, or a Scale9Sprite in the code) keeps
  its stretched bands plain, so stretching draws no blocks or bars, and
  carries no name; a plate that a text sits on has none either, and one that
  other widgets, sprites or texts cover in part has its name only where they
  leave it free, or none (NAME_AREAS) (tests/pictures/nine_slice_bands.py
  checks the bands, tests/e2e/layout/check_picture_names.py the names on the
  screens);
- the two bitmap-font pages get real glyphs of IPA Gothic
  (fonts-ipafont-gothic) in the cells gen_resources.py lays out, so every
  character of our texts has a glyph and the label layouts do not move (a
  glyph thinner than three pixels is drawn four thick: the scaled labels
  would drop it);
- the loose pictures (splash, share buttons, share pictures) are drawn;
- every sound file becomes a short, quiet tone (music: a 4 s loop of a few
  notes; effects: a blip), encoded to MP3 with lame.

It runs gen_resources.py's own main() with its file writer wrapped, so the
two always agree. Needs Debian's python3-pil, fonts-ipafont-gothic and lame
(scripts/setup lists them); the output is committed, so a fresh clone draws
the same without running it.

  scripts/gen_pictures.py [--check]   --check: write nothing, exit 1 when
                                      the committed output is out of date
  scripts/gen_pictures.py --variant all|no-names|no-texts DIR
                                      only the pictures, into DIR (paths as
                                      under Resources/): as committed, without
                                      the frames' names, or with blank font
                                      pages; tests/e2e/layout/check_picture_names.py
                                      tells names and texts on screen by them
"""
import hashlib
import io
import json
import math
import os
import plistlib
import re
import struct
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_resources as gen  # noqa: E402

from PIL import Image, ImageChops, ImageDraw, ImageFont  # noqa: E402

FONT_FILES = ["/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
              "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"]
FONT_FILE = next((f for f in FONT_FILES if os.path.exists(f)), None)
if not FONT_FILE:
    sys.exit("gen_pictures: no IPA Gothic font (apt-get install fonts-ipafont-gothic)")

_fonts = {}

# --variant KIND DIR: the pictures alone, written to DIR: as always ("all"),
# without the frames' names ("no-names") or with blank font pages ("no-texts").
VARIANT, VARIANT_DIR = None, None
if "--variant" in sys.argv[1:]:
    _i = sys.argv.index("--variant")
    if len(sys.argv) < _i + 3 or sys.argv[_i + 1] not in ("all", "no-names", "no-texts"):
        sys.exit("gen_pictures: --variant all|no-names|no-texts DIR")
    VARIANT, VARIANT_DIR = sys.argv[_i + 1], sys.argv[_i + 2]


def font(size):
    if size not in _fonts:
        _fonts[size] = ImageFont.truetype(FONT_FILE, size)
    return _fonts[size]


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=not VARIANT)
    return buf.getvalue()


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", data[16:24])


def shade(rgb, k):
    """k < 1 darker, k > 1 lighter."""
    if k <= 1:
        return tuple(int(c * k) for c in rgb[:3])
    return tuple(int(c + (255 - c) * (k - 1)) for c in rgb[:3])


# --- how the game draws them ----------------------------------------------------------
# Nine-slices made by the code, frame -> cap insets (x, y, w, h): the chat
# bubble of Line::LineStyleText (Classes/Scenario/LineStyleText.cpp).
CODE_NINE_SLICES = {"talk_bg.png": [(34, 28, 2, 2)]}

# Plates that a text sits on across their middle, frame name (or picture
# path): plain panels without a name.
TEXT_ON = {
    "header_bg.png",                # the love counter and the rate
    "dialog_label.png",             # a dialog's title
    "class_heading_bg.png",         # the section headings
    "home_status.png",              # a class row's girls and rate
    "record_sound_bg.png",          # the sound switches' captions
    "point_count_bg.png",           # the points left
    "share_badge.png",              # the boost's time left
    "scenario_text_box.png",        # the story's lines
    "scenario_name_frame.png",      # the speaker
    "ccbResources/dialog/movie_base.png",  # the pop-ups' messages
    "ccbResources/dialog/line_base.png",
    "ccbResources/dialog/btn_movie.png",   # their buttons' titles
    "ccbResources/dialog/btn_line.png",
    "ccbResources/dialog/btn_close.png",
}

# Pictures that other pictures or texts go over in part: where the name may
# go, as fractions (left, top, right, bottom) of the picture, or None for no
# name at all. The rest are named in their middle (figures and icons at
# their foot).
_LEFT_OF_LOCK = (0.0, 0.0, 0.34, 1.0)  # a dialog button's lock in its middle
NAME_AREAS = {
    "class_line_bg.png": None,             # the four level buttons of a class row
    "box_on.png": None,                    # a level's picture or question mark
    "box_off.png": None,
    "lock.png": None,                      # the points price runs over it
    "kabi_item.png": None,                 # the defence icons overlap each other
    "home_tap.png": (0.0, 0.72, 0.5, 1.0),  # two of them, the second up and right
    "home_lock_left.png": (0.0, 0.0, 1.0, 0.5),   # a locked row's doors: its button on the right one
    "home_lock_right.png": (0.0, 0.0, 1.0, 0.5),
    "home_square.png": None,               # the device, the walkers, the mould and its losses rising
}
for _n in ("btn_heart", "btn_powerup", "btn_use", "btn_buy"):
    for _s in ("", "_on", "_off"):
        NAME_AREAS["%s%s.png" % (_n, _s)] = _LEFT_OF_LOCK
for _n in ("home", "chara", "shop", "record", "story"):
    for _s in ("", "_on", "_off"):
        NAME_AREAS["tab_%s%s.png" % (_n, _s)] = (0.0, 0.55, 1.0, 1.0)  # a badge at the top right
for _i in (1, 2, 3):
    NAME_AREAS["boost%02d.png" % _i] = (0.0, 0.74, 1.0, 1.0)  # a running boost's time over the middle
for _i in range(1, 13):
    for _lv in (2, 4):  # a story's speaker: the name frame covers her feet, a daydream her head
        NAME_AREAS["chara%02d_lv%02d.png" % (_i, _lv)] = (0.0, 0.72, 1.0, 0.86)
NAME_AREAS["hakase.png"] = (0.0, 0.72, 1.0, 0.86)

_nine_slices = None


def nine_slices():
    """{frame name or picture path: [cap insets, ...]} for every picture that
    a layout (a widget with "scale9"), a timeline (a Scale9Sprite node) or the
    code stretches by nine slices. A zero rectangle is the middle third."""
    global _nine_slices
    if _nine_slices is not None:
        return _nine_slices
    found = {k: list(v) for k, v in CODE_NINE_SLICES.items()}

    def add(picture, insets):
        if isinstance(picture, dict):
            picture = picture.get("frame") or picture.get("file")
        if isinstance(picture, str):
            ok = isinstance(insets, list) and len(insets) == 4
            found.setdefault(picture, []).append(tuple(insets) if ok else (0, 0, 0, 0))

    def walk(n, timeline):
        if not isinstance(n, dict):
            return
        if timeline and n.get("class") == "Scale9Sprite":
            add(n.get("frame") or n.get("file"), n.get("capInsets"))
        elif not timeline and n.get("scale9") is True:
            layout = n.get("class") in ("Layout", "Panel", "ScrollView")  # background: thirds
            for key in ("image", "normal", "pressed", "disabled", "backgroundImage"):
                if key in n:
                    add(n[key], None if layout else n.get("capInsets"))
        for c in n.get("children") or []:
            walk(c, timeline)

    for dirpath, _, files in sorted(os.walk(gen.RES)):
        for f in sorted(files):
            if f.endswith((".json", ".ccbi")):
                try:
                    with open(os.path.join(dirpath, f), encoding="utf-8") as fh:
                        doc = json.load(fh)
                except ValueError:
                    continue
                if f.endswith(".ccbi"):
                    walk(doc.get("root") if isinstance(doc, dict) else None, True)
                else:
                    walk(doc, False)
    _nine_slices = found
    return found


def caps_of(insets_list, w, h):
    """The fixed borders (left, top, right, bottom) left by every use's insets,
    resolved as the engine does (zero: thirds; clamped to the picture)."""
    left, top, right, bottom = w, h, w, h
    for ix, iy, iw, ih in insets_list:
        if (ix, iy, iw, ih) == (0, 0, 0, 0):
            ix, iy, iw, ih = w / 3, h / 3, w / 3, h / 3
        ix, iy = min(max(ix, 0), w), min(max(iy, 0), h)
        iw, ih = min(max(iw, 0), w - ix), min(max(ih, 0), h - iy)
        left, top = min(left, math.floor(ix)), min(top, math.floor(iy))
        right, bottom = min(right, w - math.ceil(ix + iw)), min(bottom, h - math.ceil(iy + ih))
    return int(left), int(top), int(right), int(bottom)


def draw_nine_slice(d, x, y, w, h, name, insets_list):
    """Flat rows and columns wherever a band stretches: straight borders and
    a plain fill, the rounding only inside the fixed corners."""
    left, top, right, bottom = caps_of(insets_list, w, h)
    corner = max(0, min(left, top, right, bottom))
    if name == "talk_bg.png":
        # A chat bubble, white so that the bubble colour tints it; its tail at
        # the top of the speaker's side (the right-hand bubble is mirrored).
        body = min(8, max(0, left - 4))
        r = max(1, min(10, corner - body))
        grey, white = (150, 150, 150, 255), (255, 255, 255, 255)
        d.rounded_rectangle([x + body, y, x + w - 1, y + h - 1], radius=r, fill=grey)
        d.polygon([(x, y + 3), (x + body + 2, y + 8), (x + body + 2, y + 20)], fill=grey)
        d.rounded_rectangle([x + body + 2, y + 2, x + w - 3, y + h - 3], radius=max(1, r - 2), fill=white)
        d.polygon([(x + 3, y + 5), (x + body + 3, y + 10), (x + body + 3, y + 18)], fill=white)
        return
    c = gen.colour_of(name)[:3]
    dark, light = shade(c, 0.55), shade(c, 1.3)
    border = max(2, min(10, corner // 3))
    r = max(2, min(16, corner))
    d.rounded_rectangle([x, y, x + w - 1, y + h - 1], radius=r, fill=dark + (255,))
    d.rounded_rectangle([x + border, y + border, x + w - 1 - border, y + h - 1 - border],
                        radius=max(1, r - border), fill=c + (255,))
    # A thin light line inside the border, straight along every band.
    inner = border + max(2, border // 2)
    d.rounded_rectangle([x + inner, y + inner, x + w - 1 - inner, y + h - 1 - inner],
                        radius=max(1, r - inner), outline=light + (255,), width=1)


# --- frames -----------------------------------------------------------------------
def kind_of(name):
    n = name.lower()
    if n.startswith("stage_"):
        return "band"
    if "enemy" in n or "kabi" in n:
        return "mould"
    if n.startswith("tab_"):
        return "button"
    if "chara" in n or "hakase" in n or n.startswith("no_chara"):
        return "figure"
    if "gauge" in n:
        return "bar"
    if "yajirushi" in n or "arrow" in n:
        return "arrow"
    if "btn" in n or "button" in n or "tab" in n or "volume" in n:
        return "button"
    if "icon" in n or "item" in n or "batch" in n or "maru" in n or "hatena" in n or "box" in n:
        return "icon"
    if n in ("twitter.png", "facebook.png", "line.png"):
        return "icon"
    return "panel"


def label_text(name):
    return re.sub(r"\.(png|jpg)$", "", name)


def draw_name(d, x, y, w, h, name, at_bottom=False, area=False):
    """The frame's name, small, where it fits: in the picture's middle (at
    its foot), or in the middle of `area` (fractions of the picture)."""
    if area is None or VARIANT == "no-names":
        return
    size = max(10, min(22, min(w, h) // 8))
    if area:
        x, y, w, h = (x + math.ceil(w * area[0]), y + math.ceil(h * area[1]),
                      math.floor(w * (area[2] - area[0])), math.floor(h * (area[3] - area[1])))
        at_bottom = False
        size = min(size, h - 6)  # the outline stays inside the area
    if w < 24 or h < 14 or size < 10:
        return
    text = label_text(name)
    f = font(size)
    while len(text) > 3 and d.textlength(text, font=f) > w - 4:
        text = text[:-1]
    ty = y + h - size // 2 - 3 if at_bottom else y + h // 2
    d.text((x + w / 2, ty), text, font=f, fill=(255, 255, 255, 255), anchor="mm",
           stroke_width=2, stroke_fill=(40, 30, 50, 255))


def draw_frame(d, x, y, w, h, name, key=None):
    """`key`: how the layouts and the code know the picture (the frame name,
    or a loose picture's path)."""
    key = key or name
    if key in nine_slices():
        draw_nine_slice(d, x, y, w, h, name, nine_slices()[key])
        return
    text_on = key in TEXT_ON
    area = None if text_on else NAME_AREAS.get(key, False)

    def name_at(d, x, y, w, h, name, at_bottom=False):
        draw_name(d, x, y, w, h, name, at_bottom, area)

    c = gen.colour_of(name)[:3]
    dark, light = shade(c, 0.55), shade(c, 1.45)
    k = kind_of(name)
    if text_on and k != "button":
        k = "panel"  # a plate for its text: nothing drawn under the text
    r = max(2, min(w, h) // 8)
    if key == "home_tap.png":
        # The device's tap area, laid twice (the button inside its sprite, up
        # and to the right): see-through, so what stands under it shows.
        d.rounded_rectangle([x, y, x + w - 1, y + h - 1], radius=r, fill=c + (56,), outline=dark + (200,), width=4)
        name_at(d, x, y, w, h, name)
    elif k == "band":
        # A landscape strip: sky, hills, ground; fully opaque.
        for i in range(h):
            t = i / max(1, h - 1)
            d.line([(x, y + i), (x + w - 1, y + i)], fill=shade(c, 1.6 - 0.6 * t) + (255,))
        for j in range(3):
            cx = x + (j * 2 + 1) * w // 6
            d.ellipse([cx - w // 4, y + h // 2, cx + w // 4, y + h + h // 2], fill=shade(c, 0.8 + 0.1 * j) + (255,))
        d.rectangle([x, y + h * 5 // 6, x + w - 1, y + h - 1], fill=dark + (255,))
        name_at(d, x, y, w, h, name)
    elif k == "figure":
        # A girl (or the professor): head, hair, dress; transparent around.
        hw = w * 0.36
        cx = x + w / 2
        head_r = min(hw / 2, h * 0.16)
        top = y + h * 0.06
        d.ellipse([cx - head_r * 1.25, top - head_r * 0.1, cx + head_r * 1.25, top + head_r * 2.4],
                  fill=dark + (255,))  # hair
        d.ellipse([cx - head_r, top + head_r * 0.2, cx + head_r, top + head_r * 2.2], fill=(250, 226, 206, 255),
                  outline=dark + (255,))
        body_top = top + head_r * 2.2
        d.polygon([(cx - w * 0.12, body_top), (cx + w * 0.12, body_top), (cx + w * 0.34, y + h * 0.92),
                   (cx - w * 0.34, y + h * 0.92)], fill=c + (255,), outline=dark + (255,))
        d.ellipse([cx - head_r * 0.45, top + head_r * 1.0, cx - head_r * 0.2, top + head_r * 1.3],
                  fill=(60, 40, 40, 255))
        d.ellipse([cx + head_r * 0.2, top + head_r * 1.0, cx + head_r * 0.45, top + head_r * 1.3],
                  fill=(60, 40, 40, 255))
        name_at(d, x, y, w, h, name, at_bottom=True)
    elif k == "mould":
        # A mould creature: a lumpy green-grey blob with eyes.
        g = (96, 140, 80) if "death" not in name else (120, 120, 120)
        for j, (fx, fy, fr) in enumerate(((0.5, 0.55, 0.4), (0.3, 0.45, 0.22), (0.7, 0.45, 0.22),
                                          (0.5, 0.3, 0.22))):
            rr = fr * min(w, h)
            d.ellipse([x + fx * w - rr, y + fy * h - rr, x + fx * w + rr, y + fy * h + rr],
                      fill=shade(g, 0.9 + 0.1 * j) + (255,))
        for fx in (0.4, 0.6):
            d.ellipse([x + fx * w - 5, y + 0.5 * h - 5, x + fx * w + 5, y + 0.5 * h + 5], fill=(255, 255, 255, 255))
            d.ellipse([x + fx * w - 2, y + 0.5 * h - 2, x + fx * w + 2, y + 0.5 * h + 2], fill=(20, 20, 20, 255))
        name_at(d, x, y, w, h, name, at_bottom=True)
    elif k == "bar":
        d.rounded_rectangle([x, y, x + w - 1, y + h - 1], radius=max(1, h // 2),
                            fill=(c if "waku" not in name else (40, 30, 50)) + (255,),
                            outline=(255, 255, 255, 255) if "waku" in name else None)
    elif k == "arrow":
        d.polygon([(x + w / 2, y + h - 1), (x, y + h * 0.45), (x + w * 0.3, y + h * 0.45), (x + w * 0.3, y),
                   (x + w * 0.7, y), (x + w * 0.7, y + h * 0.45), (x + w - 1, y + h * 0.45)],
                  fill=(255, 220, 60, 255), outline=(120, 80, 0, 255))
    elif k == "button":
        d.rounded_rectangle([x, y, x + w - 1, y + h - 1], radius=r * 2, fill=dark + (255,))
        d.rounded_rectangle([x, y, x + w - 1, y + h - 4], radius=r * 2, fill=c + (255,), outline=light + (255,),
                            width=2)
        name_at(d, x, y, w, h - 3, name)
    elif k == "icon":
        d.rounded_rectangle([x, y, x + w - 1, y + h - 1], radius=r * 2, fill=light + (255,), outline=dark + (255,),
                            width=2)
        m = min(w, h) * 0.28
        d.ellipse([x + w / 2 - m, y + h * 0.42 - m, x + w / 2 + m, y + h * 0.42 + m], fill=c + (255,),
                  outline=dark + (255,))
        name_at(d, x, y, w, h, name, at_bottom=True)
    else:
        # Panels, dialogs, backgrounds: opaque, a frame and a lighter middle, so
        # nine-slice stretching keeps the border.
        d.rectangle([x, y, x + w - 1, y + h - 1], fill=dark + (255,))
        # A text plate gets a thin frame: its text may run close to the edge.
        inset = max(1, min(w, h) // (48 if text_on else 12))
        d.rectangle([x + inset, y + inset, x + w - 1 - inset, y + h - 1 - inset], fill=c + (255,))
        name_at(d, x, y, w, h, name)


def draw_sheet_page(W, H, frames):
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for name, (x, y, w, h) in sorted(frames.items()):
        draw_frame(d, x, y, w, h, name)
    return png_bytes(img)


# --- font pages ---------------------------------------------------------------------
def fnt_values(line):
    return {k: v.strip('"') for k, v in re.findall(r'(\w+)=("[^"]*"|\S+)', line)}


def draw_font_page(fnt_text):
    size, W, H = 40, 256, 256
    chars = []
    scaled = False
    for line in fnt_text.splitlines():
        tag = line.split(" ", 1)[0]
        v = fnt_values(line)
        if tag == "info":
            size = int(v.get("size", size))
            scaled = v.get("face") == "plumet"
        elif tag == "common":
            W, H = int(v["scaleW"]), int(v["scaleH"])
        elif tag == "char":
            chars.append(v)
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    if VARIANT == "no-texts":
        return png_bytes(img)
    d = ImageDraw.Draw(img)
    f = font(size)
    ascent, descent = f.getmetrics()
    for v in chars:
        w, h = int(v["width"]), int(v["height"])
        if w <= 0 or h <= 0:
            continue
        x, y = int(v["x"]), int(v["y"])
        ch = chr(int(v["id"]))
        # The em box fills the cell: baseline at the font's ascent share of it.
        baseline = y + round(h * ascent / (ascent + descent))
        d.text((x + w / 2, baseline), ch, font=f, fill=(255, 255, 255, 255), anchor="ms")
    # Glyphs of the next cell must not bleed in: each is clipped to its own cell.
    out = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    for v in chars:
        w, h = int(v["width"]), int(v["height"])
        if w > 0 and h > 0:
            box = (int(v["x"]), int(v["y"]), int(v["x"]) + w, int(v["y"]) + h)
            cell = img.crop(box)
            if scaled:
                cell = thickened(cell)
            out.paste(cell, box[:2])
    return png_bytes(out)


def thickened(cell):
    """The labels draw this font at 18 to 35 of its 40 units, taking every
    second or third row: a dash or a long-vowel mark two pixels thin can fall
    between them and vanish ("-1億" reads "1億"). Such a glyph is drawn at
    least four pixels thick."""
    ink = cell.split()[3].point(lambda a: 255 if a > 100 else 0).getbbox()
    if not ink:
        return cell
    out = cell
    for thin, shifts in ((ink[3] - ink[1] <= 3, ((0, -1), (0, 1))), (ink[2] - ink[0] <= 3, ((-1, 0), (1, 0)))):
        if thin:
            for dx, dy in shifts:
                out = ImageChops.lighter(out, ImageChops.offset(cell, dx, dy))
    return out


# --- loose pictures -----------------------------------------------------------------
def draw_picture(rel, w, h):
    name = os.path.basename(rel)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    if name.startswith("splash"):
        for i in range(h):
            t = i / max(1, h - 1)
            d.line([(0, i), (w - 1, i)], fill=(int(250 - 60 * t), int(200 - 90 * t), int(225 - 40 * t), 255))
        d.ellipse([w / 2 - 150, h / 2 - 260, w / 2 + 150, h / 2 + 40], fill=(255, 240, 248, 255),
                  outline=(200, 90, 140, 255), width=6)
        d.text((w / 2, h / 2 - 110), "♥", font=font(120), fill=(230, 90, 140, 255), anchor="mm")
        d.text((w / 2, h / 2 + 120), "プルマベッチ", font=font(64), fill=(255, 255, 255, 255), anchor="mm",
               stroke_width=4, stroke_fill=(160, 60, 110, 255))
        d.text((w / 2, h - 80), "placeholder", font=font(20), fill=(255, 255, 255, 200), anchor="mm")
    elif name in ("twitter.png", "facebook.png", "line.png"):
        colour = {"twitter.png": (29, 161, 242), "facebook.png": (59, 89, 152), "line.png": (0, 185, 0)}[name]
        letter = {"twitter.png": "t", "facebook.png": "f", "line.png": "LINE"}[name]
        d.ellipse([0, 0, w - 1, h - 1], fill=colour + (255,))
        d.text((w / 2, h / 2), letter, font=font(h // 2 if len(letter) == 1 else h // 4), fill=(255, 255, 255, 255),
               anchor="mm")
    elif name == "spacer.png":
        pass
    else:
        draw_frame(d, 0, 0, w, h, name, key=rel)
    return png_bytes(img)


# --- sounds -------------------------------------------------------------------------
RATE = 22050
PENTATONIC = [0, 2, 4, 7, 9, 12, 14, 16]


def tone_samples(rel):
    h = hashlib.md5(rel.encode("utf-8")).digest()
    music = "bgm" in rel
    out = []
    if music:
        # A 4 s loop: eight quarter notes of a pentatonic tune over a soft drone.
        root = 220.0 * 2 ** ((h[0] % 5) / 12)
        note_len = RATE // 2
        for k in range(8):
            f = root * 2 ** (PENTATONIC[h[1 + k] % len(PENTATONIC)] / 12)
            for i in range(note_len):
                t = i / RATE
                env = min(1.0, i / 400) * min(1.0, (note_len - i) / 2000)
                s = 0.10 * env * math.sin(2 * math.pi * f * t) + 0.03 * math.sin(2 * math.pi * root / 2 * (k * note_len + i) / RATE)
                out.append(s)
    else:
        # A blip of 0.08 to 0.3 s sliding between two pitches.
        n = int(RATE * (0.08 + (h[0] % 12) * 0.02))
        f0 = 440.0 * 2 ** ((h[1] % 24) / 12)
        f1 = f0 * (1.5 if h[2] % 2 else 0.75)
        phase = 0.0
        for i in range(n):
            t = i / n
            f = f0 + (f1 - f0) * t
            phase += 2 * math.pi * f / RATE
            env = min(1.0, i / 100) * (1 - t) ** 2
            out.append(0.15 * env * math.sin(phase))
    return out


def sound_bytes(rel):
    samples = tone_samples(rel)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        mp3 = os.path.join(tmp, "out.mp3")
        with wave.open(wav, "wb") as wf:
            wf.setnchannels(1)
            wf.setsampwidth(2)
            wf.setframerate(RATE)
            wf.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32767)) for s in samples))
        subprocess.run(["lame", "--quiet", "-m", "m", "-b", "32", wav, mp3], check=True)
        with open(mp3, "rb") as f:
            return f.read()


# --- the wrapped writer -------------------------------------------------------------
_sheet_pages = {}  # page path -> (W, H, {frame: rect})
_font_pages = {}   # page path -> .fnt text
_original_write = gen.write_file


def write_file(rel, data):
    if rel.endswith(".plist"):
        try:
            p = plistlib.loads(data if isinstance(data, bytes) else data.encode("utf-8"))
        except Exception:
            p = None
        if isinstance(p, dict) and isinstance(p.get("frames"), dict):
            meta = p.get("metadata", {})
            page = os.path.join(os.path.dirname(rel), meta.get("textureFileName", ""))
            W, H = (int(v) for v in re.findall(r"-?\d+", meta.get("size", "{8,8}")))
            rects = {name: tuple(int(v) for v in re.findall(r"-?\d+", e["frame"]))
                     for name, e in p["frames"].items()}
            _sheet_pages[os.path.normpath(page)] = (W, H, rects)
    elif rel.endswith(".fnt"):
        text = data.decode("utf-8") if isinstance(data, bytes) else data
        m = re.search(r'page id=0 file="([^"]+)"', text)
        if m:
            _font_pages[os.path.normpath(os.path.join(os.path.dirname(rel), m.group(1)))] = text
    elif rel.endswith(".png"):
        key = os.path.normpath(rel)
        if VARIANT not in (None, "all") and (key in _font_pages) != (VARIANT == "no-texts"):
            return  # the variant leaves these as they are
        if key in _sheet_pages:
            W, H, rects = _sheet_pages[key]
            data = draw_sheet_page(W, H, rects)
        elif key in _font_pages:
            data = draw_font_page(_font_pages[key])
        else:
            size = png_size(data)
            if size:
                data = draw_picture(rel, *size)
    elif rel.endswith(".mp3"):
        if VARIANT:
            return
        data = sound_bytes(rel)
    if VARIANT:
        if rel.endswith(".png"):
            path = os.path.join(VARIANT_DIR, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        return
    _original_write(rel, data)


gen.write_file = write_file

if __name__ == "__main__":
    sys.exit(gen.main())
