#pragma once
// Synchronised instances: the records of extended and full syncs, the SyncId
// range and the pending variables of the next sync.
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/sync/smoothing.h"
#include "client/wire/caches.h"
#include "platform/value.h"

namespace kiv {

inline constexpr double kSyncIdBase = 1000000;
inline constexpr int kPendingSyncSlots = 14;
inline constexpr int kSyncRangeSize = 1000;  // positions of the range the service grants
inline constexpr double kSyncPrecision = 0.01;

using VariableMap = std::unordered_map<std::string, plat::Value>;

struct InstanceRecord {
  double sync_id = 0;      // "syncID"
  double instance_id = 0;  // "instance_id": the local instance, 0 until linked
  double x = 0, y = 0, speed = 0, direction = 0;
  bool has_moved = false;
  bool full_sync = false;
  wire::PlayerId owner = 0;
  std::vector<std::string> variable_names;
  std::vector<std::string> variable_changed;
  VariableMap vars;                              // "*" + name (and the shown position)
  std::unordered_map<std::string, double> prec;  // ">" + name
  sync::SmoothState smooth;
  // Made from a peer's sync, and the room its local copy was made in: a copy
  // that vanishes because this client left that room is only forgotten.
  bool copy = false;
  double local_room = 0;

  sync::Mirror mirror() { return {vars["x"], vars["y"], vars["speed"], vars["direction"]}; }
};

// A received value that the built-in position and motion fields never take:
// a number that is not finite would stay in them for good.
inline bool unusable_motion(const std::string& name, const plat::Value& v) {
  return v.is_number() && !std::isfinite(v.raw_number()) &&
         (name == "x" || name == "y" || name == "speed" || name == "direction");
}

struct InstanceState {
  std::unordered_map<double, InstanceRecord> instance;  // `__instance`: SyncId to record
  std::unordered_map<double, double> instance_map;      // `__instance_map`: local instance to SyncId
  std::vector<double> instance_idmap;                   // `__instance_idmap`: creation order
  double sync_pos = 0, sync_pos_start = 0;              // SyncId range (message 25)
  std::array<std::string, kPendingSyncSlots> pending_var{};
  std::array<plat::Value, kPendingSyncSlots> pending_val{};
  std::array<double, kPendingSyncSlots> pending_prec{};
  int instance_varcount = 0;  // `__instance_varcount`
  int instance_var_c = 0;     // `__instanceVarC`
  VariableMap variable_map;   // `__variable_map`
  bool can_sync = true;       // `__can_sync`
  // The `variable_map` of the user event 12 that runs now (null outside one).
  const VariableMap* event_map = nullptr;

  InstanceRecord* find(double sync_id) {
    auto it = instance.find(sync_id);
    return it == instance.end() ? nullptr : &it->second;
  }
  // Frees one record and every table entry that names it.
  void remove(double sync_id) {
    auto it = instance.find(sync_id);
    if (it == instance.end()) return;
    auto m = instance_map.find(it->second.instance_id);
    if (m != instance_map.end() && m->second == sync_id) instance_map.erase(m);
    std::erase(instance_idmap, sync_id);
    instance.erase(it);
  }
  void clear() {
    instance.clear();
    instance_map.clear();
    instance_idmap.clear();
  }
};

}  // namespace kiv
