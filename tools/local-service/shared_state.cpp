// Server globals, the game and player stores, and synchronised instances.
// Globals and the game store belong to the game and are relayed to its other
// players; a write that may have crossed another player's (one relayed to the
// writer shortly before, or sent to it at its login) also goes back to the
// writer, so every client ends with the value the service stored. A player
// store belongs to the account and comes back at its next login (a guest's is
// dropped at logout); the writes made before the login are applied at it.
// Each store keeps its values within the caps (a value's bytes, values and
// bytes per store and per game) and the memory budget; a refused value is
// neither kept nor relayed, its writer is told why (message 16) and is sent
// what the service holds for the key instead.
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

// More instance owners than this per game are relayed but no longer kept.
constexpr size_t kMaxKept = 4096;
constexpr int kRangeSize = 1000;
constexpr int kRanges = 65;  // starts 0 to 64000: SyncId - 1000000 stays within a u16
// A message the service sent a client this recently may not have reached it
// when it wrote: a write then may have crossed it.
constexpr int64_t kCrossingMs = 1000;
constexpr size_t kMaxWritesLogged = 4096;

const char* store_name(uint8_t id) {
  return id == 6 ? "a global" : id == 12 ? "a player store value" : "a game store value";
}

// Notes a write of the key by the login and tells whether it may have crossed
// another: another player wrote the key within kCrossingMs, or it held a value
// that the writer was sent at a login that recent and this is its first write.
// Each key noted costs an entry of the budget.
bool crossed(LocalService& s, WriteLog& writes, const std::string& key, bool existed, const Connection& c) {
  const int64_t now = s.now_ms();
  const int64_t recent = now - kCrossingMs;
  const uint64_t h = std::hash<std::string>{}(key);
  auto it = writes.find(h);
  if (it == writes.end()) {
    if (writes.size() >= kMaxWritesLogged) {
      const size_t gone = std::erase_if(
          writes, [&](const auto& w) { return std::max(w.second.at_ms, w.second.other_at_ms) <= recent; });
      s.budget.credit(Held::kValues, gone * kEntryCost);
    }
    // Not noted: sent back to be sure.
    if (writes.size() >= kMaxWritesLogged || !s.budget.fits(kEntryCost, s.limits.stored_budget_bytes()))
      return true;
    s.budget.charge(Held::kValues, kEntryCost);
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

// What the service holds for a key of a store (of the family: 1 globals, 2 a
// player store, 3 the game store) now, back to the writer; a key it does not
// hold as a delete (globals have none).
void send_back(LocalService& s, Connection& c, const ValueMap* map, int family, const std::string& key) {
  constexpr uint8_t kWrite[] = {0, 6, 12, 14}, kDelete[] = {0, 0, 17, 18};
  plat::Buffer body;
  auto it = map ? map->find(key) : ValueMap::const_iterator{};
  if (map && it != map->end()) {
    c.caches.XServer_writevariable(body, c.out, family, key, it->second, kRelayPrecision);
    s.send(c, kWrite[family], body);
  } else if (kDelete[family] != 0) {
    wire::XServer_writestring(body, key);
    s.send(c, kDelete[family], body);
  }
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

bool LocalService::keep_value(Connection& c, ValueStore& store, SharedGame* game, const std::string& what,
                              const std::string& key, const plat::Value& v) {
  const size_t bytes = value_bytes(key, v);
  auto it = store.values.find(key);
  const bool added = it == store.values.end();
  const size_t old = added ? 0 : value_bytes(key, it->second);
  const size_t game_values = game ? game->globals.values.size() + game->store.values.size() : 0;
  const size_t game_bytes = game ? game->globals.bytes + game->store.bytes : 0;
  auto over = [](const char* of, size_t n, const char* unit, size_t limit) {
    return std::string(of) + " would hold " + std::to_string(n) + " " + unit + ", the limit is " +
           std::to_string(limit);
  };
  std::string why, full;
  if (key.size() > limits.max_key_bytes) {
    why = "its key is " + std::to_string(key.size()) + " bytes, the limit is " +
          std::to_string(limits.max_key_bytes);
    full = "its key is longer than " + std::to_string(limits.max_key_bytes) + " bytes";
  } else if (bytes > limits.max_value_bytes) {
    why = "its key and value are " + std::to_string(bytes) + " bytes, the limit is " +
          std::to_string(limits.max_value_bytes);
    full = "it is longer than " + std::to_string(limits.max_value_bytes) + " bytes";
  } else if (added && store.values.size() >= limits.max_store_values) {
    why = over("the store", store.values.size() + 1, "values", limits.max_store_values);
  } else if (store.bytes - old + bytes > limits.max_store_bytes) {
    why = over("the store", store.bytes - old + bytes, "bytes", limits.max_store_bytes);
  } else if (game && added && game_values >= limits.max_game_values) {
    why = over("the game", game_values + 1, "values", limits.max_game_values);
  } else if (game && game_bytes - old + bytes > limits.max_game_bytes) {
    why = over("the game", game_bytes - old + bytes, "bytes", limits.max_game_bytes);
  }
  if (!why.empty()) {
    refuse(c, what, why,
           "A value was not kept: " + (full.empty() ? std::string("the store is full") : full) + ".");
    return false;
  }
  const size_t more = bytes + (added ? kEntryCost : 0);
  if (more > old && !fits_budget(c, more - old, what, "A value was not kept: the service is full."))
    return false;
  budget.credit(Held::kValues, old);
  budget.charge(Held::kValues, more);
  store.bytes = store.bytes - old + bytes;
  store.values[key] = v;
  return true;
}

void LocalService::erase_value(ValueStore& store, const std::string& key) {
  auto it = store.values.find(key);
  if (it == store.values.end()) return;
  const size_t bytes = value_bytes(key, it->second);
  budget.credit(Held::kValues, entry_cost(bytes));
  store.bytes -= bytes;
  store.values.erase(it);
}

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
  // A logged-in player's game has had its record since the first login to it (shared_login).
  auto found = shared.games.find(game_id);
  if (found == shared.games.end()) return true;
  SharedGame& game = found->second;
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
        ValueStore* mine = player_store(c);
        if (!mine || !keep_value(c, *mine, nullptr, store_name(id), v.name, v.value))
          send_back(*this, c, mine ? &mine->values : nullptr, family, v.name);
        return true;
      }
      ValueStore& store = id == 6 ? game.globals : game.store;
      const bool existed = store.values.count(v.name) > 0;
      // A value that is not kept is not relayed either: the others would hold what a newcomer never hears.
      if (!keep_value(c, store, &game, store_name(id), v.name, v.value)) {
        send_back(*this, c, &store.values, family, v.name);
        return true;
      }
      relay_variable(family, v);
      if (crossed(*this, id == 6 ? game.global_writes : game.store_writes, v.name, existed, c))
        send_back(*this, c, &store.values, family, v.name);
      return true;
    }
    case 17:
    case 18: {
      const std::string key = wire::XServer_readstring(p);
      if (p.failed()) return true;
      if (id == 17) {
        if (auto it = shared.players.find(c.name); it != shared.players.end()) erase_value(it->second, key);
        return true;
      }
      const bool existed = game.store.values.count(key) > 0;
      erase_value(game.store, key);
      relay_key(key);
      if (crossed(*this, game.store_writes, key, existed, c)) send_back(*this, c, &game.store.values, 3, key);
      return true;
    }
    case 9:
    case 61:
    case 62:
    case 63: {
      const uint32_t sid = p.read_u16();
      if (p.failed() || (id != 63 && !owned(sid))) return true;
      if (id == 9) {
        if (game.instance_owner.erase(sid)) budget.credit(Held::kInstances, kEntryCost);
        plat::Buffer body;
        body.write_u16(sid);
        to_peers(body);
      } else if (id == 61) {
        const wire::VariableRecord v = c.caches.read_variable(p, 5);
        if (p.failed() || !key_fits(c, v.name, "an instance variable")) return true;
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
      for (const wire::VariableRecord& v : vars)
        if (!key_fits(c, v.name, "an instance sync")) return true;
      if (!once && !game.instance_owner.count(sid)) {
        // An instance the service cannot keep track of would outlive its owner's login.
        if (game.instance_owner.size() >= kMaxKept) {
          log("dropped message " + std::to_string(id) + " from connection " + std::to_string(c.id) +
              ": its game has " + std::to_string(kMaxKept) + " synchronised instances");
          return true;
        }
        if (!fits_budget(c, kEntryCost, "an instance sync")) return true;
        budget.charge(Held::kInstances, kEntryCost);
      }
      if (!once) game.instance_owner[sid] = c.player_id;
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

bool LocalService::has_free_range(double game) {
  auto it = shared.games.find(game);
  return it == shared.games.end() || free_range(it->second) >= 0;
}

ValueStore* LocalService::player_store(Connection& c) {
  auto it = shared.players.find(c.name);
  if (it != shared.players.end()) return &it->second;
  if (!fits_budget(c, entry_cost(c.name.size()), "a player store",
                   "A value was not kept: the service is full."))
    return nullptr;
  budget.charge(Held::kValues, entry_cost(c.name.size()));
  return &shared.players.emplace(c.name, ValueStore{}).first->second;
}

void LocalService::shared_login(Connection& c) {
  // A game's first login makes its record; the login checked that it fits the budget (login_cost).
  auto [made, first_of_game] = shared.games.try_emplace(c.request.game_id);
  if (first_of_game) budget.charge(Held::kValues, kGameCost);
  SharedGame& game = made->second;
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
  // A name's first login makes its count; the login checked that it fits the budget.
  auto [logins, first] = shared.logins.try_emplace(c.name, 0);
  if (first) budget.charge(Held::kUsers, entry_cost(c.name.size()));
  limits.write_u32(++logins->second);
  send(c, 35, limits);

  auto send_all = [&](const ValueStore& store, int family, uint8_t id) {
    for (const auto& [name, value] : store.values) {
      plat::Buffer body;
      c.caches.XServer_writevariable(body, c.out, family, name, value, kRelayPrecision);
      send(c, id, body);
    }
  };
  send_all(game.globals, 1, 6);
  send_all(game.store, 3, 14);
  apply_early_store(c);
  if (auto own = shared.players.find(c.name); own != shared.players.end()) send_all(own->second, 2, 12);
}

// The leaver's instances are destroyed for the others before its range is free.
void LocalService::shared_logout(Connection& c) {
  if (auto found = shared.games.find(c.request.game_id); found != shared.games.end()) {
    SharedGame& game = found->second;
    for (auto it = game.instance_owner.begin(); it != game.instance_owner.end();) {
      if (it->second != c.player_id) {
        ++it;
        continue;
      }
      plat::Buffer body;
      body.write_u16(it->first);
      for_game(c.request.game_id, &c, [&](Connection& o) { send(o, 9, body); });
      it = game.instance_owner.erase(it);
      budget.credit(Held::kInstances, kEntryCost);
    }
    if (c.shared.range_start >= 0) game.ranges.erase(c.shared.range_start / kRangeSize);
  }
  c.shared.range_start = -1;
  if (!c.guest) return;
  if (auto logins = shared.logins.find(c.name); logins != shared.logins.end()) {
    budget.credit(Held::kUsers, entry_cost(c.name.size()));
    shared.logins.erase(logins);
  }
  auto own = shared.players.find(c.name);
  if (own == shared.players.end()) return;
  while (!own->second.values.empty()) erase_value(own->second, own->second.values.begin()->first);
  budget.credit(Held::kValues, entry_cost(c.name.size()));
  shared.players.erase(own);
}

}  // namespace kiv::local
