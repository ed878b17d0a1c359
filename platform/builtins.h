#pragma once
// The built-in variables of an instance, its room and the engine, by name, as
// the engine's own code names them. Peers exchange them by name, so the table
// is the one place where the spellings live. The names are sorted once at
// compile time and found through an index made then (one comparison per
// look-up, see name_index.h).
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/name_index.h"
#include "platform/value.h"

namespace plat {

class Engine;
class Instance;

enum class BuiltinVar : uint8_t {
  // The instance.
  x,
  y,
  xprevious,
  yprevious,
  xstart,
  ystart,
  visible,
  depth,
  sprite_index,
  sprite_width,
  sprite_height,
  sprite_xoffset,
  sprite_yoffset,
  image_number,
  image_index,
  image_speed,
  image_xscale,
  image_yscale,
  image_angle,
  image_alpha,
  image_blend,
  bbox_left,
  bbox_right,
  bbox_top,
  bbox_bottom,
  timeline_index,
  timeline_position,
  timeline_speed,
  // The room.
  room,
  room_first,
  room_last,
  room_width,
  room_height,
  room_caption,
  room_speed,
  // The game's score, lives and health with their display flags and captions.
  score,
  lives,
  health,
  show_score,
  show_lives,
  show_health,
  caption_score,
  caption_lives,
  caption_health,
  // The event being run and the last error.
  event_type,
  event_number,
  event_object,
  error_occurred,
  error_last,
  // Keyboard, mouse and cursor.
  keyboard_key,
  keyboard_lastkey,
  keyboard_lastchar,
  keyboard_string,
  mouse_x,
  mouse_y,
  mouse_button,
  mouse_lastbutton,
  cursor_sprite,
  // Background 0.
  background_visible,
  background_foreground,
  background_index,
  background_x,
  background_y,
  background_width,
  background_height,
  background_htiled,
  background_vtiled,
  background_xscale,
  background_yscale,
  background_hspeed,
  background_vspeed,
  background_blend,
  background_alpha,
  // View 0.
  view_enabled,
  view_visible,
  view_xview,
  view_yview,
  view_wview,
  view_hview,
  view_xport,
  view_yport,
  view_wport,
  view_hport,
  view_angle,
  view_hborder,
  view_vborder,
  view_hspeed,
  view_vspeed,
  view_object,
  // Directories and run facts.
  working_directory,
  program_directory,
  temp_directory,
  game_id,
  secure_mode,
  async_load,
};

struct BuiltinName {
  std::string_view name;
  BuiltinVar var;
  bool writable;
};

namespace detail {
#define KIV_B(n, w) \
  BuiltinName { #n, BuiltinVar::n, w }
inline constexpr std::array<BuiltinName, 95> kBuiltinsUnsorted = {{
    KIV_B(x, true),
    KIV_B(y, true),
    KIV_B(xprevious, false),
    KIV_B(yprevious, false),
    KIV_B(xstart, false),
    KIV_B(ystart, false),
    KIV_B(visible, true),
    KIV_B(depth, true),
    KIV_B(sprite_index, true),
    KIV_B(sprite_width, false),
    KIV_B(sprite_height, false),
    KIV_B(sprite_xoffset, false),
    KIV_B(sprite_yoffset, false),
    KIV_B(image_number, false),
    KIV_B(image_index, true),
    KIV_B(image_speed, true),
    KIV_B(image_xscale, true),
    KIV_B(image_yscale, true),
    KIV_B(image_angle, true),
    KIV_B(image_alpha, true),
    KIV_B(image_blend, true),
    KIV_B(bbox_left, false),
    KIV_B(bbox_right, false),
    KIV_B(bbox_top, false),
    KIV_B(bbox_bottom, false),
    KIV_B(timeline_index, true),
    KIV_B(timeline_position, true),
    KIV_B(timeline_speed, true),
    KIV_B(room, false),
    KIV_B(room_first, false),
    KIV_B(room_last, false),
    KIV_B(room_width, false),
    KIV_B(room_height, false),
    KIV_B(room_caption, false),
    KIV_B(room_speed, false),
    KIV_B(score, false),
    KIV_B(lives, false),
    KIV_B(health, false),
    KIV_B(show_score, false),
    KIV_B(show_lives, false),
    KIV_B(show_health, false),
    KIV_B(caption_score, false),
    KIV_B(caption_lives, false),
    KIV_B(caption_health, false),
    KIV_B(event_type, false),
    KIV_B(event_number, false),
    KIV_B(event_object, false),
    KIV_B(error_occurred, false),
    KIV_B(error_last, false),
    KIV_B(keyboard_key, false),
    KIV_B(keyboard_lastkey, false),
    KIV_B(keyboard_lastchar, false),
    KIV_B(keyboard_string, false),
    KIV_B(mouse_x, false),
    KIV_B(mouse_y, false),
    KIV_B(mouse_button, false),
    KIV_B(mouse_lastbutton, false),
    KIV_B(cursor_sprite, false),
    KIV_B(background_visible, false),
    KIV_B(background_foreground, false),
    KIV_B(background_index, false),
    KIV_B(background_x, false),
    KIV_B(background_y, false),
    KIV_B(background_width, false),
    KIV_B(background_height, false),
    KIV_B(background_htiled, false),
    KIV_B(background_vtiled, false),
    KIV_B(background_xscale, false),
    KIV_B(background_yscale, false),
    KIV_B(background_hspeed, false),
    KIV_B(background_vspeed, false),
    KIV_B(background_blend, false),
    KIV_B(background_alpha, false),
    KIV_B(view_enabled, false),
    KIV_B(view_visible, false),
    KIV_B(view_xview, false),
    KIV_B(view_yview, false),
    KIV_B(view_wview, false),
    KIV_B(view_hview, false),
    KIV_B(view_xport, false),
    KIV_B(view_yport, false),
    KIV_B(view_wport, false),
    KIV_B(view_hport, false),
    KIV_B(view_angle, false),
    KIV_B(view_hborder, false),
    KIV_B(view_vborder, false),
    KIV_B(view_hspeed, false),
    KIV_B(view_vspeed, false),
    KIV_B(view_object, false),
    KIV_B(working_directory, false),
    KIV_B(program_directory, false),
    KIV_B(temp_directory, false),
    KIV_B(game_id, false),
    KIV_B(secure_mode, false),
    KIV_B(async_load, false),
}};
#undef KIV_B
}  // namespace detail

// Every built-in variable, sorted by name.
inline constexpr std::array<BuiltinName, 95> kBuiltinVars = [] {
  std::array<BuiltinName, 95> a = detail::kBuiltinsUnsorted;
  std::sort(a.begin(), a.end(), [](const BuiltinName& l, const BuiltinName& r) { return l.name < r.name; });
  return a;
}();

namespace detail {
constexpr std::string_view builtin_name_of(const BuiltinName& b) { return b.name; }
inline constexpr NameIndex<256> kBuiltinVarIndex(kBuiltinVars, builtin_name_of);
}  // namespace detail

constexpr const BuiltinName* builtin_var_find(std::string_view name) {
  const int i = detail::kBuiltinVarIndex.find(kBuiltinVars, detail::builtin_name_of, name);
  return i < 0 ? nullptr : &kBuiltinVars[static_cast<size_t>(i)];
}

// The value of a built-in variable for the instance (room, view and
// background values are those of the current room, view 0 and background 0).
Value builtin_var_get(Engine& engine, const Instance& inst, BuiltinVar var);
// Writes one of the writable variables. A sprite or timeline index that names
// no resource (other than -1, none) is refused. False when nothing was
// written: a read-only variable or a refused index.
bool builtin_var_set(Engine& engine, Instance& inst, BuiltinVar var, const Value& v);

}  // namespace plat
