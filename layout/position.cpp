// Sizing, placement and the subtree cache.
#include <algorithm>
#include <cmath>

#include "layout/wle.h"

namespace wle {

namespace {
// Serves three ends: the upper limit of a range that may grow freely, the far bottom edge for
// children of a scrollbox, and the cap on a surface side.
constexpr double kMaxRange = 65535;
constexpr double kScrollBar = 10;  // the scroll box's bar column
}  // namespace

// Flattens the subtree into pre-order ids, where skip[i] is the index just past the last
// descendant of ids[i]. If 5 has children 7 and 8, and 7 has child 9, ids are 5, 7, 9, 8 and skip
// is 4, 3, 3, 4. Row numbers count up from 0 and are not reused until wle_init.
int Wle::wle_build_cache(int e) {
  caches_.erase(int_of(e, prop::child_cache));  // the old row is abandoned
  int number = cache_counter_++;
  set(e, prop::child_cache, number);
  CacheRow& row = caches_[number];
  // Pre-order with an explicit stack, so deep trees cannot exhaust the call stack.
  struct Frame {
    int pos;
    size_t next;
  };
  row.ids.push_back(e);
  row.skip.push_back(0);
  std::vector<Frame> stack{{0, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    const ChildList* kids = children(row.ids[f.pos]);
    if (kids && f.next < kids->size()) {
      // The step to the next child is stored before the push below, because growing the vector may
      // move the frames and leave f dangling.
      int c = (*kids)[f.next++];
      // Only the range is checked, so the id of a destroyed element can enter the row. Readers of
      // a row have to test live themselves.
      if (c < 0 || c >= row_count()) continue;
      int pos = static_cast<int>(row.ids.size());
      row.ids.push_back(c);
      row.skip.push_back(0);
      stack.push_back({pos, 0});
    } else {
      // The subtree is finished here, so the present size is one past its last descendant. For an
      // element without children that is its own position plus one.
      row.skip[f.pos] = static_cast<int>(row.ids.size());
      stack.pop_back();
    }
  }
  return number;
}

// Storing -1 makes the next cache call rebuild, since no row has a negative number.
void Wle::wle_invalidate_cache(int e) {
  if (e < 0 || e >= row_count()) return;
  caches_.erase(int_of(e, prop::child_cache));
  set(e, prop::child_cache, -1);
}

// A row that is found is returned as it stands, without comparing it with the tree. After a change
// to the tree, wle_invalidate_cache or wle_build_cache must run for the new shape to show. The
// reference is good only until that row is erased.
const CacheRow& Wle::cache(int e) {
  auto it = caches_.find(int_of(e, prop::child_cache));
  if (it == caches_.end()) it = caches_.find(wle_build_cache(e));
  return it->second;
}

// The element placed for a child in a pass: a tweening child's to-state copy
// in pass 2, its from-state copy in pass 1, the child itself otherwise.
int Wle::placed_for_pass(int c, int pass) const {
  if (pass == 0 || num(c, prop::tween) == 0) return c;
  int copy = int_of(c, pass == 2 ? prop::tween_to : prop::tween_from);
  return live(copy) ? copy : c;
}

// Returns -1 for a missing list or an index outside it. The id of a destroyed element comes back
// unchanged, because its tween properties no longer mean anything.
int Wle::wle_grab_element(int list, int index, int pass) {
  const ChildList* kids = lists_.get(list);
  if (!kids || index < 0 || index >= static_cast<int>(kids->size())) return -1;
  int c = (*kids)[index];
  return live(c) ? placed_for_pass(c, pass) : c;
}

// Turns a requested size into the smallest and largest outer size, padding included. With content
// 80, padding 5 + 5, minimum 10 and preferred 100, kSizeMin gives 90..90, kSizeMax 90..65535,
// kSizePreferred 20..110, and a plain request of 120 gives 130..130.
void Wle::wle_set_renderwh(int e, double w, double h, double content_w, double content_h) {
  auto range = [&](double request, double content, double pad, int min_p, int pref_p, int lo_p, int hi_p) {
    // Rounded only to recognise the modes; a plain size keeps its fraction.
    double mode = std::round(request);
    double lo, hi;
    if (mode == kSizeMin) {
      lo = hi = content + pad;
    } else if (mode == kSizeMax) {
      lo = content + pad;
      hi = kMaxRange;
    } else if (mode == kSizePreferred) {
      lo = num(e, min_p) + pad;
      hi = num(e, pref_p) + pad;
    } else {
      lo = hi = request + pad;
    }
    set(e, lo_p, lo);
    set(e, hi_p, hi);
  };
  range(w, content_w, num(e, prop::padding_left) + num(e, prop::padding_right), prop::min_width,
        prop::preferred_width, prop::render_min_width, prop::render_max_width);
  range(h, content_h, num(e, prop::padding_top) + num(e, prop::padding_bottom), prop::min_height,
        prop::preferred_height, prop::render_min_height, prop::render_max_height);
}

// Derives the element's render range from its content. A container reads the ranges of its
// children, so they must have been measured first; wle_position arranges that order.
void Wle::measure(int e) {
  const int t = int_of(e, prop::element_type);
  if ((t == type::label || t == type::textbox || t == type::text) && num(e, prop::content_changed) != 0) {
    set(e, prop::content_changed, 0);
    // Text is measured in the font selected at that moment, so this must come before the string
    // calls.
    select_font(num(e, prop::font));
    plat::Draw& d = engine_.draw();
    const std::string s = get(e, prop::text).text();
    if (num(e, prop::text_wrapping) != 0) {
      set(e, prop::content_w, d.string_width_ext(s, -1, 1));
      set(e, prop::content_h, d.string_height_ext(s, -1, num(e, prop::x2) - num(e, prop::x1)));
    } else {
      set(e, prop::content_w, d.string_width(s));
      set(e, prop::content_h, d.string_height(s));
    }
  }
  // An arrow joins here with the content size it already holds, as only the three text types are
  // measured above.
  if (t == type::label || t == type::textbox || t == type::text || t == type::arrow) {
    double cw = num(e, prop::content_w), ch = num(e, prop::content_h);
    set(e, prop::content_min_w, cw);
    set(e, prop::content_min_h, ch);
    wle_set_renderwh(e, num(e, prop::width), num(e, prop::height), cw, ch);
    return;
  }
  if (t < type::multielement || t > type::scrollbox) return;  // spinners and unknown types keep their ranges
  const bool row = t == type::multielement;
  // Picks one of three arrangements. A row adds widths and takes the largest height, a stack takes
  // the largest of both, and a column takes the largest width and adds heights.
  const bool stack = !row && num(e, prop::overlapping) != 0;
  double min_w = 0, max_w = 0, min_h = 0, max_h = 0;
  if (const ChildList* kids = children(e)) {
    for (int c : *kids) {
      if (!live(c)) continue;
      double hm = num(c, prop::margin_left) + num(c, prop::margin_right);
      double vm = num(c, prop::margin_top) + num(c, prop::margin_bottom);
      double cmin_w = num(c, prop::render_min_width) + hm, cmax_w = num(c, prop::render_max_width) + hm;
      double cmin_h = num(c, prop::render_min_height) + vm, cmax_h = num(c, prop::render_max_height) + vm;
      if (row) {
        min_w += cmin_w;
        max_w += cmax_w;
      } else {
        min_w = std::max(min_w, cmin_w);
        max_w = std::max(max_w, cmax_w);
      }
      if (row || stack) {
        min_h = std::max(min_h, cmin_h);
        max_h = std::max(max_h, cmax_h);
      } else {
        min_h += cmin_h;
        max_h += cmax_h;
      }
    }
  }
  set(e, prop::content_w, max_w);
  set(e, prop::content_h, max_h);
  set(e, prop::content_min_w, min_w);
  set(e, prop::content_min_h, min_h);
  // The content can scroll, so its height must not force the height of the box: with kSizeMin the
  // box asks for 64 plus padding, even around content 900 high. The width follows the widest
  // child's maximum.
  if (t == type::scrollbox) {
    wle_set_renderwh(e, num(e, prop::width), num(e, prop::height), max_w, 64);
  } else {
    wle_set_renderwh(e, num(e, prop::width), num(e, prop::height), min_w, min_h);
  }
}

// Sets the corners of one child in the given box and tells the caller which cursors to move: bit 1
// for x, bit 2 for y. A centred child returns 0 and a floating axis drops its bit, so neither uses
// up room. In a box from 0 to 200, a width of 50 lands at 0..50 normally, 150..200 floating and
// 75..125 centred.
int Wle::wle_element_position(int c, double bx1, double by1, double bx2, double by2, double w, double h,
                              int pass) {
  const bool centre = num(c, prop::center) != 0;
  const bool hfloat = num(c, prop::horizontal_float) != 0;
  const bool vfloat = num(c, prop::vertical_float) != 0;
  // In pass 0 a tweening child keeps the corners it has, yet still reports its bits so that its
  // siblings leave room for it.
  if (pass == 0 && num(c, prop::tween) != 0) return centre ? 0 : (hfloat ? 0 : 1) | (vfloat ? 0 : 2);
  // Offsets are fractions of the room, not pixels: 0.1 in a room 800 wide moves the child by 80.
  // They do not affect the returned bits.
  const double ox = num(c, prop::x_offset) * engine_.room_width();
  const double oy = num(c, prop::y_offset) * engine_.room_height();
  if (centre) {
    double mx = (bx1 + bx2) / 2, my = (by1 + by2) / 2;
    set(c, prop::x1, mx + ox - w / 2);
    set(c, prop::y1, my + oy - h / 2);
    set(c, prop::x2, mx + ox + w / 2);
    set(c, prop::y2, my + oy + h / 2);
    return 0;
  }
  int flags = 0;
  if (hfloat) {
    set(c, prop::x1, bx2 + ox - w);
    set(c, prop::x2, bx2 + ox);
  } else {
    set(c, prop::x1, bx1 + ox);
    set(c, prop::x2, bx1 + ox + w);
    flags |= 1;
  }
  if (vfloat) {
    set(c, prop::y1, by2 + oy - h);
    set(c, prop::y2, by2 + oy);
  } else {
    set(c, prop::y1, by1 + oy);
    set(c, prop::y2, by1 + oy + h);
    flags |= 2;
  }
  return flags;
}

// Lays out the direct children within the parent's padding, so the parent's corners and every
// child's render range must be set beforehand. The cursor starts afresh in each pass.
void Wle::place_children(int parent, int pass) {
  const ChildList* kids = children(parent);
  if (!kids) return;
  const int t = int_of(parent, prop::element_type);
  const double ix1 = num(parent, prop::x1) + num(parent, prop::padding_left);
  const double iy1 = num(parent, prop::y1) + num(parent, prop::padding_top);
  const double ix2 = num(parent, prop::x2) - num(parent, prop::padding_right);
  const double iy2 = num(parent, prop::y2) - num(parent, prop::padding_bottom);
  const int n = static_cast<int>(kids->size());

  struct Child {
    int id;
    double ml, mr, mt, mb, min_w, max_w, min_h, max_h;
  };
  auto child = [&](int i) {
    int c = placed_for_pass((*kids)[i], pass);
    return Child{c,
                 num(c, prop::margin_left),
                 num(c, prop::margin_right),
                 num(c, prop::margin_top),
                 num(c, prop::margin_bottom),
                 num(c, prop::render_min_width),
                 num(c, prop::render_max_width),
                 num(c, prop::render_min_height),
                 num(c, prop::render_max_height)};
  };

  if (t == type::multielement) {
    const double cw = num(parent, prop::content_w);
    // Spare width is scaled by the sum of the children's maximum widths. With ranges 20..65535 and
    // 50..50 in an inner width of 270, share is 200 / 65585, so the first child gets about 219.8
    // and the second stays at 50. A zero sum gives share 0 and avoids the division.
    const double share = cw > 0 ? (ix2 - ix1 - num(parent, prop::content_min_w)) / cw : 0;
    double x = ix1;
    for (int i = 0; i < n; ++i) {
      if (!live((*kids)[i])) continue;
      Child c = child(i);
      double w = std::min(c.max_w, c.min_w + (c.max_w - c.min_w) * share);
      double h = std::min(c.max_h, iy2 - iy1 - c.mt - c.mb);
      if (wle_element_position(c.id, x + c.ml, iy1 + c.mt, ix2 - c.mr, iy2 - c.mb, w, h, pass) & 1)
        x += w + c.ml + c.mr;
    }
  } else if (t == type::scrollbox) {
    // Content coordinates of the box's own surface: the bar column is cut off
    // on the right, the left padding narrows without shifting.
    const double r = num(parent, prop::x2) - num(parent, prop::x1) - num(parent, prop::padding_left) -
                     num(parent, prop::padding_right) - kScrollBar;
    double y = 0, total = 0;
    for (int i = 0; i < n; ++i) {
      if (!live((*kids)[i])) continue;
      Child c = child(i);
      // A child whose minimum exceeds the free width keeps that minimum and reaches past r.
      double w = std::min(c.max_w, std::max(c.min_w, r));
      double h = c.max_h;
      // The total leaves out centred and vertically floating children, as they do not advance y.
      if (wle_element_position(c.id, c.ml, y + c.mt, r - c.mr, kMaxRange - c.mb, w, h, pass) & 2) {
        y += h + c.mt + c.mb;
        total += h + c.mt + c.mb;
      }
    }
    set(parent, prop::content_h, total);
  } else if (num(parent, prop::overlapping) != 0) {
    const double rw = engine_.room_width(), rh = engine_.room_height();
    for (int i = 0; i < n; ++i) {
      if (!live((*kids)[i])) continue;
      Child c = child(i);
      // Nothing flows in a stack, so a tweening child can be skipped without reserving room for
      // it.
      if (pass == 0 && num(c.id, prop::tween) != 0) continue;
      double ox = num(c.id, prop::x_offset) * rw, oy = num(c.id, prop::y_offset) * rh;
      set(c.id, prop::x1, ix1 + ox + c.ml);
      set(c.id, prop::y1, iy1 + oy + c.mt);
      set(c.id, prop::x2, ix1 + ox - c.mr + std::min(c.max_w, std::max(c.min_w, ix2 - ix1)));
      set(c.id, prop::y2, iy1 + oy - c.mb + std::min(c.max_h, std::max(c.min_h, iy2 - iy1)));
    }
  } else {
    // The column is the row's rule turned on its side: share divides the spare height, and each
    // width is capped by the inner width less the margins.
    const double ch = num(parent, prop::content_h);
    const double share = ch > 0 ? (iy2 - iy1 - num(parent, prop::content_min_h)) / ch : 0;
    double y = iy1;
    for (int i = 0; i < n; ++i) {
      if (!live((*kids)[i])) continue;
      Child c = child(i);
      double w = std::min(c.max_w, ix2 - ix1 - c.ml - c.mr);
      double h = std::min(c.max_h, c.min_h + (c.max_h - c.min_h) * share);
      if (wle_element_position(c.id, ix1 + c.ml, y + c.mt, ix2 - c.mr, iy2 - c.mb, w, h, pass) & 2)
        y += h + c.mt + c.mb;
    }
  }
}

// Runs in three steps that must keep their order: measure upwards, fix the root's corners, then
// place downwards. Sizes depend on descendants, positions on ancestors.
void Wle::wle_position(int root, double x1, double y1, double x2, double y2) {
  if (!live(root)) return;
  const CacheRow& row = cache(root);
  // Bottom-up: every element after its descendants; a tweening element is
  // measured as its two state copies (from-copy first), not itself.
  std::vector<int> order;
  order.reserve(row.ids.size() + 8);
  for (int e : row.ids) {
    if (!live(e)) continue;
    if (num(e, prop::tween) != 0) {
      for (int copy : {int_of(e, prop::tween_to), int_of(e, prop::tween_from)})
        if (live(copy)) order.push_back(copy);
    } else {
      order.push_back(e);
    }
  }
  // The list is in pre-order, so walking it backwards reaches children before their parents.
  for (auto it = order.rbegin(); it != order.rend(); ++it) measure(*it);

  set(root, prop::x1, x1);
  set(root, prop::y1, y1);
  set(root, prop::x2, x2);
  set(root, prop::y2, y2);
  // Walking forwards, a parent has its corners before its own children are placed in them.
  for (int e : row.ids) {
    if (!live(e)) continue;
    int t = int_of(e, prop::element_type);
    if (t < type::multielement || t > type::scrollbox) continue;
    // Pass 0 comes last, so the content_h that remains on a scrollbox is the total of the children
    // themselves, not of their tween copies.
    for (int pass : {2, 1, 0}) place_children(e, pass);
  }
}

// The surface is as wide as the box without its bar column and as high as the content or the box,
// whichever is less. A box of 210 by 100 with content 300 high gives 200 by 100.
SurfaceSize Wle::scroll_surface_size(int e) const {
  const double w = std::abs(num(e, prop::x2) - num(e, prop::x1) - kScrollBar);
  const double visible = std::abs(num(e, prop::y2) - num(e, prop::y1));
  const double content = num(e, prop::content_h);
  if (!(content > 0)) return {};
  const double h = std::min(content, visible);
  // Written as a negated test so that NaN is refused too. A side below 1 would be cut to 0 by the
  // cast.
  if (!(w >= 1 && h >= 1)) return {};
  // Capped before the cast, since converting a double beyond the int range is undefined.
  return {static_cast<int>(std::min(w, kMaxRange)), static_cast<int>(std::min(h, kMaxRange))};
}

}  // namespace wle
