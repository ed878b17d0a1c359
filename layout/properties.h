#pragma once
// The 110 properties of an element, by fixed index. Inside the engine every
// property is addressed by this enum; names are used only at the edges
// (documents, wle_get, wle_set, wle_hashname).
#include <array>
#include <string_view>

#include "platform/value.h"

namespace wle {

namespace prop {
enum Index : int {
  children,
  x1,
  y1,
  x2,
  y2,
  margin_left,
  margin_right,
  margin_top,
  margin_bottom,
  x_offset,
  y_offset,
  content_w,
  content_h,
  width,
  height,
  name,
  unused11,
  unused12,
  vertical_float,
  horizontal_float,
  background_1,
  background_2,
  background_3,
  background_4,
  background_alpha,
  border_size,
  border_color,
  drop_shadow,
  drop_shadow_intensity,
  drop_shadow_color,
  drop_shadow_spread,
  alpha,
  overlapping,
  color,
  element_type,
  tween_affects_position,
  tween,
  tween_from,
  tween_to,
  tween_proc,
  content_min_w,
  content_min_h,
  tween_speed,
  on_hover,
  on_unhover,
  on_open,
  on_close,
  on_special,
  on_unspecial,
  on_extrawindow,
  on_unextrawindow,
  on_error,
  last_perform,
  tag_name,
  unused3,
  preferred_width,
  preferred_height,
  min_width,
  min_height,
  mouse_hover,
  animation,
  text_wrapping,
  text,
  font,
  padding_left,
  padding_right,
  padding_top,
  padding_bottom,
  unused6,
  on_unerror,
  arrow_size,
  arrow_length,
  center,
  disable_events,
  select1,
  select2,
  select_color,
  allow_spaces,
  password,
  length_limit,
  rp_left,
  rp_right,
  rp_backspace,
  rp_delete,
  rp_speed,
  rp_speed2,
  rp_left_count,
  rp_right_count,
  rp_backspace_count,
  rp_delete_count,
  tip_text,
  tip_color,
  next_tab,
  next_enter,
  surface,
  scroll,
  momentum,
  drag_scroll,
  drag_canvas,
  drag_y,
  content_changed,
  scrollbar_height,
  tween_type,
  render_min_width,
  render_max_width,
  render_min_height,
  render_max_height,
  child_cache,
  background_sprite,
  background_sprite_fill,
  count
};
}  // namespace prop

constexpr int kPropertyCount = prop::count;
static_assert(kPropertyCount == 110);

// ElementTypes.
namespace type {
constexpr int copy = -1;  // a tween state copy: no child list of its own
constexpr int label = 1;  // label or button
constexpr int textbox = 2;
constexpr int text = 4;
constexpr int spinner = 5;
constexpr int arrow = 8;
constexpr int multielement = 10;
constexpr int container = 11;
constexpr int canvas = 12;
constexpr int scrollbox = 13;
}  // namespace type

// SizeModes of `width` and `height`.
constexpr double kSizeMin = -10, kSizeMax = -11, kSizePreferred = -12;

// The ten StateSlots, in slot order.
constexpr std::array<int, 10> kStateSlots{
    prop::on_hover,     prop::on_unhover,     prop::on_open,          prop::on_close, prop::on_special,
    prop::on_unspecial, prop::on_extrawindow, prop::on_unextrawindow, prop::on_error, prop::on_unerror};

// The name of a property; every index of the table has one.
std::string_view property_name(int index);
// The index of a name, or -1 when the table has no such name (exact match).
int property_index(std::string_view name);
// Properties that hold an owned reference (child list, StateSlot maps, cache
// row, surface): a write by name or from a document takes only -1 or a live
// record of the kind (Wle::check_reference), so no outside text can forge one.
bool is_handle_property(int index);
// The default of a property for an element made with a creation type. The
// child list (index 0) is not covered: the store makes it.
plat::Value property_default(int index, int creation_type);
// The only properties whose default depends on the creation type.
constexpr std::array<int, 3> kTypedDefaults{prop::width, prop::height, prop::element_type};

}  // namespace wle
