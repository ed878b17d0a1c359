// The per-frame input step: tweens, hover and press, text boxes, focus
// chains, scroll boxes and spinners, walked over a window's subtree cache.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "layout/wle.h"
#include "platform/utf8.h"

namespace wle {

namespace {

constexpr double kBar = 10;  // the scroll box's bar column

std::u32string decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out.push_back(plat::utf8_next(s, i));
  return out;
}

std::string encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) plat::utf8_append(out, c);
  return out;
}

// Removes n characters from 1-based position pos, as far as the text reaches.
void erase_at(std::u32string& t, long pos, long n) {
  if (pos < 1 || n <= 0 || static_cast<size_t>(pos - 1) >= t.size()) return;
  t.erase(static_cast<size_t>(pos - 1), static_cast<size_t>(n));
}

// A selection end as a whole position from 1 to len + 1.
long clamp_position(double v, size_t len) {
  if (!std::isfinite(v)) return 1;
  return static_cast<long>(std::clamp(std::round(v), 1.0, static_cast<double>(len) + 1));
}

}  // namespace

void Wle::wle_tick(int root, double x1, double y1, double x2, double y2) {
  wle_tick(root, x1, y1, x2, y2, engine_.mouse_x(), engine_.mouse_y());
}

void Wle::wle_tick(int root, double x1, double y1, double x2, double y2, double mx, double my) {
  if (!live(root)) return;
  tween_factor_ = engine_.room_speed > 0 ? 60 / engine_.room_speed : 1;
  const int need = wle_step(root, mx, my);
  if (!live(root)) return;
  if (need != 0 || num(root, prop::x1) != x1 || num(root, prop::y1) != y1 || num(root, prop::x2) != x2 ||
      num(root, prop::y2) != y2)
    wle_position(root, x1, y1, x2, y2);
}

int Wle::wle_step(int root, double mx, double my) {
  if (!live(root)) return 0;
  return step_walk(root, mx, my, {0, 0, engine_.room_width(), engine_.room_height()}, true, true);
}

// A walk over root's subtree. The clip is the region that counts as shown
// (the room, or the visible part of a scroll box's content); the mouse takes
// part only with mouse_ok. Only a window root's content-changed is consumed
// here: a scroll box's child keeps a pending re-measure for the next layout.
int Wle::step_walk(int root, double mx, double my, const Clip& clip, bool mouse_ok, bool window_root) {
  // A copy: an event filter called from the walk may rebuild caches.
  const CacheRow row = cache(root);
  bool need = num(root, prop::content_changed) != 0;
  if (window_root) set(root, prop::content_changed, 0);
  for (int e : row.ids) {
    if (!live(e) || num(e, prop::tween) == 0) continue;
    int to = int_of(e, prop::tween_to);
    if (live(to) && num(to, prop::tween_affects_position) != 0) need = true;
  }
  const plat::Input& in = engine_.input();
  const bool pressed = in.mouse_pressed(plat::mb_left);
  const bool held = in.mouse_down(plat::mb_left);
  const bool released = in.mouse_released(plat::mb_left);

  row.walk([&](int e) {
    if (!live(e)) return false;
    const double alpha_before = num(e, prop::alpha);
    if (num(e, prop::tween) != 0) tween_update(e, need);
    const double x1 = num(e, prop::x1), y1 = num(e, prop::y1);
    const double x2 = num(e, prop::x2), y2 = num(e, prop::y2);
    if (!live(e) || x1 >= clip.x2 || x2 <= clip.x1 || y1 >= clip.y2 || y2 <= clip.y1) return false;
    const bool inside = mouse_ok && mx >= x1 && mx <= x2 && my >= y1 && my <= y2;
    if (inside) {
      if (num(e, prop::mouse_hover) == 0) {
        wle_register_event(e, "mouse-hover");
        set(e, prop::mouse_hover, 1);
        wle_perform(e, prop::on_hover, false);
      }
      if (pressed) {
        wle_register_event(e, "mouse-press");
      } else if (!held && released) {
        wle_register_event(e, "!mouse-press");
      }
    } else if (num(e, prop::mouse_hover) != 0) {
      wle_register_event(e, "!mouse-hover");
      set(e, prop::mouse_hover, 0);
      wle_perform(e, prop::on_unhover, false);
    }
    const int t = int_of(e, prop::element_type);
    if (t == type::textbox) {
      if (input_.focused != e) {
        if (pressed && inside) wle_focus(e);
      } else {
        step_textbox(e, mx, my, inside);
      }
    } else if (t == type::scrollbox) {
      step_scrollbox(e, mx, my, inside, mouse_ok, alpha_before);
      return false;  // its rows step inside it
    } else if (t == type::spinner) {
      set(e, prop::animation, num(e, prop::animation) + 5);
    }
    return true;
  });
  return need ? 1 : 0;
}

// One frame of the focused text box.
void Wle::step_textbox(int e, double mx, double my, bool inside) {
  plat::Input& in = engine_.input();
  const std::string before = get(e, prop::text).text();
  std::u32string text = decode(before);
  long s1 = clamp_position(num(e, prop::select1), text.size());
  long s2 = clamp_position(num(e, prop::select2), text.size());
  const bool password = num(e, prop::password) != 0;
  const bool keep_spaces = password || num(e, prop::allow_spaces) != 0;
  const double limit_v = num(e, prop::length_limit);
  const long limit = std::isfinite(limit_v) ? static_cast<long>(std::clamp(limit_v, 0.0, 1e9)) : 0;
  auto changed = [&] { set(e, prop::content_changed, 1); };
  auto len = [&] { return static_cast<long>(text.size()); };

  // 1. A box above the room pulls the windows down while the keyboard shows.
  if (input_.keyboard_open && num(e, prop::y1) < 0) input_.focus_scroll += (num(e, prop::y1) - 40) * 0.1;
  // 2.
  select_font(num(e, prop::font));

  // 3. Typed text. "#" would break the drawn line, so only passwords keep it.
  std::string& typed = in.keyboard_string();
  if (!typed.empty()) {
    if (!keep_spaces) std::erase(typed, ' ');
    if (!password) std::erase(typed, '#');
    if (!typed.empty()) {
      const std::u32string add = decode(typed);
      if (s2 > s1) erase_at(text, s1, s2 - s1);
      text.insert(std::min(static_cast<size_t>(s1 - 1), text.size()), add);
      if (!keep_spaces) std::erase(text, U' ');
      s1 += static_cast<long>(add.size());
      s2 = s1;
      typed.clear();
      if (len() > limit) {
        text.resize(static_cast<size_t>(limit));
        s1 = s2 = std::min(s1, limit + 1);
      }
      changed();
    }
  }

  // Key repeat: act in the first frame, then after rp-speed frames every rp-speed2 frames.
  auto repeat = [&](int frames_p, int count_p) {
    double frames = num(e, frames_p), count = num(e, count_p);
    bool act = false;
    if (frames == 0) {
      act = true;
    } else if (frames > num(e, prop::rp_speed)) {
      count += 1;
      if (count >= num(e, prop::rp_speed2)) {
        count = 0;
        act = true;
      }
    }
    set(e, frames_p, frames + 1);
    set(e, count_p, count);
    return act;
  };
  auto remove_selection = [&] {
    long lo = std::min(s1, s2);
    erase_at(text, lo, std::abs(s2 - s1));
    s1 = lo;
  };

  // 4. Backspace (held or from the on-screen keyboard) and 5. Delete take the
  // selection, or the character before or after the caret.
  auto erase_key = [&](bool down, int rp, int rp_count, bool before) {
    if (!down) {
      set(e, rp, 0);
      return;
    }
    if (repeat(rp, rp_count)) {
      if (s1 != s2) {
        remove_selection();
      } else if (before) {
        if (s1 > 1) erase_at(text, s1 - 1, 1);
        s1 -= 1;
      } else {
        erase_at(text, s1, 1);
      }
    }
    s1 = std::max(1L, s1);
    s2 = s1;
    changed();
  };
  const bool simulated = std::exchange(input_.simulated_backspace, false);
  erase_key(in.key_down(plat::vk_backspace) || simulated, prop::rp_backspace, prop::rp_backspace_count, true);
  erase_key(in.key_down(plat::vk_delete), prop::rp_delete, prop::rp_delete_count, false);
  const bool shift = in.key_down(plat::vk_shift);
  // 6. Left moves the left end, 7. Right the right end; without Shift both.
  if (in.key_down(plat::vk_left)) {
    if (repeat(prop::rp_left, prop::rp_left_count)) s1 -= 1;
    s1 = std::max(1L, s1);
    if (!shift) s2 = s1;
  } else {
    set(e, prop::rp_left, 0);
  }
  if (in.key_down(plat::vk_right)) {
    if (repeat(prop::rp_right, prop::rp_right_count)) s2 += 1;
    s2 = std::min(len() + 1, s2);
    if (!shift) s1 = s2;
  } else {
    set(e, prop::rp_right, 0);
  }

  // 8. Enter (or the first frame of Tab) moves along the Enter chain to the
  // next shown box; at the chain's end it submits.
  const bool tab = in.key_direct(plat::vk_tab);
  const bool just_entered = input_.entered == e && input_.entered_frame == engine_.frame_count();
  if (!just_entered && (in.key_pressed(plat::vk_enter) || (tab && !input_.tab_held))) {
    // Each step follows next-enter once; after 100 steps the walk ends where it stands.
    int next = int_of(e, prop::next_enter);
    for (int steps = 1; next != -1; ++steps) {
      if (!live(next)) {
        next = -1;
        break;
      }
      if (num(next, prop::alpha) > 0 || steps >= 100) break;
      next = int_of(next, prop::next_enter);
    }
    if (next == -1) {
      wle_register_event(e, "submit");
    } else {
      input_.focused = next;
      input_.entered = next;
      input_.entered_frame = engine_.frame_count();
    }
  }
  // 9. Tab acts once until it is released.
  if (tab) {
    const int next = int_of(e, prop::next_tab);
    if (!input_.tab_held && next != -1 && live(next)) input_.focused = next;
    input_.tab_held = true;
  } else {
    input_.tab_held = false;
  }

  // 10. The mouse places the caret; held, it drags a selection.
  if (inside) {
    auto hit = [&] {
      plat::Draw& d = engine_.draw();
      const std::u32string shown = password ? std::u32string(text.size(), U'*') : text;
      const std::string shown8 = encode(shown);
      const double aim = mx - ((num(e, prop::x1) + num(e, prop::x2)) / 2 - d.string_width(shown8) / 2);
      long lo = 0, hi = static_cast<long>(shown.size()) + 1, g = 0;
      for (int i = 0; i < 32; ++i) {
        g = std::lround((lo + hi) / 2.0);
        const double w = d.string_width(plat::utf8_prefix(shown8, static_cast<size_t>(g)) + " ");
        if (std::abs(w - aim) <= 5 || lo == hi) break;
        (w < aim ? lo : hi) = g;
      }
      return std::max(1L, g + 1);
    };
    if (in.mouse_pressed(plat::mb_left)) {
      s1 = s2 = hit();
    } else if (in.mouse_down(plat::mb_left)) {
      s2 = hit();
    }
  }
  // 11.
  if ((in.mouse_released(plat::mb_left) || in.key_released(plat::vk_shift)) && s2 < s1) std::swap(s1, s2);

  // 12.
  set(e, prop::select1, static_cast<double>(s1));
  set(e, prop::select2, static_cast<double>(s2));
  std::string after = encode(text);
  if (after != before) {
    set(e, prop::text, std::move(after));
    wle_register_event(e, "keypress");
  }
  (void)my;
}

// One frame of a scroll box: its surface, scrolling by drag, wheel and
// momentum, and the repaint of the rows it shows (stepping them while at rest).
void Wle::step_scrollbox(int e, double mx, double my, bool inside, bool mouse_ok, double alpha_before) {
  plat::Draw& d = engine_.draw();
  const plat::Input& in = engine_.input();
  const double x1 = num(e, prop::x1), y1 = num(e, prop::y1), x2 = num(e, prop::x2), y2 = num(e, prop::y2);
  const double hh = std::abs(y2 - y1);
  const double ih = num(e, prop::content_h);

  // 1. The surface follows the whole-unit size, so a fractional box keeps it.
  const SurfaceSize want = scroll_surface_size(e);
  int surf = int_of(e, prop::surface);
  if (surf != -1 &&
      (!d.surface_exists(surf) || d.surface_width(surf) != want.w || d.surface_height(surf) != want.h)) {
    if (d.surface_exists(surf)) d.surface_free(surf);
    surf = -1;
    set(e, prop::surface, -1);
  }
  if (surf == -1 && want.w > 0 && want.h > 0) {
    surf = d.surface_create(want.w, want.h);
    set(e, prop::surface, surf);
    if (surf != -1) set(e, prop::content_changed, 1);
  }
  if (surf == -1 || !d.surface_exists(surf)) return;

  // 2. The thumb.
  const double thumb = ih < hh ? hh : std::min(hh, std::max(16.0, hh / std::max(1.0, ih) * hh));
  set(e, prop::scrollbar_height, thumb);

  bool at_rest = true;
  if (ih >= hh) {
    double s = num(e, prop::scroll);
    at_rest = false;
    if (num(e, prop::drag_scroll) != 0) {
      const double target = hh - thumb > 0 ? (my - y1 - thumb / 2) / (hh - thumb) * (ih - hh) : 0;
      s = s * 0.5 + target * 0.5;
      if (!in.mouse_down(plat::mb_any)) set(e, prop::drag_scroll, 0);
    } else if (num(e, prop::drag_canvas) != 0) {
      const double move = my - num(e, prop::drag_y);
      s -= move;
      set(e, prop::momentum, move);
      set(e, prop::drag_y, my);
    } else if (std::abs(num(e, prop::momentum)) > 0.01) {
      s -= num(e, prop::momentum);
      set(e, prop::momentum, num(e, prop::momentum) * 0.9);
      if (s < 0 || s > ih - hh) set(e, prop::momentum, 0);
    } else {
      at_rest = true;
    }
    if (num(e, prop::mouse_hover) != 0) {
      if (in.wheel_up()) set(e, prop::momentum, 24);
      if (in.wheel_down()) set(e, prop::momentum, -24);
    }
    if (inside && mx >= x2 - kBar && in.mouse_pressed(plat::mb_any)) set(e, prop::drag_scroll, 1);
    s = std::clamp(s, 0.0, ih - hh);
    if (!std::isfinite(s)) s = 0;
    set(e, prop::scroll, s);
    if (inside && in.mouse_pressed(plat::mb_left)) {
      set(e, prop::drag_y, my);
    } else if (inside && in.mouse_down(plat::mb_left)) {
      if (std::abs(my - num(e, prop::drag_y)) > 4) set(e, prop::drag_canvas, 1);
    } else {
      set(e, prop::drag_canvas, 0);
    }
  } else {
    set(e, prop::scroll, 0);
  }

  // 5. Repaint. Only rows that reach into the visible part are stepped and
  // drawn; their walk treats that part as the screen, and the mouse reaches
  // them only while it is inside the box.
  if (!(x2 - x1 > kBar) || !(hh > 0)) return;
  const double s = num(e, prop::scroll);
  const ChildList* kids = children(e);
  if (!kids) return;
  std::vector<int> shown;
  for (int c : *kids)
    if (live(c) && !(num(c, prop::y2) < s || num(c, prop::y1) > hh + s)) shown.push_back(c);
  if (at_rest) {
    const Clip view{-std::numeric_limits<double>::infinity(), s, static_cast<double>(want.w), s + hh};
    for (int c : shown)
      if (live(c)) step_walk(c, mx - x1, my - y1 + s, view, mouse_ok && inside, false);
  }
  // Stepping may repaint nested boxes; this box's target is set only now.
  if (!d.surface_exists(surf) || !d.surface_set_target(surf)) return;
  if (alpha_before > 0.01) {
    d.clear(0, 0);
    const double ba = num(e, prop::background_alpha) * alpha_before;
    if (ba > 0) {
      d.set_alpha(ba);
      d.rectangle_colour(0, 0, want.w, want.h, colour_value(num(e, prop::background_1)),
                         colour_value(num(e, prop::background_2)), colour_value(num(e, prop::background_3)),
                         colour_value(num(e, prop::background_4)), false);
    }
    d.set_alpha(alpha_before);
    const double b = num(e, prop::border_size);
    if (b > 0) {
      d.set_colour(colour_value(num(e, prop::border_color)));
      // Along the content's own edge, so it scrolls with the content.
      for (int i = 0; i <= b - 1 && i < 4096; ++i) d.rectangle(i, i - s, want.w - i, ih - i - s, true);
    }
  }
  for (int c : shown)
    if (live(c)) draw_walk(c, false, -s);
  d.surface_reset_target();
}

}  // namespace wle
