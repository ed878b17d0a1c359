// Relaying between the logged-in players: a player's own variables (message
// 3) go to every other player re-encoded in the receiver's caches; its
// positions (Compact4D) go on byte for byte behind its PlayerIndex, except to
// a slow receiver, which gets the latest position of each player once it has
// caught up. The service keeps the last of each (the variables within their
// caps, accounts.cpp), so a player who logs in later is told them.
//
// The positions of one wake-up are relayed together, receiver by receiver:
// each receiver's caches and output are then written once for all of them,
// not once per sender, which is most of the work with many players.
//
// What any message of a sender makes the service queue for the others is
// counted here too, and a sender past its share of relayed bytes a second is
// not heard until its share has drained: a client flooding another cannot
// get it dropped for the bytes waiting for it.
#include "tools/local-service/relay.h"

#include <algorithm>

#include "client/sync/position_codec.h"
#include "client/wire/framing.h"
#include "tools/local-service/service.h"

namespace kiv::local {

namespace {

constexpr uint8_t kVariable = 3;
constexpr uint8_t kPingAnswer = 100, kLogout = 255;
// A batch of positions goes out at this size at the latest, so the bytes a
// sender relays are counted (and capped) while it still sends.
constexpr size_t kBatchedPositions = 256;

}  // namespace

// The definitions keep the caches of both sides in step, the ping answer its
// round trip and the logout the login; none relays anything.
bool LocalService::throttled(Connection& c, uint8_t id, int64_t now) {
  if (wire::is_definition(id) || id == kPingAnswer || id == kLogout) return false;
  RelayMeter& m = c.relay;
  const double cap = static_cast<double>(limits.max_relay_bytes_per_second);
  if (now > m.drained_ms) {
    m.level = std::max(0.0, m.level - cap * static_cast<double>(now - m.drained_ms) / 1000);
    m.drained_ms = now;
  }
  if (m.level < cap) return false;
  if (m.logged_ms < 0 || now - m.logged_ms >= 1000) {
    m.logged_ms = now;
    log("dropped messages of connection " + std::to_string(c.id) + ": it relays more than " +
        std::to_string(limits.max_relay_bytes_per_second) + " bytes a second");
  }
  return true;
}

void LocalService::relay_variable(Connection& c, plat::Buffer& p) {
  if (!c.logged_in) return;
  const wire::VariableRecord v = c.caches.read_variable(p, 0);
  if (p.failed() || !key_fits(c, v.name, "a variable")) return;
  keep_player_variable(c, v.name, v.value);
  for (Connection* o : players_) {
    if (o == &c || o->dropped) continue;
    scratch_.seek(0);
    o->caches.XKiv_cache_player_write(scratch_, o->out, c.player_id);
    o->caches.XServer_writevariable(scratch_, o->out, 0, v.name, v.value, kRelayPrecision);
    send(*o, kVariable, scratch_);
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
  PositionBatch& b = positions_;
  b.items.push_back({&c, c.player_id, id, b.bytes.size(), end - start});
  b.bytes.insert(b.bytes.end(), p.data() + start, p.data() + end);
  if (b.items.size() >= kBatchedPositions) relay_positions();
}

void LocalService::relay_positions() {
  PositionBatch& b = positions_;
  if (b.items.empty()) return;
  Connection* const handled = relaying_;
  for (Connection* o : players_) {
    for (const PositionBatch::Item& item : b.items) {
      if (o->dropped) break;
      // A sender that left (or logged in anew) since: its leave went out already.
      if (item.from == o || !item.from->logged_in || item.from->player_id != item.player) continue;
      // Once anything is held for a client, later positions wait too, so none
      // overtakes an older one.
      if (o->held.empty() && o->out.tell() < kSlowReceiverBytes) {
        relaying_ = item.from;
        write_position(*o, item.player, item.id, b.bytes.data() + item.at, item.n);
      } else if (std::find(o->held.begin(), o->held.end(), item.from) == o->held.end()) {
        o->held.push_back(item.from);
        list_for_flush(*o);
      }
    }
  }
  relaying_ = handled;
  b.items.clear();
  b.bytes.clear();
}

void LocalService::write_position(Connection& to, wire::PlayerId from, uint8_t id, const uint8_t* fields,
                                  size_t n) {
  scratch_.seek(0);
  to.caches.XKiv_cache_player_write(scratch_, to.out, from);
  scratch_.write_bytes(fields, n);
  send(to, id, scratch_);
}

void LocalService::release_held(Connection& c) {
  if (c.held.empty() || c.out.tell() >= kSlowReceiverBytes) return;
  // Each as its whole latest position: the fields a dropped position carried
  // are not missed.
  plat::Buffer fields;
  for (const Connection* from : c.held) {
    fields.seek(0);
    const int m =
        sync::XServer_write4d(fields, sync::kChangedAll, from->x, from->y, from->speed, from->direction);
    write_position(c, from->player_id, static_cast<uint8_t>(sync::kCompact4DBase + m), fields.data(),
                   fields.tell());
  }
  c.held.clear();
}

}  // namespace kiv::local
