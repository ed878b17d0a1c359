#pragma once
// A client written by hand for tests of the local service: a socket and the
// frames it sends, without the client package's rules in the way.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "client/wire/framing.h"
#include "client/wire/values.h"
#include "platform/buffer.h"
#include "platform/socket.h"

namespace itest {

// A client written by hand: a socket and the frames it sends.
struct RawClient {
  plat::TcpSocket socket;

  explicit RawClient(int port) { EXPECT_EQ(socket.connect("127.0.0.1", port, 1000), 0); }
  // A client whose receive buffer is set before it connects, so its window
  // is small from the start (set later, the kernel may stall the stream).
  RawClient(int port, int receive_buffer) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_GE(fd, 0);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    socket = plat::TcpSocket(fd);  // non-blocking from here, as connect() leaves it
    EXPECT_TRUE(connected);
  }

  void send(const plat::Buffer& stream) {
    for (size_t sent = 0; sent < stream.tell();) {
      const long r = socket.send(stream.data() + sent, stream.tell() - sent);
      ASSERT_GT(r, 0);
      sent += static_cast<size_t>(r);
    }
  }
  void request() {
    plat::Buffer b;
    wire::send_connection_request(b, {});
    send(b);
  }
  void guest_login(const std::string& name) {
    plat::Buffer body, b;
    body.write_u8(0);
    wire::XServer_writestring(body, name);
    wire::send_frame(b, 2, body);
    send(b);
  }
  // True once the service has closed the socket (what it sent is read and dropped).
  bool closed_by_service() {
    std::vector<uint8_t> bytes;
    for (;;) {
      const long r = socket.recv(bytes);
      if (r < 0) return true;
      if (r == 0) return false;
      bytes.clear();
    }
  }
};

}  // namespace itest
