// The connection: connecting with the ConnectionRequest, framing bodies into
// the outgoing stream, the flush and the collection of received bytes.
#include <algorithm>
#include <cstring>

#include "client/client.h"

namespace kiv {

int Client::XServer_network_init() { return io.create(); }

void Client::kiv_connect() {
  if (conn.connecting || kiv_info_isconnected()) return;
  const std::string& host = settings.host;
  std::string address;
  for (const std::string& form : {host, "http://" + host, "www." + host, "http://www." + host}) {
    address = io.resolve(form);
    if (!address.empty() && address != "0.0.0.0") break;
    address.clear();
  }
  if (address.empty()) {
    conn.connecting = conn.connected = false;
    return;
  }
  // Every attempt after the first takes a fresh socket, so nothing of a
  // broken connection can reach the new one.
  if (conn.socket_used) {
    io.destroy(conn.socket);
    conn.socket = XServer_network_init();
  }
  conn.socket_used = true;
  io.set_timeout(2500);
  if (io.connect(conn.socket, address, settings.port) < 0) {
    io.destroy(conn.socket);
    conn.socket = XServer_network_init();
    if (io.connect(conn.socket, address, settings.fallback_port) < 0) {
      conn.connecting = conn.connected = false;
      debug_log("Socket failed to connect to server!");
      return;
    }
  }
  start_connection();
}

void Client::XServer_connectdebug() {
  if (options.debugging) debug_log("Connecting.");
  if (conn.connecting || conn.connected) return;
  if (options.debugging) debug_log("Connecting..");
  if (conn.socket_used) {
    io.destroy(conn.socket);
    conn.socket = XServer_network_init();
  }
  conn.socket_used = true;
  if (io.connect(conn.socket, "127.0.0.1", settings.port) < 0) {
    conn.connecting = conn.connected = false;
    debug_log("Socket failed to connect to debug server!");
    return;
  }
  if (options.debugging) debug_log("Sending connection request");
  start_connection();
}

// A new connection starts clean: the ConnectionRequest is its first frame,
// nothing unparsed of an old connection is kept, the caches start afresh, the
// service has not seen a login on it yet and no player of an old connection
// is left (a restarted service hands out the same PlayerIds again), nor any
// open or lock of a data block.
void Client::start_connection() {
  destroy_other_avatars();
  clear_players();
  blocks.end_connection();
  conn.connecting = true;
  conn.loss_reported = false;
  conn.loggedin = false;
  conn.send_buffer.seek(0);
  conn.in.reset();
  conn.caches.reset();
  debug_log("Sending connection request");
  wire::ConnectionRequest request;
  request.version = status.kiv_version;
  request.game_id = settings.game_id;
  request.edition = settings.edition;
  wire::send_connection_request(conn.send_buffer, request);
}

void Client::XServer_send(int id) {
  if (!wire::send_frame(conn.send_buffer, static_cast<uint8_t>(id), conn.b))
    debug_log("Message " + plat::number_text(id) + " is too long to send");
}

void Client::XServer_sendspecial(int id) {
  if (!wire::send_special_frame(conn.send_buffer, static_cast<uint8_t>(id), conn.b))
    debug_log("Message " + plat::number_text(id) + " is too long to send");
}

// The connection is gone: report it once, and drop what was waiting for it
// (a new connection starts with its own ConnectionRequest), the players it
// told of, as a logout does, and the opens and locks of the data blocks.
void Client::lose_connection() {
  conn.connected = false;
  conn.connecting = false;
  conn.send_buffer.seek(0);
  destroy_other_avatars();
  clear_players();
  blocks.end_connection();
  if (conn.loss_reported) return;
  conn.loss_reported = true;
  XServer_disconnected();
}

int Client::XServer_flush() {
  plat::Buffer& out = conn.send_buffer;
  const size_t size = out.tell();
  if (size == 0) return 1;
  size_t sent = 0;
  while (sent < size) {
    const long r = io.send(conn.socket, out.data() + sent, size - sent);
    if (r < 0) {
      lose_connection();
      return 0;
    }
    if (r == 0) break;  // the socket takes nothing now: keep the rest for the next flush
    sent += std::min(static_cast<size_t>(r), size - sent);
    if (sent < size) debug_log(plat::number_text(static_cast<double>(size - sent)) + " bytes left");
  }
  if (sent < size) std::memmove(out.data(), out.data() + sent, size - sent);
  out.seek(size - sent);
  return 1;
}

void Client::kiv_network(const plat::NetEvent& event) {
  if (event.socket != conn.socket || conn.socket < 0) return;
  if (event.kind == plat::network_type_disconnect) {
    // The peer closed the socket: the connection is broken now, not at the
    // next send that happens to fail.
    if (conn.connected || conn.connecting) lose_connection();
    return;
  }
  if (event.kind != plat::network_type_data || !event.buffer) return;
  conn.connected = true;
  conn.connecting = false;
  const size_t n = std::min(event.size, event.buffer->size());
  wire::receive_bytes(conn.in, event.buffer->data(), n);
}

}  // namespace kiv
