"""The ten walking characters.

Each character has four sprites (front, left, right, back) of four frames each: frame 0
stands, frames 1 and 3 are steps, frame 2 passes through standing again, so an animation
that stops on frame 0 stops on a standing pose. Frames are 24 by 32 pixels with the feet
on the bottom row and the origin at the bottom centre, so one pixel is one world unit.
"""

from raster import Canvas, rgb, shade

W, H = 24, 32
FRAMES = 4
VIEWS = ("Down", "Left", "Right", "Up")  # sprite order within a character
OUTLINE = rgb("#1a1420")

SKIN_LIGHT = rgb("#f2c8a0")
SKIN_MID = rgb("#d9a066")
SKIN_TAN = rgb("#b87a4b")
SKIN_DARK = rgb("#7a4a2a")
SKIN_PALE = rgb("#f7dcc8")
EYE = rgb("#201820")
WHITE = rgb("#f4f4f4")

# In numbering order: the character at index k owns sprites 3 + 4k to 6 + 4k.
CHARACTERS = [
    dict(name="Scout", skin=SKIN_LIGHT, hair=rgb("#6b3e1e"), hair_style="short", hat="cap",
         hat_color=rgb("#d22b2b"), top="tshirt", top_color=rgb("#2f6fd6"), legs=rgb("#2a3d66"),
         shoes=rgb("#f0f0f0"), extras=["backpack"]),
    dict(name="Chef", skin=SKIN_MID, hair=rgb("#2b2020"), hair_style="short", hat="toque",
         hat_color=rgb("#fbfbfb"), top="jacket", top_color=rgb("#f4f4f4"), legs=rgb("#5a5a66"),
         shoes=rgb("#222222"), extras=["moustache", "buttons"]),
    dict(name="Wizard", skin=SKIN_PALE, hair=rgb("#d8d8e0"), hair_style="short", hat="wizard",
         hat_color=rgb("#6a2fb5"), top="robe", top_color=rgb("#5b2aa0"), legs=rgb("#5b2aa0"),
         shoes=rgb("#3a2a1a"), extras=["beard", "stars"]),
    dict(name="Pirate", skin=SKIN_TAN, hair=rgb("#4a2a18"), hair_style="long", hat="tricorn",
         hat_color=rgb("#242028"), top="coat", top_color=rgb("#b3262e"), inner=rgb("#eee6d0"),
         legs=rgb("#2a2430"), shoes=rgb("#5a3418"), extras=["eyepatch", "belt"]),
    dict(name="Farmer", skin=SKIN_LIGHT, hair=rgb("#c8602a"), hair_style="short", hat="straw",
         hat_color=rgb("#e8c860"), top="overalls", top_color=rgb("#cc3a3a"), inner=rgb("#3c64a8"),
         legs=rgb("#3c64a8"), shoes=rgb("#6a4020"), extras=[]),
    dict(name="Punk", skin=SKIN_PALE, hair=rgb("#38d040"), hair_style="mohawk", hat=None,
         hat_color=None, top="coat", top_color=rgb("#26262c"), inner=rgb("#e040a0"),
         legs=rgb("#404858"), shoes=rgb("#121212"), extras=["studs"]),
    dict(name="Knight", skin=SKIN_MID, hair=rgb("#a0a4b0"), hair_style="none", hat="helmet",
         hat_color=rgb("#b8bcc8"), top="tabard", top_color=rgb("#2850b0"), inner=rgb("#b8bcc8"),
         legs=rgb("#8c909c"), shoes=rgb("#6c707c"), extras=["plume", "cross"]),
    dict(name="Princess", skin=SKIN_LIGHT, hair=rgb("#f0cf50"), hair_style="long", hat="crown",
         hat_color=rgb("#ffc820"), top="dress", top_color=rgb("#f070b0"), legs=rgb("#f070b0"),
         shoes=rgb("#d04090"), extras=["gem"]),
    dict(name="Ninja", skin=SKIN_DARK, hair=rgb("#18181c"), hair_style="none", hat="hood",
         hat_color=rgb("#18181c"), top="tshirt_long", top_color=rgb("#202028"), legs=rgb("#202028"),
         shoes=rgb("#101014"), extras=["headband", "sash"]),
    dict(name="Robot", skin=rgb("#9aa4ae"), hair=rgb("#9aa4ae"), hair_style="none", hat="robot",
         hat_color=rgb("#9aa4ae"), top="robot", top_color=rgb("#7c8894"), legs=rgb("#5c6670"),
         shoes=rgb("#3c444c"), extras=["antenna"]),
]


def sprite_names():
    """Sprite names of the walk sprites in numbering order."""
    return ["spr%s%s" % (c["name"], v) for c in CHARACTERS for v in VIEWS]


# -- legs and feet ------------------------------------------------------------

def _step(frame):
    """-1, 0 or 1: which foot leads in this frame."""
    return {0: 0, 1: 1, 2: 0, 3: -1}[frame]


def _legs_front(cv, ch, frame, robe):
    step = _step(frame)
    for side, x0 in ((1, 7), (-1, 13)):
        lifted = step == side
        bottom = 29 if not lifted else 27
        if not robe:
            cv.rect(x0, 24, x0 + 3, bottom, ch["legs"])
        elif lifted:
            pass
        shoe_top = bottom + 1
        cv.rect(x0, shoe_top, x0 + 3, shoe_top + 1, ch["shoes"])


def _legs_side(cv, ch, frame, robe):
    """Side view facing left (toes point to lower x)."""
    step = _step(frame)
    near, far = ch["legs"], shade(ch["legs"], 0.75)
    if step == 0:
        if not robe:
            cv.rect(10, 24, 13, 29, near)
        cv.rect(8, 30, 13, 31, ch["shoes"])
        return
    # One leg forward, one back; the far one is drawn first and darker.
    fwd_col, back_col = (near, far) if step == 1 else (far, near)
    legs = [((12.5, 25), (15.5, 29), back_col, (14, 18)), ((11, 25), (8.5, 29), fwd_col, (6, 10))]
    if step == -1:
        legs.reverse()
    for (hx, hy), (fx, fy), col, (s0, s1) in legs:
        if not robe:
            cv.line(hx, hy, fx, fy, col, width=3)
        shoe = ch["shoes"] if col is near else shade(ch["shoes"], 0.8)
        cv.rect(s0, 30, s1, 31, shoe)


# -- body -----------------------------------------------------------------------

def _torso_front(cv, ch, frame, back):
    top, style = ch["top_color"], ch["top"]
    if style in ("robe", "dress"):
        sway = _step(frame)
        cv.poly([(6, 16), (18, 16), (19 + sway, 30), (5 + sway, 30)], top)
        cv.rect(6, 29, 17, 29, shade(top, 0.8))
        if style == "dress" and not back:
            cv.rect(7, 21, 16, 21, shade(top, 1.3))
            cv.rect(8, 16, 15, 19, shade(top, 1.15))
        if style == "robe" and not back:
            cv.rect(11, 16, 12, 29, shade(top, 0.8))
        return
    cv.rect(6, 16, 17, 23, top)
    cv.set(6, 16, (0, 0, 0, 0))
    cv.set(17, 16, (0, 0, 0, 0))
    if back:
        if style == "robot":
            cv.rect(8, 17, 15, 21, shade(top, 0.85))
            cv.rect(9, 18, 10, 18, rgb("#e0d040"))
        return
    if style == "jacket":
        for y in (18, 20, 22):
            cv.set(9, y, rgb("#303030"))
            cv.set(14, y, rgb("#303030"))
        cv.rect(11, 16, 12, 23, shade(top, 0.9))
    elif style == "coat":
        cv.rect(10, 16, 13, 23, ch["inner"])
    elif style == "overalls":
        cv.rect(8, 19, 15, 23, ch["inner"])
        cv.rect(8, 16, 9, 19, ch["inner"])
        cv.rect(14, 16, 15, 19, ch["inner"])
        cv.set(8, 19, rgb("#e8d040"))
        cv.set(15, 19, rgb("#e8d040"))
    elif style == "tabard":
        cv.rect(6, 16, 17, 23, ch["inner"])
        cv.rect(8, 16, 15, 23, top)
    elif style == "robot":
        cv.rect(8, 17, 15, 21, shade(top, 0.8))
        cv.set(9, 18, rgb("#ff4040"))
        cv.set(11, 18, rgb("#40ff60"))
        cv.set(13, 18, rgb("#40a0ff"))
        cv.rect(9, 20, 14, 20, rgb("#d0d8e0"))


def _torso_side(cv, ch, frame, back_unused=False):
    top, style = ch["top_color"], ch["top"]
    if style in ("robe", "dress"):
        sway = _step(frame)
        cv.poly([(8, 16), (16, 16), (17 + sway, 30), (6 - sway, 30)], top)
        cv.rect(7, 29, 16, 29, shade(top, 0.8))
        return
    cv.rect(8, 16, 15, 23, top)
    cv.set(8, 16, (0, 0, 0, 0))
    cv.set(15, 16, (0, 0, 0, 0))
    if style == "coat":
        cv.rect(8, 17, 9, 23, ch["inner"])
    elif style == "overalls":
        cv.rect(8, 19, 15, 23, ch["inner"])
        cv.rect(10, 16, 11, 19, ch["inner"])
    elif style == "tabard":
        cv.rect(8, 16, 9, 23, ch["inner"])
        cv.rect(14, 16, 15, 23, ch["inner"])
    elif style == "robot":
        cv.rect(9, 18, 10, 20, shade(top, 0.8))


def _sleeve_colours(ch):
    style = ch["top"]
    if style == "tshirt":
        return ch["top_color"], True
    if style in ("tabard", "robot"):
        return ch["inner"] if style == "tabard" else shade(ch["top_color"], 0.9), False
    return ch["top_color"], False


def _hand_colour(ch):
    if ch["top"] == "robot":
        return rgb("#5c6670")
    if ch["top"] == "tabard":
        return rgb("#8c909c")
    return ch["skin"]


def _arms_front(cv, ch, frame):
    sleeve, short = _sleeve_colours(ch)
    step = _step(frame)
    for side, x0 in ((1, 4), (-1, 18)):
        end = 22 - (1 if step == -side else 0)  # the arm swinging forward looks shorter
        cv.rect(x0, 16, x0 + 1, end, sleeve)
        if short:
            cv.rect(x0, 19, x0 + 1, end, ch["skin"])
        cv.rect(x0, end + 1, x0 + 1, end + 1, _hand_colour(ch))
        cv.set(x0 + (1 if x0 < 12 else 0), 16, (0, 0, 0, 0))


def _arm_side(cv, ch, frame, near):
    sleeve, short = _sleeve_colours(ch)
    sleeve = shade(sleeve, 0.8 if near else 0.65)
    step = _step(frame) * (1 if near else -1)
    hx = {0: 11.5, 1: 8.0, -1: 15.0}[step]
    hy = 22 if step else 22.5
    cv.line(11.5, 17, hx, hy, sleeve, width=3)
    if short:
        cv.line((11.5 + hx) / 2, 20, hx, hy, ch["skin"], width=2)
    hand = _hand_colour(ch) if near else shade(_hand_colour(ch), 0.85)
    cv.rect(int(hx) - 1, int(hy) + 1, int(hx), int(hy) + 2, hand)


# -- heads, hair and hats -------------------------------------------------------

def _head_box(cv, ch, x0, x1, square=False):
    cv.rect(x0, 6, x1, 15, ch["skin"])
    if not square:
        for x, y in ((x0, 6), (x1, 6), (x0, 15), (x1, 15)):
            cv.set(x, y, (0, 0, 0, 0))


def _head_front(cv, ch):
    robot = ch["hat"] == "robot"
    _head_box(cv, ch, 7, 16, square=robot)
    if robot:
        cv.rect(8, 9, 15, 12, rgb("#303a44"))
        cv.rect(9, 10, 10, 11, rgb("#40d0ff"))
        cv.rect(13, 10, 14, 11, rgb("#40d0ff"))
        for x in range(9, 15, 2):
            cv.set(x, 14, rgb("#505a64"))
        return
    hair, style = ch["hair"], ch["hair_style"]
    if style in ("short", "long"):
        cv.rect(7, 6, 16, 8, hair)
        cv.rect(7, 6, 7, 11, hair)
        cv.rect(16, 6, 16, 11, hair)
        cv.set(7, 6, (0, 0, 0, 0))
        cv.set(16, 6, (0, 0, 0, 0))
    if style == "long":
        cv.rect(5, 8, 6, 20, hair)
        cv.rect(17, 8, 18, 20, hair)
    if style == "mohawk":
        cv.rect(10, 1, 13, 7, hair)
        cv.set(10, 1, (0, 0, 0, 0))
        cv.set(13, 1, (0, 0, 0, 0))
        cv.rect(7, 10, 7, 11, shade(hair, 0.6))
        cv.rect(16, 10, 16, 11, shade(hair, 0.6))
    cv.rect(9, 10, 9, 11, EYE)
    cv.rect(14, 10, 14, 11, EYE)
    cv.rect(11, 13, 12, 13, shade(ch["skin"], 0.6))
    cv.set(8, 12, shade(ch["skin"], 0.9))
    cv.set(15, 12, shade(ch["skin"], 0.9))


def _head_side(cv, ch):
    """Profile looking left."""
    robot = ch["hat"] == "robot"
    _head_box(cv, ch, 8, 16, square=robot)
    if robot:
        cv.rect(8, 9, 10, 12, rgb("#303a44"))
        cv.rect(8, 10, 9, 11, rgb("#40d0ff"))
        cv.rect(13, 9, 14, 12, shade(ch["skin"], 0.75))
        return
    hair, style = ch["hair"], ch["hair_style"]
    cv.set(7, 11, ch["skin"])  # nose
    cv.rect(10, 10, 10, 11, EYE)
    cv.set(9, 13, shade(ch["skin"], 0.6))
    cv.rect(13, 10, 13, 11, shade(ch["skin"], 0.8))  # ear
    if style in ("short", "long"):
        cv.rect(8, 6, 16, 8, hair)
        cv.rect(14, 6, 16, 13, hair)
        cv.set(8, 6, (0, 0, 0, 0))
    if style == "long":
        cv.rect(14, 6, 17, 21, hair)
    if style == "mohawk":
        cv.rect(10, 1, 15, 6, hair)
        cv.set(10, 1, (0, 0, 0, 0))
        cv.rect(16, 3, 16, 7, hair)


def _head_back(cv, ch):
    robot = ch["hat"] == "robot"
    _head_box(cv, ch, 7, 16, square=robot)
    if robot:
        cv.rect(9, 8, 14, 13, shade(ch["skin"], 0.8))
        for y in (9, 11):
            cv.rect(10, y, 13, y, rgb("#505a64"))
        return
    hair, style = ch["hair"], ch["hair_style"]
    cv.set(7, 10, shade(ch["skin"], 0.85))
    cv.set(16, 10, shade(ch["skin"], 0.85))
    if style in ("short", "long"):
        cv.rect(8, 6, 15, 14, hair)
        cv.rect(7, 7, 16, 9, hair)
    if style == "long":
        cv.rect(6, 8, 17, 21, hair)
        cv.rect(7, 22, 16, 22, hair)
    if style == "mohawk":
        cv.rect(10, 1, 13, 14, hair)


def _hat(cv, ch, view):
    hat, c = ch["hat"], ch["hat_color"]
    if hat is None:
        return
    dark = shade(c, 0.75) if c else None
    side = view in ("Left", "Right")
    if hat == "cap":
        if view == "Down":
            cv.round_rect(7, 3, 16, 8, 2, c)
            cv.rect(6, 8, 17, 8, dark)
            cv.rect(10, 4, 13, 6, WHITE)
        elif side:
            cv.round_rect(8, 3, 16, 8, 2, c)
            cv.rect(4, 8, 9, 8, dark)
        else:
            cv.round_rect(7, 3, 16, 8, 2, c)
            cv.rect(10, 8, 13, 8, ch["hair"])
    elif hat == "toque":
        x0, x1 = (8, 16) if side else (7, 16)
        cv.rect(x0, 5, x1, 8, c)
        cv.ellipse((x0 + x1 + 1) / 2, 3, 6, 3.5, c)
        for x in range(x0 + 2, x1, 3):
            cv.rect(x, 2, x, 6, shade(c, 0.88))
    elif hat == "wizard":
        if side:
            cv.poly([(9, 7), (17, 7), (16, -1), (14, -1)], c)
            cv.rect(5, 7, 19, 8, dark)
        else:
            cv.poly([(7, 7), (17, 7), (13, -1), (11, -1)], c)
            cv.rect(4, 7, 19, 8, dark)
            cv.set(11, 3, rgb("#ffe060"))
            cv.set(13, 5, rgb("#ffe060"))
    elif hat == "tricorn":
        if side:
            cv.poly([(5, 7), (19, 7), (16, 2), (9, 3)], c)
        else:
            cv.poly([(4, 7), (20, 7), (17, 3), (12, 1), (7, 3)], c)
        cv.rect(5 if side else 4, 7, 19 if side else 19, 7, dark)
        if view == "Down":
            cv.rect(11, 3, 12, 4, WHITE)
    elif hat == "straw":
        cv.round_rect(8, 3, 15, 7, 2, c)
        cv.rect(8, 6, 15, 6, rgb("#b03030"))
        cv.rect(2 if not side else 3, 7, 21 if not side else 21, 8, shade(c, 0.9))
        for x in range(3, 21, 3):
            cv.set(x, 8, shade(c, 0.7))
    elif hat == "helmet":
        x0, x1 = (8, 16) if side else (6, 17)
        cv.round_rect(x0, 3, x1, 15, 3, c)
        if view == "Down":
            cv.rect(8, 10, 15, 10, rgb("#202028"))
            cv.rect(11, 4, 12, 14, shade(c, 1.2))
        elif side:
            cv.rect(8, 10, 11, 10, rgb("#202028"))
            for y in (12, 14):
                cv.set(9, y, rgb("#404048"))
        else:
            cv.rect(11, 4, 12, 15, shade(c, 0.85))
    elif hat == "crown":
        x0, x1 = (9, 15) if side else (8, 15)
        cv.rect(x0, 3, x1, 5, c)
        for x in range(x0, x1 + 1, 3):
            cv.set(x, 2, c)
        if view == "Down":
            cv.set(11, 4, rgb("#e02040"))
            cv.set(12, 4, rgb("#e02040"))
    elif hat == "hood":
        x0, x1 = (8, 16) if side else (7, 16)
        cv.round_rect(x0, 5, x1, 15, 2, c)
        if view == "Down":
            cv.rect(8, 9, 15, 11, ch["skin"])
            cv.rect(9, 10, 9, 10, EYE)
            cv.rect(14, 10, 14, 10, EYE)
        elif side:
            cv.rect(8, 9, 11, 11, ch["skin"])
            cv.set(9, 10, EYE)
    elif hat == "robot":
        pass


def _extras(cv, ch, view, frame):
    ex = ch["extras"]
    side = view in ("Left", "Right")
    if "backpack" in ex:
        if view == "Up":
            cv.rect(8, 16, 15, 22, rgb("#e0a020"))
            cv.rect(9, 18, 14, 18, shade(rgb("#e0a020"), 0.7))
        elif side:
            cv.rect(15, 16, 17, 22, rgb("#e0a020"))
        else:
            cv.rect(8, 16, 8, 19, rgb("#e0a020"))
            cv.rect(15, 16, 15, 19, rgb("#e0a020"))
    if "moustache" in ex and view != "Up":
        if side:
            cv.rect(8, 12, 9, 12, rgb("#2b2020"))
        else:
            cv.rect(10, 12, 13, 12, rgb("#2b2020"))
    if "beard" in ex and view != "Up":
        col = ch["hair"]
        if side:
            cv.poly([(8, 12), (13, 12), (12, 21), (9, 19)], col)
        else:
            cv.poly([(7, 12), (17, 12), (14, 21), (12, 23), (10, 21)], col)
            cv.rect(11, 13, 12, 13, shade(ch["skin"], 0.6))
    if "stars" in ex and not side:
        cv.set(8, 25, rgb("#ffe060"))
        cv.set(15, 22, rgb("#ffe060"))
    if "eyepatch" in ex:
        if view == "Down":
            cv.rect(13, 9, 15, 11, EYE)
            cv.line(7, 8, 16, 8, EYE)
        elif view == "Left":
            cv.line(9, 8, 15, 9, EYE)
        elif view == "Right":
            cv.rect(9, 9, 11, 11, EYE)
            cv.line(9, 8, 15, 8, EYE)
        else:
            cv.line(7, 9, 16, 9, EYE)
    if "belt" in ex:
        x0, x1 = (8, 15) if side else (6, 17)
        cv.rect(x0, 22, x1, 22, rgb("#3a2414"))
        if view == "Down":
            cv.rect(11, 22, 12, 22, rgb("#e8c040"))
    if "studs" in ex:
        if view == "Up":
            for x in range(8, 16, 2):
                cv.set(x, 17, rgb("#d0d0d8"))
        elif not side:
            cv.set(7, 17, rgb("#d0d0d8"))
            cv.set(16, 17, rgb("#d0d0d8"))
    if "plume" in ex:
        red = rgb("#d02828")
        if side:
            cv.poly([(11, 3), (15, 0), (19, 2), (18, 5)], red)
        else:
            cv.rect(11, 0, 12, 3, red)
            cv.rect(10, 1, 13, 2, red)
    if "cross" in ex and view in ("Down", "Up"):
        cv.rect(11, 17, 12, 22, rgb("#f0d040"))
        cv.rect(9, 19, 14, 19, rgb("#f0d040"))
    if "gem" in ex and view == "Down":
        cv.set(11, 17, rgb("#40c0ff"))
        cv.set(12, 17, rgb("#40c0ff"))
    if "headband" in ex:
        red = rgb("#d82020")
        x0, x1 = (8, 16) if side else (7, 16)
        cv.rect(x0, 7, x1, 7, red)
        tail = _step(frame)
        if side:
            cv.line(17, 7, 20, 9 + tail, red)
            cv.line(17, 8, 19, 11 + tail, red)
        elif view == "Up":
            cv.rect(11, 7, 12, 8, shade(red, 0.8))
            cv.line(11, 8, 9, 13 + tail, red)
            cv.line(12, 8, 14, 13 - tail, red)
    if "sash" in ex:
        x0, x1 = (8, 15) if side else (6, 17)
        cv.rect(x0, 21, x1, 22, rgb("#a82020"))
    if "antenna" in ex:
        x = 14 if side else 11
        cv.rect(x, 2, x + (0 if side else 1), 5, rgb("#606a74"))
        cv.rect(x - (0 if side else 0), 1, x + 1, 2, rgb("#ff4040"))


# -- putting a frame together ------------------------------------------------------

def draw_frame(ch, view, frame):
    if view == "Right":
        return draw_frame(ch, "Left", frame).mirrored()
    cv = Canvas(W, H)
    robe = ch["top"] in ("robe", "dress")
    if view == "Left":
        _arm_side(cv, ch, frame, near=False)
        _legs_side(cv, ch, frame, robe)
        _torso_side(cv, ch, frame)
        if ch["hair_style"] == "long":
            cv.rect(14, 12, 17, 21, ch["hair"])
        _head_side(cv, ch)
        _hat(cv, ch, view)
        _extras(cv, ch, view, frame)
        _arm_side(cv, ch, frame, near=True)
    else:
        back = view == "Up"
        _legs_front(cv, ch, frame, robe)
        _arms_front(cv, ch, frame)
        _torso_front(cv, ch, frame, back)
        if back:
            _extras(cv, ch, view, frame)
            _head_back(cv, ch)
        else:
            _head_front(cv, ch)
        _hat(cv, ch, view)
        if not back:
            _extras(cv, ch, view, frame)
        elif "plume" in ch["extras"] or "antenna" in ch["extras"] or "headband" in ch["extras"]:
            _extras(cv, ch, view, frame)
    cv.outline(OUTLINE)
    return cv


def walk_sprites():
    """[(name, [frames])] for all forty walk sprites in numbering order."""
    out = []
    for ch in CHARACTERS:
        for view in VIEWS:
            out.append(("spr%s%s" % (ch["name"], view), [draw_frame(ch, view, f) for f in range(FRAMES)]))
    return out
