#!/usr/bin/env python3
"""Writes the loading animation's placeholder assets under Resources/
(Python 3 standard library only):

  cocostudio/animation/loading.plist + loading.png   sprite sheet, 4 frames
  cocostudio/animation/MossVeilLoading.ExportJson    armature data (our JSON)
  cocostudio/jpg/back_img.jpg                        640 x 1136 background
  cocostudio/animation/ArrowAnimation0.plist + .png  sprite sheet, 2 frames
  cocostudio/animation/ArrowAnimation.ExportJson     armature data (our JSON)

The armature "MossVeilLoading" has one movement, "loading", that loops every
1.0 s through the four frames; the loading scene hands over at its second
movement event (the first loop's end).

The armature "ArrowAnimation" (the tutorial's pointer) has one movement,
"move", that loops every 0.8 s between an arrow pointing up and the same
arrow 10 points higher; rotated 180 degrees it points down.

Everything here is authored for this project; the output is committed.

  scripts/gen_anim_resources.py [--check]   --check: write nothing, exit 1
                                            when the committed output is stale
"""
import json
import os
import plistlib
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The same writer as the other assets: unchanged files stay untouched, and
# --check only collects what would change.
from gen_resources import CHECK_ONLY, _stale, write_file  # noqa: E402


# --- PNG -------------------------------------------------------------------------
def png(w, h, pixel):
    """RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw.extend(pixel(x, y))

    def chunk(kind, body):
        c = struct.pack(">I", len(body)) + kind + body
        return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# --- JPEG ------------------------------------------------------------------------
# Baseline JPEG of one flat colour: every 8 x 8 block holds only its DC term,
# so each block is a DC difference (the first one per component, then 0)
# followed by end-of-block.
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]  # lengths 1..16
DC_VALS = list(range(12))
AC_BITS = [1] + [0] * 15                                      # one code: EOB
AC_VALS = [0x00]


def huffman_codes(bits, vals):
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[vals[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0x00)  # byte stuffing
                self.acc = 0
                self.n = 0

    def flush(self):
        while self.n:
            self.put(1, 1)  # pad with ones
        return bytes(self.out)


def segment(marker, body):
    return struct.pack(">BBH", 0xFF, marker, len(body) + 2) + body


def flat_jpeg(w, h, rgb):
    r, g, b = rgb
    ycc = (round(0.299 * r + 0.587 * g + 0.114 * b),
           round(128 - 0.168736 * r - 0.331264 * g + 0.5 * b),
           round(128 + 0.5 * r - 0.418688 * g - 0.081312 * b))
    dc_codes = huffman_codes(DC_BITS, DC_VALS)
    ac_codes = huffman_codes(AC_BITS, AC_VALS)

    def put_dc(bw, diff):
        size = abs(diff).bit_length()
        bw.put(*dc_codes[size])
        if size:
            bw.put(diff if diff >= 0 else diff + (1 << size) - 1, size)

    bw = BitWriter()
    blocks = ((w + 7) // 8) * ((h + 7) // 8)
    for i in range(blocks):
        for c in ycc:
            put_dc(bw, 8 * (c - 128) if i == 0 else 0)  # quantiser 1
            bw.put(*ac_codes[0x00])
    data = bw.flush()

    jfif = b"JFIF\x00" + struct.pack(">BBBHHBB", 1, 1, 0, 1, 1, 0, 0)
    dqt = b"\x00" + bytes([1] * 64)
    sof = struct.pack(">BHHB", 8, h, w, 3) + b"".join(bytes([i + 1, 0x11, 0]) for i in range(3))
    dht = (b"\x00" + bytes(DC_BITS) + bytes(DC_VALS)
           + b"\x10" + bytes(AC_BITS) + bytes(AC_VALS))
    sos = b"\x03" + b"".join(bytes([i + 1, 0x00]) for i in range(3)) + b"\x00\x3f\x00"
    return (b"\xff\xd8" + segment(0xE0, jfif) + segment(0xDB, dqt) + segment(0xC0, sof)
            + segment(0xC4, dht) + segment(0xDA, sos) + data + b"\xff\xd9")


# --- the loading animation ----------------------------------------------------------
FRAME = 100
FRAMES = ["moss_veil_loading_%02d.png" % i for i in range(1, 5)]
PAGE = 256
ROUND = 1.0  # seconds of one loop


def frame_rect(i):
    return (1 + (i % 2) * (FRAME + 2), 1 + (i // 2) * (FRAME + 2), FRAME, FRAME)


def loading_page():
    rects = [frame_rect(i) for i in range(len(FRAMES))]

    def pixel(x, y):
        for i, (fx, fy, fw, fh) in enumerate(rects):
            if fx <= x < fx + fw and fy <= y < fy + fh:
                # A ring of four dots; frame i lights dot i.
                cx, cy = x - fx - fw / 2, y - fy - fh / 2
                for d, (dx, dy) in enumerate(((0, -30), (30, 0), (0, 30), (-30, 0))):
                    if (cx - dx) ** 2 + (cy - dy) ** 2 <= 12 ** 2:
                        return (250, 240, 255, 255) if d == i else (120, 150, 110, 255)
                return (0, 0, 0, 0)
        return (0, 0, 0, 0)

    return png(PAGE, PAGE, pixel)


def loading_sheet():
    frames = {}
    for i, name in enumerate(FRAMES):
        x, y, w, h = frame_rect(i)
        frames[name] = {"frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h), "offset": "{0,0}",
                        "rotated": False, "sourceSize": "{%d,%d}" % (w, h)}
    plist = {"frames": frames,
             "metadata": {"format": 2, "textureFileName": "loading.png",
                          "size": "{%d,%d}" % (PAGE, PAGE)}}
    return plistlib.dumps(plist, fmt=plistlib.FMT_XML, sort_keys=True)


def loading_armature():
    step = ROUND / len(FRAMES)
    doc = {"armatures": {"MossVeilLoading": {
        "size": [FRAME, FRAME],
        "movements": [{
            "name": "loading", "duration": ROUND, "loop": True, "durationTo": 0.0,
            "frames": [{"time": round(i * step, 6), "display": n} for i, n in enumerate(FRAMES)],
        }],
    }}}
    return json.dumps(doc, indent=2, sort_keys=True) + "\n"


# --- the tutorial's pointer arrow -----------------------------------------------------
ARROW_W, ARROW_H = 60, 80
ARROW_FRAMES = ["arrow_animation_01.png", "arrow_animation_02.png"]
ARROW_PAGE = 128
ARROW_ROUND = 0.8


def arrow_rect(i):
    return (1 + i * (ARROW_W + 2), 1, ARROW_W, ARROW_H)


def arrow_page():
    rects = [arrow_rect(i) for i in range(len(ARROW_FRAMES))]

    def pixel(x, y):
        for i, (fx, fy, fw, fh) in enumerate(rects):
            if fx <= x < fx + fw and fy <= y < fy + fh:
                # Pointing up (the page's y grows downwards); frame 1 sits 10 higher.
                ax, ay = x - fx - fw / 2, y - fy - (0 if i else 10)
                head = 0 <= ay < 30 and abs(ax) <= ay
                shaft = 30 <= ay < 70 and abs(ax) <= 10
                return (255, 90, 120, 255) if head or shaft else (0, 0, 0, 0)
        return (0, 0, 0, 0)

    return png(ARROW_PAGE, ARROW_PAGE, pixel)


def arrow_sheet():
    frames = {}
    for i, name in enumerate(ARROW_FRAMES):
        x, y, w, h = arrow_rect(i)
        frames[name] = {"frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h), "offset": "{0,0}",
                        "rotated": False, "sourceSize": "{%d,%d}" % (w, h)}
    plist = {"frames": frames,
             "metadata": {"format": 2, "textureFileName": "ArrowAnimation0.png",
                          "size": "{%d,%d}" % (ARROW_PAGE, ARROW_PAGE)}}
    return plistlib.dumps(plist, fmt=plistlib.FMT_XML, sort_keys=True)


def arrow_armature():
    step = ARROW_ROUND / len(ARROW_FRAMES)
    doc = {"armatures": {"ArrowAnimation": {
        "size": [ARROW_W, ARROW_H],
        "movements": [{
            "name": "move", "duration": ARROW_ROUND, "loop": True, "durationTo": 0.0,
            "frames": [{"time": round(i * step, 6), "display": n} for i, n in enumerate(ARROW_FRAMES)],
        }],
    }}}
    return json.dumps(doc, indent=2, sort_keys=True) + "\n"


def main():
    write_file("cocostudio/animation/loading.plist", loading_sheet())
    write_file("cocostudio/animation/loading.png", loading_page())
    write_file("cocostudio/animation/MossVeilLoading.ExportJson", loading_armature())
    write_file("cocostudio/jpg/back_img.jpg", flat_jpeg(640, 1136, (58, 40, 72)))
    write_file("cocostudio/animation/ArrowAnimation0.plist", arrow_sheet())
    write_file("cocostudio/animation/ArrowAnimation0.png", arrow_page())
    write_file("cocostudio/animation/ArrowAnimation.ExportJson", arrow_armature())
    if CHECK_ONLY and _stale:
        print("stale: " + ", ".join(_stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
