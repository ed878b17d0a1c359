// Set-up, checks, connecting, the flush and a connection that breaks.
#include <cstdlib>
#include <cstring>

#include "client_fixture.h"

namespace kiv::test {
namespace {

Bytes connection_request() {
  plat::Buffer b;
  wire::send_connection_request(b, wire::ConnectionRequest{});
  return Bytes(b.data(), b.data() + b.tell());
}

TEST_F(ClientTest, ControllerThatIsNotPersistentIsFatal) {
  EXPECT_THROW(c.kiv_init(other), plat::FatalError);
  EXPECT_EQ(engine.log().fatals(),
            std::vector<std::string>{"kiv_init(): The Kivelo Server-object should be persistent."});
}

TEST_F(ClientTest, SettingsConnectSendVersionAndStoreTypes) {
  c.kiv_init(controller);
  c.kiv_settings(1, 1.234, -1, other);
  EXPECT_EQ(c.options.obj_player, kNoObject);
  EXPECT_EQ(c.options.obj_other_player, kNoObject);
  EXPECT_FALSE(engine.object_get_persistent(other));
  EXPECT_EQ(engine.count(controller), 1);
  EXPECT_TRUE(engine.log().has_debug_line("Connected."));
  c.kiv_step();
  // The ConnectionRequest first, then message 65 with the version as text gives it.
  plat::Buffer body;
  body.write_f64(1.23);
  plat::Buffer version;
  wire::send_frame(version, 65, body);
  EXPECT_EQ(net.sent, connection_request() + Bytes(version.data(), version.data() + version.tell()));
  EXPECT_EQ(net.connects, std::vector<int>{25500});
}

TEST_F(ClientTest, ChecksAndTheirTexts) {
  c.kiv_init(controller);
  c.XServer_verify();
  EXPECT_EQ(messages(),
            std::vector<std::string>{"kiv_settings wasn't called before calling an other script!"});
  EXPECT_THROW(c.XServer_require_connection(), plat::FatalError);
  const std::string need =
      "Kivelo Server - Update 2.13: The script called requires the game to be connected to the server.";
  EXPECT_EQ(engine.log().fatals().back().substr(0, need.size()), need);
  c.kiv_debug_hide_errors();
  engine.log().clear();
  EXPECT_EQ(c.XServer_require_connection(), 0);
  EXPECT_EQ(c.XServer_require_login(), 0);
  c.kiv_message_reporting("x");
  const std::string verify = "kiv_settings wasn't called before calling an other script!";
  EXPECT_EQ(messages(), (std::vector<std::string>{verify, verify}));
  EXPECT_TRUE(engine.log().fatals().empty());
}

TEST_F(ClientTest, FailedPortFallsBackToAFreshSocket) {
  c.kiv_init(controller);
  net.connect_result = -1;
  c.kiv_connect();
  EXPECT_EQ(net.connects, (std::vector<int>{25500, 110}));
  EXPECT_EQ(net.destroyed.size(), 1u);
  EXPECT_FALSE(c.conn.connecting);
  EXPECT_TRUE(engine.log().has_debug_line("Socket failed to connect to server!"));
}

TEST_F(ClientTest, FlushSendsShortSendsInOrderExactlyOnce) {
  set_up();
  Bytes expected;
  for (int i = 0; i < 49; ++i) {
    c.XServer_preparesend();
    c.XServer_send(60);
    expected = expected + Bytes{2, 60};
  }
  c.XServer_preparesend();
  c.XServer_send(98);  // 100 bytes in all
  expected = expected + Bytes{2, 98};
  net.send_results = {10, 20};
  c.XServer_flush();
  EXPECT_EQ(net.sent, expected);
  EXPECT_EQ(c.conn.send_buffer.tell(), 0u);
  EXPECT_TRUE(engine.log().has_debug_line("90 bytes left"));
}

TEST_F(ClientTest, SendThatTakesNothingKeepsTheRestForTheNextFlush) {
  set_up();
  c.XServer_preparesend();
  c.conn.b.write_u32(7);
  c.XServer_send(97);
  net.send_results = {2, 0};
  c.XServer_flush();
  EXPECT_EQ(net.send_calls, 2);  // no spinning on a full socket
  EXPECT_EQ(net.sent, (Bytes{10, 97}));
  EXPECT_EQ(c.conn.send_buffer.tell(), 4u);
  c.XServer_flush();
  EXPECT_EQ(net.sent, (Bytes{10, 97, 7, 0, 0, 0}));
  EXPECT_TRUE(c.kiv_info_isconnected());
}

TEST_F(ClientTest, BrokenConnectionIsReportedOnceAndHoldsNoStream) {
  set_up();
  std::vector<std::vector<plat::Value>> lost;
  c.act.callbacks.noconnection = recorder("lost", lost);
  c.conn.loggedin = true;
  auto failing = [](int, const uint8_t*, size_t) -> long { return -1; };
  c.io.send = failing;
  for (int step = 0; step < 5; ++step) {
    c.own.self["hp"] = step;
    c.own.changed.push_back("hp");
    receive(frame(100, {1}));  // the service keeps pinging
    c.kiv_step();
    EXPECT_EQ(c.conn.send_buffer.tell(), 0u);
  }
  EXPECT_EQ(lost.size(), 1u);
  EXPECT_FALSE(c.kiv_info_isconnected());
  EXPECT_FALSE(c.kiv_info_isloggedin());
}

TEST_F(ClientTest, PeerClosingTheSocketBreaksTheConnectionOnce) {
  set_up();
  std::vector<std::vector<plat::Value>> lost;
  c.act.callbacks.noconnection = recorder("lost", lost);
  plat::NetEvent closed{plat::network_type_disconnect, c.conn.socket, nullptr, 0};
  c.kiv_network(closed);
  c.kiv_network(closed);
  c.kiv_step();
  EXPECT_EQ(lost.size(), 1u);
  EXPECT_FALSE(c.conn.connected);
  EXPECT_FALSE(c.conn.connecting);
}

TEST_F(ClientTest, ReconnectStartsCleanOnAFreshSocket) {
  set_up();
  const int old_socket = c.conn.socket;
  // A definition from the service, a player id cached for sending, a login and
  // half a frame, all of the old connection.
  receive(frame(133, Bytes{2} + wire_string("hp") + Bytes{8}) + Bytes{20, 2});
  c.kiv_step();
  c.conn.caches.XKiv_cache_player_write(c.conn.b, c.conn.send_buffer, 77);
  c.conn.loggedin = true;
  c.io.send = [](int, const uint8_t*, size_t) -> long { return -1; };
  c.kiv_step();
  ASSERT_FALSE(c.conn.connected);
  c.XServer_preparesend();
  c.XServer_send(60);  // framed while broken

  c.io.send = [this](int, const uint8_t* d, size_t n) -> long {
    net.sent.insert(net.sent.end(), d, d + n);
    return static_cast<long>(n);
  };
  net.sent.clear();
  c.kiv_connect();
  EXPECT_NE(c.conn.socket, old_socket);
  EXPECT_EQ(net.destroyed.back(), old_socket);
  EXPECT_FALSE(c.conn.loggedin);
  EXPECT_EQ(c.conn.caches.names[0].receive_name[2], "");
  EXPECT_TRUE(c.conn.caches.players.send.empty());
  EXPECT_EQ(c.conn.in.rr.tell(), 0u);
  c.kiv_step();
  EXPECT_EQ(net.sent, connection_request());
}

TEST(ServiceSettingsTest, EnvironmentOverridesTheDefaults) {
  setenv("KIVELO_HOST", "localhost", 1);
  setenv("KIVELO_PORT", "40001", 1);
  setenv("KIVELO_FALLBACK_PORT", "nope", 1);
  const ServiceSettings s = ServiceSettings::from_environment();
  unsetenv("KIVELO_HOST");
  unsetenv("KIVELO_PORT");
  unsetenv("KIVELO_FALLBACK_PORT");
  EXPECT_EQ(s.host, "localhost");
  EXPECT_EQ(s.port, 40001);
  EXPECT_EQ(s.fallback_port, 110);
  const ServiceSettings d = ServiceSettings::from_environment();
  EXPECT_EQ(d.host, "127.0.0.1");
  EXPECT_EQ(d.port, 25500);
}

TEST_F(ClientTest, LogoutKeepsTheConnectionAndTellsTheService) {
  set_up();
  c.options.obj_other_player = other;
  engine.create(other, 0, 0);
  c.conn.loggedin = true;
  c.store.ini_game["k"] = 1;
  c.store.ini_player["k"] = 1;
  c.kiv_logout();
  EXPECT_EQ(net.sent, (Bytes{2, 255}));
  EXPECT_EQ(engine.count(other), 0);
  EXPECT_TRUE(c.kiv_info_isconnected());
  EXPECT_FALSE(c.kiv_info_isloggedin());
  EXPECT_EQ(c.store.ini_game.size(), 1u);
  EXPECT_TRUE(c.store.ini_player.empty());
}

}  // namespace
}  // namespace kiv::test
