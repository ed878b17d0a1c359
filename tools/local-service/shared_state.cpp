// Server globals, the game and player stores, and synchronised instances.
// Globals and the game store belong to the game and are relayed to its other
// players; a write that may have crossed another player's (one relayed to the
// writer shortly before, or sent to it at its login) also goes back to the
// writer, so every client ends with the value the service stored. A player
// store belongs to the account and comes back at its next login (a guest's is
// dropped at logout); the writes made before the login are applied at it.
//
// Every instance message goes on to the game's other players, its values
// re-encoded in each receiver's caches. Each player of a game holds a SyncId
// range of its own; a SyncId belongs to its range's holder until a takeover
// (message 63) gives it to the asking player, and only its owner may sync,
// change, move or destroy it. A player's instances go with its login.
#include <algorithm>
#include <functional>

#include "client/sync/instance_block.h"
#include "client/wire/values.h"
#include "tools/local-service/relay.h"
#include "tools/local-service/service.h"

namespace kiv::local {

namespace {

// More entries than this per map are relayed but no longer kept.
constexpr size_t kMaxKept = 4096;
constexpr int kRangeSize = 1000;
constexpr int kRanges = 65;  // starts 0 to 64000: SyncId - 1000000 stays within a u16
// A message the service sent a client this recently may not have reached it
// when it wrote: a write then may have crossed it.
constexpr int64_t kCrossingMs = 1000;
constexpr size_t kMaxWritesLogged = 4096;

void keep(ValueMap& map, const std::string& key, const plat::Value& v) {
  if (map.size() < kMaxKept || map.count(key)) map[key] = v;
}

// Notes a write of the key by the login and tells whether it may have crossed
// another: another player wrote the key within kCrossingMs, or it held a value
// that the writer was sent at a login that recent and this is its first write.
bool crossed(WriteLog& writes, const std::string& key, bool existed, const Connection& c, int64_t now) {
  const int64_t recent = now - kCrossingMs;
  const uint64_t h = std::hash<std::string>{}(key);
  auto it = writes.find(h);
  if (it == writes.end()) {
    if (writes.size() >= kMaxWritesLogged)
      std::erase_if(writes,
                    [&](const auto& w) { return std::max(w.second.at_ms, w.second.other_at_ms) <= recent; });
    if (writes.size() >= kMaxWritesLogged) return true;  // not logged: sent back to be sure
    it = writes.emplace(h, LastWrite{}).first;
  }
  LastWrite& w = it->second;
  const wire::PlayerId me = c.player_id;
  const int64_t other = w.writer == me ? w.other_at_ms : w.at_ms;
  const bool since_login = w.writer == me && w.at_ms >= c.shared.login_ms;
  const bool result = other > recent || (existed && c.shared.login_ms > recent && !since_login);
  if (w.writer != me) {
    w.other_at_ms = w.at_ms;
    w.writer = me;
  }
  w.at_ms = now;
  return result;
}

int free_range(const SharedGame& game) {
  for (int r = 0; r < kRanges; ++r) {
    if (game.ranges.count(r)) continue;
    // A range whose instances another player took over stays taken while they live.
    auto live = game.instance_owner.lower_bound(static_cast<uint32_t>(r * kRangeSize));
    if (live != game.instance_owner.end() && live->first < static_cast<uint32_t>((r + 1) * kRangeSize))
      continue;
    return r;
  }
  return -1;
}

// The owner of a SyncId: the player it was synced or taken over by, else its range's holder; 0 none.
wire::PlayerId owner_of(const SharedGame& game, uint32_t sid) {
  auto it = game.instance_owner.find(sid);
  if (it != game.instance_owner.end()) return it->second;
  auto r = game.ranges.find(static_cast<int>(sid) / kRangeSize);
  return r == game.ranges.end() ? 0 : r->second;
}

}  // namespace

bool LocalService::serve_shared(Connection& c, uint8_t id, plat::Buffer& p, size_t end) {
  switch (id) {
    case 6:
    case 12:
    case 14:
    case 17:
    case 18:
    case 8:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 9:
    case 61:
    case 62:
    case 63:
      break;
    default:
      return false;
  }
  const double game_id = c.request.game_id;
  SharedGame& game = shared.games[game_id];
  auto to_peers = [&](const plat::Buffer& body) {
    for_game(game_id, &c, [&](Connection& o) { send(o, id, body); });
  };
  auto relay_variable = [&](int family, const wire::VariableRecord& v) {
    for_game(game_id, &c, [&](Connection& o) {
      plat::Buffer body;
      o.caches.XServer_writevariable(body, o.out, family, v.name, v.value, kRelayPrecision);
      send(o, id, body);
    });
  };
  auto relay_key = [&](const std::string& key) {
    plat::Buffer body;
    wire::XServer_writestring(body, key);
    to_peers(body);
  };
  // What the service holds for a key now, back to the writer (a game-store key it does not hold as 18).
  auto send_back = [&](const ValueMap& map, int family, const std::string& key) {
    plat::Buffer body;
    auto it = map.find(key);
    if (it != map.end()) {
      c.caches.XServer_writevariable(body, c.out, family, key, it->second, kRelayPrecision);
      send(c, family == 1 ? 6 : 14, body);
    } else if (family == 3) {
      wire::XServer_writestring(body, key);
      send(c, 18, body);
    }
  };
  auto owned = [&](uint32_t sid) {
    if (owner_of(game, sid) == c.player_id) return true;
    log("dropped message " + std::to_string(id) + " from connection " + std::to_string(c.id) +
        " for SyncId " + std::to_string(1000000 + sid) + ": the player is not its owner");
    return false;
  };

  switch (id) {
    case 6:
    case 12:
    case 14: {
      const int family = id == 6 ? 1 : id == 12 ? 2 : 3;
      const wire::VariableRecord v = c.caches.read_variable(p, family);
      if (p.failed()) return true;
      if (id == 12) {
        keep(shared.players[c.name], v.name, v.value);
        return true;
      }
      ValueMap& map = id == 6 ? game.globals : game.store;
      const bool existed = map.count(v.name) > 0;
      keep(map, v.name, v.value);
      relay_variable(family, v);
      if (crossed(id == 6 ? game.global_writes : game.store_writes, v.name, existed, c, now_ms()))
        send_back(map, family, v.name);
      return true;
    }
    case 17:
    case 18: {
      const std::string key = wire::XServer_readstring(p);
      if (p.failed()) return true;
      if (id == 17) {
        shared.players[c.name].erase(key);
        return true;
      }
      const bool existed = game.store.erase(key) > 0;
      relay_key(key);
      if (crossed(game.store_writes, key, existed, c, now_ms())) send_back(game.store, 3, key);
      return true;
    }
    case 9:
    case 61:
    case 62:
    case 63: {
      const uint32_t sid = p.read_u16();
      if (p.failed() || (id != 63 && !owned(sid))) return true;
      if (id == 9) {
        game.instance_owner.erase(sid);
        plat::Buffer body;
        body.write_u16(sid);
        to_peers(body);
      } else if (id == 61) {
        const wire::VariableRecord v = c.caches.read_variable(p, 5);
        if (p.failed()) return true;
        for_game(game_id, &c, [&](Connection& o) {
          plat::Buffer body;
          body.write_u16(sid);
          o.caches.XServer_writevariable(body, o.out, 5, v.name, v.value, kRelayPrecision);
          send(o, id, body);
        });
      } else if (id == 62) {
        if (end - p.tell() < 11) return true;  // s32 x, s32 y, Motion12
        plat::Buffer body;
        body.write_u16(sid);
        body.write_bytes(p.data() + p.tell(), 11);
        to_peers(body);
      } else {
        // A takeover: the asking player owns the instance from now on.
        auto it = game.instance_owner.find(sid);
        if (it == game.instance_owner.end()) return true;
        it->second = c.player_id;
        for_game(game_id, nullptr, [&](Connection& o) {
          plat::Buffer body;
          body.write_u16(sid);
          o.caches.XKiv_cache_player_write(body, o.out, c.player_id);
          send(o, id, body);
        });
      }
      return true;
    }
    default: {  // 8, 26-30: a sync
      const bool once = id == 26 || id == 27;
      const uint32_t sid = once ? 0 : p.read_u16();
      const size_t header = p.tell();
      const sync::InstanceBlockHeader h = sync::read_instance_block(p);
      const size_t header_end = p.tell();
      std::vector<wire::VariableRecord> vars;
      for (int i = 0; i < h.count && !p.failed(); ++i) vars.push_back(c.caches.read_variable(p, 4));
      if (p.failed() || (!once && !owned(sid))) return true;
      if (!once) {
        // An instance the service cannot keep track of would outlive its owner's login.
        if (game.instance_owner.size() >= kMaxKept && !game.instance_owner.count(sid)) {
          log("dropped message " + std::to_string(id) + " from connection " + std::to_string(c.id) +
              ": its game has " + std::to_string(kMaxKept) + " synchronised instances");
          return true;
        }
        game.instance_owner[sid] = c.player_id;
      }
      for_game(game_id, &c, [&](Connection& o) {
        plat::Buffer body;
        o.caches.XKiv_cache_player_write(body, o.out, c.player_id);
        if (!once) body.write_u16(sid);
        body.write_bytes(p.data() + header, header_end - header);
        for (const wire::VariableRecord& v : vars)
          o.caches.XServer_writevariable(body, o.out, 4, v.name, v.value, kRelayPrecision);
        send(o, id, body);
      });
      return true;
    }
  }
}

bool LocalService::has_free_range(double game) { return free_range(shared.games[game]) >= 0; }

void LocalService::shared_login(Connection& c) {
  SharedGame& game = shared.games[c.request.game_id];
  // The lowest free range of the game; the login was refused when none is.
  const int range = free_range(game);
  game.ranges[range] = c.player_id;
  c.shared.range_start = range * kRangeSize;
  c.shared.login_ms = now_ms();
  plat::Buffer r;
  r.write_u16(static_cast<uint32_t>(c.shared.range_start));
  r.write_u16(kRangeSize);
  send(c, 25, r);

  plat::Buffer limits;
  limits.write_s32(shared.game_store_limit);
  limits.write_s32(shared.player_store_limit);
  limits.write_u32(++shared.logins[c.name]);
  send(c, 35, limits);

  // The player-store writes and deletes it made before the login.
  ValueMap& mine = shared.players[c.name];
  for (const auto& [key, value] : c.rights.early_store)
    if (value)
      keep(mine, key, *value);
    else
      mine.erase(key);

  auto send_all = [&](const ValueMap& map, int family, uint8_t id) {
    for (const auto& [name, value] : map) {
      plat::Buffer body;
      c.caches.XServer_writevariable(body, c.out, family, name, value, kRelayPrecision);
      send(c, id, body);
    }
  };
  send_all(game.globals, 1, 6);
  send_all(game.store, 3, 14);
  send_all(mine, 2, 12);
}

// The leaver's instances are destroyed for the others before its range is free.
void LocalService::shared_logout(Connection& c) {
  SharedGame& game = shared.games[c.request.game_id];
  for (auto it = game.instance_owner.begin(); it != game.instance_owner.end();) {
    if (it->second != c.player_id) {
      ++it;
      continue;
    }
    plat::Buffer body;
    body.write_u16(it->first);
    for_game(c.request.game_id, &c, [&](Connection& o) { send(o, 9, body); });
    it = game.instance_owner.erase(it);
  }
  if (c.shared.range_start >= 0) game.ranges.erase(c.shared.range_start / kRangeSize);
  c.shared.range_start = -1;
  if (c.guest) {
    shared.players.erase(c.name);
    shared.logins.erase(c.name);
  }
}

}  // namespace kiv::local
