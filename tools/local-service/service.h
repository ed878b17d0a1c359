#pragma once
// The loopback service: a single-threaded stand-in for the online service on
// 127.0.0.1. It accepts any number of clients, answers the ConnectionRequest,
// runs the ping exchange and keeps what each connection sent, so tests (and a
// person trying two games side by side) have a real peer. poll() does all the
// work; call it between client frames.
//
// To teach it a message: add a case to LocalService::handle (one switch over
// the MessageId, with the per-connection record at hand).
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "client/wire/caches.h"
#include "client/wire/framing.h"
#include "platform/buffer.h"
#include "platform/socket.h"

namespace kiv::local {

struct ReceivedFrame {
  uint8_t id = 0;
  std::vector<uint8_t> payload;  // the bytes after the MessageId
};

// One client connection.
struct Connection {
  int id = 0;
  plat::TcpSocket socket;
  wire::ReceiveBuffers in;  // frames as a client writes them; the first has a u16 length
  plat::Buffer out;         // frames waiting to be sent, from 0 to out.tell()
  wire::WireCaches caches;  // the client's definitions, and ours towards it
  bool accepted = false;    // its ConnectionRequest arrived and was answered
  wire::ConnectionRequest request;
  std::vector<ReceivedFrame> received;  // every frame after the ConnectionRequest, in order
  int64_t ping_sent_ms = -1;            // when the unanswered ping left; -1 none
  int64_t last_ping_ms = 0;             // when the last ping left
  int64_t ping_ms = 0;                  // the last measured round trip
  int pings_answered = 0;
};

class LocalService {
 public:
  // Time in milliseconds; tests may drive it by hand.
  std::function<int64_t()> now_ms;
  // Pings leave this often per connection; 0 turns them off.
  int64_t ping_interval_ms = 1000;

  LocalService();
  // Listens on 127.0.0.1:port (0 picks a free port). False when it cannot.
  bool listen(int port = 25500);
  int port() const { return listener_.port(); }

  // Accepts waiting clients, reads and handles what arrived, sends pings when
  // due and sends what is waiting.
  void poll();

  // Test API.
  std::vector<int> connections() const;
  Connection* connection(int id);
  // Frames a message towards a connection; it leaves at the next poll.
  void send(int id, uint8_t message, const plat::Buffer& body);
  void send(int id, uint8_t message);
  // What a connection sent (empty for an unknown one).
  const std::vector<ReceivedFrame>& received(int id) const;
  // Sends a ping now (message 100, or 101 above 765 ms).
  void ping(int id);
  // Closes a connection from the service side.
  void close(int id);

 private:
  void accept_new();
  bool read(Connection& c);
  void handle(Connection& c, uint8_t id, plat::Buffer& payload, size_t end);
  bool flush(Connection& c);

  plat::TcpListener listener_;
  std::map<int, Connection> conns_;
  int next_id_ = 1;
};

}  // namespace kiv::local
