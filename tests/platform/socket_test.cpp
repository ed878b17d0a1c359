/*
 * Exercises TCP sockets over loopback, first through the engine's network layer and then on bare
 * sockets. In the first test a socket is tied to an instance, so incoming bytes and the disconnect
 * arrive as events while the host steps. Its waits are bounded polls: 200 rounds of 5 ms give
 * about a second before the check that follows fails.
 */
#include "platform/socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/headless/host.h"

using namespace plat;

namespace {
struct Receiver : Instance {
  std::vector<uint8_t> got;
  int disconnects = 0;
  void on_async_networking(const NetEvent& e) override {
    // Appends, since TCP may split one send over several events.
    if (e.kind == network_type_data) got.insert(got.end(), e.buffer->data(), e.buffer->data() + e.size);
    if (e.kind == network_type_disconnect) ++disconnects;
  }
};
}  // namespace

TEST(Socket, ConnectSendAndReceiveThroughTheEngine) {
  TcpListener server;
  // Port 0 lets the system pick a free port, which port() then reports.
  ASSERT_TRUE(server.listen(0));
  HeadlessHost host;
  Engine& e = host.engine;
  int type = e.add_object<Receiver>("objNet");
  e.add_room({"r"});
  e.start();
  auto* r = e.create_as<Receiver>(type, 0, 0);
  Network& net = e.net();
  int s = net.create_socket(r->id);
  ASSERT_EQ(net.connect(s, "127.0.0.1", server.port()), 0);
  TcpSocket peer;
  for (int i = 0; i < 200 && !peer.open(); ++i) {
    peer = server.accept();
    if (!peer.open()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(peer.open());

  const uint8_t msg[] = {1, 2, 3, 4};
  EXPECT_EQ(net.send(s, msg, 4), 4);
  std::vector<uint8_t> in;
  for (int i = 0; i < 200 && in.size() < 4; ++i) {
    peer.recv(in);
    if (in.size() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(in, std::vector<uint8_t>(msg, msg + 4));

  peer.send(msg, 3);
  for (int i = 0; i < 200 && r->got.size() < 3; ++i) {
    host.step();
    if (r->got.size() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(r->got, std::vector<uint8_t>(msg, msg + 3));

  peer.close();
  // Stops at the first disconnect, so a count of 1 also shows that this step did not report it
  // twice.
  for (int i = 0; i < 200 && r->disconnects == 0; ++i) {
    host.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(r->disconnects, 1);
  EXPECT_LT(net.send(s, msg, 4), 0);  // sending on a closed connection is an error, not SIGPIPE
}

TEST(Socket, LargeSendReportsHowMuchWent) {
  TcpListener server;
  ASSERT_TRUE(server.listen(0));
  TcpSocket c;
  ASSERT_EQ(c.connect("127.0.0.1", server.port(), 1000), 0);
  std::vector<uint8_t> big(32 << 20, 7);
  long total = 0;
  for (int i = 0; i < 50; ++i) {
    // Resumes at the first unsent byte: after 1,000,000 of the 33,554,432 bytes, the next call
    // offers the remaining 32,554,432.
    long n = c.send(big.data() + total, big.size() - total);
    ASSERT_GE(n, 0);
    total += n;
    if (n == 0) break;  // the peer does not read: the send would block
  }
  EXPECT_GT(total, 0);
  EXPECT_LT(total, static_cast<long>(big.size()));
}

TEST(Socket, ConnectFailsWithoutHanging) {
  TcpListener l;
  // Listening briefly yields a port number that was free a moment ago.
  ASSERT_TRUE(l.listen(0));
  int port = l.port();
  l.close();  // nobody listens there now
  TcpSocket c;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_LT(c.connect("127.0.0.1", port, 300), 0);
  // The .invalid domain is reserved and never resolves.
  EXPECT_LT(c.connect("no-such-host.invalid", 25500, 300), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
  EXPECT_EQ(resolve_host("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(resolve_host(""), "");
}
