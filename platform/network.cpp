/*
 * Hands out socket numbers and turns received bytes and closed connections into events tagged with
 * the owner given at creation. A new entry is unconnected, and poll skips it until connect has
 * returned 0.
 */
#include "platform/network.h"

namespace plat {

int Network::create_socket(int owner_instance) {
  int id = next_++;
  sockets_[id].owner = owner_instance;
  return id;
}

int Network::connect(int sock, const std::string& host, int port) {
  auto it = sockets_.find(sock);
  if (it == sockets_.end()) return -1;
  int r = it->second.sock.connect(host, port, timeout_ms_);
  it->second.connected = r == 0;
  return r;
}

long Network::send(int sock, const uint8_t* data, size_t n) {
  auto it = sockets_.find(sock);
  if (it == sockets_.end() || !it->second.sock.open()) return -1;
  return it->second.sock.send(data, n);
}

void Network::destroy(int sock) { sockets_.erase(sock); }

int Network::owner(int sock) const {
  auto it = sockets_.find(sock);
  return it == sockets_.end() ? -1 : it->second.owner;
}

std::vector<Network::Pending> Network::poll(size_t max_bytes_per_socket) {
  std::vector<Pending> out;
  for (auto& [id, e] : sockets_) {
    if (!e.connected || !e.sock.open()) continue;
    std::vector<uint8_t> bytes;
    bool closed = false;
    while (bytes.size() < max_bytes_per_socket) {
      long r = e.sock.recv(bytes, 65536);
      // Nothing more for now, and the socket stays in use; a negative result ends it, but bytes
      // gathered before that are still delivered.
      if (r == 0) break;
      if (r < 0) {
        closed = true;
        break;
      }
    }
    if (!bytes.empty()) {
      auto b = std::make_shared<Buffer>(bytes.size());
      b->write_bytes(bytes.data(), bytes.size());
      out.push_back({e.owner, network_type_data, id, std::move(b)});
    }
    // Queued after the data, so the owner sees the last bytes before the disconnect. The entry
    // stays in the map until destroy.
    if (closed) {
      e.connected = false;
      e.sock.close();
      out.push_back({e.owner, network_type_disconnect, id, nullptr});
    }
  }
  return out;
}

}  // namespace plat
