#!/usr/bin/env python3
"""Writes every sprite, sound and the manifest of the game into assets/.

    python3 tools/assetgen/generate.py [OUTPUT_DIR]

Standard library only. The output is deterministic, so running it again changes nothing
unless the art does. Sprite numbers are the game's wire vocabulary (players send each
other their character's sprite numbers), so the order below must never change:
0-2 touch and chat keys, 3-42 walk sprites, 43-68 level textures, 69 and up menu art.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from characters import walk_sprites  # noqa: E402
from raster import png_bytes, strip  # noqa: E402
from sounds import SOUNDS  # noqa: E402
from textures import TEXTURES  # noqa: E402
from ui import screen_sprites  # noqa: E402
import characters  # noqa: E402

# (name, family, size, bold). Font 0 is the chat box's (12 pixels, the size of the drawing
# layer's default font, so chat lines read at 640 by 360); fntNames labels the avatars in
# the world, where one pixel is one world unit, hence its small size.
FONTS = [
    ("fntChat", "DejaVu Sans", 12, False),
    ("fntNames", "DejaVu Sans", 8, True),
]

HEADER = """\
# walkchat resources, written by tools/assetgen/generate.py: do not edit by hand.
# Fields are separated by tabs. Numbers count from 0 within each kind, in file order.
# sprite  number  name  file  frames  width  height  xorigin  yorigin
#   the file is a horizontal strip of `frames` frames of width by height pixels
# sound   number  name  file
# font    number  name  -  family  size  bold
"""


def all_sprites():
    """[(name, frames, (xorigin, yorigin))] in numbering order."""
    head, tail = screen_sprites()
    walk = [(name, frames, (characters.W // 2, characters.H)) for name, frames in walk_sprites()]
    tex = [(name, [draw()], (0, 0)) for name, draw in TEXTURES]
    sprites = head + walk + tex + tail
    assert len(head) == 3 and len(walk) == 40 and len(tex) == 26
    return sprites


def generate(out):
    for sub in ("sprites", "sounds"):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
        for f in os.listdir(os.path.join(out, sub)):
            os.remove(os.path.join(out, sub, f))
    lines = [HEADER.rstrip("\n")]
    for num, (name, frames, (xo, yo)) in enumerate(all_sprites()):
        rel = "sprites/%s.png" % name
        with open(os.path.join(out, rel), "wb") as fh:
            fh.write(png_bytes(strip(frames)))
        w, h = frames[0].w, frames[0].h
        lines.append("\t".join(str(v) for v in ("sprite", num, name, rel, len(frames), w, h, xo, yo)))
    for num, (name, rel, write) in enumerate(SOUNDS):
        write(os.path.join(out, rel))
        lines.append("\t".join(("sound", str(num), name, rel)))
    for num, (name, family, size, bold) in enumerate(FONTS):
        lines.append("\t".join(("font", str(num), name, "-", family, str(size), "1" if bold else "0")))
    with open(os.path.join(out, "manifest.txt"), "w", newline="\n") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    generate(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "assets"))
