/*
 * Translates built-in variable ids into reads and writes of the state held by the instance, its
 * sprite, the current room, the input and the engine. Reads compute their answer on every call and
 * keep nothing, so a value is as fresh as the objects behind it. Several background and view
 * variables have fixed answers. Writes reach only the instance, and a refused write leaves it
 * unchanged.
 */
#include "platform/builtins.h"

#include <cmath>
#include <filesystem>

#include "platform/engine.h"
#include "platform/instance.h"

namespace plat {

namespace {

// Comparing neighbours is enough because kBuiltinVars is sorted by name, which puts equal names
// side by side. A duplicate stops the build.
static_assert(std::adjacent_find(kBuiltinVars.begin(), kBuiltinVars.end(),
                                 [](const BuiltinName& a, const BuiltinName& b) {
                                   return a.name == b.name;
                                 }) == kBuiltinVars.end(),
              "every built-in name once");
// Ties the table's writable flags to the 15 variables that builtin_var_set has cases for. Making
// another one writable means changing its flag, adding a case there and raising this number. Only
// the count is checked, not which names carry the flag.
static_assert(std::count_if(kBuiltinVars.begin(), kBuiltinVars.end(),
                            [](const BuiltinName& b) { return b.writable; }) == 15);

// Ends a directory with a slash so that a file name can be appended directly. Empty text stays
// empty; adding a slash to it would turn "no directory" into the root.
std::string dir_text(const std::filesystem::path& p) {
  std::string s = p.string();
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

std::string working_dir() {
  // With an error code the call reports a file system failure here instead of throwing, and the
  // caller gets an empty text.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::current_path(ec);
  return ec ? std::string() : dir_text(p);
}

std::string temp_dir() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::temp_directory_path(ec);
  return ec ? std::string() : dir_text(p);
}

// Takes the directory part of the first parameter: "/opt/game/run" gives "/opt/game/". A bare
// "run" has no directory part, so it falls back to the working directory, as does an empty
// parameter list. A relative path stays relative.
std::string program_dir(const Engine& e) {
  if (e.parameters.empty()) return working_dir();
  std::filesystem::path p = std::filesystem::path(e.parameters[0]).parent_path();
  return p.empty() ? working_dir() : dir_text(p);
}

// Edges in room coordinates. For a sprite, right and bottom are the last pixels covered, not one
// past them; without a sprite all edges collapse onto the instance's position.
struct Box {
  double left, right, top, bottom;
};

// The sprite's frame scaled about its origin; a point without a sprite.
Box bounding_box(const Instance& i, const SpriteInfo* s) {
  if (!s) return {i.x, i.x, i.y, i.y};
  // With x 100, xorigin 16, width 32 and scale 1, l is 84 and r is 116, giving left 84 and right
  // 115. With scale -1 the two swap to 116 and 84, and the min and max below restore the same box.
  // image_angle plays no part.
  const double l = i.x - s->xorigin * i.image_xscale, r = l + s->width * i.image_xscale;
  const double t = i.y - s->yorigin * i.image_yscale, b = t + s->height * i.image_yscale;
  return {std::floor(std::min(l, r)), std::ceil(std::max(l, r)) - 1, std::floor(std::min(t, b)),
          std::ceil(std::max(t, b)) - 1};
}

// The order of the list is the priority: with left and right both held, the answer is left.
double mouse_button(const Input& in) {
  for (int b : {mb_left, mb_right, mb_middle})
    if (in.mouse_down(b)) return b;
  return mb_none;
}

}  // namespace

Value builtin_var_get(Engine& e, const Instance& i, BuiltinVar var) {
  // Both lookups can give null. Without a sprite the size, offset and frame count read as 0 and
  // the bounding box is a point; without a room, view 0 is a default View.
  const SpriteInfo* s = e.resources().sprite(i.sprite_index);
  const RoomInfo* room = e.room_info(e.room());
  const View v0 = room ? room->views[0] : View{};
  Input& in = e.input();
  switch (var) {
    case BuiltinVar::x:
      return i.x;
    case BuiltinVar::y:
      return i.y;
    case BuiltinVar::xprevious:
      return i.xprevious;
    case BuiltinVar::yprevious:
      return i.yprevious;
    case BuiltinVar::xstart:
      return i.xstart;
    case BuiltinVar::ystart:
      return i.ystart;
    case BuiltinVar::visible:
      return i.visible;
    case BuiltinVar::depth:
      return i.depth;
    case BuiltinVar::sprite_index:
      return i.sprite_index;
    case BuiltinVar::sprite_width:
      // Keeps the sign of the scale: a width of 32 at scale -1 reads as -32, while the bounding
      // box edges stay ordered.
      return s ? s->width * i.image_xscale : 0.0;
    case BuiltinVar::sprite_height:
      return s ? s->height * i.image_yscale : 0.0;
    case BuiltinVar::sprite_xoffset:
      return s ? s->xorigin : 0;
    case BuiltinVar::sprite_yoffset:
      return s ? s->yorigin : 0;
    case BuiltinVar::image_number:
      return s ? s->frames : 0;
    case BuiltinVar::image_index:
      return i.image_index;
    case BuiltinVar::image_speed:
      return i.image_speed;
    case BuiltinVar::image_xscale:
      return i.image_xscale;
    case BuiltinVar::image_yscale:
      return i.image_yscale;
    case BuiltinVar::image_angle:
      return i.image_angle;
    case BuiltinVar::image_alpha:
      return i.image_alpha;
    case BuiltinVar::image_blend:
      return i.image_blend;
    case BuiltinVar::bbox_left:
      return bounding_box(i, s).left;
    case BuiltinVar::bbox_right:
      return bounding_box(i, s).right;
    case BuiltinVar::bbox_top:
      return bounding_box(i, s).top;
    case BuiltinVar::bbox_bottom:
      return bounding_box(i, s).bottom;
    case BuiltinVar::timeline_index:
      return i.timeline_index;
    case BuiltinVar::timeline_position:
      return i.timeline_position;
    case BuiltinVar::timeline_speed:
      return i.timeline_speed;
    case BuiltinVar::room:
      return e.room();
    case BuiltinVar::room_first:
      return e.room_first();
    case BuiltinVar::room_last:
      return e.room_last();
    case BuiltinVar::room_width:
      return e.room_width();
    case BuiltinVar::room_height:
      return e.room_height();
    case BuiltinVar::room_caption:
      return room ? room->name : std::string();
    case BuiltinVar::room_speed:
      return e.room_speed;
    case BuiltinVar::score:
      return e.game.score;
    case BuiltinVar::lives:
      return e.game.lives;
    case BuiltinVar::health:
      return e.game.health;
    case BuiltinVar::show_score:
      return e.game.show_score;
    case BuiltinVar::show_lives:
      return e.game.show_lives;
    case BuiltinVar::show_health:
      return e.game.show_health;
    case BuiltinVar::caption_score:
      return e.game.caption_score;
    case BuiltinVar::caption_lives:
      return e.game.caption_lives;
    case BuiltinVar::caption_health:
      return e.game.caption_health;
    case BuiltinVar::event_type:
      return e.event().type;
    case BuiltinVar::event_number:
      return e.event().number;
    case BuiltinVar::event_object:
      return e.event().object;
    case BuiltinVar::error_occurred:
      return e.game.error_occurred;
    case BuiltinVar::error_last:
      return e.game.error_last;
    case BuiltinVar::keyboard_key:
      // The last key counts only while it is still held; after its release this reads 0 and
      // keyboard_lastkey still names it.
      return in.key_down(in.last_key()) ? in.last_key() : 0;
    case BuiltinVar::keyboard_lastkey:
      return in.last_key();
    case BuiltinVar::keyboard_lastchar: {
      const std::string& t = in.keyboard_string();
      // Steps back over UTF-8 continuation bytes (10xxxxxx) to return a whole character rather
      // than its last byte. For the bytes 61 C3 A9, k goes from 3 to 2 and stops because t[1] is a
      // lead byte; substr(1) then gives C3 A9. An empty text gives an empty text.
      size_t k = t.size();
      while (k > 0 && (static_cast<unsigned char>(t[k - 1]) & 0xC0) == 0x80) --k;
      return k > 0 ? t.substr(k - 1) : std::string();
    }
    case BuiltinVar::keyboard_string:
      return in.keyboard_string();
    case BuiltinVar::mouse_x:
      return e.mouse_x();
    case BuiltinVar::mouse_y:
      return e.mouse_y();
    // Both names report the button held at this moment, so both turn to mb_none once none of the
    // three is down.
    case BuiltinVar::mouse_button:
    case BuiltinVar::mouse_lastbutton:
      return mouse_button(in);
    case BuiltinVar::cursor_sprite:
      return e.game.cursor_sprite;
    // The room draws one plain colour; background 0 is never set.
    case BuiltinVar::background_visible:
    case BuiltinVar::background_foreground:
    case BuiltinVar::background_x:
    case BuiltinVar::background_y:
    case BuiltinVar::background_width:
    case BuiltinVar::background_height:
    case BuiltinVar::background_htiled:
    case BuiltinVar::background_vtiled:
    case BuiltinVar::background_hspeed:
    case BuiltinVar::background_vspeed:
      return 0;
    case BuiltinVar::background_index:
      return -1;
    case BuiltinVar::background_xscale:
    case BuiltinVar::background_yscale:
    case BuiltinVar::background_alpha:
      return 1;
    case BuiltinVar::background_blend:
      return 16777215;
    case BuiltinVar::view_enabled:
      return room && room->views_enabled;
    case BuiltinVar::view_visible:
      return v0.visible;
    case BuiltinVar::view_xview:
      return v0.x;
    case BuiltinVar::view_yview:
      return v0.y;
    // The port size is the view size, so view 0 is reported as shown without scaling.
    case BuiltinVar::view_wview:
    case BuiltinVar::view_wport:
      return v0.w;
    case BuiltinVar::view_hview:
    case BuiltinVar::view_hport:
      return v0.h;
    case BuiltinVar::view_xport:
    case BuiltinVar::view_yport:
    case BuiltinVar::view_angle:
    case BuiltinVar::view_hborder:
    case BuiltinVar::view_vborder:
      return 0;
    case BuiltinVar::view_hspeed:
    case BuiltinVar::view_vspeed:
    case BuiltinVar::view_object:
      return -1;
    case BuiltinVar::working_directory:
      return working_dir();
    case BuiltinVar::program_directory:
      return program_dir(e);
    case BuiltinVar::temp_directory:
      return temp_dir();
    case BuiltinVar::game_id:
      return e.game_id;
    case BuiltinVar::secure_mode:
      return 0;
    case BuiltinVar::async_load:
      return -1;
  }
  // Each enumerator returns from the switch, so only a value outside the enum gets here. Leaving
  // out a default lets the compiler warn when a new enumerator has no case.
  return 0;
}

// The cases below decide what can be written; the table's writable flag is not consulted. The
// value is converted to a number once, before the variable is known, and serves every case.
bool builtin_var_set(Engine& e, Instance& i, BuiltinVar var, const Value& v) {
  const double n = v.number();
  switch (var) {
    case BuiltinVar::x:
      i.x = n;
      return true;
    case BuiltinVar::y:
      i.y = n;
      return true;
    case BuiltinVar::visible:
      i.visible = truth(n);
      return true;
    case BuiltinVar::depth:
      i.depth = n;
      return true;
    case BuiltinVar::sprite_index: {
      const int s = to_int(n, -2);
      // -1 means no sprite and needs no lookup; any other index must exist. The test comes before
      // the assignment so that a refusal keeps the old sprite.
      if (s != -1 && !e.resources().sprite_exists(s)) return false;
      i.sprite_index = s;
      return true;
    }
    case BuiltinVar::image_index:
      i.image_index = n;
      return true;
    case BuiltinVar::image_speed:
      i.image_speed = n;
      return true;
    case BuiltinVar::image_xscale:
      i.image_xscale = n;
      return true;
    case BuiltinVar::image_yscale:
      i.image_yscale = n;
      return true;
    case BuiltinVar::image_angle:
      i.image_angle = n;
      return true;
    case BuiltinVar::image_alpha:
      i.image_alpha = n;
      return true;
    case BuiltinVar::image_blend:
      i.image_blend = to_int(n, i.image_blend);
      return true;
    case BuiltinVar::timeline_index:
      // The engine has no timeline resources: only "none" names one.
      if (to_int(n, -2) != -1) return false;
      i.timeline_index = -1;
      return true;
    case BuiltinVar::timeline_position:
      i.timeline_position = n;
      return true;
    case BuiltinVar::timeline_speed:
      i.timeline_speed = n;
      return true;
    // Read-only variables end here. One newly flagged as writable in the table is still refused
    // until it gets a case above.
    default:
      return false;
  }
}

}  // namespace plat
