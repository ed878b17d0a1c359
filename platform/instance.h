#pragma once
// The instance base class. Object types are C++ classes derived from it;
// events are virtual methods. Built-in variables are plain fields; get/set by
// name covers them and the map of dynamic variables alike.
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/network.h"
#include "platform/services.h"
#include "platform/value.h"

namespace plat {

class Engine;

class Instance {
 public:
  virtual ~Instance() = default;

  // Events.
  virtual void on_create() {}
  virtual void on_destroy() {}
  virtual void on_step() {}
  virtual void on_draw();  // default: draws the instance's sprite
  virtual void on_draw_gui() {}
  virtual void on_alarm(int) {}
  virtual void on_user(int) {}
  virtual void on_key_press(int) {}
  virtual void on_game_start() {}
  virtual void on_game_end() {}
  virtual void on_room_start() {}
  virtual void on_room_end() {}
  virtual void on_async_networking(const NetEvent&) {}
  virtual void on_async_dialog(const DialogResult&) {}

  // Built-in variables.
  int id = -1;
  int object_index = -1;
  double x = 0, y = 0, xprevious = 0, yprevious = 0, xstart = 0, ystart = 0;
  double speed = 0, direction = 0;
  int sprite_index = -1;
  double image_index = 0, image_speed = 1, image_xscale = 1, image_yscale = 1, image_angle = 0;
  int image_blend = 16777215;
  double image_alpha = 1;
  bool visible = true;
  double depth = 0;
  bool persistent = false;
  // Timelines are not run by this engine; the fields are kept for scripts.
  int timeline_index = -1;
  double timeline_position = 0, timeline_speed = 1;
  std::array<int, 12> alarm{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

  // Dynamic variables.
  std::unordered_map<std::string, Value> vars;

  // By name over built-ins and dynamic variables. A missing dynamic variable
  // reads as 0 (exists() tells whether it is there).
  Value get(std::string_view name) const;
  void set(std::string_view name, const Value& v);
  bool exists(std::string_view name) const;
  static bool is_builtin(std::string_view name);

  double hspeed() const;
  double vspeed() const;

  Engine& engine() const { return *engine_; }
  bool destroyed() const { return destroyed_; }

 private:
  friend class Engine;
  Engine* engine_ = nullptr;
  bool destroyed_ = false;
};

}  // namespace plat
