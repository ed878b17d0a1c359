#pragma once
// The other logged-in players as the service announces them.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/sync/smoothing.h"
#include "client/wire/caches.h"
#include "platform/value.h"

namespace kiv {

struct PlayerRecord {
  wire::PlayerId id = 0;
  std::string name;
  double has_changed = 0;
  double admininfo = 0;
  // The "*" keys: received variables by name, and the shown position "x",
  // "y", "speed", "direction" that the smoothing writes.
  std::unordered_map<std::string, plat::Value> vars;
  bool image_index_changed = false;  // "%image_index"
  sync::SmoothState smooth;          // the "#" keys

  sync::Mirror mirror() { return {vars["x"], vars["y"], vars["speed"], vars["direction"]}; }
};

struct OtherPlayers {
  std::unordered_map<wire::PlayerId, PlayerRecord> player;  // `__player`
  std::vector<wire::PlayerId> idmap;                        // `__player_idmap`, join order
  std::optional<wire::PlayerId> master_player;              // `__master_player`; none reads as -1
  sync::SmoothingSettings smoothing;                        // `__spc`, `__timer_threshold`

  PlayerRecord* find(wire::PlayerId id) {
    auto it = player.find(id);
    return it == player.end() ? nullptr : &it->second;
  }
  void clear() {
    player.clear();
    idmap.clear();
  }
};

}  // namespace kiv
