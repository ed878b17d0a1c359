// The local service's network loop: the pending limit holds as output is
// queued, whatever one message makes the service send; a sender flooding a
// reader is throttled, not its reader dropped; the program's loop (wait, then
// poll) serves clients; a connection's buffers give memory back after a
// burst; and all connections' buffers together stay within their share of the
// memory budget.
#include <sys/socket.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "client/sync/position_codec.h"
#include "client/wire/caches.h"
#include "client/wire/framing.h"
#include "client/wire/values.h"
#include "raw_client.h"
#include "service_fixture.h"

namespace {

using itest::RawClient;
using kiv::local::Connection;
using kiv::local::ReceivedFrame;

// A name with a number: "v" and 7 give "v7".
std::string numbered(const char* prefix, int n) {
  std::string s = prefix;
  s += std::to_string(n);
  return s;
}

constexpr uint8_t kVariable = 3, kGlobal = 6, kChat = 10, kPeerMessage = 22, kLogout = 255;

// What a client sends, framed as the client frames it, with its own caches
// for the names and players it writes.
struct Outgoing {
  plat::Buffer stream;
  wire::WireCaches caches;

  void frame(uint8_t id, const plat::Buffer& body) { wire::send_frame(stream, id, body); }
  void request() { wire::send_connection_request(stream, {}); }
  void guest_login(const std::string& name) {
    plat::Buffer body;
    body.write_u8(0);
    wire::XServer_writestring(body, name);
    frame(2, body);
  }
  void chat(const std::string& text) {
    plat::Buffer body;
    body.write_u32(255);
    wire::XServer_writestring(body, text);
    frame(kChat, body);
  }
  // An own variable (3) or a global (6).
  void variable(uint8_t id, const std::string& name, const std::string& text) {
    plat::Buffer body;
    caches.XServer_writevariable(body, stream, id == kGlobal ? 1 : 0, name, plat::Value(text), 0.01);
    frame(id, body);
  }
  void position(double x, double y) {
    plat::Buffer body;
    const int m = kiv::sync::XServer_write4d(body, kiv::sync::kChangedAll, x, y, 2, 90);
    frame(static_cast<uint8_t>(kiv::sync::kCompact4DBase + m), body);
  }
  // A peer message of one text value to the player.
  void peer_message(wire::PlayerId to, const std::string& text) {
    plat::Buffer body;
    caches.XKiv_cache_player_write(body, stream, to);
    body.write_u8(7);  // the game's message number
    body.write_u8(1);
    wire::XKiv_ve_writeValue(body, plat::Value(text), 0.00001);
    frame(kPeerMessage, body);
  }
};

// What the service sent one client, cut into frames as it arrives; chat lines
// are kept as text, with the sender's id from the player definitions.
struct Incoming {
  wire::ReceiveBuffers in;
  std::map<int, wire::PlayerId> slots;
  std::map<uint8_t, size_t> counts;  // frames by MessageId
  std::vector<std::string> chat;
  size_t leaves = 0;  // players announced as gone
  size_t positions = 0, positions_after_leave = 0;

  Incoming() { in.writer = wire::Writer::kService; }

  void take(const uint8_t* data, size_t n) {
    wire::receive_bytes(in, data, n);
    wire::cut_frames(in, [&](plat::Buffer& b, const wire::Frame& f) {
      ++counts[f.id];
      if (f.id == 140) {
        const int slot = b.read_u8();
        const uint64_t low = b.read_u32(), high = b.read_u32();
        slots[slot] = low | high << 32;
      } else if (f.id == kChat) {
        b.read_u8();   // the sender's PlayerIndex
        b.read_u32();  // its colour
        chat.push_back(wire::XServer_readstring(b));
      } else if (f.id == 5) {
        leaves += b.read_u8() == 1;
      } else if (f.id >= kiv::sync::kCompact4DBase && f.id <= 253) {
        ++positions;
        positions_after_leave += leaves > 0;
      }
    });
  }
  // Reads what the socket has now, at most `most` bytes. False once it is closed.
  bool read(RawClient& c, size_t most = SIZE_MAX) {
    std::vector<uint8_t> bytes;
    for (size_t total = 0; total < most;) {
      bytes.clear();
      const long r = c.socket.recv(bytes, std::min<size_t>(65536, most - total));
      if (r < 0) return false;
      if (r == 0) break;
      take(bytes.data(), bytes.size());
      total += static_cast<size_t>(r);
    }
    return true;
  }
  bool heard(const std::string& line) const { return std::count(chat.begin(), chat.end(), line) > 0; }
};

using Game = itest::GuestGame;

class ServiceLoopTest : public itest::LocalServiceTest {
 protected:
  void SetUp() override {
    LocalServiceTest::SetUp();
    service.record_received = false;  // as a running service: no history
  }

  // A connection without a socket that logs in as a guest (and may be
  // dropped at once for what it is told at its login).
  int guest(const std::string& name) {
    const int id = service.attach();
    Outgoing o;
    o.request();
    o.guest_login(name);
    service.feed(id, o.stream.data(), o.stream.tell());
    return id;
  }
  bool feed(int id, const Outgoing& o) { return service.feed(id, o.stream.data(), o.stream.tell()); }
  Connection* player(const std::string& name) {
    for (Connection* p : service.players())
      if (p->name == name) return p;
    return nullptr;
  }
  size_t log_count(const std::regex& pattern) const {
    return std::count_if(service_log.begin(), service_log.end(),
                         [&](const std::string& l) { return std::regex_match(l, pattern); });
  }
  // Two guests that log in now (sockets-less) and exchange a chat line.
  bool fresh_pair_chats(const std::string& a, const std::string& b) {
    const int ann = guest(a), bob = guest(b);
    Outgoing line;
    line.chat("hello from " + a);
    if (!feed(ann, line) || !service.connection(bob)) return false;
    Incoming got;
    got.take(service.connection(bob)->out.data(), service.connection(bob)->out.tell());
    return got.heard("hello from " + a);
  }
  // Sends the whole stream, polling the service while the socket is full.
  void send_all(RawClient& c, const plat::Buffer& stream, const std::function<void()>& meanwhile) {
    for (size_t sent = 0; sent < stream.tell();) {
      const long r = c.socket.send(stream.data() + sent, stream.tell() - sent);
      ASSERT_GE(r, 0);
      sent += static_cast<size_t>(r);
      if (r == 0) meanwhile();
    }
  }
};

// One message can make the service queue far more than the limit for one
// connection: a broadcast over every connection or over the players, or what
// a newcomer is told at its login. The connection is dropped the moment the
// limit is passed, with one line; nothing more waits for it, and it is closed
// after the walk (its leave is announced at the next poll).
TEST_F(ServiceLoopTest, ThePendingLimitHoldsAsOutputIsQueued) {
  constexpr size_t kLimit = 64 * 1024;
  service.limits.max_pending_bytes = kLimit;
  // The sender's variables are all kept, so a newcomer is told every one.
  service.limits.max_player_variables = 64;
  service.limits.max_player_variable_bytes = size_t{1} << 20;
  const std::string text(20000, 'x');
  struct Case {
    const char* what;
    std::function<void(Outgoing&, int)> before;  // the sender, before the reader logs in
    std::function<void(Outgoing&, int)> after;   // the sender, once it is in
  };
  const Case cases[] = {
      {"chat lines, relayed over every connection", nullptr,
       [&](Outgoing& o, int i) { o.chat(text + std::to_string(i)); }},
      {"own variables, relayed over the players", nullptr,
       [&](Outgoing& o, int i) { o.variable(kVariable, "v", text + std::to_string(i)); }},
      {"the sender's variables, told to a newcomer at its login",
       [&](Outgoing& o, int i) { o.variable(kVariable, numbered("v", i), text); }, nullptr},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tag = std::to_string(++round);
    const int sender = guest("Guest_sender" + tag);
    ASSERT_NE(player("Guest_sender" + tag), nullptr);
    Outgoing burst;
    for (int i = 0; i < 40; ++i)
      if (c.before) c.before(burst, i);
    ASSERT_TRUE(feed(sender, burst));
    const size_t lines = service_log.size();
    const int reader = guest("Guest_reader" + tag);
    burst = Outgoing();
    for (int i = 0; i < 40; ++i)
      if (c.after) c.after(burst, i);
    ASSERT_TRUE(feed(sender, burst));

    ASSERT_EQ(service_log.size(), lines + 1);
    EXPECT_TRUE(
        std::regex_match(service_log.back(), std::regex(numbered("dropped connection ", reader) +
                                                        ": [0-9]+ bytes wait for it, the limit is 65536")))
        << service_log.back();
    if (Connection* r = service.connection(reader)) {
      EXPECT_LE(r->out.tell(), kLimit);
      EXPECT_LE(r->out.size(), kLimit);
    }
    service.poll();
    EXPECT_EQ(service.connection(reader), nullptr);
    EXPECT_EQ(service.players().size(), 1u);
    EXPECT_EQ(service_log.size(), lines + 1);
    Incoming told;
    told.take(service.connection(sender)->out.data(), service.connection(sender)->out.tell());
    EXPECT_EQ(told.leaves, 1u);

    // The sender goes; a fresh pair logs in and chats.
    Outgoing bye;
    bye.frame(kLogout, plat::Buffer());
    ASSERT_TRUE(feed(sender, bye));
    EXPECT_TRUE(fresh_pair_chats("Guest_ann" + tag, "Guest_bob" + tag));
    for (int id : service.connections()) service.close(id);
  }
}

// The positions of one wake-up are relayed together at its end: each still
// reaches the others, and none of a player that left meanwhile follows its
// leave.
TEST_F(ServiceLoopTest, PositionsOfAWakeUpReachTheOthersNoneAfterALeave) {
  struct Case {
    bool logs_out;  // after its positions, in the same bytes
    size_t positions;
  };
  for (const Case& c : {Case{false, 3}, Case{true, 0}}) {
    SCOPED_TRACE(c.logs_out);
    const int ann = guest("Guest_ann"), bob = guest("Guest_bob");
    Outgoing walk;
    for (int i = 0; i < 3; ++i) walk.position(10 * i, 5);
    if (c.logs_out) walk.frame(kLogout, plat::Buffer());
    ASSERT_TRUE(feed(ann, walk));
    Incoming got;
    got.take(service.connection(bob)->out.data(), service.connection(bob)->out.tell());
    EXPECT_EQ(got.positions, c.positions);
    EXPECT_EQ(got.leaves, c.logs_out ? 1u : 0u);
    EXPECT_EQ(got.positions_after_leave, 0u);
    for (int id : service.connections()) service.close(id);
  }
}

// A sender that floods one reader with peer messages: past its share of
// relayed bytes its messages are dropped (one line a second), so the reader,
// which takes little at a time, stays and still gets the others' chat; after a
// pause the sender is heard again, and newcomers log in and chat.
TEST_F(ServiceLoopTest, AFlooderIsThrottledNotItsReader) {
  int64_t now = 0;
  service.now_ms = [&] { return now; };
  service.limits.max_pending_bytes = 1 << 20;
  service.limits.max_relay_bytes_per_second = 128 * 1024;
  const int small = 4096;
  RawClient flooder(service.port()), reader(service.port(), small), cat(service.port());
  for (auto [c, name] :
       {std::pair{&flooder, "Guest_flood"}, {&reader, "Guest_reader"}, {&cat, "Guest_cat"}}) {
    c->request();
    c->guest_login(name);
  }
  Incoming heard;
  ASSERT_TRUE(loopback::run_until(
      [&] {
        service.poll();
        heard.read(reader);
      },
      [&] { return service.players().size() == 3; }, 400));
  Connection* target = player("Guest_reader");
  ASSERT_NE(target, nullptr);
  setsockopt(target->socket.fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

  // 4 MiB of peer messages, four times the pending limit; the reader takes
  // at most 4 KiB a round meanwhile.
  const std::string text(8000, 'p');
  Outgoing flood;
  constexpr int kMessages = 512;
  for (int i = 0; i < kMessages; ++i) flood.peer_message(target->player_id, text);
  auto round = [&] {
    service.poll();
    heard.read(reader, 4096);
  };
  send_all(flooder, flood.stream, round);
  for (int i = 0; i < 100; ++i) round();

  ASSERT_EQ(player("Guest_reader"), target);
  const std::regex throttled(
      "dropped messages of connection [0-9]+: it relays more than 131072 bytes a second");
  EXPECT_EQ(log_count(throttled), 1u);
  Outgoing line;
  line.chat("cat is here");
  cat.send(line.stream);
  ASSERT_TRUE(loopback::run_until(
      [&] {
        service.poll();
        heard.read(reader);
      },
      [&] { return heard.heard("cat is here"); }, 400));
  EXPECT_LT(heard.counts[kPeerMessage], size_t{kMessages} / 2);

  // A second later the flooder is heard again.
  now += 2000;
  Outgoing again;
  again.chat("flooder again");
  flooder.send(again.stream);
  ASSERT_TRUE(loopback::run_until(
      [&] {
        service.poll();
        heard.read(reader);
      },
      [&] { return heard.heard("flooder again"); }, 400));
  EXPECT_EQ(log_count(throttled), 1u);
  EXPECT_EQ(service.players().size(), 3u);

  Game* ann = add_game<Game>("Guest_ann");
  Game* bob = add_game<Game>("Guest_bob");
  EXPECT_TRUE(chat_works({ann, bob}, "we got in"));
}

// The program's own loop: wait() for the sockets, then poll() what they
// reported. Games log in and chat, and a reader that takes a large backlog
// of stored globals gets all of it, as its socket makes room.
TEST_F(ServiceLoopTest, TheProgramsLoopServesThroughWaitAndPoll) {
  RawClient setter(service.port()), reader(service.port());
  setter.request();
  setter.guest_login("Guest_setter");
  Outgoing globals;
  constexpr int kGlobals = 200;
  // A backlog far larger than a socket takes at once, within the store's caps.
  service.limits.max_store_bytes = service.limits.max_game_bytes = size_t{4} << 20;
  for (int i = 0; i < kGlobals; ++i) globals.variable(kGlobal, numbered("g", i), std::string(10000, 'g'));
  Incoming got;
  auto loop = [&](const std::function<void()>& also, const std::function<bool()>& done) {
    return loopback::run_until(
        [&] {
          also();
          service.wait(5);
          service.poll();
        },
        done, 2000);
  };
  send_all(setter, globals.stream, [&] {
    service.wait(5);
    service.poll();
  });
  ASSERT_TRUE(loop(
      [] {},
      [&] { return service.shared.games[wire::kDefaultGameId].globals.values.size() == size_t{kGlobals}; }));
  reader.request();
  reader.guest_login("Guest_reader");
  ASSERT_TRUE(loop([&] { got.read(reader); }, [&] { return got.counts[kGlobal] == kGlobals; }));

  Game* ann = add_game<Game>("Guest_ann");
  Game* bob = add_game<Game>("Guest_bob");
  std::vector<Game*> games = {ann, bob};
  auto step_games = [&] {
    for (Game* g : games) g->host.step();
  };
  ASSERT_TRUE(loop(step_games, [&] {
    return ann->logins == 1 && bob->logins == 1 && ann->mirror_of(bob->id()) && bob->mirror_of(ann->id());
  }));
  ann->client->kiv_chat("through the loop", 255.0);
  ASSERT_TRUE(loop(step_games, [&] {
    return bob->client->kiv_chat_num() == 1 && bob->client->kiv_chat_get_text(0) == "through the loop";
  }));
}

// After a burst (a large frame in, a large backlog out), a connection's
// buffers go back to a small size once they are empty, so the memory of a
// service that once had a busy moment per connection is not kept for good.
TEST_F(ServiceLoopTest, BuffersGiveMemoryBackAfterABurst) {
  constexpr size_t kSmall = 64 * 1024;
  RawClient sender(service.port()), reader(service.port());
  for (auto [c, name] : {std::pair{&sender, "Guest_sender"}, {&reader, "Guest_reader"}}) {
    c->request();
    c->guest_login(name);
  }
  Incoming got;
  ASSERT_TRUE(
      loopback::run_until([&] { service.poll(); }, [&] { return service.players().size() == 2; }, 400));
  Connection* from = player("Guest_sender");
  Connection* to = player("Guest_reader");
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);

  // One peer message of 16 texts of 60000 bytes: a frame of almost 1 MB each way.
  Outgoing burst;
  plat::Buffer body;
  burst.caches.XKiv_cache_player_write(body, burst.stream, to->player_id);
  body.write_u8(7);
  body.write_u8(16);
  for (int i = 0; i < 16; ++i)
    wire::XKiv_ve_writeValue(body, plat::Value(std::string(60000, 'a' + i)), 0.00001);
  burst.frame(kPeerMessage, body);
  size_t in_peak = 0, out_peak = 0;
  send_all(sender, burst.stream, [&] {
    service.poll();
    in_peak = std::max(in_peak, from->in.rr.size());
  });
  ASSERT_TRUE(loopback::run_until(
      [&] {
        service.poll();
        in_peak = std::max(in_peak, from->in.rr.size());
        out_peak = std::max(out_peak, to->out.size());
        got.read(reader);
      },
      [&] { return got.counts[kPeerMessage] == 1 && to->out.tell() == 0; }, 2000));
  service.poll();
  EXPECT_GT(in_peak + out_peak, 2 * kSmall);  // the burst did grow them
  EXPECT_LE(from->in.rr.size(), kSmall);
  EXPECT_LE(from->in.rb.size(), kSmall);
  EXPECT_LE(to->out.size(), kSmall);
}

// However many connections send, the buffers of all of them stay within their
// share of the memory budget: when they would pass it, the connection holding
// the most is dropped, one line each, and the service goes on serving the
// others. Each case fills the buffers one way: frames announced large and
// trickled in, or readers that never read while two players chat.
TEST_F(ServiceLoopTest, TheConnectionsBuffersStayWithinTheirShare) {
  constexpr size_t kShare = 8 << 20;
  service.limits.max_buffered_bytes = kShare;
  service.limits.max_frame_bytes = service.limits.max_pending_bytes = 1 << 20;
  service.limits.max_relay_bytes_per_second = size_t{1} << 30;  // the chat is not throttled here
  constexpr int kConnections = 40;
  const std::regex shed(
      "dropped connection [0-9]+: it holds the most buffered bytes \\([0-9]+\\), and the "
      "connections' buffers would pass their share of the memory budget \\(8388608\\)");
  auto within_share = [&] {
    EXPECT_LE(service.buffered_bytes(), kShare);
    return service.buffered_bytes() <= kShare;
  };
  struct Case {
    const char* what;
    std::function<void()> fill;
  };
  const Case cases[] = {
      {"frames of 1 MiB announced and trickled in, 64 KiB at a time",
       [&] {
         plat::Buffer body((1 << 20) - 16);
         body.seek(body.size());
         Outgoing big;
         big.frame(kChat, body);
         std::vector<int> ids;
         for (int i = 0; i < kConnections; ++i) {
           ids.push_back(service.attach());
           Outgoing o;
           o.request();
           feed(ids.back(), o);
         }
         for (size_t at = 0; at < (600 << 10); at += 64 << 10)
           for (int id : ids) {
             if (service.connection(id)) service.feed(id, big.stream.data() + at, 64 << 10);
             if (!within_share()) return;
           }
       }},
      {"readers that never read while two players chat",
       [&] {
         for (int i = 0; i < kConnections; ++i) guest(numbered("Guest_quiet", i));
         RawClient ann(service.port()), bob(service.port());
         ann.request();
         ann.guest_login("Guest_ann");
         bob.request();
         bob.guest_login("Guest_bob");
         Incoming heard;
         ASSERT_TRUE(run_until([&] {
           service.poll();
           heard.read(bob);
           return player("Guest_ann") && player("Guest_bob");
         }));
         constexpr int kLines = 60;
         for (int i = 0; i < kLines; ++i) {
           Outgoing line;
           line.chat(numbered("line ", i) + std::string(16000, 'c'));
           ann.send(line.stream);
           ASSERT_TRUE(run_until([&] {
             service.poll();
             heard.read(bob);
             return heard.chat.size() == static_cast<size_t>(i) + 1;
           }));
           if (!within_share()) return;
         }
         EXPECT_EQ(heard.chat.size(), size_t{kLines});
         EXPECT_NE(player("Guest_ann"), nullptr);
         EXPECT_NE(player("Guest_bob"), nullptr);
       }},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t lines = service_log.size();
    c.fill();
    service.poll();
    EXPECT_TRUE(within_share());
    const size_t shed_lines = std::count_if(service_log.begin() + static_cast<long>(lines), service_log.end(),
                                            [&](const std::string& l) { return std::regex_match(l, shed); });
    EXPECT_GT(shed_lines, 0u);
    const std::string tag = std::to_string(++round);
    EXPECT_TRUE(fresh_pair_chats("Guest_fresh_a" + tag, "Guest_fresh_b" + tag));
    for (int id : service.connections()) service.close(id);
  }
}

}  // namespace
