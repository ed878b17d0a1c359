// Relaying between the logged-in players: a player's own variables (message
// 3) go to every other player re-encoded in the receiver's caches; its
// positions (Compact4D) go on byte for byte behind its PlayerIndex. The
// service keeps the last of each, so a player who logs in later is told them.
#include "tools/local-service/relay.h"

#include "client/sync/position_codec.h"
#include "tools/local-service/service.h"

namespace kiv::local {

namespace {

// More names than this from one player are relayed but no longer kept.
constexpr size_t kMaxKeptVariables = 4096;

}  // namespace

void LocalService::relay_variable(Connection& c, plat::Buffer& p) {
  if (!c.logged_in) return;
  const wire::VariableRecord v = c.caches.read_variable(p, 0);
  if (p.failed()) return;
  if (c.vars.size() < kMaxKeptVariables || c.vars.count(v.name)) c.vars[v.name] = v.value;
  for (Connection* o : players()) {
    if (o == &c) continue;
    plat::Buffer body;
    o->caches.XKiv_cache_player_write(body, o->out, c.player_id);
    o->caches.XServer_writevariable(body, o->out, 0, v.name, v.value, kRelayPrecision);
    send(o->id, 3, body);
  }
}

void LocalService::relay_position(Connection& c, uint8_t id, plat::Buffer& p, size_t end) {
  if (!c.logged_in) return;
  const size_t start = p.tell();
  sync::Position4D pos{c.x, c.y, c.speed, c.direction};
  if (!sync::read_compact4d(p, end, id - sync::kCompact4DBase, pos)) return;
  c.x = pos.x;
  c.y = pos.y;
  c.speed = pos.speed;
  c.direction = pos.direction;
  for (Connection* o : players()) {
    if (o == &c) continue;
    plat::Buffer body;
    o->caches.XKiv_cache_player_write(body, o->out, c.player_id);
    body.write_bytes(p.data() + start, end - start);
    send(o->id, id, body);
  }
}

}  // namespace kiv::local
