// The local service under abuse: a client that announces a frame past the
// limit, one that never reads while others chat, and more idle connections
// than the limit are each dropped or refused with a log line, the service's
// buffers stay bounded, and well-behaved clients still log in and chat.
#include <sys/socket.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/wire/framing.h"
#include "client/wire/values.h"
#include "service_fixture.h"

namespace {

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

struct Game : itest::Game {
  int logins = 0;

  Game(int port, const std::string& name) : itest::Game(port, {.players = true}) {
    client->kiv_login_set_username(name);
    client->kiv_login_execute(success_counter("on_login", logins));
  }
  double id() { return static_cast<double>(client->kiv_self_playerid()); }
};

class AbuseTest : public itest::LocalServiceTest {
 protected:
  // Games that log in and see each other, and a chat line that goes from the first to the others.
  bool chat_works(const std::vector<Game*>& games, const std::string& line) {
    if (!run_until([&] {
          for (Game* g : games)
            for (Game* o : games)
              if (g != o && (g->logins != 1 || !g->mirror_of(o->id()))) return false;
          return true;
        }))
      return false;
    std::vector<double> before;
    for (Game* g : games) before.push_back(g->client->kiv_chat_num());
    games[0]->client->kiv_chat(line, 255.0);
    return run_until([&] {
      for (size_t i = 1; i < games.size(); ++i) {
        kiv::Client& c = *games[i]->client;
        if (c.kiv_chat_num() != before[i] + 1 || c.kiv_chat_get_text(before[i]) != line) return false;
      }
      return true;
    });
  }
  // Polls the service alone (no game is stepped) until the condition holds.
  bool poll_until(const std::function<bool()>& done, int rounds = 400) {
    return loopback::run_until([&] { service.poll(); }, done, rounds);
  }
  bool logged(const std::string& line) const {
    return std::find(service_log.begin(), service_log.end(), line) != service_log.end();
  }
};

TEST_F(AbuseTest, FramesPastTheLimitDropTheirConnection) {
  service.limits.max_frame_bytes = 1000;
  struct Case {
    size_t length;  // the L that the frame announces
    size_t sent;    // bytes of the frame that follow its prefix
    bool dropped;
  };
  const Case cases[] = {
      {size_t{1} << 27, 10, true},  // announced, and refused before its bytes pile up
      {1001, 1001, true},           // whole, one byte too long
      {1000, 1000, false},          // at the limit
  };
  int id = 0;
  for (const Case& c : cases) {
    RawClient raw(service.port());
    ++id;
    raw.request();
    plat::Buffer b;
    wire::write_frame_length(b, c.length);
    b.write_u8(99);  // a MessageId the service ignores
    for (size_t i = 1; i < c.sent; ++i) b.write_u8(0);
    raw.send(b);
    const size_t before = service_log.size();
    EXPECT_EQ(poll_until([&] { return raw.closed_by_service(); }, 200), c.dropped) << c.length;
    EXPECT_EQ(service.connections().size(), c.dropped ? 0u : 1u) << c.length;
    if (c.dropped) {
      ASSERT_EQ(service_log.size(), before + 1) << c.length;
      EXPECT_EQ(service_log.back(), "dropped connection " + std::to_string(id) +
                                        ": it announced a frame of " + std::to_string(c.length) +
                                        " bytes, the limit is 1000");
    }
  }
}

TEST_F(AbuseTest, AClientThatNeverReadsIsDroppedWhileOthersChat) {
  service.record_received = false;  // as a running service: no history
  service.limits.max_pending_bytes = 256 * 1024;
  Game* ann = add_game<Game>("Guest_ann");
  Game* bob = add_game<Game>("Guest_bob");
  RawClient sink(service.port());
  // A small window, so the service's own buffer fills soon.
  const int small = 4096;
  setsockopt(sink.socket.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sink.request();
  sink.guest_login("Guest_sink");
  ASSERT_TRUE(chat_works({ann, bob}, "hello"));

  // Ann chats long lines; every one is relayed to the sink as well.
  const std::string line(60000, 'x');
  size_t peak = 0;
  int lines = 0;
  const bool dropped = run_until(
      [&] {
        peak = std::max(peak, service.buffered_bytes());
        if (service.connections().size() == 2) return true;
        ann->client->kiv_chat(line, 255.0);
        ++lines;
        return false;
      },
      400);
  ASSERT_TRUE(dropped) << lines << " lines";
  EXPECT_TRUE(std::any_of(service_log.begin(), service_log.end(), [](const std::string& l) {
    return l.find("bytes wait for it, the limit is 262144") != std::string::npos;
  }));
  // What the service holds stays bounded by its limits, and no history grows.
  EXPECT_LT(peak, 3 * (service.limits.max_pending_bytes + (size_t{1} << 20)));
  for (int id : service.connections()) EXPECT_TRUE(service.received(id).empty());

  // The others chat on; a newcomer logs in and chats with them.
  Game* cat = add_game<Game>("Guest_cat");
  EXPECT_TRUE(chat_works({cat, ann, bob}, "hi from cat"));
}

TEST_F(AbuseTest, IdleConnectionsPastTheLimitAreRefusedAndTimeOut) {
  int64_t now = 0;
  service.now_ms = [&] { return now; };
  service.limits.max_connections = 8;
  service.limits.handshake_timeout_ms = 200;
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 12; ++i) idle.push_back(std::make_unique<RawClient>(service.port()));
  ASSERT_TRUE(poll_until([&] { return service.connections().size() == 8 && service_log.size() == 4; }));
  for (const std::string& l : service_log) EXPECT_EQ(l, "refused a connection: 8 open, the limit is 8");
  int refused = 0;
  ASSERT_TRUE(poll_until([&] {
    refused = 0;
    for (auto& r : idle) refused += r->closed_by_service();
    return refused == 4;
  }));

  // None of them sends its ConnectionRequest: at the time-out they go, and
  // real players get in.
  now += 199;
  service.poll();
  EXPECT_EQ(service.connections().size(), 8u);
  now += 1;
  service.poll();
  EXPECT_TRUE(service.connections().empty());
  EXPECT_TRUE(logged("dropped connection 1: no ConnectionRequest within 200 ms"));
  Game* ann = add_game<Game>("Guest_ann");
  Game* bob = add_game<Game>("Guest_bob");
  EXPECT_TRUE(chat_works({ann, bob}, "we got in"));
}

}  // namespace
