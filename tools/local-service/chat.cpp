// The chat relay: a line (message 10) goes to every other logged-in player
// with the sender's PlayerIndex and colour; after message 11 with 1 the
// sender's lines reach only the players of its team (its "team" variable).
#include "client/wire/values.h"
#include "tools/local-service/service.h"

namespace kiv::local {

namespace {

double team_of(const Connection& c) {
  auto it = c.vars.find("team");
  return it == c.vars.end() ? 0 : it->second.number();
}

}  // namespace

bool LocalService::chat_reaches(const Connection& from, const Connection& to) const {
  if (&from == &to || !to.accepted || !to.logged_in) return false;
  return !from.chat_team_only || team_of(from) == team_of(to);
}

void LocalService::set_chat_mode(Connection& c, plat::Buffer& p) {
  const uint32_t team_only = p.read_u8();
  if (!p.failed()) c.chat_team_only = team_only != 0;
}

void LocalService::relay_chat(Connection& from, plat::Buffer& p) {
  const uint32_t colour = p.read_u32();
  const std::string text = wire::XServer_readstring(p);
  // A line from a connection without a login has no sender to show.
  if (p.failed() || !from.logged_in) return;
  for (auto& [id, to] : conns_) {
    if (!chat_reaches(from, to)) continue;
    plat::Buffer body;
    to.caches.XKiv_cache_player_write(body, to.out, from.player_id);
    body.write_u32(colour);  // the client reads it as s32: the same four bytes
    wire::XServer_writestring(body, text);
    send(to, 10, body);
  }
}

}  // namespace kiv::local
