#pragma once
// Server globals, the game and player stores, and synchronised instances: what
// the service keeps for each game (by its game id) and for each account, and
// what each login holds.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>

#include "client/wire/caches.h"
#include "platform/value.h"

namespace kiv::local {

using ValueMap = std::map<std::string, plat::Value>;

// The last write of a global or game-store key (by a hash of the key), to
// tell a write that crossed another player's: which player wrote last and
// when, and when a player other than that one wrote last.
struct LastWrite {
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::min() / 2;
  wire::PlayerId writer = 0;
  int64_t at_ms = kNever;
  int64_t other_at_ms = kNever;
};
using WriteLog = std::unordered_map<uint64_t, LastWrite>;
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
  // The SyncId range each logged-in player holds: range number to player (one
  // per login, so the connection limit bounds it).
  std::map<int, wire::PlayerId> ranges;
  // At most kMaxWritesLogged each, an entry of the budget per key noted.
  WriteLog global_writes, store_writes;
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
  int64_t login_ms = 0;  // when it logged in: what it was sent then may cross its first writes
};

}  // namespace kiv::local
