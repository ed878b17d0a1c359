"""Screen sprites: touch controls, chat and send keys, logo, menu buttons and backdrop.

These are drawn on the 2D GUI layer (no alpha test), so soft alpha is fine here.
"""

from characters import CHARACTERS, draw_frame
from pixfont import draw_text, draw_text_centred, text_width
from raster import Canvas, mix, rgb, shade

INK = rgb("#1c1a24")


def _bold_text(cv, s, cx, y, c, scale, shadow=None):
    for dx, dy, col in (((1, 1, shadow),) if shadow else ()) + ((0, 0, c), (1, 0, c)):
        draw_text_centred(cv, s, cx + dx * max(1, scale // 2), y + dy * scale, col, scale)


def _button(w, h, base, text, text_col=rgb("#ffffff"), scale=2, icon=None):
    cv = Canvas(w, h)
    cv.round_rect(0, 0, w - 1, h - 1, 12, shade(base, 0.55))
    cv.round_rect(2, 2, w - 3, h - 3, 10, base)
    for y in range(3, h // 2):  # upper sheen
        for x in range(3, w - 3):
            if cv.get(x, y) == base:
                cv.set(x, y, mix(base, rgb("#ffffff"), 0.18 * (1 - y / (h / 2))))
    tx = w // 2
    if icon:
        icon(cv, 14, h // 2)
        tx = w // 2 + 16
    _bold_text(cv, text, tx, h // 2 - 7 * scale // 2, text_col, scale, shadow=shade(base, 0.4))
    return cv


# -- touch controls ---------------------------------------------------------------

def controller():
    """Arrow pointing right; drawn rotated for left and up. Origin at its centre."""
    cv = Canvas(72, 72)
    cv.ellipse(36, 36, 34, 34, rgb("#101018", 90))
    cv.ellipse(36, 36, 31, 31, rgb("#ffffff", 40))
    arrow = [(14, 28), (36, 28), (36, 14), (60, 36), (36, 58), (36, 44), (14, 44)]
    cv.poly([(x + 2, y + 2) for x, y in arrow], rgb("#000000", 120))
    cv.poly(arrow, rgb("#ffffff", 230))
    return cv


def _bubble_icon(cv, x, cy, col):
    cv.round_rect(x, cy - 12, x + 28, cy + 8, 6, col)
    cv.poly([(x + 6, cy + 7), (x + 14, cy + 7), (x + 4, cy + 15)], col)
    for k in range(3):
        cv.rect(x + 7 + k * 6, cy - 3, x + 9 + k * 6, cy - 1, INK)


def chat_key():
    """Two frames: chat off, chat on (lamp lit). Origin at the top-left corner of the F1 key."""
    frames = []
    for on in (False, True):
        base = rgb("#2fa050", 235) if on else rgb("#5a5a68", 220)
        icon_col = rgb("#ffffff") if on else rgb("#c8c8d0")
        cv = _button(190, 69, base, "CHAT", scale=3, icon=lambda c, x, y, col=icon_col: _bubble_icon(c, x, y, col))
        cv.ellipse(168, 34.5, 9, 9, shade(base, 0.45))
        cv.ellipse(168, 34.5, 6.5, 6.5, rgb("#a0ff70") if on else rgb("#402828"))
        frames.append(cv)
    return frames


def send_key():
    def plane(cv, x, cy):
        cv.poly([(x, cy - 2), (x + 28, cy - 12), (x + 18, cy + 12), (x + 12, cy + 2)], rgb("#ffffff"))
        cv.poly([(x + 12, cy + 2), (x + 28, cy - 12), (x + 14, cy + 10)], rgb("#c8d8f0"))

    return _button(190, 69, rgb("#2a6ad0", 235), "SAY IT", scale=3, icon=plane)


# -- menus ---------------------------------------------------------------------------

def _scaled(src, k):
    out = Canvas(src.w * k, src.h * k)
    for y in range(src.h):
        for x in range(src.w):
            p = src.get(x, y)
            if p[3]:
                out.rect(x * k, y * k, x * k + k - 1, y * k + k - 1, p)
    return out


def logo():
    """The title: two characters chatting under the game's name. Origin at its centre."""
    cv = Canvas(320, 160)
    cv.round_rect(10, 6, 309, 86, 24, rgb("#ffffff"))
    cv.poly([(130, 84), (160, 84), (122, 104)], rgb("#ffffff"))
    cv.round_rect(14, 10, 305, 82, 20, rgb("#fff4c8"))
    title = "WALKCHAT"
    scale = 5
    x0 = 160 - text_width(title, scale) // 2
    for i, ch in enumerate(title):
        col = rgb("#e04848") if i < 4 else rgb("#2f7ad6")
        draw_text(cv, ch, x0 + i * 6 * scale + 3, 30 + 3, shade(col, 0.5), scale)
        draw_text(cv, ch, x0 + i * 6 * scale, 30, col, scale)
    left = _scaled(draw_frame(CHARACTERS[0], "Right", 1), 2)
    right = _scaled(draw_frame(CHARACTERS[7], "Left", 0), 2)
    cv.blit(left, 96, 160 - left.h)
    cv.blit(right, 176, 160 - right.h)
    return cv


def background():
    cv = Canvas(640, 360)
    top, low = rgb("#3a6ab8"), rgb("#a8d0f0")
    for y in range(260):
        cv.rect(0, y, 639, y, mix(top, low, y / 259))
    for y in range(260, 360):
        c = rgb("#5aa050") if (y // 10) % 2 == 0 else rgb("#549a4a")
        cv.rect(0, y, 639, y, c)
    for cx, cy in ((90, 60), (300, 40), (520, 80)):
        for k in range(4):
            cv.ellipse(cx + k * 16 - 24, cy + (k % 2) * 5, 18, 11, rgb("#f4f8ff"))
    cv.rect(0, 258, 639, 261, rgb("#3a7a3a"))
    return cv


def menu_button(text, base):
    return _button(220, 60, base, text, scale=2)


def music_key():
    """Two frames: music off (crossed out), music on. Origin at its centre."""
    frames = []
    for on in (False, True):
        cv = Canvas(56, 56)
        cv.ellipse(28, 28, 27, 27, shade(rgb("#303040"), 1.0))
        cv.ellipse(28, 28, 24, 24, rgb("#f0a030") if on else rgb("#70707c"))
        note = rgb("#ffffff")
        cv.ellipse(20, 38, 6, 4.5, note)
        cv.ellipse(36, 34, 6, 4.5, note)
        cv.rect(24, 14, 26, 38, note)
        cv.rect(40, 11, 42, 34, note)
        cv.poly([(24, 14), (42, 10), (42, 16), (24, 20)], note)
        if not on:
            cv.line(12, 12, 44, 44, rgb("#e03030"), width=4)
        frames.append(cv)
    return frames


def char_hint():
    cv = Canvas(300, 40)
    cv.round_rect(0, 0, 299, 39, 12, rgb("#101018", 150))
    _bold_text(cv, "TAP TO CHANGE", 150, 13, rgb("#ffffff"), 2)
    return cv


def screen_sprites():
    """(name, frames, (xorigin, yorigin)) for the sprites outside the numbered ranges."""
    head = [
        ("sprController", [controller()], (36, 36)),
        ("sprChat", chat_key(), (0, 0)),
        ("sprSend", [send_key()], (0, 0)),
    ]
    tail = [
        ("sprLogo", [logo()], (160, 80)),
        ("sprBackground", [background()], (0, 0)),
        ("sprLogin", [menu_button("LOG IN", rgb("#2a6ad0"))], (110, 30)),
        ("sprGuest", [menu_button("PLAY AS GUEST", rgb("#2fa050"))], (110, 30)),
        ("sprAccept", [menu_button("ACCEPT", rgb("#e08a20"))], (110, 30)),
        ("sprMusic", music_key(), (28, 28)),
        ("sprCharHint", [char_hint()], (150, 20)),
    ]
    return head, tail

