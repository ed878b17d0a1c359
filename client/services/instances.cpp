// Synchronised instances: the pending variables of the next sync, the three
// kinds of sync with their SyncIds, the records of extended and full syncs
// (own and received), the copies made from a peer's sync, the per-step sends
// and the simple-mode loop that moves the instances.
#include <algorithm>

#include "client/client.h"
#include "client/sync/geometry.h"
#include "client/sync/instance_block.h"
#include "platform/builtins.h"

namespace kiv {

namespace {

constexpr const char* kRangeFull =
    "This client is syncing more than 1000 instances at the same time. There's a limit on the number of "
    "instances a client can sync. If you need more, you should destroy others.";

std::string num(double n) { return plat::number_text(n); }

// The instance's position at the last speed estimate, as game code reads it
// from the instance's variables by name.
constexpr const char* kLastX = "__iself_last_x";
constexpr const char* kLastY = "__iself_last_y";

// Takes a null record so that the result of a lookup can be passed straight in. The pointer leads
// into the record's own map and is of no use once the record is removed.
const plat::Value* var_of(InstanceRecord* r, const std::string& name) {
  if (!r) return nullptr;
  auto it = r->vars.find(name);
  return it == r->vars.end() ? nullptr : &it->second;
}

// A variable's number, 0 for a text or a missing one.
double real_of(const plat::Value* v) { return v && v->is_number() ? v->raw_number() : 0; }

// Whether the record's "room" variable names another room than this one.
bool in_other_room(InstanceRecord& r, double room) {
  // A missing or non-number room counts as another room.
  const plat::Value* v = var_of(&r, "room");
  return !v || !v->is_number() || v->raw_number() != room;
}

// Sets the map as the instance's `variable_map` for the duration of a scope.
struct EventMapScope {
  InstanceState& s;
  // The previous map is put back on exit, so scopes can nest: a sync started inside an event shows
  // its own map, then the outer event's map returns. Just the address is kept, so the map must
  // outlive the scope.
  const VariableMap* saved;
  EventMapScope(InstanceState& state, const VariableMap& map) : s(state), saved(state.event_map) {
    s.event_map = &map;
  }
  ~EventMapScope() { s.event_map = saved; }
  EventMapScope(const EventMapScope&) = delete;
  EventMapScope& operator=(const EventMapScope&) = delete;
};

// Keeps `__can_sync` at 0 for a scope, also when an event throws.
struct CreatingScope {
  bool& flag;
  explicit CreatingScope(bool& f) : flag(f) { flag = false; }
  ~CreatingScope() { flag = true; }
  // Raises the flag before the scope ends, for code that must be able to sync again; the
  // destructor then merely sets it to true once more.
  void end() { flag = true; }
  CreatingScope(const CreatingScope&) = delete;
  CreatingScope& operator=(const CreatingScope&) = delete;
};

}  // namespace

// ---- pending variables

void Client::kiv_instance_sync_var_add(const plat::Value& name, const plat::Value& value,
                                       std::optional<double> precision) {
  if (!name.is_text())
    return XServer_error(
        "kiv_instance_sync_var_add: Expected argument 1 to be a string. Please note variable names should be "
        "written with quotes.");
  // instance_var_c is the slot the next add takes, counted from 0, so the last usable value is
  // kPendingSyncSlots - 1. kiv_instance_sync puts it back to 0.
  if (inst.instance_var_c > kPendingSyncSlots - 1)
    return XServer_error("You cannot sync more than 13 variables!");
  const double prec = precision ? *precision : kSyncPrecision;
  // This map is what the instance's own event reads through kiv_instance_variable_map; the pending
  // slots filled below are what goes on the wire.
  inst.variable_map.try_emplace(name.raw_text(), value);
  if (value.is_number())
    XServer_instance_sync_set_variable_real(inst.instance_var_c, name.raw_text(), value.raw_number(), prec);
  else
    XServer_instance_sync_set_variable_string(inst.instance_var_c, name.raw_text(), value.raw_text(), prec);
  inst.instance_var_c += 1;
}

double Client::XServer_instance_sync_set_variable_real(int slot, const std::string& name, double value,
                                                       double precision) {
  set_pending(slot, name, value, precision);
  return 0;
}

double Client::XServer_instance_sync_set_variable_string(int slot, const std::string& name,
                                                         const std::string& value, double precision) {
  set_pending(slot, name, value, precision);
  return 0;
}

void Client::set_pending(int slot, const std::string& name, const plat::Value& value, double precision) {
  // Clamping keeps any slot number inside the three pending arrays.
  const int j = std::clamp(slot, 0, kPendingSyncSlots - 1);
  inst.pending_var[j] = name;
  inst.pending_val[j] = value;
  inst.pending_prec[j] = precision;
  // The count covers the highest slot written: writing slot 4 makes it at least 5, and rewriting a
  // lower slot never shrinks it.
  inst.instance_varcount = std::max(inst.instance_varcount, j + 1);
}

// Leaves instance_var_c as it is; kiv_instance_sync resets that next to each call.
void Client::clear_pending() {
  inst.variable_map.clear();
  inst.instance_varcount = 0;
}

// ---- synchronising

void Client::kiv_instance_sync(const plat::Value& instance, const plat::Value& kind,
                               const std::vector<std::string>& names) {
  XServer_verify();
  const double room = current_room();
  if (!instance.is_number())
    return XServer_error(
        "kiv_instance_sync: Got a string as instance (argument 0), but it should be a real.");
  if (!kind.is_number())
    return XServer_error("kiv_instance_sync: Expected the second argument to be a real, but got a string.");
  plat::Instance* self = engine_.find(plat::to_int(instance.raw_number()));
  // can_sync is false while a peer's copy is being created, so a sync in the object's creation
  // code does not announce that copy as a new instance. Variables already queued are dropped here,
  // or they would travel with the next sync.
  if (!self || !inst.can_sync) {
    clear_pending();
    inst.instance_var_c = 0;
    return;
  }
  // The listed names queue up behind variables added earlier by the game and share the same slots.
  // Their values come from the instance's built-in variables; an unknown name is sent as 0.
  for (const std::string& name : names)
    kiv_instance_sync_var_add(plat::Value(name), XServer_variable_local_get(*self, name), kSyncPrecision);

  const int k = plat::to_int(kind.raw_number(), 0);
  const int flag = k & 8;
  const double id = self->id;
  double sid = 0;
  // The widest kind is tested first, as its bits include those of the narrower ones. For kind 15
  // the flag is 8 and 15 & 7 is 7, so it is a full sync; 11 leaves 3, an extended one; 9 leaves 1,
  // a one-time sync.
  if ((k & 7) == 7) {
    sid = XServer_instance_sync_full(flag, id, self->object_index, self->x, self->y, self->direction,
                                     self->speed, room);
  } else if ((k & 3) == 3) {
    sid = XServer_instance_sync_ext(flag, id, self->object_index, self->x, self->y, self->direction,
                                    self->speed, room);
  } else if (k & 1) {
    XServer_instance_sync_once(flag, id, self->object_index, self->x, self->y, self->direction, self->speed);
  } else {
    return XServer_error(
        "kiv_instance_sync: Invalid second argument. The argument should be is_onetime, is_extended, or "
        "is_full");
  }
  // Both functions that take a SyncId return -1 before writing or recording anything, so dropping
  // the queued variables is all the tidying needed.
  if (sid < 0) {  // the range is full: refused, nothing was sent
    clear_pending();
    inst.instance_var_c = 0;
    return;
  }
  // A one-time sync leaves sid at 0 and so sets no syncID on the instance.
  if (sid > 0) self->set("syncID", sid);
  {
    EventMapScope scope(inst, inst.variable_map);
    // The starting point for the first speed estimate in simple_sync_instances, which compares the
    // current position with these two.
    self->set(kLastX, self->x);
    self->set(kLastY, self->y);
    self->set("owner", static_cast<double>(accounts.player_id));
    engine_.event_user(self, 12);
  }
  // The map is emptied after the event, because the scope above showed this very map to it.
  inst.variable_map.clear();
  inst.instance_var_c = 0;
}

// Searches in a circle from the offset after the last one given out, so a freed SyncId is not
// taken again at once. One full turn without a free offset gives -1; 0 is a valid offset, so
// callers must test for a negative result.
double Client::XServer_gainSyncID() {
  for (int tries = 0; tries < kSyncRangeSize; ++tries) {
    inst.sync_pos += 1;
    if (inst.sync_pos >= kSyncRangeSize) inst.sync_pos = 0;
    const double offset = inst.sync_pos_start + inst.sync_pos;
    if (offset > 65535) continue;  // the wire carries SyncId - 1000000 in a u16
    if (!inst.instance.count(kSyncIdBase + offset)) return offset;
  }
  return -1;
}

double Client::take_sync_id() {
  const double offset = XServer_gainSyncID();
  if (offset < 0) {
    XServer_error(kRangeFull);
    return -1;
  }
  // Offset 42 becomes SyncId 1000042; the senders subtract the base again before writing the u16.
  return kSyncIdBase + offset;
}

InstanceRecord& Client::XServer_new_instance(double sid, double local, double x, double y, double speed,
                                             double direction, bool full, wire::PlayerId owner, double room) {
  // A SyncId made again replaces its old record whole.
  inst.remove(sid);
  // The returned reference points into this container, so it must not be used after the record is
  // removed.
  InstanceRecord& r = inst.instance[sid];
  r.sync_id = sid;
  r.instance_id = local;
  r.x = x;
  r.y = y;
  r.speed = speed;
  r.direction = direction;
  r.full_sync = full;
  r.owner = owner;
  // Written straight into the maps, past variable_names and variable_changed: room does not count
  // among the listed variables, and a later kiv_instance_set of the same room queues nothing.
  r.vars["room"] = room;
  r.prec["room"] = own.default_prec;
  r.vars["x"] = x;
  r.vars["y"] = y;
  // Current, last and target positions all start at the same point, so smoothing begins with no
  // distance to cover.
  r.smooth.x = r.smooth.last_x = r.smooth.last_xto = x;
  r.smooth.y = r.smooth.last_y = r.smooth.last_yto = y;
  r.smooth.speed = r.smooth.last_speed = speed;
  r.smooth.direction = r.smooth.last_direction = direction;
  // The id map sets the order in which the per-step loops and the index accessors go through the
  // records.
  inst.instance_idmap.push_back(sid);
  return r;
}

double Client::XServer_instance_sync_full(int flag, double instance, double object, double x, double y,
                                          double direction, double speed, double room) {
  const double sid = take_sync_id();
  if (sid < 0) return -1;
  // Sending comes before the pending count is reset below, because the message takes its variables
  // from the pending slots.
  XServer_instance_sendsync(2, flag, object, sid, x, y, direction, speed, room);
  InstanceRecord& r =
      XServer_new_instance(sid, instance, x, y, speed, direction, true, accounts.player_id, room);
  r.local_room = room;
  for (int j = 0; j < inst.instance_varcount; ++j) {
    const std::string& name = inst.pending_var[j];
    r.vars[name] = inst.pending_val[j];
    r.prec[name] = inst.pending_prec[j];
    // The values have just gone out with the sync, yet they are also listed as changed, so the
    // next send_instance_changes sends each of them in a message of its own.
    r.variable_changed.push_back(name);
    r.variable_names.push_back(name);
  }
  inst.instance_map[instance] = sid;
  inst.instance_varcount = 0;
  auto own_room = own.self.find("room");
  // When the player's own variables hold a room, the record takes that one. If it differs from the
  // room passed in, the set queues it as a change; if equal, nothing is queued.
  kiv_instance_set(sid, "room", own_room == own.self.end() ? plat::Value(room) : own_room->second);
  return sid;
}

double Client::XServer_instance_sync_ext(int flag, double instance, double object, double x, double y,
                                         double direction, double speed, double room) {
  // Unlike a full sync, the record keeps none of the pending variables: they travel with the
  // message alone. The false passed for full also keeps simple_sync_instances from following its
  // motion.
  const double sid = take_sync_id();
  if (sid < 0) return -1;
  XServer_instance_sendsync(1, flag, object, sid, x, y, direction, speed, room);
  InstanceRecord& r =
      XServer_new_instance(sid, instance, x, y, speed, direction, false, accounts.player_id, room);
  r.local_room = room;
  inst.instance_varcount = 0;
  inst.instance_map[instance] = sid;
  return sid;
}

double Client::XServer_instance_sync_once(int flag, double instance, double object, double x, double y,
                                          double direction, double speed) {
  // The local id stands in the SyncId argument, but kind 0 never writes it. No record is made, so
  // nothing about this instance is sent later on.
  XServer_instance_sendsync(0, flag, object, instance, x, y, direction, speed, current_room());
  inst.instance_varcount = 0;
  return 1;
}

void Client::XServer_instance_sendsync(int kind, int flag, double object, double sid, double x, double y,
                                       double direction, double speed, double room) {
  // The player's room goes out first, as message 3, when the own variables hold no room, a text or
  // another number. That message must be finished before the sync is written, since both are built
  // in conn.b.
  auto own_room = own.self.find("room");
  if (own_room == own.self.end() ||
      !(own_room->second.is_number() && own_room->second.raw_number() == room)) {
    XServer_preparesend();
    conn.caches.XServer_writevariable(conn.b, conn.send_buffer, 0, "room", room, kSyncPrecision);
    XServer_send(3);
  }
  XServer_preparesend();
  // A one-time sync has no SyncId on the wire. For the other kinds take_sync_id has made sure that
  // the offset fits: 1000042 is written as 42.
  if (kind != 0) conn.b.write_u16(static_cast<uint32_t>(sid - kSyncIdBase));
  // One count serves both the block's header and the loop, so the number announced matches the
  // variables that follow.
  const int count = inst.instance_varcount;
  sync::write_instance_block(conn.b, object, x, y, direction, speed, count);
  for (int j = 0; j < count; ++j)
    conn.caches.XServer_writevariable(conn.b, conn.send_buffer, 4, inst.pending_var[j], inst.pending_val[j],
                                      inst.pending_prec[j]);
  // The row is the kind, the column the flag: kind 2 with flag 8 gives message 30, and with flag 0
  // message 29.
  static constexpr int kIds[3][2] = {{26, 27}, {8, 28}, {29, 30}};
  XServer_send(kIds[std::clamp(kind, 0, 2)][flag ? 1 : 0]);
}

// ---- reading and writing a record

InstanceRecord* Client::XServer_instance_find(double instance) {
  // Either id is accepted. A SyncId is tried first, and only then is the number looked up as a
  // local instance id and led on to its record.
  if (InstanceRecord* r = inst.find(instance)) return r;
  auto it = inst.instance_map.find(instance);
  return it == inst.instance_map.end() ? nullptr : inst.find(it->second);
}

plat::Value Client::kiv_instance_get(double instance, const std::string& name) {
  // An unknown instance counts as holding a real and so reads as 0, while a known record without
  // this variable reads as an empty text.
  if (kiv_instance_isreal(instance, name)) return kiv_instance_get_real(instance, name);
  return kiv_instance_get_string(instance, name);
}

double Client::kiv_instance_get_real(double instance, const std::string& name) {
  return real_of(var_of(XServer_instance_find(instance), name));
}

std::string Client::kiv_instance_get_string(double instance, const std::string& name) {
  const plat::Value* v = var_of(XServer_instance_find(instance), name);
  return v && v->is_text() ? v->raw_text() : std::string();
}

double Client::kiv_instance_isreal(double instance, const std::string& name) {
  InstanceRecord* r = XServer_instance_find(instance);
  if (!r) return 1;
  const plat::Value* v = var_of(r, name);
  return v && v->is_number();
}

double Client::kiv_instance_set(double instance, const std::string& name, const plat::Value& value) {
  InstanceRecord* r = XServer_instance_find(instance);
  if (!r) {
    debug_log("kiv_instance_set_*: Unknown instance " + num(instance));
    return 0;
  }
  // These four go to the record's motion fields and has_moved instead of vars, so however many of
  // them change in a step, one message 62 carries them all.
  double* motion = name == "x"           ? &r->x
                   : name == "y"         ? &r->y
                   : name == "speed"     ? &r->speed
                   : name == "direction" ? &r->direction
                                         : nullptr;
  if (motion) {
    const double n = value.number();
    if (n != *motion) {
      r->has_moved = true;
      *motion = n;
    }
    return 1;
  }
  auto [it, added] = r->vars.try_emplace(name, value);
  if (added) {
    // A new name is listed for the index accessors and as changed, and takes the player's default
    // precision, having none of its own yet.
    r->variable_names.push_back(name);
    r->variable_changed.push_back(name);
    r->prec[name] = own.default_prec;
    return 1;
  }
  // The list holds names, not values; send_instance_changes looks up the value current at that
  // time.
  if (!(it->second == value)) r->variable_changed.push_back(name);
  it->second = value;
  return 1;
}

double Client::kiv_instance_set_real(double instance, const std::string& name, double value) {
  return kiv_instance_set(instance, name, value);
}

double Client::kiv_instance_get_owner(double instance) {
  InstanceRecord* r = XServer_instance_find(instance);
  return r ? static_cast<double>(r->owner) : 0;
}

double Client::kiv_instance_is_owner(double instance) {
  InstanceRecord* r = XServer_instance_find(instance);
  // An instance without a record counts as the player's own, so purely local instances pass this
  // test.
  return !r || r->owner == accounts.player_id;
}

void Client::kiv_instance_handover(double instance) {
  InstanceRecord* r = XServer_instance_find(instance);
  if (!r) return;
  // Only a request: the record's owner stays as it is here and changes through
  // change_instance_owner.
  XServer_preparesend();
  conn.b.write_u16(static_cast<uint32_t>(r->sync_id - kSyncIdBase));
  XServer_send(63);
}

// By SyncId: a record without a copy has no local instance to name, and two
// records of one instance would both name the later one.
void Client::kiv_instance_handover_all() {
  for (double sid : inst.instance_idmap) kiv_instance_handover(sid);
}

double Client::kiv_instance_sync_destroy(double instance) {
  InstanceRecord* r = XServer_instance_find(instance);
  if (!r) return 0;
  // Copied before the removal below, after which r no longer points to a record.
  const double sid = r->sync_id;
  kiv_instance_sync_destroy_silent(sid);
  XServer_preparesend();
  conn.b.write_u16(static_cast<uint32_t>(sid - kSyncIdBase));
  XServer_send(9);
  return 1;
}

double Client::kiv_instance_sync_destroy_silent(double sync_id) {
  if (!inst.find(sync_id)) return 0;
  inst.remove(sync_id);
  return 1;
}

const VariableMap& Client::kiv_instance_variable_map() const {
  static const VariableMap kEmpty;
  // Outside an EventMapScope there is no map to show; the static empty one keeps the returned
  // reference valid.
  return inst.event_map ? *inst.event_map : kEmpty;
}

// ---- internal accessors

double Client::XServer_linksync(double instance, double sid) {
  if (options.debugging) debug_log("LinkSync: " + num(sid) + " ==> " + num(instance));
  InstanceRecord* r = inst.find(sid);
  if (!r) return 0;
  // The link runs both ways: the record names its local instance, and the local id leads back to
  // the SyncId for XServer_instance_find.
  r->instance_id = instance;
  inst.instance_map[instance] = sid;
  return instance;
}

// A record this client gives away starts its smoothing at the position it
// last sent, not at the one of the sync, so the instance does not jump back.
void Client::change_instance_owner(InstanceRecord& r, wire::PlayerId owner) {
  // Applies just when the record passes from this player to another; between two peers the
  // smoothing state carries on untouched.
  if (r.owner == accounts.player_id && owner != accounts.player_id) {
    // An own record keeps its motion in the fields, but simple_sync_instances moves a peer's
    // instance by the values in vars, so these must be brought up to date at the change.
    r.vars["x"] = r.x;
    r.vars["y"] = r.y;
    r.vars["speed"] = r.speed;
    r.vars["direction"] = r.direction;
    sync::SmoothState& s = r.smooth;
    s.x = s.last_x = s.last_xto = r.x;
    s.y = s.last_y = s.last_yto = r.y;
    s.speed = s.last_speed = r.speed;
    s.direction = s.last_direction = r.direction;
  }
  r.owner = owner;
}

// The id comes with each login, after syncs the game may have made before it:
// those stay the own ones instead of looking like a peer's from then on.
void Client::set_own_player_id(wire::PlayerId id) {
  for (auto& [sid, r] : inst.instance)
    if (r.owner == accounts.player_id) r.owner = id;
  // Set last, as the loop above finds the own records by the old id.
  accounts.player_id = id;
}

void Client::set_motion(InstanceRecord& r, double x, double y, double speed, double direction) {
  // The flag is only raised here; send_instance_changes lowers it. Comparing before the assignment
  // means that an instance at rest causes no traffic.
  if (x != r.x || y != r.y || speed != r.speed || direction != r.direction) r.has_moved = true;
  r.x = x;
  r.y = y;
  r.speed = speed;
  r.direction = direction;
}

void Client::XServer_instance4d(double instance, double x, double y, double speed, double direction) {
  kiv_instance_set_real(instance, "x", x);
  kiv_instance_set_real(instance, "y", y);
  kiv_instance_set_real(instance, "speed", speed);
  kiv_instance_set_real(instance, "direction", direction);
}

void Client::XServer_send_instance4d(const InstanceRecord& r) {
  XServer_preparesend();
  sync::write_instance4d(conn.b, static_cast<int>(r.sync_id - kSyncIdBase), r.x, r.y, r.speed, r.direction);
  XServer_send(62);
}

double Client::XServer_instanceN() const { return static_cast<double>(inst.instance_idmap.size()); }

const InstanceRecord* Client::record_at(int i) const {
  // Valid indexes run from 0 to XServer_instanceN() - 1. They are places in the id map, not ids,
  // so one should not be kept across a removal.
  if (i < 0 || i >= static_cast<int>(inst.instance_idmap.size())) return nullptr;
  auto it = inst.instance.find(inst.instance_idmap[i]);
  return it == inst.instance.end() ? nullptr : &it->second;
}

double Client::XServer_instanceID(int i) const {
  const InstanceRecord* r = record_at(i);
  return r ? r->instance_id : 0;
}

double Client::XServer_instance_isfull(int i) const {
  const InstanceRecord* r = record_at(i);
  return r && r->full_sync;
}

double Client::XServer_instance_varN(double sid) {
  InstanceRecord* r = inst.find(sid);
  return r ? static_cast<double>(r->variable_names.size()) : 0;
}

std::string Client::XServer_instance_get_varname(double sid, int i) {
  InstanceRecord* r = inst.find(sid);
  if (!r || i < 0 || i >= static_cast<int>(r->variable_names.size())) return {};
  return r->variable_names[i];
}

void Client::XServer_clear_instances() { inst.clear(); }

plat::Value Client::XServer_variable_local_get(plat::Instance& self, const std::string& name) {
  const plat::BuiltinName* b = plat::builtin_var_find(name);
  // Only built-in variables are looked up here; any other name reads as 0.
  return b ? plat::builtin_var_get(engine_, self, b->var) : plat::Value(0.0);
}

void Client::XServer_variable_local_set(plat::Instance& self, const std::string& name,
                                        const plat::Value& value) {
  const plat::BuiltinName* b = plat::builtin_var_find(name);
  // Unknown names and read-only built-ins are skipped without a report.
  if (b && b->writable) plat::builtin_var_set(engine_, self, b->var, value);
}

// ---- the per-step sends

void Client::send_instance_changes() {
  plat::Buffer& body = conn.b;
  for (double sid : inst.instance_idmap) {
    InstanceRecord* r = inst.find(sid);
    if (!r) continue;
    // Compared as 64-bit ids: ids above 2^53 differ where their doubles agree.
    if (r->full_sync && r->owner != accounts.player_id)
      sync::XServer_updateposition(r->smooth, r->mirror(), others.smoothing, engine_.micros());
    const uint32_t offset = static_cast<uint32_t>(sid - kSyncIdBase);
    for (const std::string& name : r->variable_changed) {
      // A variable without a stored precision goes out with the player's default one.
      auto p = r->prec.find(name);
      XServer_preparesend();
      body.write_u16(offset);
      conn.caches.XServer_writevariable(body, conn.send_buffer, 5, name, r->vars[name],
                                        p == r->prec.end() ? own.default_prec : p->second);
      XServer_send(61);
    }
    // Cleared once every listed name has been sent, so an unchanged record sends nothing in the
    // next step.
    r->variable_changed.clear();
    if (r->has_moved) {
      // Variables go out before motion, and the motion at most once per step with its latest
      // values.
      r->has_moved = false;
      XServer_send_instance4d(*r);
    }
  }
}

// ---- copies made from a peer's sync (actions 4, 13 and 14)

void Client::action_instance_created(const ActionRecord& a) {
  const bool debug = engine_.debug_mode;
  // The arguments are SyncId, object, x, y, direction, speed and variable count at 0 to 6, then
  // the variables from 7 on. One left out reads as 0 instead of reaching past the end.
  auto arg = [&](int n) { return n < static_cast<int>(a.args.size()) ? a.args[n] : plat::Value(0.0); };
  const double sid = arg(0).number();
  const int object = plat::to_int(arg(1).number(), -1);
  const double x = arg(2).number(), y = arg(3).number();
  const double direction = arg(4).number(), speed = arg(5).number();
  const plat::ObjectType* type = engine_.object(object);
  if (debug) {
    if (a.type == 4) debug_log("Received instance to sync: is_onetime");
    if (a.type == 13) debug_log("Received instance to sync: is_extended");
    if (a.type == 14)
      debug_log("Received instance to sync: is_full " + num(arg(1).number()) + " / " +
                (type ? type->name : std::string("<undefined>")));
  }
  if (!type) return;
  // One controller and one own player per game: a peer never makes another here.
  if (object == options.obj || object == options.obj_player) {
    if (debug) debug_log("Refused a peer's copy of " + type->name);
    return;
  }
  if (a.type != 4) {
    InstanceRecord* r = inst.find(sid);
    // The record went away (message 9) before its copy was made: no copy.
    if (!r) {
      if (debug) debug_log("Instance " + num(sid) + " was destroyed before its copy was made");
      return;
    }
    // The SyncId came twice in one step: the earlier copy makes way.
    if (r->instance_id != 0) {
      // The local id is saved before the field is zeroed. Both sides of the link are cut before
      // the instance is destroyed, so a lookup by the old id no longer reaches this record.
      const int earlier = plat::to_int(r->instance_id, 0);
      inst.instance_map.erase(r->instance_id);
      r->instance_id = 0;
      if (earlier != 0 && engine_.exists(earlier)) engine_.destroy(earlier);
    }
  }
  VariableMap map;
  auto fill = [&](plat::Instance& i) {
    // Motion is set before the variables, so a synced variable such as speed has the last word.
    i.direction = direction;
    i.speed = speed;
    const int count = plat::to_int(arg(6).number(), 0);
    // The announced count is bounded by the arguments present: a count of 5 with 9 arguments
    // handles only those at 7 and 8.
    for (int v = 0; v < count && 7 + v < static_cast<int>(a.args.size()); ++v) {
      auto name = a.names.find(7 + v);
      if (name == a.names.end()) continue;
      // The event's map receives each named value, even one that unusable_motion keeps off the
      // instance. For a repeated name the first value stays, as in the sender's map.
      map.try_emplace(name->second, a.args[7 + v]);
      if (!unusable_motion(name->second, a.args[7 + v]))
        XServer_variable_local_set(i, name->second, a.args[7 + v]);
    }
    i.set("owner", a.from);
  };
  auto announce = [&](plat::Instance& i) {
    EventMapScope scope(inst, map);
    // Read after fill, because synced variables may have moved the instance from where it was
    // created.
    i.set(kLastX, i.x);
    i.set(kLastY, i.y);
    engine_.event_user(&i, 12);
  };

  CreatingScope creating(inst.can_sync);
  plat::Instance* i = engine_.create(object, x, y);
  // Creation can give no instance at all, or one that is already destroyed again.
  const bool alive = i && !i->destroyed();
  if (a.type == 4) {
    if (!alive) return;
    fill(*i);
    // For a one-time copy syncing is allowed again before the user event runs; for the other kinds
    // it stays off until this function returns.
    creating.end();
    if (!i->destroyed()) announce(*i);
    return;
  }
  if (a.type == 14 && debug) {
    const plat::RoomInfo* room = engine_.room_info(engine_.room());
    debug_log("Created is_full instance " + num(i ? i->id : -1) + ", " + num(alive) + " / " +
              (room ? room->name : std::string()));
  }
  if (!alive) {
    if (a.type == 14) debug_log("failed to create is_full synced instance");
    // Without a copy the record has no use, so it is removed and message 9 is sent for its SyncId.
    kiv_instance_sync_destroy(sid);
    return;
  }
  i->set("syncID", sid);
  fill(*i);
  XServer_linksync(i->id, sid);
  // Looked up afresh instead of reusing the earlier pointer, as code run during creation may have
  // removed the record.
  if (InstanceRecord* r = inst.find(sid)) r->local_room = current_room();
  if (!i->destroyed()) announce(*i);
}

// ---- the simple-mode loop

void Client::simple_sync_instances(double room) {
  // The count is read again each time: a record removed here lets the next
  // one move into its place, and that one waits for the next step.
  for (size_t n = 0; n < inst.instance_idmap.size(); ++n) {
    const double sid = inst.instance_idmap[n];
    InstanceRecord* r = inst.find(sid);
    if (!r) continue;
    const double local = r->instance_id;
    // 0 marks a record with no local instance linked, for which there is nothing to move or to
    // miss.
    if (local == 0 || local == -1) continue;
    plat::Instance* i = engine_.find(plat::to_int(local, 0));
    if (!i) {
      if (engine_.debug_mode) debug_log("Instance " + num(local) + " does not exist");
      // An instance may be gone because this player changed rooms or because it was destroyed. In
      // the first case only the local record is dropped; in the second message 9 is sent as well.
      const bool left_room = (r->full_sync && in_other_room(*r, room)) || (r->copy && r->local_room != room);
      if (left_room)
        kiv_instance_sync_destroy_silent(sid);
      else
        kiv_instance_sync_destroy(sid);
      continue;
    }
    // Extended records need just the clean-up above; from here on motion is followed for full
    // syncs alone.
    if (!r->full_sync) continue;
    if (r->owner == accounts.player_id) {
      // Straight to the instance's own variables: this runs for every record every step.
      plat::Value& last_x = i->vars[kLastX];
      plat::Value& last_y = i->vars[kLastY];
      // The estimate needs the previous position, so the stored one is replaced only afterwards.
      const sync::StepMotion m = sync::step_motion({last_x.number(), last_y.number()}, {i->x, i->y}, i->speed,
                                                   i->direction, plat::truth(options.enable_speed_polyfill));
      last_x = i->x;
      last_y = i->y;
      set_motion(*r, i->x, i->y, m.speed, m.direction);
    } else {
      // A peer's instance is driven the other way, from record to instance; a missing or text
      // value moves it to 0.
      i->x = real_of(var_of(r, "x"));
      i->y = real_of(var_of(r, "y"));
      i->speed = real_of(var_of(r, "speed"));
      i->direction = real_of(var_of(r, "direction"));
    }
  }
}

}  // namespace kiv
