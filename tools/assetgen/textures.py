"""The level textures, sprites 43 to 68, one frame each.

Each image is as many pixels as its panel is world units (one pixel per unit, like the
characters), top row at the top of the panel. Props that stand on the floor have clear
backgrounds; the level draws them with an alpha test, so every pixel is opaque or clear.
"""

import random

from pixfont import draw_text_centred, text_width
from raster import CLEAR, Canvas, mix, rgb, shade

INK = rgb("#1c1a24")


def _speckle(cv, x0, y0, x1, y1, base, amount, rng):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            cv.set(x, y, shade(base, 1 + rng.uniform(-amount, amount)))


def _bricks(cv, x0, y0, x1, y1, brick, mortar, rng, bw=12, bh=5):
    cv.rect(x0, y0, x1, y1, mortar)
    row = 0
    for y in range(y0, y1 + 1, bh):
        off = (bw // 2) * (row % 2)
        for x in range(x0 - off, x1 + 1, bw):
            c = shade(brick, 1 + rng.uniform(-0.12, 0.12))
            cv.rect(max(x, x0), y, min(x + bw - 2, x1), min(y + bh - 2, y1), c)
        row += 1


def _planks(cv, x0, y0, x1, y1, wood, rng, pw=8, vertical=True):
    span = range(x0, x1 + 1, pw) if vertical else range(y0, y1 + 1, pw)
    for p in span:
        c = shade(wood, 1 + rng.uniform(-0.1, 0.1))
        if vertical:
            cv.rect(p, y0, min(p + pw - 1, x1), y1, c)
            cv.rect(p, y0, p, y1, shade(wood, 0.7))
        else:
            cv.rect(x0, p, x1, min(p + pw - 1, y1), c)
            cv.rect(x0, p, x1, p, shade(wood, 0.7))


def _window(cv, x0, y0, x1, y1, frame, glass, cross=True):
    cv.rect(x0, y0, x1, y1, frame)
    cv.rect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, glass)
    # a diagonal glint
    for i in range(0, min(x1 - x0, y1 - y0) - 4, 1):
        if i % 6 < 2:
            cv.set(x0 + 3 + i, y0 + 3, shade(glass, 1.4))
    cv.rect(x0 + 3, y0 + 3, x0 + 4, y0 + 6, shade(glass, 1.35))
    if cross:
        mx, my = (x0 + x1) // 2, (y0 + y1) // 2
        cv.rect(mx, y0, mx, y1, frame)
        cv.rect(x0, my, x1, my, frame)


def _sign(cv, x0, y0, x1, y1, board, text, ink, scale):
    cv.rect(x0, y0, x1, y1, shade(board, 0.6))
    cv.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, board)
    th = 7 * scale
    draw_text_centred(cv, text, (x0 + x1 + 1) // 2, (y0 + y1 + 1) // 2 - th // 2, ink, scale)


def _door(cv, x0, y0, x1, y1, wood, knob=rgb("#e8c040")):
    cv.rect(x0, y0, x1, y1, shade(wood, 0.6))
    cv.rect(x0 + 2, y0 + 2, x1 - 2, y1, wood)
    cv.rect(x0 + 4, y0 + 4, x1 - 4, (y0 + y1) // 2 - 2, shade(wood, 0.85))
    cv.rect(x0 + 4, (y0 + y1) // 2 + 2, x1 - 4, y1 - 4, shade(wood, 0.85))
    cv.rect(x1 - 5, (y0 + y1) // 2, x1 - 4, (y0 + y1) // 2 + 1, knob)


# -- floors, doors and walls ------------------------------------------------------

def welcome_mat():
    rng = random.Random(43)
    cv = Canvas(50, 100)
    _speckle(cv, 0, 0, 49, 99, rgb("#8a3a2e"), 0.08, rng)
    cv.frame(2, 2, 47, 97, rgb("#e8c060"), 2)
    cv.frame(6, 6, 43, 93, rgb("#5a2018"), 1)
    for i, word in enumerate(("HI", "AND", "WELCOME")):
        draw_text_centred(cv, word, 25, 30 + i * 14, rgb("#f0d890"), 1)
    for y in range(12, 90, 8):
        cv.set(10, y, rgb("#e8c060"))
        cv.set(39, y, rgb("#e8c060"))
    return cv


def _portal(label, seed, wall, glow):
    rng = random.Random(seed)
    cv = Canvas(90, 65)
    _bricks(cv, 0, 0, 89, 64, wall, shade(wall, 0.55), rng, bw=10, bh=5)
    # arch
    cv.ellipse(45, 24, 24, 18, shade(wall, 0.5))
    cv.rect(21, 24, 69, 64, shade(wall, 0.5))
    cv.ellipse(45, 25, 21, 16, glow)
    cv.rect(24, 25, 66, 64, glow)
    for y in range(20, 65):
        t = (y - 20) / 45
        cv.rect(26, y, 64, y, mix(glow, shade(glow, 1.5), t))
    w = text_width(label, 1)
    cv.rect(45 - w // 2 - 3, 4, 45 + w // 2 + 3, 14, rgb("#2a2a34"))
    draw_text_centred(cv, label, 45, 6, rgb("#f8f0a0"), 1)
    # arrow on the floor of the opening
    cv.poly([(38, 50), (50, 50), (50, 46), (58, 53), (50, 60), (50, 56), (38, 56)], rgb("#ffffff"))
    return cv


def door_west():
    return _portal("TO THE HALL", 44, rgb("#6a6a7a"), rgb("#7aa0e0"))


def door_east():
    return _portal("EXIT", 45, rgb("#8a94b0"), rgb("#4a4a60"))


def hall_panel():
    rng = random.Random(46)
    cv = Canvas(32, 100)
    _planks(cv, 0, 0, 31, 99, rgb("#9a6a3a"), rng, pw=8)
    cv.rect(0, 0, 31, 3, rgb("#5a3a1a"))
    cv.rect(0, 96, 31, 99, rgb("#5a3a1a"))
    _window(cv, 6, 20, 25, 50, rgb("#f0e8d0"), rgb("#86c0f0"))
    cv.rect(4, 51, 27, 53, rgb("#f0e8d0"))
    cv.rect(6, 70, 25, 72, rgb("#5a3a1a"))
    return cv


def _banner(text, seed, cloth, ink):
    rng = random.Random(seed)
    cv = Canvas(298, 45)
    cv.rect(0, 0, 297, 3, rgb("#4a4a52"))  # the rod
    _speckle(cv, 4, 4, 293, 37, cloth, 0.04, rng)
    cv.frame(4, 4, 293, 37, shade(cloth, 0.7), 2)
    # pennant hem
    for x in range(4, 294, 10):
        cv.poly([(x, 38), (x + 10, 38), (x + 5, 44)], cloth)
    draw_text_centred(cv, text, 149, 11, ink, 3)
    return cv


def banner_front():
    return _banner("MARKET STREET", 47, rgb("#2a7a4a"), rgb("#f8f0c0"))


def banner_back():
    return _banner("COME BACK SOON", 48, rgb("#a03050"), rgb("#f8f0c0"))


def shop_front():
    rng = random.Random(49)
    cv = Canvas(398, 141)
    # sign board above the roof line, on two posts
    cv.rect(60, 20, 63, 40, rgb("#3a2a1a"))
    cv.rect(334, 20, 337, 40, rgb("#3a2a1a"))
    _sign(cv, 40, 2, 357, 30, rgb("#f0d070"), "GENERAL STORE", rgb("#7a2a10"), 3)
    _bricks(cv, 0, 40, 397, 140, rgb("#c07048"), rgb("#e8d0b0"), rng, bw=14, bh=6)
    cv.rect(0, 40, 397, 44, rgb("#7a3a20"))
    for x0 in (20, 260):
        _window(cv, x0, 60, x0 + 118, 120, rgb("#f4f0e0"), rgb("#8cc8f0"))
        cv.rect(x0 - 3, 121, x0 + 121, 124, rgb("#f4f0e0"))
    _door(cv, 170, 70, 228, 140, rgb("#3a7a4a"))
    _sign(cv, 178, 48, 220, 62, rgb("#ffffff"), "OPEN", rgb("#c02020"), 1)
    # shelves seen through the windows
    for x0 in (20, 260):
        for y in (78, 98):
            cv.rect(x0 + 6, y, x0 + 112, y + 1, rgb("#6a4a2a"))
            for x in range(x0 + 8, x0 + 110, 7):
                cv.rect(x, y - 5, x + 4, y - 1, (rng.randrange(80, 250), rng.randrange(80, 250),
                                                 rng.randrange(80, 250), 255))
    return cv


def cafe_front():
    rng = random.Random(50)
    cv = Canvas(198, 167)
    _speckle(cv, 0, 30, 197, 166, rgb("#f0e0c0"), 0.03, rng)
    cv.rect(0, 0, 197, 29, CLEAR)
    _sign(cv, 30, 4, 167, 30, rgb("#4a2a1a"), "CAFE", rgb("#f8e0a0"), 3)
    # striped awning
    for x in range(0, 198, 18):
        c = rgb("#d03838") if (x // 18) % 2 == 0 else rgb("#f8f8f8")
        cv.rect(x, 40, min(x + 17, 197), 58, c)
        cv.poly([(x, 58), (x + 18, 58), (x + 9, 66)], c)
    cv.rect(0, 38, 197, 40, rgb("#8a2020"))
    _window(cv, 12, 78, 82, 140, rgb("#4a2a1a"), rgb("#f0c060"), cross=False)
    _door(cv, 110, 86, 160, 166, rgb("#6a3a1a"))
    # a cup painted on the window
    cv.rect(35, 100, 55, 118, rgb("#ffffff"))
    cv.frame(56, 104, 61, 112, rgb("#ffffff"), 2)
    for i in range(3):
        cv.line(39 + i * 6, 96, 41 + i * 6, 88, rgb("#ffffff"))
    cv.rect(0, 158, 197, 166, rgb("#8a6a4a"))
    return cv


def arcade_front():
    rng = random.Random(51)
    cv = Canvas(198, 167)
    # a stepped front with a tall marquee; the corners stay clear
    body = rgb("#3a2a6a")
    cv.poly([(0, 60), (30, 60), (30, 30), (60, 30), (60, 0), (138, 0), (138, 30), (168, 30), (168, 60),
             (198, 60), (198, 167), (0, 167)], body)
    for y in range(0, 167, 4):
        for x in range(0, 198, 4):
            if cv.opaque(x, y) and rng.random() < 0.15:
                cv.set(x, y, shade(body, 1.25))
    _sign(cv, 66, 6, 132, 26, rgb("#101018"), "ARCADE", rgb("#40f0f0"), 1)
    for x in range(64, 136, 4):
        cv.set(x, 3, rgb("#ff40c0"))
        cv.set(x, 29, rgb("#ff40c0"))
    draw_text_centred(cv, "PLAY", 99, 36, rgb("#ffe040"), 3)
    cv.rect(20, 64, 178, 68, rgb("#ff40c0"))
    for x0 in (14, 134):
        _window(cv, x0, 84, x0 + 50, 134, rgb("#101018"), rgb("#3050c0"), cross=False)
        # a little game screen in the window
        cv.rect(x0 + 10, 94, x0 + 40, 118, rgb("#101018"))
        cv.rect(x0 + 14, 98, x0 + 17, 101, rgb("#40ff40"))
        cv.rect(x0 + 30, 108, x0 + 34, 112, rgb("#ff4040"))
    _door(cv, 76, 90, 122, 166, rgb("#202030"), rgb("#40f0f0"))
    return cv


def end_wall():
    rng = random.Random(52)
    cv = Canvas(653, 175)
    top, low = rgb("#5a8ad8"), rgb("#f0c890")
    for y in range(175):
        cv.rect(0, y, 652, y, mix(top, low, y / 174))
    for _ in range(9):  # clouds
        cx, cy = rng.randrange(20, 633), rng.randrange(12, 60)
        for k in range(4):
            cv.ellipse(cx + k * 9 - 14, cy + (k % 2) * 3, 10, 6, rgb("#f8f8ff"))
    cv.ellipse(540, 40, 18, 18, rgb("#fff0a0"))
    x = 0
    while x < 653:  # skyline
        bw, bh = rng.randrange(24, 60), rng.randrange(40, 110)
        c = shade(rgb("#4a4a7a"), rng.uniform(0.8, 1.1))
        cv.rect(x, 175 - bh, x + bw - 3, 174, c)
        for wy in range(175 - bh + 6, 168, 9):
            for wx in range(x + 4, x + bw - 7, 7):
                if rng.random() < 0.5:
                    cv.rect(wx, wy, wx + 2, wy + 3, rgb("#f8e890"))
        x += bw
    cv.rect(0, 165, 652, 174, rgb("#30303a"))
    return cv


def wall_east():
    rng = random.Random(53)
    cv = Canvas(653, 175)
    _bricks(cv, 0, 0, 652, 174, rgb("#a04a3a"), rgb("#c8b8a8"), rng)
    for i, x0 in enumerate(range(20, 640, 80)):
        _window(cv, x0, 24, x0 + 40, 64, rgb("#f0e8d8"), rgb("#7ab0e0"))
        if i % 3 == 1:
            _door(cv, x0 + 4, 110, x0 + 36, 174, rgb("#5a3a8a"))
        else:
            _window(cv, x0, 108, x0 + 40, 144, rgb("#f0e8d8"), rgb("#7ab0e0"))
            cv.rect(x0 - 2, 145, x0 + 42, 148, rgb("#f0e8d8"))
            for fx in range(x0, x0 + 41, 5):  # flower box
                cv.rect(fx, 142, fx + 2, 144, (rng.choice([255, 240, 220]), rng.randrange(60, 200), 120, 255))
    cv.rect(0, 90, 652, 93, rgb("#6a3a2a"))
    return cv


def wall_west():
    rng = random.Random(54)
    cv = Canvas(653, 175)
    _speckle(cv, 0, 0, 652, 174, rgb("#d8c8a0"), 0.05, rng)
    cv.rect(0, 150, 652, 174, rgb("#8a7a60"))
    posters = "SMHDWCF"  # one big letter per poster
    for i, x0 in enumerate(range(16, 640, 92)):
        _window(cv, x0, 30, x0 + 60, 100, rgb("#3a3a4a"), rgb("#90b8d8"), cross=False)
        cv.rect(x0 - 4, 22, x0 + 64, 30, (rng.randrange(60, 220), rng.randrange(60, 220), rng.randrange(60, 220), 255))
        word = posters[i % len(posters)]
        px = x0 + 70
        if px + 20 < 652:
            cv.rect(px, 110, px + 18, 140, rgb("#f8f8f0"))
            cv.rect(px + 2, 112, px + 16, 122, (rng.randrange(100, 255), 80, rng.randrange(100, 255), 255))
            draw_text_centred(cv, word[0], px + 9, 126, INK, 1)
    return cv


# -- props standing on the floor ----------------------------------------------------

def tree():
    rng = random.Random(55)
    cv = Canvas(60, 81)
    cv.rect(26, 48, 33, 80, rgb("#6a4020"))
    cv.rect(28, 48, 29, 80, rgb("#8a5a30"))
    for cx, cy, r in ((30, 22, 20), (16, 34, 13), (44, 34, 13), (30, 40, 15), (22, 14, 11), (40, 14, 11)):
        cv.ellipse(cx, cy, r, r * 0.9, rgb("#2e8a3a"))
    for _ in range(120):
        x, y = rng.randrange(60), rng.randrange(60)
        if cv.opaque(x, y) and cv.get(x, y) == rgb("#2e8a3a"):
            cv.set(x, y, rgb("#44aa4c") if y < 30 else rgb("#236c2c"))
    return cv


def shrub():
    rng = random.Random(56)
    cv = Canvas(54, 60)
    cv.poly([(12, 44), (42, 44), (38, 59), (16, 59)], rgb("#b0603a"))
    cv.rect(10, 42, 44, 45, rgb("#8a4a2a"))
    for cx, cy, r in ((27, 22, 18), (14, 30, 11), (40, 30, 11), (27, 34, 13)):
        cv.ellipse(cx, cy, r, r, rgb("#3a9a44"))
    for _ in range(80):
        x, y = rng.randrange(54), rng.randrange(44)
        if cv.get(x, y) == rgb("#3a9a44"):
            cv.set(x, y, rgb("#f06080") if rng.random() < 0.3 else rgb("#2a7a34"))
    return cv


def bench():
    rng = random.Random(57)
    cv = Canvas(58, 40)
    wood = rgb("#a86a34")
    for y in (4, 11):  # back rest
        cv.rect(2, y, 55, y + 4, shade(wood, 1 + rng.uniform(-0.1, 0.1)))
    cv.rect(2, 22, 55, 26, wood)
    cv.rect(0, 26, 57, 28, shade(wood, 0.7))
    for x in (6, 49):
        cv.rect(x, 2, x + 2, 39, rgb("#2a2a30"))
    cv.rect(4, 36, 10, 39, rgb("#2a2a30"))
    cv.rect(47, 36, 53, 39, rgb("#2a2a30"))
    return cv


def hydrant():
    cv = Canvas(20, 30)
    red = rgb("#d82828")
    cv.ellipse(10, 5, 5, 4, red)
    cv.rect(5, 5, 14, 26, red)
    cv.rect(2, 11, 17, 15, red)
    cv.rect(3, 26, 16, 29, shade(red, 0.7))
    cv.rect(8, 1, 11, 2, shade(red, 0.7))
    cv.rect(7, 8, 8, 24, shade(red, 1.35))
    cv.rect(9, 12, 10, 14, rgb("#e8c040"))
    return cv


def cafe_table():
    cv = Canvas(42, 47)
    wood, chair = rgb("#8a5a30"), rgb("#c04830")
    # chairs either side
    for x0 in (0, 34):
        cv.rect(x0 + (0 if x0 == 0 else 6), 14, x0 + (1 if x0 == 0 else 7), 46, chair)
        cv.rect(x0, 30, x0 + 7, 32, chair)
        cv.rect(x0 + (6 if x0 == 0 else 0), 32, x0 + (7 if x0 == 0 else 1), 46, chair)
    cv.rect(8, 24, 33, 27, wood)
    cv.rect(19, 27, 22, 44, shade(wood, 0.7))
    cv.rect(14, 44, 27, 46, shade(wood, 0.6))
    cv.rect(12, 18, 17, 23, rgb("#f8f8f8"))  # a cup
    cv.rect(18, 19, 19, 21, rgb("#f8f8f8"))
    cv.rect(24, 21, 31, 23, rgb("#e8d0a0"))  # a plate of cake
    cv.rect(26, 18, 29, 21, rgb("#f090b0"))
    return cv


def signpost():
    cv = Canvas(19, 48)
    cv.rect(8, 6, 10, 47, rgb("#6a5a4a"))
    cv.poly([(0, 6), (14, 6), (18, 10), (14, 14), (0, 14)], rgb("#f0d040"))
    cv.poly([(18, 18), (4, 18), (0, 22), (4, 26), (18, 26)], rgb("#40a0e0"))
    cv.rect(2, 9, 11, 10, INK)
    cv.rect(7, 21, 16, 22, INK)
    cv.rect(6, 44, 12, 47, rgb("#4a3a2a"))
    return cv


def potted_plant():
    rng = random.Random(61)
    cv = Canvas(24, 50)
    cv.poly([(4, 36), (20, 36), (17, 49), (7, 49)], rgb("#e0e0e8"))
    cv.rect(3, 34, 20, 37, rgb("#c0c0cc"))
    green = rgb("#3a9a44")
    for i in range(7):
        a = -1.2 + i * 0.4
        x1 = 12 + int(11 * a / 1.2)
        y1 = 4 + abs(i - 3) * 5
        cv.line(12, 34, x1, y1, shade(green, 1 + rng.uniform(-0.2, 0.2)), width=2)
        cv.ellipse(x1, y1, 2.5, 3.5, green)
    return cv


def fountain():
    cv = Canvas(74, 60)
    stone, water = rgb("#a8a8b8"), rgb("#60b0f0")
    cv.rect(2, 40, 71, 59, stone)
    cv.rect(0, 38, 73, 42, shade(stone, 1.2))
    cv.rect(4, 43, 69, 46, water)
    cv.rect(32, 16, 41, 40, stone)
    cv.rect(22, 14, 51, 17, shade(stone, 1.2))
    cv.rect(34, 4, 39, 14, stone)
    for dx in range(-18, 19, 6):  # spray
        for k in range(8):
            cv.set(37 + dx * k // 8, 6 + k * k // 3 + 2, shade(water, 1.3))
    for x in range(6, 70, 8):
        cv.rect(x, 48, x + 5, 56, shade(stone, 0.85))
    return cv


def crate_stack():
    rng = random.Random(63)
    cv = Canvas(34, 46)

    def crate(x0, y0, s):
        wood = shade(rgb("#c09050"), 1 + rng.uniform(-0.1, 0.1))
        cv.rect(x0, y0, x0 + s - 1, y0 + s - 1, wood)
        cv.frame(x0, y0, x0 + s - 1, y0 + s - 1, shade(wood, 0.6), 2)
        cv.line(x0 + 2, y0 + 2, x0 + s - 3, y0 + s - 3, shade(wood, 0.6), width=2)

    crate(0, 24, 22)
    crate(20, 28, 14)
    crate(6, 4, 20)
    return cv


def vending_machine():
    cv = Canvas(30, 42)
    body = rgb("#2a70c8")
    cv.rect(0, 0, 29, 41, body)
    cv.rect(3, 3, 18, 28, rgb("#d0e8f8"))
    for y in (6, 13, 20):
        for x in (5, 10, 15):
            cv.rect(x - 1, y, x + 1, y + 4, rgb("#e04040") if (x + y) % 3 else rgb("#f0c030"))
    cv.rect(21, 5, 26, 9, rgb("#101018"))
    cv.rect(22, 12, 25, 20, rgb("#c0c8d0"))
    cv.rect(4, 32, 25, 37, rgb("#101018"))
    cv.rect(0, 0, 29, 1, shade(body, 1.3))
    return cv


def bin_():
    cv = Canvas(20, 35)
    green = rgb("#3a7a4a")
    cv.rect(2, 6, 17, 34, green)
    for x in range(4, 16, 4):
        cv.rect(x, 9, x + 1, 32, shade(green, 0.75))
    cv.rect(0, 3, 19, 6, shade(green, 1.2))
    cv.rect(7, 0, 12, 2, shade(green, 0.8))
    return cv


def palm():
    cv = Canvas(38, 84)
    trunk = rgb("#8a6a3a")
    for i, y in enumerate(range(20, 84, 4)):
        x = 17 + int(3 * ((i % 6) / 6))
        cv.rect(x, y, x + 4, y + 3, trunk if i % 2 else shade(trunk, 0.8))
    leaf = rgb("#2e9a3a")
    for x1, y1 in ((0, 30), (37, 30), (2, 14), (35, 12), (10, 2), (28, 2)):
        cv.line(19, 20, x1, y1, leaf, width=3)
        cv.line(19, 21, (19 + x1) // 2, (20 + y1) // 2 + 3, shade(leaf, 0.8), width=2)
    cv.ellipse(17, 22, 2.5, 2.5, rgb("#6a4a20"))
    cv.ellipse(22, 23, 2.5, 2.5, rgb("#6a4a20"))
    return cv


def mailbox():
    cv = Canvas(23, 43)
    blue = rgb("#2a4ab0")
    cv.rect(9, 20, 13, 42, rgb("#4a4a52"))
    cv.ellipse(11.5, 8, 11, 8, blue)
    cv.rect(0, 8, 22, 22, blue)
    cv.rect(4, 12, 18, 13, rgb("#101018"))
    cv.rect(19, 2, 20, 10, rgb("#e02020"))
    cv.rect(17, 2, 20, 4, rgb("#e02020"))
    cv.rect(6, 16, 16, 17, rgb("#f0f0f0"))
    return cv


def barrel():
    cv = Canvas(37, 37)
    wood = rgb("#9a5a2a")
    cv.ellipse(18.5, 18.5, 16, 19, wood)
    cv.rect(0, 0, 36, 1, CLEAR)
    for x in range(6, 32, 5):
        cv.rect(x, 2, x, 35, shade(wood, 0.75))
    for y in (7, 29):
        for x in range(37):
            if cv.opaque(x, y):
                cv.rect(x, y, x, y + 2, rgb("#4a4a52"))
    cv.rect(8, 0, 28, 2, shade(wood, 1.2))
    return cv


# In numbering order, starting at sprite 43.
TEXTURES = [
    ("texWelcomeMat", welcome_mat),
    ("texDoorWest", door_west),
    ("texDoorEast", door_east),
    ("texHallPanel", hall_panel),
    ("texBannerFront", banner_front),
    ("texBannerBack", banner_back),
    ("texShopFront", shop_front),
    ("texCafeFront", cafe_front),
    ("texArcadeFront", arcade_front),
    ("texEndWall", end_wall),
    ("texWallEast", wall_east),
    ("texWallWest", wall_west),
    ("texTree", tree),
    ("texShrub", shrub),
    ("texBench", bench),
    ("texHydrant", hydrant),
    ("texCafeTable", cafe_table),
    ("texSignpost", signpost),
    ("texPottedPlant", potted_plant),
    ("texFountain", fountain),
    ("texCrates", crate_stack),
    ("texVending", vending_machine),
    ("texBin", bin_),
    ("texPalm", palm),
    ("texMailbox", mailbox),
    ("texBarrel", barrel),
]
