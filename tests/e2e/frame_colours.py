#!/usr/bin/env python3
"""Fails when a picture is a flat colour: when its most common colour covers
all but less than 0.1 % of it (a white-out or a black frame). Reads 8-bit RGB
and RGBA PNGs with the standard library only.

  frame_colours.py PNG...
"""
import itertools
import struct
import sys
import zlib
from collections import Counter

MIN_OTHER_SHARE = 0.001


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(kind, row, prev, bpp):
    if kind == 0:
        return row
    if kind == 2:
        return bytes(map(lambda x, y: (x + y) & 255, row, prev))
    out = bytearray(len(row))
    for c in range(bpp):
        f, up = row[c::bpp], prev[c::bpp]
        if kind == 1:
            vals = itertools.accumulate(f, lambda left, x: (left + x) & 255)
        elif kind == 3:
            vals = itertools.accumulate(zip(f, up), lambda left, fu: (fu[0] + ((left + fu[1]) >> 1)) & 255,
                                        initial=0)
            next(vals)
        elif kind == 4:
            upleft = bytes(1) + up[:-1]
            vals = itertools.accumulate(zip(f, up, upleft), lambda left, x: (x[0] + paeth(left, x[1], x[2])) & 255,
                                        initial=0)
            next(vals)
        else:
            raise ValueError("bad filter %d" % kind)
        out[c::bpp] = bytes(vals)
    return bytes(out)


def pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, [], 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("only 8-bit RGB or RGBA")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    prev = bytes(stride)
    rows = []
    for y in range(height):
        start = y * (stride + 1)
        row = unfilter(raw[start], raw[start + 1:start + 1 + stride], prev, bpp)
        rows.append(row)
        prev = row
    return width * height, rows, bpp


def main():
    flat = 0
    for path in sys.argv[1:]:
        total, rows, bpp = pixels(path)
        counts = Counter()
        for row in rows:
            counts.update(row[i:i + bpp] for i in range(0, len(row), bpp))
        colour, most = counts.most_common(1)[0]
        if total - most < MIN_OTHER_SHARE * total:
            flat += 1
            print("%s is a flat colour: %s covers %.2f %% of it" % (path, colour.hex(), 100.0 * most / total))
    return 1 if flat else 0


if __name__ == "__main__":
    sys.exit(main())
