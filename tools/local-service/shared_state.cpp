// Server globals, the game and player stores, and synchronised instances.
// Globals and the game store belong to the game and are relayed to its other
// players; a player store belongs to the account and comes back at its next
// login (a guest's is dropped at logout). Each store keeps its values within
// the caps (a value's bytes, values and bytes per store and per game) and the
// memory budget; a refused value is neither kept nor relayed, and its writer
// is told why (message 16). Every instance message goes on to the game's
// other players, its values re-encoded in each receiver's caches.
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

const char* store_name(uint8_t id) {
  return id == 6 ? "a global" : id == 12 ? "a player store value" : "a game store value";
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
  if (!c.logged_in) return true;
  const double game_id = c.request.game_id;
  // The game's record is made by the first value or instance kept in it.
  auto game_record = [&]() -> SharedGame* {
    auto it = shared.games.find(game_id);
    if (it != shared.games.end()) return &it->second;
    if (!fits_budget(c, kGameCost, std::string(store_name(id)) + " of a new game")) return nullptr;
    budget.charge(Held::kValues, kGameCost);
    return &shared.games[game_id];
  };
  auto found = shared.games.find(game_id);
  SharedGame* existing = found == shared.games.end() ? nullptr : &found->second;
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

  switch (id) {
    case 6:
    case 12:
    case 14: {
      const int family = id == 6 ? 1 : id == 12 ? 2 : 3;
      const wire::VariableRecord v = c.caches.read_variable(p, family);
      if (p.failed()) return true;
      if (id == 12) {
        auto it = shared.players.find(c.name);
        if (it == shared.players.end()) {
          if (!fits_budget(c, entry_cost(c.name.size()), store_name(id))) return true;
          budget.charge(Held::kValues, entry_cost(c.name.size()));
          it = shared.players.emplace(c.name, ValueStore{}).first;
        }
        keep_value(c, it->second, nullptr, store_name(id), v.name, v.value);
        return true;
      }
      SharedGame* game = game_record();
      // A value that is not kept is not relayed either: the others would hold what a newcomer never hears.
      if (!game ||
          !keep_value(c, id == 6 ? game->globals : game->store, game, store_name(id), v.name, v.value))
        return true;
      relay_variable(family, v);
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
      if (existing) erase_value(existing->store, key);
      relay_key(key);
      return true;
    }
    case 9:
    case 61:
    case 62:
    case 63: {
      const uint32_t sid = p.read_u16();
      if (p.failed()) return true;
      if (id == 9) {
        if (existing && existing->instance_owner.erase(sid)) budget.credit(Held::kInstances, kEntryCost);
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
        if (!existing) return true;
        auto it = existing->instance_owner.find(sid);
        if (it == existing->instance_owner.end()) return true;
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
      if (p.failed()) return true;
      for (const wire::VariableRecord& v : vars)
        if (!key_fits(c, v.name, "an instance sync")) return true;
      if (!once) {
        SharedGame* game = game_record();
        if (game && game->instance_owner.count(sid)) {
          game->instance_owner[sid] = c.player_id;
        } else if (game && game->instance_owner.size() < kMaxKept &&
                   fits_budget(c, kEntryCost, "an instance owner")) {
          budget.charge(Held::kInstances, kEntryCost);
          game->instance_owner[sid] = c.player_id;
        }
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

void LocalService::shared_login(Connection& c) {
  // The lowest range no other login holds.
  std::vector<bool> used(kRanges, false);
  for (Connection* o : players())
    if (o != &c && o->shared.range_start >= 0) used[o->shared.range_start / kRangeSize] = true;
  int range = 0;
  while (range < kRanges - 1 && used[range]) ++range;
  c.shared.range_start = range * kRangeSize;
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
  if (auto game = shared.games.find(c.request.game_id); game != shared.games.end()) {
    send_all(game->second.globals, 1, 6);
    send_all(game->second.store, 3, 14);
  }
  if (auto own = shared.players.find(c.name); own != shared.players.end()) send_all(own->second, 2, 12);
}

void LocalService::shared_logout(Connection& c) {
  c.shared.range_start = -1;
  auto own = shared.players.find(c.name);
  if (!c.guest || own == shared.players.end()) return;
  while (!own->second.values.empty()) erase_value(own->second, own->second.values.begin()->first);
  budget.credit(Held::kValues, entry_cost(c.name.size()));
  shared.players.erase(own);
}

}  // namespace kiv::local
