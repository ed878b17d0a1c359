#pragma once
// The other logged-in players as the service announces them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/sync/smoothing.h"
#include "client/wire/caches.h"
#include "platform/value.h"

namespace kiv {

// The received variables that the simple-mode mirroring reads every step.
enum class MirroredVar : uint8_t {
  room,
  image_index,
  sprite_index,
  image_speed,
  image_xscale,
  image_yscale,
  image_alpha,
  image_angle,
  image_blend,
  name,
};
inline constexpr int kMirroredVars = 10;
// The variable of that name, if the mirroring reads it.
std::optional<MirroredVar> mirrored_var(std::string_view name);

struct PlayerRecord {
  wire::PlayerId id = 0;
  double has_changed = 0;
  double admininfo = 0;
  // "*x", "*y", "*speed", "*direction": the shown position, written by the
  // smoothing every step (and by a received variable of the same name).
  plat::Value x = 0.0, y = 0.0, speed = 0.0, direction = 0.0;
  // Every other "*" key: the received variables by name. Written through
  // store() only, so that the mirrored ones stay linked.
  std::unordered_map<std::string, plat::Value> vars;
  bool image_index_changed = false;  // "%image_index"
  sync::SmoothState smooth;          // the "#" keys

  sync::Mirror mirror() { return {x, y, speed, direction}; }
  // "*" + name, or null when the record has none.
  const plat::Value* variable(const std::string& name) const;
  // A mirrored variable, or null while it has not arrived.
  const plat::Value* mirrored(MirroredVar v) const;
  // Stores "*" + name (added or replaced).
  void store(const std::string& name, plat::Value value);

 private:
  // Where variables stand in vars: each mirrored one, and the last few
  // stored (a player sends the same few names frame after frame), so neither
  // is hashed again. Map nodes never move, but a copied or moved record finds
  // them again.
  struct Links {
    Links() = default;
    Links(const Links&) {}
    Links& operator=(const Links&) {
      ready = false;
      at = {};
      recent = {};
      next = 0;
      return *this;
    }
    bool ready = false;
    std::array<const plat::Value*, kMirroredVars> at{};
    struct Stored {
      const std::string* name = nullptr;
      plat::Value* value = nullptr;
    };
    std::array<Stored, 4> recent{};
    uint8_t next = 0;
  };
  mutable Links links_;
  void link() const;
};

// What the mirroring keeps of one OtherPlayerObject instance from step to
// step: where its variables stand (map nodes never move) and the record it
// showed.
struct InstanceMirror {
  int instance = -1;  // the instance's id; ids are never reused
  plat::Value* player_id = nullptr;
  plat::Value* room_id = nullptr;
  plat::Value* name = nullptr;
  double player = 0;  // the player_id the record was found for
  uint64_t generation = ~uint64_t{0};
  PlayerRecord* record = nullptr;
};

struct OtherPlayers {
  std::unordered_map<wire::PlayerId, PlayerRecord> player;  // `__player`
  std::vector<wire::PlayerId> idmap;                        // `__player_idmap`, join order
  std::optional<wire::PlayerId> master_player;              // `__master_player`; none reads as -1
  sync::SmoothingSettings smoothing;                        // `__spc`, `__timer_threshold`
  // Counts every join and leave, so that a record found earlier can be kept
  // until the table changes.
  uint64_t generation = 0;
  // The mirrors of the last step, in the engine's order of the instances.
  std::vector<InstanceMirror> mirrors;

  PlayerRecord* find(wire::PlayerId id) {
    auto it = player.find(id);
    return it == player.end() ? nullptr : &it->second;
  }
  // find() for the receive path: the variables and positions of one player
  // arrive many times a step, so the last answer per id bucket is kept until
  // the table changes.
  PlayerRecord* find_recent(wire::PlayerId id) {
    Recent& r = recent_[id & 255];
    if (r.id != id || r.generation != generation || r.size != player.size())
      r = Recent{id, generation, player.size(), find(id)};
    return r.record;
  }
  PlayerRecord& add(PlayerRecord rec) {
    ++generation;
    idmap.push_back(rec.id);
    return player.emplace(rec.id, std::move(rec)).first->second;
  }
  bool remove(wire::PlayerId id);
  void clear() {
    ++generation;
    player.clear();
    idmap.clear();
  }

 private:
  struct Recent {
    wire::PlayerId id = 0;
    uint64_t generation = ~uint64_t{0};
    size_t size = 0;
    PlayerRecord* record = nullptr;
  };
  std::array<Recent, 256> recent_{};
};

}  // namespace kiv
