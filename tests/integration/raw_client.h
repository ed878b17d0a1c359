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
  void request(double game_id = wire::kDefaultGameId) {
    plat::Buffer b;
    wire::ConnectionRequest r;
    r.game_id = game_id;
    wire::send_connection_request(b, r);
    send(b);
  }
  void send_frame(uint8_t id, const plat::Buffer& body) {
    plat::Buffer b;
    wire::send_frame(b, id, body);
    send(b);
  }
  void guest_login(const std::string& name) {
    plat::Buffer body, b;
    body.write_u8(0);
    wire::XServer_writestring(body, name);
    wire::send_frame(b, 2, body);
    send(b);
  }
  // Frames one message into a stream.
  static void frame(plat::Buffer& stream, uint8_t id, const plat::Buffer& body = plat::Buffer()) {
    wire::send_frame(stream, id, body);
  }
  wire::ReceiveBuffers in;  // what the service sent, for read_frames
  // Reads what arrived and hands each whole frame to f(id, payload); false
  // once the service has closed the socket.
  template <class F>
  bool read_frames(F f) {
    std::vector<uint8_t> bytes;
    long r = 0;
    while ((r = socket.recv(bytes)) > 0) {
    }
    wire::receive_bytes(in, bytes.data(), bytes.size());
    wire::cut_frames(in, [&](plat::Buffer& b, const wire::Frame& fr) {
      f(fr.id, std::vector<uint8_t>(b.data() + fr.start, b.data() + fr.end));
    });
    return r == 0;
  }
  // Every frame the service sent, in order, as far as read_frames() read them.
  struct Got {
    uint8_t id = 0;
    std::vector<uint8_t> payload;
  };
  std::vector<Got> got;
  // Reads what arrived into `got`; false once the service closed the socket.
  bool read_frames() {
    return read_frames([&](uint8_t id, std::vector<uint8_t> payload) {
      got.push_back({id, std::move(payload)});
    });
  }
  // The payload of the first frame of that id, in a buffer to read; empty when none came.
  plat::Buffer first(uint8_t id) const {
    plat::Buffer b;
    for (const Got& g : got)
      if (g.id == id) {
        b.write_bytes(g.payload.data(), g.payload.size());
        break;
      }
    b.seek(0);
    return b;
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
