#!/usr/bin/env python3
"""Writes the placeholder assets under Resources/ (Python 3 standard library
only): the sprite sheets with every frame the game asks for, their pages,
the loose pictures, "sounds.plist" with silent MP3 files, and the two bitmap
fonts covering every character of "settings.plist" and of the texts the code
writes itself.

Everything here is authored for this project. Run it again whenever
Resources/settings.plist (see scripts/gen_settings.py) or the layouts' list
Resources/cocostudio/frames-used*.txt change; the output is committed.

  scripts/gen_resources.py [--check]   --check: write nothing, exit 1 when
                                       the committed output is out of date
"""
import hashlib
import os
import plistlib
import re
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RES = os.path.join(ROOT, "Resources")
LAYOUTS = os.path.join(RES, "cocostudio")  # holds the layouts' frames-used*.txt

CHECK_ONLY = "--check" in sys.argv[1:]
_stale = []


def write_file(rel, data):
    """Writes Resources/<rel> when its content changed (keeps mtimes and git
    quiet); in --check mode only records that it would change."""
    path = os.path.join(RES, rel)
    if isinstance(data, str):
        data = data.encode("utf-8")
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    if CHECK_ONLY:
        _stale.append(rel)
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# --- PNG -----------------------------------------------------------------------
class Canvas:
    """RGBA picture with just enough drawing for placeholders."""

    def __init__(self, w, h, rgba=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.rows = [bytearray(bytes(rgba) * w) for _ in range(h)]

    def fill(self, x, y, w, h, rgba):
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.w, x + w), min(self.h, y + h)
        if x1 <= x0 or y1 <= y0:
            return
        span = bytes(rgba) * (x1 - x0)
        for row in self.rows[y0:y1]:
            row[x0 * 4:x1 * 4] = span

    def outline(self, x, y, w, h, rgba):
        self.fill(x, y, w, 1, rgba)
        self.fill(x, y + h - 1, w, 1, rgba)
        self.fill(x, y, 1, h, rgba)
        self.fill(x + w - 1, y, 1, h, rgba)

    def png(self):
        raw = b"".join(b"\x00" + bytes(r) for r in self.rows)

        def chunk(kind, body):
            c = struct.pack(">I", len(body)) + kind + body
            return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        ihdr = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def colour_of(name, alpha=255):
    d = hashlib.md5(name.encode("utf-8")).digest()
    return (64 + d[0] % 160, 64 + d[1] % 160, 64 + d[2] % 160, alpha)


def placeholder(w, h, name):
    c = Canvas(w, h, colour_of(name))
    c.outline(0, 0, w, h, (255, 255, 255, 255))
    return c.png()


# --- sprite sheets --------------------------------------------------------------
# One table of every frame the code asks for, by sheet, with a plausible size.
SHEETS_LOADED = (
    ["cocostudio/classes/class_dialog%02d.plist" % i for i in range(1, 13)]
    + ["cocostudio/classes/class_icon.plist", "cocostudio/classes/classes.plist",
       "cocostudio/item/item_dialog.plist", "cocostudio/item/item_icon.plist",
       "cocostudio/common/common.plist", "cocostudio/common/dialog.plist",
       "cocostudio/common/head_foot.plist", "cocostudio/common/scenarioCommon.plist"]
    + ["cocostudio/common/scenario%02d.plist" % i for i in range(1, 13)]
    + ["cocostudio/stage/stage.plist", "cocostudio/stage/shop.plist",
       "cocostudio/stage/record.plist"])
CHAT_SHEET = "ccbResources/op_ed/prologue.plist"
ALL_SHEETS = SHEETS_LOADED + [CHAT_SHEET]


def code_frames():
    """{sheet: [(frame name, w, h)]} for the frames the game's code names."""
    t = {s: [] for s in ALL_SHEETS}

    def add(sheet, name, w, h):
        t[sheet].append((name, w, h))

    classes = "cocostudio/classes/classes.plist"
    class_icon = "cocostudio/classes/class_icon.plist"
    item_icon = "cocostudio/item/item_icon.plist"
    item_dialog = "cocostudio/item/item_dialog.plist"
    common = "cocostudio/common/common.plist"

    for c in range(1, 13):
        sheet = "cocostudio/classes/class_dialog%02d.plist" % c
        for lv in range(1, 5):
            add(sheet, "%02d_lv%02d_on.png" % (c, lv), 300, 340)      # dialog picture
            add(classes, "%02dchara_lv%02da.png" % (c, lv), 64, 96)   # walk, 2 frames
            add(classes, "%02dchara_lv%02db.png" % (c, lv), 64, 96)
            add(item_icon, "%02d_lv%d_on_icon.png" % (c, lv), 100, 100)
            add("cocostudio/stage/stage.plist",
                "stage_lv%02d%s.jpg" % (c, "abcd"[lv - 1]), 640, 193)
        for lv in (3, 4):
            add(classes, "%02dchara_lv%02d.png" % (c, lv), 100, 140)  # daydream figure
        add(item_icon, "%02ditem.png" % c, 100, 100)                   # class item icon
        add(item_dialog, "%02d_item_on.png" % c, 280, 300)
        add("cocostudio/common/scenario%02d.plist" % c, "chara%02d_lv02.png" % c, 360, 600)
        add("cocostudio/common/scenario%02d.plist" % c, "chara%02d_lv04.png" % c, 360, 600)

    add(classes, "mousou_maru.png", 64, 52)
    for n in ("enemy00.png", "enemy01.png", "enemy_death00.png"):
        add(classes, n, 140, 120)
    add(classes, "lifegauge_waku.png", 120, 16)
    add(classes, "lifegauge.png", 116, 12)
    add(classes, "mein_upitem00.png", 260, 300)
    for lv in range(1, 5):  # device pictures: levels 1-4 and 5-8 ("_a"), pressed looks
        for pat in ("mein_upitem%02d.png", "mein_upitem%02da.png",
                    "mein_upitem%02d_a.png", "mein_upitem%02d_aa.png"):
            add(classes, pat % lv, 260, 300)
    add(classes, "home_tap.png", 300, 340)
    add(classes, "kabi_item.png", 40, 40)
    add(classes, "yajirushi2.png", 50, 60)

    for j in range(1, 5):
        add(class_icon, "%02dupitem.png" % j, 100, 100)
        add(class_icon, "%02dupitem_a.png" % j, 100, 100)
        add(item_dialog, "upitem%02d_on.png" % j, 280, 300)
        add(item_dialog, "upitem%02d_a_on.png" % j, 280, 300)
    add(class_icon, "hatena2.png", 100, 100)
    add(class_icon, "box_on.png", 130, 130)
    add(item_dialog, "ed_clear.png", 300, 300)

    add(common, "love_icon.png", 36, 36)
    add(common, "no_chara.png", 280, 300)
    add(common, "volume_on.png", 120, 60)
    add(common, "volume_off.png", 120, 60)
    for n in ("prologue_icon.png", "ending_icon.png", "ending2_icon.png"):
        add(common, n, 130, 130)
    for n in ("twitter.png", "facebook.png", "line.png"):
        add(common, n, 80, 80)
    add("cocostudio/common/head_foot.plist", "batch.png", 30, 30)
    add("cocostudio/common/scenarioCommon.plist", "skip_button.png", 100, 50)
    add("cocostudio/common/scenarioCommon.plist", "hakase.png", 360, 600)
    add("cocostudio/common/scenarioCommon.plist", "kaiwa_mousou.png", 640, 400)
    add(CHAT_SHEET, "talk_bg.png", 70, 60)  # nine-slice: caps 34 x 28
    return t


def settings_frames(settings):
    """Picture frames that the game data names (item.*.<id>.path)."""
    out = []
    item = settings.get("item", {})
    for group in ("boost", "charges", "defense"):
        for key, entry in sorted(item.get(group, {}).items()):
            if isinstance(entry, dict) and "path" in entry:
                out.append(entry["path"])
    return out


def layout_frames():
    """Frame names listed by the layouts (cocostudio/frames-used*.txt): one a
    line, '#' comments, optionally a sheet path and a WxH size on the line."""
    lines = []
    if os.path.isdir(LAYOUTS):
        for n in sorted(os.listdir(LAYOUTS)):
            if re.fullmatch(r"frames-used.*\.txt", n):
                with open(os.path.join(LAYOUTS, n), encoding="utf-8") as f:
                    lines += f.read().splitlines()
    out = []
    for line in lines:
        line = line.split("#", 1)[0].strip()
        name, sheet, size = None, None, None
        for tok in line.replace(",", " ").split():
            if tok.endswith(".plist"):
                sheet = tok
            elif re.fullmatch(r"\d+x\d+", tok):
                size = tuple(int(v) for v in tok.split("x"))
            elif re.search(r"\.(png|jpg)$", tok):
                name = tok
        if name:
            out.append((name, sheet, size))
    return out


def guess_sheet(name):
    n = name.lower()
    m = re.match(r"(?:scenario|chara)(\d\d)", n)
    if m and 1 <= int(m.group(1)) <= 12:
        return "cocostudio/common/scenario%s.plist" % m.group(1)
    for key, sheet in (("shop", "cocostudio/stage/shop.plist"),
                       ("record", "cocostudio/stage/record.plist"),
                       ("stage", "cocostudio/stage/stage.plist"),
                       ("kaiwa", "cocostudio/common/scenarioCommon.plist"),
                       ("scenario", "cocostudio/common/scenarioCommon.plist"),
                       ("header", "cocostudio/common/head_foot.plist"),
                       ("footer", "cocostudio/common/head_foot.plist"),
                       ("head", "cocostudio/common/head_foot.plist"),
                       ("foot", "cocostudio/common/head_foot.plist"),
                       ("tab", "cocostudio/common/head_foot.plist"),
                       ("dialog", "cocostudio/common/dialog.plist"),
                       ("btn", "cocostudio/common/dialog.plist"),
                       ("button", "cocostudio/common/dialog.plist")):
        if key in n:
            return sheet
    return "cocostudio/common/common.plist"


def guess_size(name):
    n = name.lower()
    if "bg" in n or "back" in n:
        return 640, 400
    if "btn" in n or "button" in n:
        return 160, 70
    return 120, 80


def pack(frames, max_w=2048):
    """Shelf packing, largest first; returns ({name: (x, y, w, h)}, W, H)."""
    order = sorted(frames, key=lambda f: (-f[2], -f[1], f[0]))
    widest = max(w for _, w, _ in frames) + 2
    area = sum((w + 2) * (h + 2) for _, w, h in frames)
    width = 64
    while width < max_w and (width < widest or width * width < area):
        width *= 2
    x = y = shelf = 0
    rects = {}
    for name, w, h in order:
        if x + w + 2 > width:
            x, y, shelf = 0, y + shelf, 0
        rects[name] = (x + 1, y + 1, w, h)
        x += w + 2
        shelf = max(shelf, h + 2)
    height = 8
    while height < y + shelf:
        height *= 2
    return rects, width, max(8, height)


def write_sheet(sheet, frames):
    rects, W, H = pack(frames) if frames else ({}, 8, 8)
    png_name = os.path.splitext(os.path.basename(sheet))[0] + ".png"
    canvas = Canvas(W, H, (0, 0, 0, 0))
    for name, (x, y, w, h) in sorted(rects.items()):
        canvas.fill(x, y, w, h, colour_of(name))
        canvas.outline(x, y, w, h, (255, 255, 255, 255))
    plist = {
        "frames": {name: {"frame": "{{%d,%d},{%d,%d}}" % r, "offset": "{0,0}",
                          "rotated": False, "sourceSize": "{%d,%d}" % (r[2], r[3])}
                   for name, r in rects.items()},
        "metadata": {"format": 2, "textureFileName": png_name, "size": "{%d,%d}" % (W, H)},
    }
    write_file(sheet, plistlib.dumps(plist, fmt=plistlib.FMT_XML, sort_keys=True))
    write_file(os.path.join(os.path.dirname(sheet), png_name), canvas.png())


def write_sheets(settings):
    table = code_frames()
    placed = {name: sheet for sheet, lst in table.items() for name, _, _ in lst}
    for name in settings_frames(settings):
        if name not in placed:
            table["cocostudio/item/item_dialog.plist"].append((name, 200, 200))
            placed[name] = "cocostudio/item/item_dialog.plist"
    for name, sheet, size in layout_frames():
        if name in placed:
            continue  # one frame name lives in one sheet: the cache is shared
        sheet = sheet if sheet in table else guess_sheet(name)
        w, h = size or guess_size(name)
        table[sheet].append((name, w, h))
        placed[name] = sheet
    for sheet in ALL_SHEETS:
        write_sheet(sheet, table[sheet])
    return table


# --- loose pictures ---------------------------------------------------------------
def write_pictures():
    write_file("splash_1136_h.png", placeholder(640, 1136, "splash"))
    write_file("ccbResources/spacer.png", Canvas(1, 1).png())
    for n in ("twitter.png", "facebook.png", "line.png"):  # share button textures
        write_file(n, placeholder(80, 80, n))
    for name, w, h in (("movie_base.png", 520, 420), ("line_base.png", 520, 420),  # pop-ups on
                       ("btn_movie.png", 280, 90), ("btn_line.png", 280, 90),      # timelines
                       ("btn_close.png", 64, 64)):
        write_file("ccbResources/dialog/" + name, placeholder(w, h, name))
    for c in range(1, 13):  # pictures handed to the share pop-up
        for lv in range(1, 5):
            name = "%02d_lv%02d_on.png" % (c, lv)
            write_file("ccbResources/classes/" + name, placeholder(150, 170, name))


# --- sounds --------------------------------------------------------------------------
# Number -> (kind, what it is for). Music is looped by the callers.
SOUNDS = {
    1: ("bgm", "the game's music"),
    2: ("bgm", "in-scene story scenes"),
    3: ("bgm", "a sweet story scene"),
    4: ("bgm", "a mould raid"),
    20: ("se", "a tap on the mould or the boss"),
    21: ("se", "opening a dialog, deciding"),
    22: ("se", "closing a dialog"),
    23: ("se", "level-up celebration"),
    24: ("se", "not enough love or points"),
    25: ("se", "releasing a girl (doors)"),
    26: ("se", "a tap on the device"),
    27: ("se", "story: sparkle"),
    28: ("se", "story: pop"),
    29: ("se", "story: heartbeat (looped)"),
    30: ("se", "the hidden bonus"),
    31: ("se", "story: door"),
}
CUTSCENE_SOUNDS = ["sounds/bgm/op.mp3", "sounds/bgm/game.mp3", "sounds/bgm/end1.mp3",
                   "sounds/bgm/end2.mp3", "sounds/bgm/end3.mp3", "sounds/bgm/endroll.mp3",
                   "sounds/se/pirorin.mp3", "sounds/se/line.mp3", "sounds/se/chime.mp3"]


def sound_path(number):
    kind = SOUNDS[number][0]
    return "sounds/%s_%d.mp3" % (kind, number)


def silent_mp3(frames=8):
    # MPEG-1 Layer III, 32 kbit/s, 48 kHz, mono: 96-byte frames. Zero side
    # information means no coded samples, which every decoder plays as silence.
    header = bytes([0xFF, 0xFB, 0x14, 0xC0])
    return (header + bytes(96 - 4)) * frames


def write_sounds():
    table = {str(n): sound_path(n) for n in sorted(SOUNDS)}
    write_file("sounds.plist", plistlib.dumps(table, fmt=plistlib.FMT_XML, sort_keys=True))
    for path in sorted(set(table.values()) | set(CUTSCENE_SOUNDS)):
        write_file(path, silent_mp3())


# --- fonts ------------------------------------------------------------------------------
# Texts that the code writes itself (labels, notifications, share texts), so
# their glyphs exist whatever the game data says.
CODE_TEXTS = [
    "今日も一日お疲れ様でした！\nプルマベッチ達の様子を見てみましょう！",
    "カビが発生しています！\n退治しに行きましょう！！",
    "カビ防止剤で\nカビを防ぎました！",
    "カビ防止剤を使用しました！",
    "/秒", "所持数：", "残り\n", "防止剤使用", "被害なし", "回", "倍", "BGM", "SE",
    "+1,234,567.8-", "00/00 00:00",
    "「プルマベッチ装置」\nこれがあればこれがあれば食べ物を人間に変えることが出来るらしい…",
    "#プルマ2",
    "俺の彼女は%sなんだ！\nでも現実はうまくいかない…",
    "俺の彼女は%sなんだ！\nやばい！妄想が止まらない！！！",
    "俺の彼女になった%s！\n擬人化して人間の姿になったんだ。",
    "俺の彼女になる予定の%s！\nこれから愛情を注いでいく予定だ。",
    "Prologue", "Ending", "TrueEnding", "Line TEST", "Line RESET",
    "万億兆京垓𥝱穣溝澗正載極恒河沙阿僧祇那由他不可思議無量大数",
    "プレイ中", "特典コード使用", "転生", "エンディング", "チュートリアル",
    "ブースト", "増殖", "扉", "通常開放", "ハート開放",
    "動画を見る", "LINEスタンプ配信中！\nトークで使ってね！", "スタンプを見る",  # timeline pop-ups
    # the debug test scene's chat messages and the cut-scenes' title
    "ねえ、その装置なに？", "プルマベッチ装置だよ", "食べ物が女の子になるって\nほんと？", "ほんとほんと！",
    "すごーい！見せて見せて！", "今度うちにおいでよ", "プルマベッチ装置2",
]


def extra_chars():
    chars = set(chr(c) for c in range(0x20, 0x7F))              # ASCII
    chars |= set(chr(c) for c in range(0x3041, 0x3097))          # hiragana
    chars |= set(chr(c) for c in range(0x30A1, 0x30FB))          # katakana
    chars |= set(chr(c) for c in range(0xFF01, 0xFF5F))          # full-width forms
    chars |= set("\u3000、。〃々〆〇〈〉《》「」『』【】〔〕〜ー・゛゜…‥―～♪☆★♡♥○●◎△▲▽▼□■◇◆→←↑↓×÷±"
                 "“”‘’〒※")
    return chars


def text_chars(settings):
    chars = set()

    def walk(v):
        if isinstance(v, str):
            chars.update(v)
        elif isinstance(v, dict):
            for x in v.values():
                walk(x)
        elif isinstance(v, list):
            for x in v:
                walk(x)

    walk(settings)
    for t in CODE_TEXTS:
        chars.update(t)
    chars |= extra_chars()
    return sorted((c for c in chars if ord(c) >= 0x20 and c not in "\x7f"), key=ord)


def is_half_width(ch):
    return ord(ch) < 0x7F or 0xFF61 <= ord(ch) <= 0xFF9F


def write_font(rel, face, size, line_height, chars, narrow="", centred=False):
    """A BMFont of square full-width cells of `size` and half-width ones of
    half of it; the characters of `narrow` are set at half width too. With
    `centred` each glyph box sits in the middle of its line, else on a
    baseline near the line's top."""
    full, half = size, size // 2
    cell = size + 2
    cols = 2048 // cell
    rows = (len(chars) + cols - 1) // cols
    W, H = 2048, 8
    while H < rows * cell:
        H *= 2
    canvas = Canvas(W, H)
    if centred:
        yoff = (line_height - size) // 2
        base = yoff + size
    else:
        base = int(round(size * 1.05))
        yoff = base - size  # the glyph box stands on the baseline
    lines = []
    for i, ch in enumerate(chars):
        x, y = (i % cols) * cell + 1, (i // cols) * cell + 1
        adv = half if is_half_width(ch) or ch in narrow else full
        if ch == " " or ch == "\u3000":
            lines.append("char id=%d x=%d y=%d width=0 height=0 xoffset=0 yoffset=0 "
                         "xadvance=%d page=0 chnl=15" % (ord(ch), x, y, adv))
            continue
        canvas.fill(x + 2, y + 2, adv - 4, size - 4, (255, 255, 255, 60))
        canvas.outline(x, y, adv, size, (255, 255, 255, 255))
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=0 yoffset=%d "
                     "xadvance=%d page=0 chnl=15" % (ord(ch), x, y, adv, size, yoff, adv))
    page = os.path.splitext(os.path.basename(rel))[0] + ".png"
    head = [
        'info face="%s" size=%d bold=0 italic=0 charset="" unicode=1 stretchH=100 '
        'smooth=1 aa=1 padding=0,0,0,0 spacing=2,2' % (face, size),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0"
        % (line_height, base, W, H),
        'page id=0 file="%s"' % page,
        "chars count=%d" % len(lines),
    ]
    write_file(rel, "\n".join(head + lines) + "\n")
    write_file(os.path.join(os.path.dirname(rel), page), canvas.png())


def write_fonts(settings):
    chars = text_chars(settings)
    # The game's labels scale the font by size / 40 and the layouts give
    # their wrap widths in those 40ths, so the glyphs are drawn at 32: a
    # size-25 label shows 20-pixel letters and the shop's 150-wide captions
    # ("所持数：%d") hold a line. Lines stay 1.3 x 40 apart, each glyph in the
    # middle of its line. The full-width colon is set at half width, as
    # proportional Japanese fonts set it. The chat font is used at its own size.
    write_font("ccbResources/fonts/plumet.fnt", "plumet", 32, 52, chars, narrow="\uff1a", centred=True)
    write_font("ccbResources/fonts/plumetTalk.fnt", "plumetTalk", 24, 29, chars)
    return chars


def main():
    with open(os.path.join(RES, "settings.plist"), "rb") as f:
        settings = plistlib.load(f)
    table = write_sheets(settings)
    write_pictures()
    write_sounds()
    chars = write_fonts(settings)
    if CHECK_ONLY:
        if _stale:
            print("out of date:", *sorted(_stale)[:20], sep="\n  ")
            return 1
        print("resources are up to date")
        return 0
    print("sheets: %d, frames: %d, glyphs: %d, sounds: %d"
          % (len(table), sum(len(v) for v in table.values()), len(chars), len(SOUNDS)))
    return 0


if __name__ == "__main__":
    # The committed pages, glyphs and sounds are drawn by gen_pictures.py over
    # these tables; regenerate through it so a rerun here keeps them.
    # GEN_RESOURCES_PLAIN=1 writes the plain placeholders instead.
    if os.environ.get("GEN_RESOURCES_PLAIN") == "1":
        sys.exit(main())
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    try:
        import gen_resources as tables
        import gen_pictures  # noqa: F401  (wraps tables.write_file)
    except ImportError as e:
        # Debian's own python carries python3-pil; another python on PATH may not.
        if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") \
                and os.path.exists("/usr/bin/python3"):
            os.execv("/usr/bin/python3", ["/usr/bin/python3", os.path.abspath(__file__)] + sys.argv[1:])
        sys.exit("gen_resources: cannot draw the pictures (%s): install python3-pil, "
                 "fonts-ipafont-gothic and lame (scripts/setup), or set GEN_RESOURCES_PLAIN=1" % e)
    sys.exit(tables.main())
