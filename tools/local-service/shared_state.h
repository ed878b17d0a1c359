#pragma once
// Server globals, the game and player stores, and synchronised instances: what
// the service keeps for each game (by its game id) and for each account, and
// what each login holds.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "client/wire/caches.h"
#include "platform/value.h"

namespace kiv::local {

using ValueMap = std::map<std::string, plat::Value>;

// A store of values and what its keys and values hold (value_bytes, budget.h).
struct ValueStore {
  ValueMap values;
  size_t bytes = 0;
};

struct SharedGame {
  ValueStore globals;
  ValueStore store;  // the game key/value store
  // Extended and full syncs that were not destroyed: SyncId - 1000000 to owner.
  std::map<uint32_t, wire::PlayerId> instance_owner;
};

struct SharedState {
  // Reported to every login in message 35; the service refuses nothing by them.
  int32_t game_store_limit = 65536;
  int32_t player_store_limit = 8192;
  std::map<double, SharedGame> games;         // by game id
  std::map<std::string, ValueStore> players;  // player stores by account name
  std::map<std::string, uint32_t> logins;     // logins per account name
};

struct SharedConn {
  int range_start = -1;  // the SyncId range of this login (message 25); -1 none
};

}  // namespace kiv::local
