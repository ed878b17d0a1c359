// Administration: kick, ban and unban are requests only. The service alone
// decides whether the own player may make them; the client checks nothing.
#include "client/client.h"
#include "client/services/wire_int.h"
#include "client/wire/values.h"

namespace kiv {

namespace {

constexpr uint8_t kKick = 32, kBan = 33, kUnban = 34;

}  // namespace

void Client::kiv_admin_kick(double player, const std::string& reason) {
  XServer_preparesend();
  conn.caches.XKiv_cache_player_write(conn.b, conn.send_buffer, player_id_of(player));
  wire::XServer_writestring(conn.b, reason);
  XServer_send(kKick);
}

void Client::kiv_admin_ban(double player, const std::string& reason, double number) {
  XServer_preparesend();
  conn.caches.XKiv_cache_player_write(conn.b, conn.send_buffer, player_id_of(player));
  wire::XServer_writestring(conn.b, reason);
  conn.b.write_s32(static_cast<int32_t>(wire_int(number)));
  XServer_send(kBan);
}

void Client::kiv_admin_unban(const std::string& name) {
  XServer_preparesend();
  wire::XServer_writestring(conn.b, name);
  XServer_send(kUnban);
}

}  // namespace kiv
