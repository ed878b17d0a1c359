#pragma once
// The engine's sockets: numbered TCP client sockets whose received bytes are
// collected once per frame and handed to the owning instance as asynchronous
// networking events.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/buffer.h"
#include "platform/socket.h"

namespace plat {

enum NetEventKind { network_type_connect = 1, network_type_disconnect = 2, network_type_data = 3 };

struct NetEvent {
  int kind = network_type_data;
  int socket = -1;
  const Buffer* buffer = nullptr;  // received bytes from offset 0 (data events)
  size_t size = 0;
};

class Network {
 public:
  // A new socket owned by an instance (-1: every instance gets its events).
  int create_socket(int owner_instance);
  bool exists(int sock) const { return sockets_.count(sock) != 0; }
  void set_timeout(int ms) { timeout_ms_ = ms; }
  int timeout() const { return timeout_ms_; }
  // Connects (waiting up to the time-out): 0 success, negative failure.
  int connect(int sock, const std::string& host, int port);
  // Sends raw bytes: count sent (0: would block), negative on error.
  long send(int sock, const uint8_t* data, size_t n);
  void destroy(int sock);
  int owner(int sock) const;

  // Reads every socket and turns what arrived into events (at most
  // `max_bytes_per_socket` per socket per frame, so one peer cannot flood a frame).
  struct Pending {
    int owner;
    int kind;
    int socket;
    std::shared_ptr<Buffer> data;
  };
  std::vector<Pending> poll(size_t max_bytes_per_socket = 1 << 20);

 private:
  struct Entry {
    TcpSocket sock;
    int owner = -1;
    bool connected = false;
  };
  std::map<int, Entry> sockets_;
  int next_ = 0;
  int timeout_ms_ = 2500;
};

}  // namespace plat
