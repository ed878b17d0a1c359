// State styles, tweens between two state copies, and the ease curve.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "layout/wle.h"

namespace wle {

namespace {

// The cubic Bezier from (0, 0) to (1, 1) with control points (0.25, 0.1) and (0.25, 1).
double bezier(double t, double p1, double p2) {
  const double u = 1 - t;
  return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

// Properties a state style moves through the layout: writing one makes the
// tween carry the box.
constexpr int kPositionKeys[] = {prop::x_offset,
                                 prop::y_offset,
                                 prop::margin_left,
                                 prop::margin_right,
                                 prop::margin_top,
                                 prop::margin_bottom,
                                 prop::width,
                                 prop::height,
                                 prop::horizontal_float,
                                 prop::vertical_float,
                                 prop::border_size,
                                 prop::overlapping,
                                 prop::preferred_width,
                                 prop::preferred_height,
                                 prop::min_width,
                                 prop::min_height,
                                 prop::center};

constexpr int kBoxKeys[] = {prop::x1,
                            prop::x2,
                            prop::y1,
                            prop::y2,
                            prop::content_w,
                            prop::content_h,
                            prop::content_min_w,
                            prop::content_min_h,
                            prop::render_min_height,
                            prop::render_max_height,
                            prop::render_min_width,
                            prop::render_max_width};

constexpr int kLookKeys[] = {prop::alpha,       prop::background_alpha,      prop::border_size,
                             prop::drop_shadow, prop::drop_shadow_intensity, prop::drop_shadow_spread};

constexpr int kColourKeys[] = {prop::background_1, prop::background_2, prop::background_3, prop::background_4,
                               prop::color};

// Each of the three bytes on its own; a shake's weights outside 0..1 are
// kept inside the byte.
double blend_colour(double from, double to, double v) {
  const auto a = static_cast<long long>(from), b = static_cast<long long>(to);
  long long out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    double ca = static_cast<double>((a >> shift) & 255), cb = static_cast<double>((b >> shift) & 255);
    double c = std::clamp(std::round(ca * (1 - v) + cb * v), 0.0, 255.0);
    out |= static_cast<long long>(c) << shift;
  }
  return static_cast<double>(out);
}

// Frees a tween's two state copies and leaves E with no tween.
void drop_tween(Wle& w, int e, int from, int to) {
  w.wle_destroy_internal(from);
  w.wle_destroy_internal(to);
  w.set(e, prop::tween_from, -1);
  w.set(e, prop::tween_to, -1);
  w.set(e, prop::tween, 0);
  w.set(e, prop::tween_proc, 0);
}

}  // namespace

EaseTable make_ease_table() {
  EaseTable t{};
  for (int i = 0; i < kEaseSize; ++i) {
    const double x = (i + 1) / static_cast<double>(kEaseSize);
    // x(t) rises monotonically on 0..1: bisection to the last bit.
    double lo = 0, hi = 1;
    for (int k = 0; k < 80; ++k) {
      double mid = (lo + hi) / 2;
      (bezier(mid, 0.25, 0.25) < x ? lo : hi) = mid;
    }
    t[i] = bezier((lo + hi) / 2, 0.1, 1);
  }
  t[kEaseSize - 1] = 1;
  return t;
}

void Wle::reset_ui() {
  // The table is a constant of the curve: worked out once per process, since
  // every engine start (and every test and fuzz run) would otherwise pay for it.
  static const EaseTable kEase = make_ease_table();
  ease_ = kEase;
  tween_factor_ = 1;
  input_ = {};
  events_.clear();
}

int Wle::wle_tween(int e) {
  if (!live(e)) return -1;
  wle_destroy_internal(int_of(e, prop::tween_from));
  wle_destroy_internal(int_of(e, prop::tween_to));
  int copies[2];
  for (int& c : copies) {
    c = wle_create(type::copy);
    wle_copy(c, e);
    set(c, prop::children, get(e, prop::children));
    // A copy is never tweening itself, so it names no other copies.
    set(c, prop::tween, 0);
    set(c, prop::tween_from, -1);
    set(c, prop::tween_to, -1);
  }
  set(e, prop::tween_from, copies[0]);
  set(e, prop::tween_to, copies[1]);
  set(e, prop::tween_proc, 0);
  set(e, prop::tween, 1);
  set(copies[1], prop::content_changed, 1);
  return copies[1];
}

void Wle::wle_perform(int e, int slot, bool recursive) {
  // Only the ten StateSlots hold StyleMaps; any other index names none.
  if (!live(e) || std::find(kStateSlots.begin(), kStateSlots.end(), slot) == kStateSlots.end()) return;
  // Depth first over the subtree without recursion, each element before its children.
  std::vector<int> stack{e};
  while (!stack.empty()) {
    int el = stack.back();
    stack.pop_back();
    if (!live(el)) continue;
    const StyleMap* m = style_map(int_of(el, slot));
    if (m && num(el, prop::last_perform) != slot) {
      auto tt = m->find(prop::tween_type);
      const bool shake = tt != m->end() && tt->second.number() == 3;
      if (!shake || num(el, prop::tween) == 0) {
        // The map may be this element's own slot; copy it before the tween runs.
        const StyleMap style = *m;
        int t = wle_tween(el);
        for (const auto& [key, value] : style) {
          if (key <= 0 || key >= kPropertyCount || is_handle_property(key)) continue;
          set(t, key, value);
          if (std::find(std::begin(kPositionKeys), std::end(kPositionKeys), key) != std::end(kPositionKeys))
            set(t, prop::tween_affects_position, 1);
        }
        if (!shake) {
          set(t, prop::last_perform, slot);
          set(el, prop::last_perform, slot);
        }
      }
    }
    if (!recursive) break;
    if (const ChildList* kids = children(el))
      for (auto it = kids->rbegin(); it != kids->rend(); ++it) stack.push_back(*it);
  }
}

void Wle::wle_show(int root) { wle_perform(root, prop::on_open, true); }
void Wle::wle_close(int root) { wle_perform(root, prop::on_close, true); }

void Wle::tween_update(int e, bool& need) {
  const int f = int_of(e, prop::tween_from);
  const int t = int_of(e, prop::tween_to);
  if (!live(f) || !live(t)) {  // lost copies: settle where it is
    drop_tween(*this, e, f, t);
    return;
  }
  const double p = num(e, prop::tween_proc);
  if (p == 0) need = true;
  double v = p;
  const double kind = num(t, prop::tween_type);
  if (kind == 0) {
    v = p;
  } else if (kind == 1) {
    v = std::sin(p * std::numbers::pi / 2);
  } else if (kind == 2) {
    v = ease_[static_cast<size_t>(std::clamp(std::floor(kEaseSize * p), 0.0, kEaseSize - 1.0))];
  } else if (kind == 3) {
    v = std::sin(10 * std::numbers::pi * p) * (1 - p) * 5;
  } else {
    engine_.log().fatal("Unknown tween type " + get(t, prop::tween_type).text());
  }
  auto mix = [&](int key) { set(e, key, num(f, key) * (1 - v) + num(t, key) * v); };
  mix(prop::arrow_length);
  mix(prop::arrow_size);
  if (num(t, prop::tween_affects_position) != 0 || need) {
    set(t, prop::tween_affects_position, 1);
    for (int key : kBoxKeys) mix(key);
  }
  for (int key : kLookKeys) mix(key);
  for (int key : kColourKeys) set(e, key, blend_colour(num(f, key), num(t, key), v));

  const double np = p + 1 / (60 * std::max(num(t, prop::tween_speed) / tween_factor_, 0.0001));
  set(e, prop::tween_proc, np);
  if (!(np < 1)) end_tween(e);
}

void Wle::end_tween(int e) {
  // Both ids first: the copy rule below writes the to-copy's tween fields into E.
  const int f = int_of(e, prop::tween_from);
  const int t = int_of(e, prop::tween_to);
  const Value text = get(e, prop::text);
  const Value cache_row = get(e, prop::child_cache);
  const Value surf = get(e, prop::surface);
  const Value kids = get(e, prop::children);
  wle_copy(e, num(t, prop::tween_type) == 3 ? f : t);
  set(e, prop::text, text);
  set(e, prop::child_cache, cache_row);
  set(e, prop::surface, surf);
  set(e, prop::children, kids);
  drop_tween(*this, e, f, t);
  wle_register_event(e, "!tween");
}

}  // namespace wle
