"""Contact sheet of sprites scaled up, for looking at the art: python3 preview.py OUT.png [scale]."""

import sys

from characters import walk_sprites
from raster import Canvas, png_bytes, rgb


def sheet(rows, scale, bg=rgb("#6c8a9c")):
    fw = max(sum(f.w for f in frames) + 2 * len(frames) for frames in rows)
    fh = sum(max(f.h for f in frames) + 2 for frames in rows)
    out = Canvas(fw * scale, fh * scale, bg)
    y = 0
    for frames in rows:
        x = 0
        for f in frames:
            for py in range(f.h):
                for px in range(f.w):
                    p = f.get(px, py)
                    if p[3]:
                        out.rect((x + px) * scale, (y + py) * scale, (x + px + 1) * scale - 1,
                                 (y + py + 1) * scale - 1, p)
            x += f.w + 2
        y += max(f.h for f in frames) + 2
    return out


if __name__ == "__main__":
    scale = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    sprites = walk_sprites()
    rows = []
    for i in range(0, len(sprites), 4):
        rows.append([f for _, frames in sprites[i:i + 4] for f in frames])
    with open(sys.argv[1], "wb") as fh:
        fh.write(png_bytes(sheet(rows, scale)))
