#!/usr/bin/python3
"""Fails when a picture is a flat colour: when its most common colour covers
all but less than 0.1 % of it (a white-out or a black frame). Needs Debian's
python3-pil, as scripts/gen_pictures.py does.

  frame_colours.py PNG...
"""
import sys

from PIL import Image

MIN_OTHER_SHARE = 0.001


def main():
    flat = 0
    for path in sys.argv[1:]:
        with Image.open(path) as img:
            rgba = img.convert("RGBA")
            total = rgba.width * rgba.height
            most, colour = max(rgba.getcolors(maxcolors=total))
        if total - most < MIN_OTHER_SHARE * total:
            flat += 1
            print("%s is a flat colour: %02x%02x%02x%02x covers %.2f %% of it"
                  % ((path,) + tuple(colour) + (100.0 * most / total,)))
    return 1 if flat else 0


if __name__ == "__main__":
    sys.exit(main())
