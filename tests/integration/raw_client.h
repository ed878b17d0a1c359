#pragma once
// A client written by hand for tests of the local service: a socket and the
// frames it sends, without the client package's rules in the way.
#include <gtest/gtest.h>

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
  // Frames one message into a stream.
  static void frame(plat::Buffer& stream, uint8_t id, const plat::Buffer& body = plat::Buffer()) {
    wire::send_frame(stream, id, body);
  }
  void request(double game_id) {
    wire::ConnectionRequest r;
    r.game_id = game_id;
    plat::Buffer b;
    wire::send_connection_request(b, r);
    send(b);
  }
  // Reads what arrived and hands each whole frame to f(id, payload); false
  // once the service has closed the socket.
  template <class F>
  bool read_frames(F f) {
    std::vector<uint8_t> bytes;
    bool open = true;
    for (;;) {
      const long r = socket.recv(bytes);
      if (r <= 0) {
        open = r == 0;
        break;
      }
    }
    wire::receive_bytes(in, bytes.data(), bytes.size());
    wire::cut_frames(in, [&](plat::Buffer& b, const wire::Frame& fr) {
      f(fr.id, std::vector<uint8_t>(b.data() + b.tell(), b.data() + fr.end));
    });
    return open;
  }
  wire::ReceiveBuffers in;  // what the service sent, for read_frames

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
