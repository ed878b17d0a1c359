#pragma once
// A POSIX TCP client socket: connect with a time-out, then non-blocking.
// Sends never raise SIGPIPE.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Resolves a host name to a dotted IPv4 address; "" when it cannot.
std::string resolve_host(const std::string& host);

class TcpSocket {
 public:
  TcpSocket() = default;
  ~TcpSocket() { close(); }
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;
  TcpSocket(TcpSocket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  TcpSocket& operator=(TcpSocket&& o) noexcept;

  // Adopts a connected descriptor (servers); it is made non-blocking.
  explicit TcpSocket(int fd);

  // Connects to a dotted address or a host name; waits at most timeout_ms.
  // Returns 0 on success, a negative number on failure.
  int connect(const std::string& host, int port, int timeout_ms);
  // Sends up to n bytes: the count sent (0 when it would block), -1 on error.
  long send(const uint8_t* data, size_t n);
  // Reads what is available: >0 bytes read, 0 nothing now, -1 closed by peer
  // or error.
  long recv(std::vector<uint8_t>& out, size_t max = 65536);
  // The same into n bytes at `to` (nothing is resized or cleared first).
  long recv(uint8_t* to, size_t n);
  void close();
  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// A listening loopback socket for servers and tests. Its queue is as deep as
// the system allows, so a burst of clients waits to be accepted instead of
// being refused.
class TcpListener {
 public:
  ~TcpListener() { close(); }
  // Listens on 127.0.0.1:port (0 picks a free port). Returns false on failure.
  bool listen(int port, const std::string& address = "127.0.0.1");
  int port() const { return port_; }
  int fd() const { return fd_; }
  // A connection waiting to be accepted, or an unopened socket.
  TcpSocket accept();
  void close();

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace plat
