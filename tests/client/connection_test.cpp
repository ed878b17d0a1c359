// Set-up, checks, connecting, the flush and a connection that breaks.
#include <cstdlib>
#include <cstring>
#include <functional>

#include "client_fixture.h"

namespace kiv::test {
namespace {

// Only the bytes up to tell() are returned, so unused capacity of the buffer never enters a
// comparison. The request is the default-constructed one, which is what the tests below expect at
// the start of a fresh stream.
Bytes connection_request() {
  plat::Buffer b;
  wire::send_connection_request(b, wire::ConnectionRequest{});
  return Bytes(b.data(), b.data() + b.tell());
}

// The fixture adds `other` without the persistent flag and `controller` with it, so handing over
// `other` is enough to trigger the check. The fatal error is both thrown and logged.
TEST_F(ClientTest, ControllerThatIsNotPersistentIsFatal) {
  EXPECT_THROW(c.kiv_init(other), plat::FatalError);
  EXPECT_EQ(engine.log().fatals(),
            std::vector<std::string>{"kiv_init(): The Kivelo Server-object should be persistent."});
}

TEST_F(ClientTest, SettingsConnectSendVersionAndStoreTypes) {
  c.kiv_init(controller);
  // Simple mode is asked for, but the player type is -1. One missing type voids the pair: neither
  // is stored, and `other` isn't made persistent although it was passed.
  c.kiv_settings(1, 1.234, -1, other);
  EXPECT_EQ(c.options.obj_player, kNoObject);
  EXPECT_EQ(c.options.obj_other_player, kNoObject);
  EXPECT_FALSE(engine.object_get_persistent(other));
  EXPECT_EQ(engine.count(controller), 1);
  EXPECT_TRUE(engine.log().has_debug_line("Connected."));
  c.kiv_step();
  // The ConnectionRequest first, then message 65 with the version as text gives it.
  plat::Buffer body;
  // 1.234 travels through text with two decimals, "1.23", and is then written as a 64-bit float.
  // Comparing with 1.234 would fail.
  body.write_f64(1.23);
  plat::Buffer version;
  wire::send_frame(version, 65, body);
  // set_up isn't used here because it clears net.sent. The comparison covers the stream from its
  // very first byte, so it also pins that the request precedes message 65.
  EXPECT_EQ(net.sent, connection_request() + Bytes(version.data(), version.data() + version.tell()));
  EXPECT_EQ(net.connects, std::vector<int>{25500});
}

TEST_F(ClientTest, SettingsTypesSimpleModeAndAnUnreachableService) {
  const int player = engine.add_object<plat::Instance>("objPlayer");
  struct Case {
    plat::Value simple;
    double player_type, other_type;
    bool simple_mode;
    int stored_player, stored_other;
    bool persistent;
  };
  // Simple mode is judged on the two-decimal text of the value: 0.501 becomes 0.50 and counts as
  // off, 0.6 becomes 0.60 and counts as on. A string such as "0" is accepted as well. With the
  // mode off, types that were passed are dropped.
  const std::vector<Case> cases = {
      {1, static_cast<double>(player), static_cast<double>(other), true, player, other, true},
      {"0", static_cast<double>(player), -1, false, kNoObject, kNoObject, false},
      {0.501, -1, static_cast<double>(other), false, kNoObject, kNoObject, false},  // 0.50 as text
      {0.6, static_cast<double>(player), static_cast<double>(other), true, player, other, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.simple.text());
    // The persistent flag lives in the engine and outlasts a case. The first row sets it, so
    // without this reset the second row would find it still true.
    engine.object_set_persistent(other, false);
    engine.log().clear();
    c.io.resolve = [](const std::string&) { return std::string(); };  // no service
    c.kiv_init(controller);
    c.kiv_settings(k.simple, 2, k.player_type, k.other_type);
    EXPECT_EQ(c.options.simple_mode, k.simple_mode);
    EXPECT_EQ(c.options.obj_player, k.stored_player);
    EXPECT_EQ(c.options.obj_other_player, k.stored_other);
    EXPECT_EQ(engine.object_get_persistent(other), k.persistent);
    EXPECT_TRUE(c.options.set);
    EXPECT_FALSE(c.conn.connecting);
    // This line is logged even though no address was found and connecting is false. A test that
    // needs a real connection has to look at the flags in conn instead.
    EXPECT_TRUE(engine.log().has_debug_line("Connected."));
    // The four rounds share one engine, so a kiv_settings that added a controller each time would
    // show up here as a growing count.
    EXPECT_EQ(engine.count(controller), 1);
  }
}

TEST_F(ClientTest, ChecksAndTheirTexts) {
  c.kiv_init(controller);
  // Before kiv_settings this check only logs its message, while XServer_require_connection throws.
  c.XServer_verify();
  EXPECT_EQ(messages(),
            std::vector<std::string>{"kiv_settings wasn't called before calling an other script!"});
  EXPECT_THROW(c.XServer_require_connection(), plat::FatalError);
  const std::string need =
      "Kivelo Server - Update 2.13: The script called requires the game to be connected to the server.";
  // Just the start of the text is compared; the whole text, with its tail, is checked in the next
  // test.
  EXPECT_EQ(engine.log().fatals().back().substr(0, need.size()), need);
  c.kiv_debug_hide_errors();
  engine.log().clear();
  // Once errors are hidden, a failed check returns 0 instead of throwing, so a calling script must
  // test the result itself.
  EXPECT_EQ(c.XServer_require_connection(), 0);
  EXPECT_EQ(c.XServer_require_login(), 0);
  c.kiv_message_reporting("x");
  const std::string verify = "kiv_settings wasn't called before calling an other script!";
  // The log was emptied after hiding the errors, so these two entries come from the three calls
  // above. The missing-settings message still gets through, but no argument-type message appears
  // for "x".
  EXPECT_EQ(messages(), (std::vector<std::string>{verify, verify}));
  EXPECT_TRUE(engine.log().fatals().empty());
}

TEST_F(ClientTest, PreconditionMessagesInFull) {
  const std::string tail =
      " Please verify you haven't been kicked by the server, and you aren't executing any scripts that "
      "should not be executed!";
  struct Case {
    std::function<int(Client&)> check;
    std::string text;
  };
  const std::vector<Case> cases = {
      {[](Client& k) { return k.XServer_require_connection(); },
       "Kivelo Server - Update 2.13: The script called requires the game to be connected to the server." + tail},
      {[](Client& k) { return k.XServer_require_login(); },
       "Kivelo Server - Update 2.13: The script called requires you to be logged in." + tail},
  };
  for (const Case& k : cases) {
    engine.log().clear();
    set_up();
    // The flags are written directly, which spares the test a real kick or login exchange. A
    // passing check returns 1 and logs nothing.
    c.conn.connected = false;
    EXPECT_THROW(k.check(c), plat::FatalError);
    EXPECT_EQ(engine.log().fatals(), std::vector<std::string>{k.text});
    c.conn.connected = c.conn.loggedin = true;
    EXPECT_EQ(k.check(c), 1);
    EXPECT_TRUE(messages().empty());
  }
  // Hidden errors leave the persistence message of kiv_init alone.
  c.kiv_debug_hide_errors();
  engine.log().clear();
  EXPECT_THROW(c.kiv_init(other), plat::FatalError);
  EXPECT_EQ(engine.log().fatals().size(), 1u);
}

TEST_F(ClientTest, FailedPortFallsBackToAFreshSocket) {
  c.kiv_init(controller);
  // The scripted result applies to every connect, so the main port 25500 and the fallback port 110
  // both fail. A socket whose connect failed isn't used again: one is destroyed between the two
  // attempts.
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
    // The prefix byte of these short frames is twice the length of id plus payload. A bare id has
    // length 1, which gives 2; the id with a 4-byte number in the next test has length 5, which
    // gives 10.
    expected = expected + Bytes{2, 60};
  }
  c.XServer_preparesend();
  c.XServer_send(98);  // 100 bytes in all
  expected = expected + Bytes{2, 98};
  // The first send takes 10 bytes, leaving 90 of the 100, the second takes 20, and with the script
  // used up the third takes the remaining 70. Each send must therefore start where the last one
  // stopped, or bytes would repeat or go missing.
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
  // Of the 6-byte frame, the first send takes 2 bytes and the second none. Zero means "not now":
  // the flush stops, keeps the 4 unsent bytes at the front of the buffer and leaves the connection
  // up. Only a negative result breaks it.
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
    // Each round gives the client something to send, a changed variable and a ping to answer. If a
    // broken client went on framing these, send_buffer would grow with every step.
    c.own.self["hp"] = step;
    c.own.changed.push_back("hp");
    receive(frame(100, {1}));  // the service keeps pinging
    c.kiv_step();
    EXPECT_EQ(c.conn.send_buffer.tell(), 0u);
  }
  // Five steps with a failing send yield one callback, so the loss is reported on the change to
  // broken and not on each failed attempt. Arriving pings don't bring the connection back either.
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
  // The same event is delivered twice and followed by a step. None of the three may add a second
  // call of the callback.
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
  // From here on each send fails, so the next step breaks the connection while the caches, the
  // login flag and the half frame are still filled.
  c.io.send = [](int, const uint8_t*, size_t) -> long { return -1; };
  c.kiv_step();
  ASSERT_FALSE(c.conn.connected);
  c.XServer_preparesend();
  c.XServer_send(60);  // framed while broken

  // The fixture's script is replaced by a send that takes everything, so whatever reaches net.sent
  // from now on was written to the new socket.
  c.io.send = [this](int, const uint8_t* d, size_t n) -> long {
    net.sent.insert(net.sent.end(), d, d + n);
    return static_cast<long>(n);
  };
  net.sent.clear();
  c.kiv_connect();
  EXPECT_NE(c.conn.socket, old_socket);
  EXPECT_EQ(net.destroyed.back(), old_socket);
  EXPECT_FALSE(c.conn.loggedin);
  // Slots have a meaning only within one connection. A kept send entry for player 77 would make
  // the client use a slot that the new peer was never told about.
  EXPECT_EQ(c.conn.caches.names[0].receive_name[2], "");
  EXPECT_TRUE(c.conn.caches.players.send.empty());
  // Leftover bytes would be glued to the front of the new stream, and every frame boundary after
  // them would be wrong.
  EXPECT_EQ(c.conn.in.rr.tell(), 0u);
  c.kiv_step();
  // Exact equality shows that neither the frame 60 written while broken nor the old player
  // definition leaks into the new stream.
  EXPECT_EQ(net.sent, connection_request());
}

TEST_F(ClientTest, OptionSettersCheckTheirArgumentTypes) {
  struct Case {
    const char* name;
    std::function<void(Client&)> call;
    std::function<void(Client&)> check;
    const char* message;  // "" when none
  };
  // Text is refused even when it looks like a number. For the two-argument setter both types are
  // checked before anything is stored: with (0, "1") the valid first 0 isn't applied and
  // sync_sprite stays 1. A toggle of 0.5 counts as off.
  const std::vector<Case> cases = {
      {"reporting text", [](Client& k) { k.kiv_message_reporting("3"); },
       [](Client& k) { EXPECT_EQ(k.options.message_reporting, 255); },
       "server_message_reporting: Expected the first argument to be a real, but found a string"},
      {"reporting", [](Client& k) { k.kiv_message_reporting(17); },
       [](Client& k) { EXPECT_EQ(k.options.message_reporting, 17); }, ""},
      {"optimize second text", [](Client& k) { k.kiv_optimize_variables(0, "1"); },
       [](Client& k) {
         EXPECT_EQ(k.options.sync_sprite, 1);
         EXPECT_EQ(k.options.sync_imageindex, 0);
       },
       "server_optimize_variables: Expected all arguments to be reals, but found one or more strings."},
      {"optimize first text", [](Client& k) { k.kiv_optimize_variables("0", 1); },
       [](Client& k) { EXPECT_EQ(k.options.sync_sprite, 1); },
       "server_optimize_variables: Expected all arguments to be reals, but found one or more strings."},
      {"optimize", [](Client& k) { k.kiv_optimize_variables(0, 2.5); },
       [](Client& k) {
         EXPECT_EQ(k.options.sync_sprite, 0);
         EXPECT_EQ(k.options.sync_imageindex, 2.5);
       },
       ""},
      {"draw toggle", [](Client& k) { k.kiv_draw_toggle(0.5); },
       [](Client& k) { EXPECT_FALSE(k.options.draw_enabled); }, ""},
      {"polyfill", [](Client& k) { k.kiv_optimize_enable_speed_polyfill(7); },
       [](Client& k) { EXPECT_EQ(k.options.enable_speed_polyfill, 7); }, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Clearing comes before set_up, so a message logged during set-up would also fail the row.
    engine.log().clear();
    set_up();
    k.call(c);
    k.check(c);
    const std::string m = k.message;
    EXPECT_EQ(messages(), m.empty() ? std::vector<std::string>{} : std::vector<std::string>{m});
  }
}

TEST_F(ClientTest, ConnectTriesTheHostFormsInOrder) {
  std::vector<std::string> asked;
  c.settings.host = "svc.example";
  c.io.resolve = [&](const std::string& h) {
    asked.push_back(h);
    return h == "http://www.svc.example" ? std::string("10.0.0.1")
                                         : h == "www.svc.example" ? std::string("0.0.0.0") : std::string();
  };
  c.kiv_init(controller);
  c.kiv_connect();
  EXPECT_EQ(asked, (std::vector<std::string>{"svc.example", "http://svc.example", "www.svc.example",
                                             "http://www.svc.example"}));
  EXPECT_TRUE(c.conn.connecting);
  EXPECT_TRUE(engine.log().has_debug_line("Sending connection request"));
  // While connecting, and once connected, a connect changes nothing.
  c.kiv_connect();
  receive(frame(1));
  c.kiv_connect();
  EXPECT_EQ(net.connects, std::vector<int>{25500});
  EXPECT_EQ(asked.size(), 4u);

  asked.clear();
  c.io.resolve = [&](const std::string& h) {
    asked.push_back(h);
    return std::string();
  };
  // `c` is connected by now and would ignore a connect, so a second client with its own state is
  // used. It shares the io functions and thereby the list of hosts asked.
  Client d{engine, ServiceSettings{}};
  d.io = c.io;
  d.kiv_init(controller);
  d.kiv_connect();
  EXPECT_EQ(asked.size(), 4u);
  EXPECT_FALSE(d.conn.connecting);
  EXPECT_FALSE(d.conn.connected);
}

TEST_F(ClientTest, DebugConnectionGoesToTheLocalMachine) {
  struct Case {
    bool debugging;
    std::vector<std::string> lines;
  };
  // The lines are compared as a whole and in order. With debugging on, two progress lines come
  // first and the request line appears twice, although only one connect is made.
  const std::vector<Case> cases = {
      {false, {"Sending connection request"}},
      {true, {"Connecting.", "Connecting..", "Sending connection request", "Sending connection request"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.debugging);
    std::vector<std::string> hosts;
    c.kiv_init(controller);
    c.io.connect = [&](int, const std::string& h, int port) {
      hosts.push_back(h + ":" + std::to_string(port));
      return 0;
    };
    c.options.debugging = k.debugging;
    engine.log().clear();
    c.XServer_connectdebug();
    EXPECT_EQ(hosts, std::vector<std::string>{"127.0.0.1:25500"});
    EXPECT_TRUE(c.conn.connecting);
    EXPECT_EQ(std::vector<std::string>(engine.log().debug_lines().begin(), engine.log().debug_lines().end()),
              k.lines);
  }
}

TEST_F(ClientTest, NetworkEventsOfOtherSocketsOrKindsAreIgnored) {
  c.kiv_init(controller);
  c.kiv_connect();
  plat::Buffer b(3000);
  b.write_bytes(Bytes(3000, 0).data(), 3000);
  plat::NetEvent other_socket{plat::network_type_data, c.conn.socket + 1, &b, 3000};
  c.kiv_network(other_socket);
  plat::NetEvent other_kind{plat::network_type_connect, c.conn.socket, &b, 3000};
  c.kiv_network(other_kind);
  EXPECT_TRUE(c.conn.connecting);
  EXPECT_EQ(c.conn.in.rr.tell(), 0u);
  plat::NetEvent data{plat::network_type_data, c.conn.socket, &b, 3000};
  c.kiv_network(data);
  // The bytes are all zero and no step has run, so it is the arrival of data on the right socket
  // that makes the client connected, not its content.
  EXPECT_TRUE(c.conn.connected);
  EXPECT_FALSE(c.conn.connecting);
  EXPECT_EQ(c.conn.in.rr.tell(), 3000u);
  // 4096 is the smallest power of two that holds the 3000 bytes, so size() exceeds what was
  // received; tell() gives the filled part.
  EXPECT_EQ(c.conn.in.rr.size(), 4096u);
}

TEST_F(ClientTest, TimeAndInfoBeforeTheServiceTime) {
  c.kiv_init(controller);
  host.clock.set_micros(2500000);
  EXPECT_DOUBLE_EQ(c.kiv_time(), 2.5);
  EXPECT_EQ(c.kiv_version(), 2.13);
  EXPECT_EQ(c.kiv_status(), 1);
  EXPECT_EQ(c.kiv_instance_created_by_sync(), 0);
  // The answer is the inverse of can_sync: while syncing is barred, instances count as created by
  // the sync.
  c.inst.can_sync = false;
  EXPECT_EQ(c.kiv_instance_created_by_sync(), 1);
}

TEST_F(ClientTest, ReceivedBytesAreCutIntoWholeFramesOnly) {
  // Every ping frame answers with one frame 100; the padding is left unread.
  auto ping = [](uint8_t p, size_t padding) { return frame(100, Bytes{p} + Bytes(padding, 9)); };
  auto replies = [this] {
    size_t n = 0;
    // Walks the stream in pairs, which works because a reply is exactly the two bytes {2, 100}. A
    // sent frame of odd size would shift the pairs and spoil the count.
    for (size_t i = 0; i + 1 < net.sent.size(); i += 2) n += net.sent[i] == 2 && net.sent[i + 1] == 100;
    return n;
  };
  const Bytes big = ping(7, 296);  // 300 bytes: a 2-byte prefix, the id, 297 payload bytes
  ASSERT_EQ(big.size(), 300u);
  struct Case {
    const char* name;
    std::vector<Bytes> receives;      // one receive per step
    std::vector<size_t> dispatched;   // replies after each step
    std::vector<size_t> left;         // "Bytes left: " count after each step, 0 for none
  };
  const Bytes three = ping(1, 0) + ping(2, 5) + ping(3, 0);
  // Nothing is dispatched until a frame is whole: 200 of 300 bytes wait, three complete frames go
  // through while the 50 bytes behind them wait, and one byte of a two-byte prefix doesn't yet
  // give a length.
  const std::vector<Case> cases = {
      {"300 bytes as 200 and 100", {Bytes(big.begin(), big.begin() + 200), Bytes(big.begin() + 200, big.end())},
       {0, 1}, {200, 0}},
      {"complete frames and a partial one", {three + Bytes(big.begin(), big.begin() + 50), Bytes(big.begin() + 50, big.end())},
       {3, 4}, {50, 0}},
      {"a prefix split after its first byte", {Bytes{big[0]}, Bytes(big.begin() + 1, big.end())}, {0, 1}, {1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    set_up();
    for (size_t step = 0; step < k.receives.size(); ++step) {
      engine.log().clear();
      receive(k.receives[step]);
      c.kiv_step();
      // The counts add up within a case, since net.sent is cleared by set_up and not between
      // steps: 3 replies, then 4.
      EXPECT_EQ(replies(), k.dispatched[step]);
      EXPECT_EQ(engine.log().has_debug_prefix("Bytes left: "), k.left[step] > 0);
      if (k.left[step] > 0) {
        EXPECT_TRUE(engine.log().has_debug_line("Bytes left: " + std::to_string(k.left[step])));
      }
    }
    // In each case the last ping dispatched is the big one, with the byte 7, and the client
    // reports three times that value.
    EXPECT_EQ(c.kiv_info_ping(), 21);
  }
}

TEST(ServiceSettingsTest, EnvironmentOverridesTheDefaults) {
  setenv("KIVELO_HOST", "localhost", 1);
  setenv("KIVELO_PORT", "40001", 1);
  // A port that isn't a number leaves the default of 110 in place. The variables belong to the
  // whole process, so they are removed before the second read, which must find the defaults again.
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
  // The frame is in net.sent without a flush or a step, so kiv_logout sends it at once.
  EXPECT_EQ(net.sent, (Bytes{2, 255}));
  // Instances of the other-player type stand for players of the session, so they go with the
  // login. The game's ini values stay, while the player's are dropped.
  EXPECT_EQ(engine.count(other), 0);
  EXPECT_TRUE(c.kiv_info_isconnected());
  EXPECT_FALSE(c.kiv_info_isloggedin());
  EXPECT_EQ(c.store.ini_game.size(), 1u);
  EXPECT_TRUE(c.store.ini_player.empty());
}

TEST_F(ClientTest, LogoutEmptiesTheLoginPartAndKeepsTheRest) {
  set_up();
  c.conn.loggedin = true;
  // Fills both sorts of state, what belongs to the login and what must outlive it, so that
  // clearing too much fails as surely as clearing too little. A new field that depends on the
  // login belongs in this list.
  c.scores.achievement["a"] = AchievementRecord{};
  c.scores.achievement_idmap2[4] = "a";
  c.scores.highscore[1] = HighscoreList{};
  c.scores.friends[3] = FriendRecord{};
  c.store.global["g"] = 1;
  c.own.self["hp"] = 1;
  c.others.player[5] = PlayerRecord{};
  c.others.idmap.push_back(5);
  c.others.master_player = 5;
  c.inst.instance[1000001] = InstanceRecord{};
  c.inst.instance_map[100001] = 1000001;
  c.inst.instance_idmap.push_back(1000001);
  c.inst.pending_var[0] = "v";
  c.sessions.team_score[2] = 9;
  c.sessions.session_id = 8;
  c.accounts.name = "Ann";
  c.act.hide_login = 30;
  c.XAction(29, 0);
  c.kiv_logout();
  EXPECT_FALSE(c.conn.loggedin);
  EXPECT_TRUE(c.scores.achievement.empty());
  EXPECT_TRUE(c.scores.friends.empty());
  EXPECT_TRUE(c.store.global.empty());
  EXPECT_TRUE(c.own.self.empty());
  EXPECT_TRUE(c.others.player.empty());
  EXPECT_TRUE(c.others.idmap.empty());
  EXPECT_TRUE(c.inst.instance.empty());
  EXPECT_TRUE(c.inst.instance_map.empty());
  EXPECT_TRUE(c.inst.instance_idmap.empty());
  EXPECT_EQ(c.sessions.team_score[2], 0);
  // What belongs to the connection or the run stays.
  EXPECT_EQ(c.scores.achievement_idmap2.size(), 1u);
  EXPECT_EQ(c.scores.highscore.size(), 1u);
  EXPECT_EQ(c.kiv_master_player(), 5);
  EXPECT_EQ(c.inst.pending_var[0], "v");
  EXPECT_EQ(c.sessions.session_id, 8);
  EXPECT_EQ(c.accounts.name, "Ann");
  EXPECT_EQ(c.act.hide_login, 30);
  EXPECT_EQ(c.act.actions.size(), 1u);
  EXPECT_TRUE(c.kiv_info_isresponding());
}

}  // namespace
}  // namespace kiv::test
