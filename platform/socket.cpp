/*
 * Wraps IPv4 TCP descriptors for clients and listeners, with -1 standing for one that is not open.
 * connect() resolves the host, starts a non-blocking connect and waits for its outcome with
 * poll(); accept() hands out its connections as the same socket type. From then on sends and reads
 * return at once, with 0 for "try again later" and -1 for a connection that has ended or failed.
 * Neither of them closes the descriptor: that is left to close(), which the destructor calls.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

static void set_nonblocking(int fd) {
  int fl = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, fl | O_NONBLOCK);
}

std::string resolve_host(const std::string& host) {
  if (host.empty()) return "";
  in_addr a{};
  // A dotted address comes back as it stands, without a name lookup.
  if (inet_pton(AF_INET, host.c_str(), &a) == 1) return host;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return "";
  char buf[INET_ADDRSTRLEN] = {0};
  auto* sin = reinterpret_cast<sockaddr_in*>(res->ai_addr);
  inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf);
  freeaddrinfo(res);
  return buf;
}

TcpSocket::TcpSocket(int fd) : fd_(fd) {
  if (fd_ >= 0) set_nonblocking(fd_);
}

TcpSocket& TcpSocket::operator=(TcpSocket&& o) noexcept {
  if (this != &o) {
    // The descriptor held so far is closed first, or it would leak. Setting the source to -1 then
    // leaves one owner, so the descriptor is not closed twice.
    close();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

int TcpSocket::connect(const std::string& host, int port, int timeout_ms) {
  close();
  std::string ip = resolve_host(host);
  if (ip.empty() || port <= 0 || port > 65535) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, ip.c_str(), &addr.sin_addr) != 1) return -1;
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return -1;
  set_nonblocking(fd_);
  int one = 1;
  // Without this, Nagle's algorithm may hold back a small write until earlier data is
  // acknowledged.
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  int r = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // EINPROGRESS is the normal answer of a non-blocking connect. A result of 0 means it is already
  // connected, and the wait below is skipped.
  if (r != 0 && errno != EINPROGRESS) {
    close();
    return -1;
  }
  if (r != 0) {
    pollfd p{fd_, POLLOUT, 0};
    int n = ::poll(&p, 1, timeout_ms < 0 ? -1 : timeout_ms);
    int err = 0;
    socklen_t len = sizeof err;
    // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded. On a
    // time-out n is 0.
    if (n <= 0 || getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      close();
      return -1;
    }
  }
  return 0;
}

long TcpSocket::send(const uint8_t* data, size_t n) {
  if (fd_ < 0) return -1;
  if (n == 0) return 0;
  ssize_t r = ::send(fd_, data, n, MSG_NOSIGNAL);
  if (r < 0) return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
  return static_cast<long>(r);
}

long TcpSocket::recv(std::vector<uint8_t>& out, size_t max) {
  if (fd_ < 0) return -1;
  size_t old = out.size();
  // Grows the buffer so the read lands directly behind the old bytes, then cuts it back to what
  // arrived: 10 bytes held and 5 read leave 15, and a failed read leaves the 10.
  out.resize(old + max);
  const long r = recv(out.data() + old, max);
  out.resize(old + (r > 0 ? static_cast<size_t>(r) : 0));
  return r;
}

long TcpSocket::recv(uint8_t* to, size_t n) {
  if (fd_ < 0) return -1;
  ssize_t r = ::recv(fd_, to, n, 0);
  if (r > 0) return static_cast<long>(r);
  // Zero bytes from the system mean that the peer has finished sending. Passing the 0 on would
  // tell the caller to keep waiting.
  if (r == 0) return -1;
  return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
}

void TcpSocket::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TcpListener::listen(int port, const std::string& address) {
  close();
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  int one = 1;
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1 ||
      ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, SOMAXCONN) != 0) {
    close();
    return false;
  }
  socklen_t len = sizeof addr;
  // With port 0 the system chooses at bind, so the real number is read back for port().
  getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  set_nonblocking(fd_);
  return true;
}

TcpSocket TcpListener::accept() {
  if (fd_ < 0) return TcpSocket();
  // The listener is non-blocking, so an empty queue fails at once and gives an unopened socket.
  int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (c < 0) return TcpSocket();
  int one = 1;
  setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return TcpSocket(c);
}

void TcpListener::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  port_ = 0;
}

}  // namespace plat
