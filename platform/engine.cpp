/*
 * Runs the game: it owns the object types, rooms, scripts and live instances and moves them
 * forward one frame at a time. Instances sit in insts_ in creation order, while by_id_ maps the
 * live ids to the same objects. Destroying only marks an instance and drops its id, so raw
 * pointers held by a running pass stay valid until purge near the end of frame(). Room changes,
 * restart and game end are likewise only recorded when asked for, and apply_room_change carries
 * them out after drawing. start() must run before frame(), which returns at once while the engine
 * is not running.
 */
#include "platform/engine.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace plat {

// Marks the event that runs for the duration of a call (events nest).
struct EventScope {
  Engine& e;
  EventInfo saved;
  // Keeps the outer event by value, so when an event creates or destroys an instance, event()
  // reads correctly again after the nested handler returns or throws.
  EventScope(Engine& engine, int type, int number, const Instance* inst) : e(engine), saved(engine.event_) {
    e.event_ = EventInfo{type, number, inst ? inst->object_index : -1};
  }
  ~EventScope() { e.event_ = saved; }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;
};

namespace {

// Every backend is reached by some frame, sound, dialog or advert, so a
// missing one stops the engine here, by name. The log has no handler yet: its
// default, an exception, is what the caller sees.
const Backends& complete(const Backends& b) {
  std::string missing;
  auto need = [&](const void* backend, const char* name) {
    // Names are joined with commas, so null draw and audio backends give "draw, audio" in one
    // error.
    if (!backend) missing += (missing.empty() ? "" : ", ") + std::string(name);
  };
  need(b.draw, "draw");
  need(b.input, "input");
  need(b.audio, "audio");
  need(b.dialogs, "dialogs");
  need(b.adverts, "adverts");
  if (!missing.empty()) throw FatalError("Engine: missing backends: " + missing);
  return b;
}

}  // namespace

// b_ is declared before draw_ and so initialised first; the check in complete() has therefore
// passed before *b_.draw is dereferenced.
Engine::Engine(Backends backends, Clock& clock)
    : b_(complete(backends)), clock_(clock), draw_(*b_.draw, res_) {}

Engine::~Engine() = default;

// ---- object types

int Engine::add_object(ObjectType t) {
  types_.push_back(std::move(t));
  return static_cast<int>(types_.size()) - 1;
}

int Engine::object_find(const std::string& name) const {
  for (size_t i = 0; i < types_.size(); ++i)
    if (types_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Changes only instances created later, since create() copies the flag into each new instance.
void Engine::object_set_persistent(int type, bool p) {
  if (object_exists(type)) types_[type].persistent = p;
}

// ---- instances

Instance* Engine::create(int type, double x, double y) {
  // Every id of the range live at once: no id left to give.
  if (!object_exists(type) || by_id_.size() >= static_cast<size_t>(kInstanceIdLimit - kFirstInstanceId))
    return nullptr;
  const ObjectType& t = types_[type];
  // A type without a factory gets a plain Instance.
  std::unique_ptr<Instance> inst = t.make ? t.make() : std::make_unique<Instance>();
  Instance* p = inst.get();
  p->engine_ = this;
  // The next id that no live instance holds.
  do {
    // The loop ends because the check at the top leaves at least one id free. After 999999 the
    // counter goes back to 100001, and ids still held by live instances are skipped.
    p->id = next_id_++;
    if (next_id_ >= kInstanceIdLimit) next_id_ = kFirstInstanceId;
  } while (by_id_.count(p->id));
  p->object_index = type;
  p->x = p->xstart = p->xprevious = x;
  p->y = p->ystart = p->yprevious = y;
  p->persistent = t.persistent;
  p->sprite_index = t.sprite;
  p->depth = t.depth;
  p->visible = t.visible;
  // Registered before on_create runs, so the handler can already find itself by id and is counted.
  // The vector holds owning pointers, so its growth does not move the instance p points to.
  insts_.push_back(std::move(inst));
  by_id_[p->id] = p;
  EventScope scope(*this, kEvCreate, 0, p);
  p->on_create();
  return p;
}

void Engine::destroy(Instance* inst) {
  if (!inst || inst->destroyed_) return;
  // Marked before the event runs, so a destroy of the same instance from within on_destroy returns
  // at once instead of recursing.
  inst->destroyed_ = true;
  by_id_.erase(inst->id);
  EventScope scope(*this, kEvDestroy, 0, inst);
  inst->on_destroy();
}

void Engine::destroy(int id) { destroy(find(id)); }

Instance* Engine::find(int id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

bool Engine::exists(int id_or_type) const {
  // Instance ids start at 100001, so a smaller number is read as an object type.
  if (id_or_type >= 100000) return find(id_or_type) != nullptr;
  return count(id_or_type) > 0;
}

int Engine::count(int type) const {
  int n = 0;
  for (const auto& i : insts_)
    if (!i->destroyed_ && (type < 0 || i->object_index == type)) ++n;
  return n;
}

// Returns a snapshot, which loops that run handlers need: a create() inside a handler may
// reallocate insts_ and break a direct walk. Instances made meanwhile are not in the list, and
// those destroyed meanwhile still are, hence the destroyed_ checks in such loops.
std::vector<Instance*> Engine::instances(int type) const {
  std::vector<Instance*> out;
  for (const auto& i : insts_)
    if (!i->destroyed_ && (type < 0 || i->object_index == type)) out.push_back(i.get());
  return out;
}

// Gives the oldest live instance of the type; unlike count() and instances(), it does not treat -1
// as all types.
Instance* Engine::first(int type) const {
  for (const auto& i : insts_)
    if (!i->destroyed_ && i->object_index == type) return i.get();
  return nullptr;
}

void Engine::event_user(Instance* inst, int n) {
  if (!inst || inst->destroyed_) return;
  EventScope scope(*this, kEvOther, kEvOtherUser0 + n, inst);
  inst->on_user(n);
}

// Frees the marked instances, after which pointers to them dangle, so it must not run while a list
// from instances() is still being walked.
void Engine::purge() {
  insts_.erase(std::remove_if(insts_.begin(), insts_.end(), [](const auto& i) { return i->destroyed_; }),
               insts_.end());
}

// Removes instances without running their destroy events.
void Engine::clear_instances(bool keep_persistent) {
  for (auto& i : insts_)
    if (!keep_persistent || !i->persistent) {
      i->destroyed_ = true;
      by_id_.erase(i->id);
    }
  purge();
}

// ---- rooms

int Engine::add_room(RoomInfo r) {
  rooms_.push_back(std::move(r));
  return static_cast<int>(rooms_.size()) - 1;
}

int Engine::room_find(const std::string& name) const {
  for (size_t i = 0; i < rooms_.size(); ++i)
    if (rooms_[i].name == name) return static_cast<int>(i);
  return -1;
}

void Engine::room_goto(int r) {
  // An invalid room is ignored, so room_goto_next in the last room (room_next gives -1) does
  // nothing. Of several valid requests in one frame the last wins.
  if (room_exists(r)) pending_room_ = r;
}
void Engine::room_goto_next() { room_goto(room_next(room_)); }
void Engine::room_goto_previous() { room_goto(room_previous(room_)); }
void Engine::room_restart() { room_goto(room_); }
void Engine::game_restart() { restart_ = true; }
void Engine::game_end() { end_ = true; }

void Engine::enter_room(bool game_start) {
  view_current_ = 0;
  // Setup comes first so that the instances it places receive the start events below. The list is
  // taken again for room start, so instances created by game start handlers are included.
  if (room_exists(room_) && rooms_[room_].setup) rooms_[room_].setup(*this);
  if (game_start)
    for (Instance* i : instances()) i->on_game_start();
  for (Instance* i : instances()) i->on_room_start();
}

void Engine::start() {
  running_ = true;
  room_ = room_first();
  pending_room_ = -1;
  enter_room(true);
}

// Handles at most one request per call: game end goes before restart, and restart before a room
// change.
void Engine::apply_room_change() {
  if (end_) {
    end_ = false;
    for (Instance* i : instances()) i->on_game_end();
    running_ = false;
    return;
  }
  if (restart_) {
    restart_ = false;
    pending_room_ = -1;
    for (Instance* i : instances()) i->on_game_end();
    clear_instances(false);
    start();
    return;
  }
  if (pending_room_ >= 0) {
    int r = pending_room_;
    // Cleared before the handlers run, so a room_goto made in on_room_end or on_room_start is kept
    // for the end of the next frame. room_ still names the old room during on_room_end.
    pending_room_ = -1;
    for (Instance* i : instances()) i->on_room_end();
    clear_instances(true);
    room_ = r;
    enter_room(false);
  }
}

// ---- frame

void Engine::dispatch_async() {
  for (const Network::Pending& p : net_.poll()) {
    NetEvent e{p.kind, p.socket, p.data.get(), p.data ? p.data->size() : 0};
    if (p.owner >= 0) {
      // A message with an owner goes to that instance alone and is dropped if it no longer exists;
      // one without an owner goes to every live instance.
      if (Instance* i = find(p.owner)) {
        EventScope scope(*this, kEvOther, kEvOtherAsyncNetworking, i);
        i->on_async_networking(e);
      }
    } else {
      for (Instance* i : instances())
        if (!i->destroyed_) {
          EventScope scope(*this, kEvOther, kEvOtherAsyncNetworking, i);
          i->on_async_networking(e);
        }
    }
  }
  std::vector<DialogResult> results;
  b_.dialogs->poll(results);
  for (const DialogResult& r : results)
    for (Instance* i : instances())
      if (!i->destroyed_) {
        EventScope scope(*this, kEvOther, kEvOtherAsyncDialog, i);
        i->on_async_dialog(r);
      }
}

void Engine::run_alarms() {
  for (Instance* i : instances())
    for (int a = 0; a < 12 && !i->destroyed_; ++a)
      if (i->alarm[a] > 0 && --i->alarm[a] == 0) {
        // Reset before the handler runs, so that the handler can set the same alarm again. Setting
        // a higher-numbered alarm of the same instance to 1 there makes it fire later in this same
        // pass.
        i->alarm[a] = -1;
        EventScope scope(*this, kEvAlarm, a, i);
        i->on_alarm(a);
      }
}

// Deepest first; equal depths keep creation order. Built again for every pass,
// since a draw event may create instances or change depths.
std::vector<Instance*> Engine::by_depth() const {
  std::vector<Instance*> list = instances();
  std::stable_sort(list.begin(), list.end(), [](Instance* a, Instance* b) { return a->depth > b->depth; });
  return list;
}

void Engine::draw_pass() {
  DrawBackend& d = *b_.draw;
  const RoomInfo* r = room_info(room_);
  d.begin_frame(r ? r->background : 0);
  auto draw_all = [&] {
    for (Instance* i : by_depth())
      if (!i->destroyed_ && i->visible) {
        EventScope scope(*this, kEvDraw, 0, i);
        i->on_draw();
      }
  };
  bool drawn = false;
  // Every visible view draws all instances again, so on_draw may run up to eight times a frame;
  // view_current_ tells the handler which view it is in.
  if (r && r->views_enabled) {
    for (int v = 0; v < 8; ++v) {
      if (!r->views[v].visible) continue;
      view_current_ = v;
      d.set_view(r->views[v].x, r->views[v].y, r->views[v].w, r->views[v].h);
      draw_all();
      drawn = true;
    }
  }
  if (!drawn) {
    view_current_ = 0;
    d.set_view(0, 0, r ? r->width : gui_width, r ? r->height : gui_height);
    draw_all();
  }
  // Drawing handlers may have left 3D on, so it is switched off before the GUI layer.
  d.set_3d(false);
  d.set_view(0, 0, gui_width, gui_height);
  for (Instance* i : by_depth())
    if (!i->destroyed_ && i->visible) {
      EventScope scope(*this, kEvDraw, kEvDrawGui, i);
      i->on_draw_gui();
    }
  std::vector<std::function<void()>> over;
  // Swapped out first, so a callback that calls draw_over_gui queues for the next frame and does
  // not alter the vector being walked.
  over.swap(over_gui_);
  for (const auto& f : over) f();
  d.end_frame();
}

void Engine::frame() {
  if (!running_) return;
  events_.clear();
  b_.input->poll(events_);
  input_.begin_frame(events_);
  // Only sets the request; the rest of this frame still runs before the game ends.
  if (input_.quit_requested()) game_end();
  // Plain field updates that run no events: walked in place, no list is needed.
  for (const auto& i : insts_) {
    if (i->destroyed_) continue;
    i->xprevious = i->x;
    i->yprevious = i->y;
  }
  dispatch_async();
  run_alarms();
  for (int k = 2; k < 256; ++k)
    if (input_.key_pressed(k))
      for (Instance* i : instances())
        if (!i->destroyed_) i->on_key_press(k);
  for (Instance* i : instances())
    if (!i->destroyed_) {
      EventScope scope(*this, kEvStep, 0, i);
      i->on_step();
    }
  // Motion follows the step events, so a speed set in on_step already moves the instance in this
  // frame. No handlers run here, so insts_ can be walked directly.
  for (const auto& i : insts_) {
    if (i->destroyed_) continue;
    if (i->speed != 0) {
      i->x += i->hspeed();
      i->y += i->vspeed();
    }
    const SpriteInfo* s = res_.sprite(i->sprite_index);
    if (s && i->image_speed != 0) {
      i->image_index += i->image_speed;
      double n = std::max(1, s->frames);
      // Wraps into 0 up to n in both directions. With 4 frames, 4.5 becomes 0.5, and -0.5 becomes
      // 3.5 because floor(-0.125) is -1.
      if (i->image_index >= n || i->image_index < 0) i->image_index -= std::floor(i->image_index / n) * n;
    }
  }
  draw_pass();
  purge();
  apply_room_change();
  ++frames_;
  if (after_frame) after_frame(*this);
}

double Engine::mouse_x() const {
  const RoomInfo* r = room_info(room_);
  // The input position is scaled from GUI size to view size. With a view at x 100, 320 wide, and a
  // GUI width of 640, mouse 200 gives 100 + 200 * 320 / 640 = 200.
  if (r && r->views_enabled && r->views[0].visible && gui_width > 0)
    return r->views[0].x + input_.mouse_x() * r->views[0].w / gui_width;
  return input_.mouse_x() * (r && gui_width > 0 ? r->width / gui_width : 1);
}

double Engine::mouse_y() const {
  const RoomInfo* r = room_info(room_);
  if (r && r->views_enabled && r->views[0].visible && gui_height > 0)
    return r->views[0].y + input_.mouse_y() * r->views[0].h / gui_height;
  return input_.mouse_y() * (r && gui_height > 0 ? r->height / gui_height : 1);
}

void Engine::set_window_size(int w, int h) {
  window_width = w;
  window_height = h;
  b_.draw->set_window_size(w, h);
}

// ---- scripts

ScriptHandle Engine::add_script(const std::string& name, ScriptFn fn) {
  // Duplicate names are accepted; script_find returns the first one added.
  scripts_.push_back({name, std::move(fn)});
  return static_cast<int>(scripts_.size()) - 1;
}

const std::string& Engine::script_name(ScriptHandle h) const {
  // Static, so the returned reference outlives the call.
  static const std::string kNone = "<undefined>";
  return script_exists(h) ? scripts_[h].name : kNone;
}

ScriptHandle Engine::script_find(const std::string& name) const {
  for (size_t i = 0; i < scripts_.size(); ++i)
    if (scripts_[i].name == name) return static_cast<int>(i);
  return kNoScript;
}

Value Engine::script_execute(ScriptHandle h, const std::vector<Value>& args, Instance* self) {
  // An unknown handle or an empty function yields 0.0 rather than an error.
  if (!script_exists(h) || !scripts_[h].fn) return Value(0.0);
  return scripts_[h].fn(self, args);
}

}  // namespace plat
