#pragma once
// The engine host: everything of one running game. Object types, instances,
// rooms, the frame loop, the script registry, the backends and the clock all
// hang off one Engine; there are no globals, so a test can run two.
//
// A frame runs in this order: input, networking and dialog events, alarms,
// key presses, step events, automatic motion and animation, draw (once per
// visible view, or once for the room), draw GUI, then the removal of
// destroyed instances and the room change or restart asked for in the frame.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/instance.h"
#include "platform/log.h"
#include "platform/network.h"
#include "platform/resources.h"
#include "platform/services.h"
#include "platform/value.h"

namespace plat {

// The engine needs all five; it stops at construction (FatalError) when one is
// null. plat::HeadlessBackends (platform/headless/host.h) is a full set without
// a window.
struct Backends {
  DrawBackend* draw = nullptr;
  InputBackend* input = nullptr;
  AudioBackend* audio = nullptr;
  DialogBackend* dialogs = nullptr;
  AdvertBackend* adverts = nullptr;
};

// Every field after the name has a default (in RoomInfo too), so a braced
// value may leave them out without a warning.
struct ObjectType {
  std::string name;
  std::function<std::unique_ptr<Instance>()> make{};
  bool persistent = false;
  int sprite = -1;
  double depth = 0;
  bool visible = true;
};

struct View {
  bool visible = false;
  double x = 0, y = 0, w = 0, h = 0;
};

struct RoomInfo {
  std::string name;
  double width = 640, height = 360;
  bool views_enabled = false;
  std::array<View, 8> views{};
  Colour background = 0;
  // Places the room's instances when the room is entered.
  std::function<void(Engine&)> setup{};
};

// The game-wide values that scripts read and show (score, lives, health and
// their captions), the cursor sprite and the last script error.
struct GameVars {
  double score = 0, lives = -1, health = 100;
  bool show_score = true, show_lives = true, show_health = true;
  std::string caption_score = "Score: ", caption_lives = "Lives: ", caption_health = "Health: ";
  int cursor_sprite = -1;
  bool error_occurred = false;
  std::string error_last;
};

// The event that runs now: its kind and number as the engine's own numbering
// has them, and the object type whose event it is (-1 outside every event).
struct EventInfo {
  int type = -1, number = 0, object = -1;
};
inline constexpr int kEvCreate = 0, kEvDestroy = 1, kEvAlarm = 2, kEvStep = 3, kEvOther = 7, kEvDraw = 8;
inline constexpr int kEvOtherUser0 = 10;  // user event n is kEvOther, number 10 + n
inline constexpr int kEvOtherAsyncNetworking = 68, kEvOtherAsyncDialog = 63;
inline constexpr int kEvDrawGui = 64;  // a kEvDraw number

// A script: runs with the calling instance (may be null) and its arguments.
using ScriptFn = std::function<Value(Instance* self, const std::vector<Value>& args)>;
using ScriptHandle = int;  // index into the registry; -1 none
constexpr ScriptHandle kNoScript = -1;

class Engine {
 public:
  Engine(Backends backends, Clock& clock);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  // Backends and services.
  Resources& resources() { return res_; }
  Draw& draw() { return draw_; }
  Input& input() { return input_; }
  AudioBackend& audio() { return *b_.audio; }
  DialogBackend& dialogs() { return *b_.dialogs; }
  AdvertBackend& adverts() { return *b_.adverts; }
  Network& net() { return net_; }
  Log& log() { return log_; }
  const Clock& clock() const { return clock_; }
  int64_t micros() const { return clock_.micros(); }  // microsecond timer
  int64_t millis() const { return clock_.millis(); }  // millisecond clock
  Random& random() { return random_; }

  // Object types, numbered from 0 in the order added.
  int add_object(ObjectType t);
  template <class T>
  int add_object(const std::string& name, bool persistent = false, int sprite = -1, double depth = 0,
                 bool visible = true) {
    return add_object(
        ObjectType{name, [] { return std::make_unique<T>(); }, persistent, sprite, depth, visible});
  }
  bool object_exists(int type) const { return type >= 0 && type < static_cast<int>(types_.size()); }
  const ObjectType* object(int type) const { return object_exists(type) ? &types_[type] : nullptr; }
  int object_find(const std::string& name) const;
  bool object_get_persistent(int type) const { return object_exists(type) && types_[type].persistent; }
  void object_set_persistent(int type, bool p);
  int object_count() const { return static_cast<int>(types_.size()); }

  // Instances. Ids run from 100001 up to 999999 and then wrap round, skipping
  // ids in use, so they never reach the numbers where synchronised ids begin.
  // create runs the create event at once (also from inside another event);
  // destroy runs the destroy event and the instance leaves at the frame's end
  // (it no longer counts as existing straight away).
  Instance* create(int type, double x, double y);
  template <class T>
  T* create_as(int type, double x, double y) {
    return dynamic_cast<T*>(create(type, x, y));
  }
  void destroy(Instance* inst);
  void destroy(int id);
  Instance* find(int id) const;
  // Like the engine's instance_exists: an object type (0..) or an instance id.
  bool exists(int id_or_type) const;
  int count(int type) const;  // type -1: all
  std::vector<Instance*> instances(int type = -1) const;
  Instance* first(int type) const;
  void event_user(Instance* inst, int n);
  static constexpr int kFirstInstanceId = 100001;
  static constexpr int kInstanceIdLimit = 1000000;
  // The event that runs now.
  const EventInfo& event() const { return event_; }

  // Rooms, numbered from 0 in the order added; that is also the room order.
  int add_room(RoomInfo r);
  int room() const { return room_; }
  bool room_exists(int r) const { return r >= 0 && r < static_cast<int>(rooms_.size()); }
  int room_find(const std::string& name) const;
  const RoomInfo& room_info() const { return rooms_.at(room_); }
  RoomInfo& room_info_mut() { return rooms_.at(room_); }
  const RoomInfo* room_info(int r) const { return room_exists(r) ? &rooms_[r] : nullptr; }
  double room_width() const { return room_exists(room_) ? rooms_[room_].width : 0; }
  double room_height() const { return room_exists(room_) ? rooms_[room_].height : 0; }
  int room_first() const { return rooms_.empty() ? -1 : 0; }
  int room_last() const { return static_cast<int>(rooms_.size()) - 1; }
  int room_next(int r) const { return room_exists(r + 1) ? r + 1 : -1; }
  int room_previous(int r) const { return room_exists(r - 1) ? r - 1 : -1; }
  // Room changes take effect at the end of the frame.
  void room_goto(int r);
  void room_goto_next();
  void room_goto_previous();
  void room_restart();
  void game_restart();
  void game_end();
  bool running() const { return running_; }

  // The game loop.
  void start();  // enters the first room: create, game start, room start
  void frame();  // one frame in the documented order
  int64_t frame_count() const { return frames_; }
  double room_speed = 60;  // frames per second
  int view_current() const { return view_current_; }
  double mouse_x() const;  // mouse in room coordinates of view 0 (or the room)
  double mouse_y() const;

  // Scripts.
  ScriptHandle add_script(const std::string& name, ScriptFn fn);
  bool script_exists(ScriptHandle h) const { return h >= 0 && h < static_cast<int>(scripts_.size()); }
  const std::string& script_name(ScriptHandle h) const;
  ScriptHandle script_find(const std::string& name) const;
  int script_count() const { return static_cast<int>(scripts_.size()); }
  Value script_execute(ScriptHandle h, const std::vector<Value>& args = {}, Instance* self = nullptr);

  // Display.
  double gui_width = 640, gui_height = 360;
  int window_width = 640, window_height = 360;
  void display_reset(int antialias, bool vsync) { b_.draw->display_reset(antialias, vsync); }
  void set_window_size(int w, int h);

  // Run facts.
  bool debug_mode = false;              // the engine's debug-run flag
  std::vector<std::string> parameters;  // program parameters; [0] is the program
  // Parameter n (1 is the first after the program), or "" when there is none.
  std::string parameter(size_t n) const { return n < parameters.size() ? parameters[n] : std::string(); }
  double game_id = 0;  // the per-game id
  GameVars game;
  // Drawing asked for during a draw event that must lie over the whole frame,
  // GUI layer included: it runs once, after the GUI pass of this frame.
  void draw_over_gui(std::function<void()> f) { over_gui_.push_back(std::move(f)); }
  // Called at the end of every frame (after room changes); tests hook here.
  std::function<void(Engine&)> after_frame;

 private:
  void enter_room(bool game_start);
  void dispatch_async();
  void run_alarms();
  void draw_pass();
  std::vector<std::function<void()>> over_gui_;
  std::vector<Instance*> by_depth() const;
  void purge();
  void apply_room_change();
  void clear_instances(bool keep_persistent);

  Backends b_;
  Clock& clock_;
  Resources res_;
  Draw draw_;
  Input input_;
  Network net_;
  Log log_;
  Random random_;

  std::vector<ObjectType> types_;
  std::vector<std::unique_ptr<Instance>> insts_;  // creation order
  std::unordered_map<int, Instance*> by_id_;
  int next_id_ = kFirstInstanceId;
  EventInfo event_;
  friend struct EventScope;

  std::vector<RoomInfo> rooms_;
  int room_ = -1;
  int pending_room_ = -1;
  bool restart_ = false, end_ = false, running_ = false;
  int view_current_ = 0;
  int64_t frames_ = 0;

  struct Script {
    std::string name;
    ScriptFn fn;
  };
  std::vector<Script> scripts_;
  std::vector<InputEvent> events_;
};

}  // namespace plat
