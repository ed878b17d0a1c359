// Peer messages: the values of one message collect in sixteen slots and leave
// with it; every send starts the next message empty. Received messages reach
// the game through the per-frame driver (client/client_actions.cpp).
#include "client/client.h"
#include "client/services/wire_int.h"
#include "client/wire/values.h"

namespace kiv {

namespace {

constexpr uint8_t kPeerMessage = 22;
constexpr double kValuePrecision = 0.00001;
constexpr double kIdLimit = 18446744073709551616.0;  // 2^64

}  // namespace

// A player the client holds keeps its exact 64-bit id (its number may be
// rounded above 2^53); any other number is taken as it stands.
wire::PlayerId Client::player_id_of(double player) {
  if (const PlayerRecord* p = find_player(player)) return p->id;
  if (!(player >= 0 && player < kIdLimit)) return 0;
  return static_cast<wire::PlayerId>(player);
}

void Client::kiv_p2p_send(double message, double target, const std::vector<plat::Value>& values) {
  XServer_verify();
  // The count travels in a byte but the slots are sixteen: a longer message
  // would lose values, so none of it is sent.
  if (values.size() > static_cast<size_t>(kP2pSlots)) {
    XServer_error("kiv_p2p_send: A peer message carries at most 16 values.");
    return;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i].is_number())
      XServer_p2p_set_real(static_cast<int>(i), values[i].raw_number());
    else
      XServer_p2p_set_string(static_cast<int>(i), values[i].raw_text());
  }
  XServer_p2p_send(message, target);
}

void Client::XServer_p2p_set_real(int i, double v) {
  if (i < 0 || i >= kP2pSlots) return;
  sessions.p2p_argument[static_cast<size_t>(i)] = v;
  if (sessions.p2p_argument_count < i + 1) sessions.p2p_argument_count = i + 1;
}

void Client::XServer_p2p_set_string(int i, const std::string& v) {
  if (i < 0 || i >= kP2pSlots) return;
  sessions.p2p_argument[static_cast<size_t>(i)] = v;
  if (sessions.p2p_argument_count < i + 1) sessions.p2p_argument_count = i + 1;
}

void Client::XServer_p2p_send(double message, double target) {
  XServer_preparesend();
  conn.caches.XKiv_cache_player_write(conn.b, conn.send_buffer, player_id_of(target));
  conn.b.write_u8(wire_int(message));
  conn.b.write_u8(static_cast<uint32_t>(sessions.p2p_argument_count));
  for (int i = 0; i < sessions.p2p_argument_count; ++i)
    wire::XKiv_ve_writeValue(conn.b, sessions.p2p_argument[static_cast<size_t>(i)], kValuePrecision);
  XServer_send(kPeerMessage);
  sessions.p2p_argument_count = 0;
}

}  // namespace kiv
