// Relaying between the logged-in players: a player's own variables (message
// 3) go to every other player re-encoded in the receiver's caches; its
// positions (Compact4D) go on byte for byte behind its PlayerIndex. The
// service keeps the last of each, so a player who logs in later is told them.
#include "tools/local-service/relay.h"

#include <algorithm>
#include <cmath>

#include "client/sync/position_codec.h"
#include "tools/local-service/service.h"

namespace kiv::local {

namespace {

// More names than this from one player are relayed but no longer kept.
constexpr size_t kMaxKeptVariables = 4096;

uint32_t read_u24_msb(plat::Buffer& b) {
  const uint32_t hi = b.read_u8(), mid = b.read_u8(), lo = b.read_u8();
  return hi << 16 | mid << 8 | lo;
}

}  // namespace

void write_motion12(plat::Buffer& b, double direction, double speed) {
  auto pack = [](double v) {
    const double r = std::round(v);
    return static_cast<uint32_t>(std::isfinite(r) ? std::clamp(r, 0.0, 4095.0) : 0.0);
  };
  const uint32_t p = pack((speed + 25.6) * 80) << 12 | pack(direction * 11);
  b.write_u8(p >> 16);
  b.write_u8((p >> 8) & 255);
  b.write_u8(p & 255);
}

bool read_compact4d(plat::Buffer& b, size_t end, int m, RelayedPosition& pos) {
  const int xf = (m >> 4) & 3, yf = (m >> 2) & 3, df = m & 3;
  if (xf == 1) pos.x = b.read_u16();
  if (xf == 2) pos.x = b.read_s32();
  if (xf == 3) {
    if (yf == 0) {
      const uint32_t p = read_u24_msb(b);
      pos.x = p % 4096;
      pos.y = (p >> 12) % 4096;
    } else if (yf == 1 || yf == 2) {
      const double k = yf == 2 ? 2 : 1;
      pos.x = b.read_u8() * k;
      pos.y = b.read_u8() * k;
    } else {
      pos.x = pos.y = 0;
    }
  } else {
    if (yf == 1) pos.y = b.read_u16();
    if (yf == 2) pos.y = b.read_s32();
    if (yf == 3) pos.y = b.read_u8() * 2.0;
  }
  if (b.failed()) return false;
  if (b.tell() >= end) return true;
  if (df == 0) pos.direction = b.read_u8() * kiv::sync::kDirectionByteStep;
  if (df == 1) pos.speed = (b.read_u8() - 128) / 8.0;
  if (df == 2) {
    const int v = b.read_u8();
    pos.direction = (v >> 4) * 22.5;
    pos.speed = (v & 15) - 8;
  }
  if (df == 3) {
    const uint32_t p = read_u24_msb(b);
    pos.direction = (p & 4095) / 11.0;
    pos.speed = ((p >> 12) & 4095) / 80.0 - 25.6;
  }
  return !b.failed();
}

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
  RelayedPosition pos{c.x, c.y, c.speed, c.direction};
  if (!read_compact4d(p, end, id - 190, pos)) return;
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
