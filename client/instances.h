#pragma once
// Synchronised instances: the records of extended and full syncs, the SyncId
// range and the pending variables of the next sync.
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/sync/smoothing.h"
#include "client/wire/caches.h"
#include "platform/value.h"

namespace kiv {

inline constexpr double kSyncIdBase = 1000000;
inline constexpr int kPendingSyncSlots = 14;

struct InstanceRecord {
  double sync_id = 0;      // "syncID"
  double instance_id = 0;  // "instance_id": the local instance, 0 until linked
  double x = 0, y = 0, speed = 0, direction = 0;
  bool has_moved = false;
  bool full_sync = false;
  wire::PlayerId owner = 0;
  std::vector<std::string> variable_names;
  std::vector<std::string> variable_changed;
  std::unordered_map<std::string, plat::Value> vars;  // "*" + name (and the shown position)
  std::unordered_map<std::string, double> prec;       // ">" + name
  sync::SmoothState smooth;

  sync::Mirror mirror() { return {vars["x"], vars["y"], vars["speed"], vars["direction"]}; }
};

// One InstanceSyncBlock as received.
struct InstanceSyncBlock {
  double sync_id = -1;  // -1 for a one-time sync
  int flags = 0;
  double object_index = 0;
  double x = 0, y = 0, speed = 0, direction = 0;
  std::vector<wire::VariableRecord> variables;
};

struct InstanceState {
  std::unordered_map<double, InstanceRecord> instance;    // `__instance`: SyncId to record
  std::unordered_map<double, double> instance_map;        // `__instance_map`: local instance to SyncId
  std::vector<double> instance_idmap;                     // `__instance_idmap`: creation order
  double sync_pos = 0, sync_pos_start = 0, sync_max = 0;  // SyncId range (message 25)
  std::array<std::string, kPendingSyncSlots> pending_var{};
  std::array<plat::Value, kPendingSyncSlots> pending_val{};
  std::array<double, kPendingSyncSlots> pending_prec{};
  int instance_varcount = 0;                                  // `__instance_varcount`
  int instance_var_c = 0;                                     // `__instanceVarC`
  std::unordered_map<std::string, plat::Value> variable_map;  // `__variable_map`
  bool can_sync = true;                                       // `__can_sync`

  InstanceRecord* find(double sync_id) {
    auto it = instance.find(sync_id);
    return it == instance.end() ? nullptr : &it->second;
  }
  void clear() {
    instance.clear();
    instance_map.clear();
    instance_idmap.clear();
  }
};

}  // namespace kiv
