// Server globals, the game and player stores, and synchronised instances.
// Globals and the game store belong to the game and are relayed to its other
// players; a player store belongs to the account and comes back at its next
// login (a guest's is dropped at logout). Every instance message goes on to
// the game's other players, its values re-encoded in each receiver's caches.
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

void keep(ValueMap& map, const std::string& key, const plat::Value& v) {
  if (map.size() < kMaxKept || map.count(key)) map[key] = v;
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
  if (!c.logged_in) return true;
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
      keep(id == 6 ? game.globals : game.store, v.name, v.value);
      relay_variable(family, v);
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
      game.store.erase(key);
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
      if (p.failed()) return true;
      if (!once && (game.instance_owner.size() < kMaxKept || game.instance_owner.count(sid)))
        game.instance_owner[sid] = c.player_id;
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
  limits.write_u32(++shared.logins[c.name]);
  send(c, 35, limits);

  const SharedGame& game = shared.games[c.request.game_id];
  auto send_all = [&](const ValueMap& map, int family, uint8_t id) {
    for (const auto& [name, value] : map) {
      plat::Buffer body;
      c.caches.XServer_writevariable(body, c.out, family, name, value, kRelayPrecision);
      send(c, id, body);
    }
  };
  send_all(game.globals, 1, 6);
  send_all(game.store, 3, 14);
  send_all(shared.players[c.name], 2, 12);
}

void LocalService::shared_logout(Connection& c) {
  c.shared.range_start = -1;
  if (c.guest) shared.players.erase(c.name);
}

}  // namespace kiv::local
