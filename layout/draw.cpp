// Drawing a laid-out window: per element its shadow, background, sprite and
// border, then what its type shows. Scroll boxes show their surface, which
// the input step repaints.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "layout/wle.h"
#include "platform/utf8.h"

namespace wle {

namespace {
// Width of the scroll bar column; it must match kBar in layout/input.cpp, which takes presses in
// that same strip.
constexpr double kBar = 10;
}  // namespace

void Wle::wle_draw(int root, double /*alpha: each element is drawn at its own*/, bool cull) {
  if (live(root)) draw_walk(root, cull, 0);
}

// dy shifts everything drawn: a scroll box's repaint draws its rows shifted
// up by the scroll, onto a surface that holds only the visible part.
void Wle::draw_walk(int root, bool cull, double dy) {
  plat::Draw& d = engine_.draw();
  // The row is held by reference, so nothing called during the walk may rebuild the caches;
  // step_walk takes a copy because its event filters may do so.
  const CacheRow& row = cache(root);
  const double rw = engine_.room_width(), rh = engine_.room_height();
  row.walk([&](int e) {
    if (!live(e)) return false;
    // Edges are rounded after the shift, so a fractional scroll still lands them on whole units.
    const double x1 = std::round(num(e, prop::x1)), y1 = std::round(num(e, prop::y1) + dy);
    const double x2 = std::round(num(e, prop::x2)), y2 = std::round(num(e, prop::y2) + dy);
    // Returning false also drops the element's subtree, and with cull an empty box counts as
    // outside. A scroll box passes cull as false: it picks its rows itself and draws them in its
    // surface's coordinates, where the room's size does not apply.
    if (cull && (x1 >= rw || y1 >= rh || x2 <= 0 || y2 <= 0 || x2 <= x1 || y2 <= y1)) return false;
    const int t = int_of(e, prop::element_type);
    const double a = num(e, prop::alpha);
    // A container draws nothing of its own; at alpha 0 nothing would show.
    if (t != type::container && a > 0) {
      draw_own(e, x1, y1, x2, y2, a);
      d.set_alpha(a);
      d.set_colour(colour_value(num(e, prop::color)));
      draw_type(e, t, x1, y1, x2, y2, a);
    } else {
      d.set_alpha(t == type::container ? 1 : a);
      d.set_colour(colour_value(num(e, prop::color)));
    }
    // A scroll box's rows are drawn only through its surface.
    return t != type::scrollbox;
  });
}

// Shadow, background with its sprite, and border.
void Wle::draw_own(int e, double x1, double y1, double x2, double y2, double a) {
  plat::Draw& d = engine_.draw();
  const double shadow = num(e, prop::drop_shadow);
  if (shadow != 0) {
    d.set_colour(colour_value(num(e, prop::drop_shadow_color)));
    d.set_alpha(num(e, prop::drop_shadow_intensity) * a);
    // The cap bounds the loop at 2048 rounds. A spread of 6 draws three rectangles, grown by 0, 2
    // and 4; they overlap, so the shadow is densest in the middle and fades outwards.
    const double spread = std::min(num(e, prop::drop_shadow_spread), 4096.0);
    for (double i = 0; i < spread; i += 2)
      d.roundrect(x1 + shadow - i, y1 + shadow - i, x2 + shadow + i, y2 + shadow + i, false);
  }
  const double b = num(e, prop::border_size);
  const double a2 = a * num(e, prop::background_alpha);
  // A nearly clear background also drops its sprite, but not the border below, which uses the
  // element's own alpha.
  if (a2 > 0.01) {
    d.set_alpha(a2);
    d.rectangle_colour(x1 - b, y1 - b, x2 + b, y2 + b, colour_value(num(e, prop::background_1)),
                       colour_value(num(e, prop::background_2)), colour_value(num(e, prop::background_3)),
                       colour_value(num(e, prop::background_4)), false);
    const int spr = int_of(e, prop::background_sprite);
    const plat::SpriteInfo* si = spr == -1 ? nullptr : engine_.resources().sprite(spr);
    const double x = x1 - b, y = y1 - b, w = x2 - x1 + 2 * b, h = y2 - y1 + 2 * b;
    if (si && si->width > 0 && si->height > 0 && w > 0 && h > 0) {
      const double sw = si->width, sh = si->height, frame = input_.sprite_frame;
      const int fill = int_of(e, prop::background_sprite_fill);
      // Fill 1 crops around the sprite's centre, fill 2 from its top left. A sprite 200 wide in a
      // box 100 wide shows 100 units at scale 1, from 50 with fill 1; one 50 wide is shown whole
      // and stretched by 2. Each axis is handled separately.
      if (fill == 1 || fill == 2) {
        const double pw = std::min(sw, w), ph = std::min(sh, h);
        const double left = fill == 1 ? std::max(0.0, sw / 2 - w / 2) : 0;
        const double top = fill == 1 ? std::max(0.0, sh / 2 - h / 2) : 0;
        d.sprite_part_ext(spr, frame, left, top, pw, ph, x, y, w / pw, h / ph, plat::c_white, a2);
      } else if (fill == 3) {
        // The larger ratio covers the box and keeps the sprite's proportions. A 100 by 50 sprite
        // in a 200 by 200 box gets k = 4 and shows its middle 50 by 50 part.
        const double k = std::max(w / sw, h / sh);
        d.sprite_part_ext(spr, frame, (sw - w / k) / 2, (sh - h / k) / 2, w / k, h / k, x, y, k, k,
                          plat::c_white, a2);
      } else {
        d.sprite_stretched_ext(spr, frame, x, y, w, h, plat::c_white, a2);
      }
    }
  }
  if (b > 0) {
    d.set_colour(colour_value(num(e, prop::border_color)));
    d.set_alpha(a);
    // The outlines grow outwards one unit at a time, over the strip by which the background was
    // widened. A size of 2.5 draws two.
    for (int i = 1; i <= b && i <= 4096; ++i) d.rectangle(x1 - i, y1 - i, x2 + i, y2 + i, true);
  }
}

// What the element's type shows; the drawing alpha and colour are set.
void Wle::draw_type(int e, int t, double x1, double y1, double x2, double y2, double a) {
  plat::Draw& d = engine_.draw();
  const bool tweening = num(e, prop::tween) != 0;
  if (t == type::label || t == type::text) {
    const double tx1 = x1 + num(e, prop::padding_left), tx2 = x2 - num(e, prop::padding_right);
    const double ty1 = y1 + num(e, prop::padding_top), ty2 = y2 - num(e, prop::padding_bottom);
    select_font(num(e, prop::font));
    d.set_halign(plat::fa_center);
    d.set_valign(plat::fa_middle);
    const std::string s = get(e, prop::text).text();
    const double cx = std::round((tx1 + tx2) / 2), cy = std::round((ty1 + ty2) / 2);
    if (num(e, prop::text_wrapping) != 0) {
      const double ww = tx2 - tx1;
      // Wrapping already fits the width, so only the height can shrink the text. The inner max
      // keeps an empty text from dividing by zero, and the limit of 1.0 keeps short texts from
      // being enlarged.
      const double k = std::min((ty2 - ty1) / std::max(1.0, d.string_height_ext(s, -1, ww)), 1.0);
      // A scale close to 1 is taken as full size, except during a tween, where that switch would
      // show as a jump.
      if (!tweening && k >= 0.95) {
        d.text_ext(cx, cy, s, -1, ww);
      } else {
        d.text_ext_transformed(cx, cy, s, -1, ww, k, k, 0);
      }
    } else {
      // An unwrapped line must fit both ways: a text of 200 by 16 in a space of 100 by 20 gives
      // min(1.25, 0.5, 1) = 0.5.
      const double k = std::min({(ty2 - ty1) / std::max(1.0, d.string_height(s)),
                                 (tx2 - tx1) / std::max(1.0, d.string_width(s)), 1.0});
      if (k >= 0.98) {
        d.text(cx, cy, s);
      } else {
        d.text_transformed(cx, cy, s, k, k, 0);
      }
    }
    // Alignment is shared drawing state, so it goes back to left and top for whatever is drawn
    // next.
    d.set_halign(plat::fa_left);
    d.set_valign(plat::fa_top);
  } else if (t == type::arrow) {
    const double len = num(e, prop::arrow_length);
    const double xm = (x1 + x2) / 2, ym = (y1 + y2) / 2;
    d.arrow(xm, ym - len / 2, xm, ym + len / 2, num(e, prop::arrow_size));
  } else if (t == type::textbox) {
    select_font(num(e, prop::font));
    const std::string text = get(e, prop::text).text();
    const bool hint = text.empty();
    // A password shows one star per character, not per byte, so selection positions, which count
    // characters, still fit the shown string.
    std::string shown = hint                          ? get(e, prop::tip_text).text()
                        : num(e, prop::password) != 0 ? std::string(plat::utf8_length(text), '*')
                                                      : text;
    if (hint) d.set_colour(colour_value(num(e, prop::tip_color)));
    d.set_halign(plat::fa_center);
    d.set_valign(plat::fa_middle);
    const double cx = std::floor((x1 + x2) / 2), cy = std::floor((y1 + y2) / 2);
    const double w = std::max(1.0, d.string_width(shown)), h = std::max(1.0, d.string_height(shown));
    double k = std::min({(y2 - y1) / h, (x2 - x1) / w, 1.0});
    if (input_.focused == e) {
      if (!tweening && k >= 0.95) k = 1;
      // The x scale keeps 8 units free and may be smaller than the y scale: a text 200 wide in a
      // box 108 wide gets 0.5 across, though k allows 0.54.
      d.text_transformed(cx, cy, shown, std::min(k, (x2 - x1 - 8) / w), k, 0);
      // Turns a 1-based selection end into an x coordinate: 1 lies before the first character, 3
      // after the second. While the hint shows, both ends fall on the centre, so a caret appears
      // there and no selection.
      auto end_of = [&](double sel) {
        if (hint) return cx;
        const double chars = std::isfinite(sel) ? std::max(0.0, sel - 1) : 0;
        return cx - w / 2 + d.string_width(plat::utf8_prefix(shown, static_cast<size_t>(chars)));
      };
      const double e1 = end_of(num(e, prop::select1)), e2 = end_of(num(e, prop::select2));
      if (e1 != e2) {
        d.set_colour(colour_value(num(e, prop::select_color)));
        d.set_alpha(0.3 * a);
        d.rectangle(e1, y1 + 2, e2, y2 - 2, false);
      } else if (engine_.millis() % 900 < 400) {
        d.set_colour(plat::c_black);
        d.set_alpha(a);
        d.line(e1, y1 + 2, e1, y2 - 2);
      }
    } else if (k >= 0.98) {
      d.text(cx, cy, shown);
    } else {
      d.text_transformed(cx, cy, shown, k, k, 0);
    }
    d.set_halign(plat::fa_left);
    d.set_valign(plat::fa_top);
  } else if (t == type::scrollbox) {
    const int surf = int_of(e, prop::surface);
    if (surf != -1 && d.surface_exists(surf)) {
      // The surface holds the visible part already scrolled, so it shows from its top.
      d.surface_part(surf, 0, 0, std::min<double>(d.surface_width(surf), x2 - x1 - kBar),
                     std::min<double>(d.surface_height(surf), y2 - y1), x1, y1);
      const double hv = std::abs(y2 - y1), ch = num(e, prop::content_h), bar = num(e, prop::scrollbar_height);
      d.set_colour(plat::c_black);
      d.set_alpha((0.1 + 0.1 * num(e, prop::drag_scroll)) * a);
      d.rectangle(x2 - kBar, y1, x2, y2, false);
      if (ch > hv) {
        // Maps the scroll range onto the free part of the track: with height 200, content 800,
        // thumb 50 and scroll 300, top is 150 * 300 / 600 = 75. The test above keeps the divisor
        // positive.
        const double top = std::max(0.0, (hv - bar) * num(e, prop::scroll) / (ch - hv));
        d.rectangle(x2 - kBar, y1 + top, x2, y1 + top + bar, false);
      }
    } else if (engine_.debug_mode) {
      d.line(x1, y1, x2, y2);
      d.line(x2, y1, x1, y2);
    }
  } else if (t == type::spinner) {
    const double xm = (x1 + x2) / 2, ym = (y1 + y2) / 2;
    // The spinner is laid out on a grid of 48 units: the largest dot reaches 16 + 6 = 22 from the
    // centre, so it stays inside the shorter side.
    const double s = std::min(x2 - x1, y2 - y1) / 48;
    const double lead = num(e, prop::animation);
    for (int i = 0; i < 5; ++i) {
      // Each dot trails the one before by 36 degrees and is one grid unit smaller. The sine is
      // subtracted below because y grows downwards.
      const double dir = (lead - 36 * i) * std::numbers::pi / 180;
      d.circle(xm + 16 * s * std::cos(dir), ym - 16 * s * std::sin(dir), (6 - i) * s, false);
    }
  }
}

}  // namespace wle
