// The local service under abuse: a client that announces a frame past the
// limit, one that never reads while others chat, and more idle connections
// than the limit are each dropped or refused with a log line, the service's
// buffers stay bounded, and well-behaved clients still log in and chat.
#include <sys/socket.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "client/sync/position_codec.h"
#include "client/wire/framing.h"
#include "client/wire/values.h"
#include "raw_client.h"
#include "service_fixture.h"
#include "tools/local-service/relay.h"

namespace {

using itest::RawClient;

using Game = itest::GuestGame;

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
  // Ann's lines come far faster than one sender may have relayed, so that the
  // sink fills soon; the cap on relayed bytes is tested on its own.
  service.limits.max_relay_bytes_per_second = size_t{1} << 30;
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

// A player that reads slower than positions come is sent the latest position
// of each player once it catches up, not every position in between: what
// waits for it stays small, and it is not dropped.
TEST_F(AbuseTest, ASlowReaderGetsTheLatestPositionOfEachPlayer) {
  service.record_received = false;
  RawClient ann(service.port()), bob(service.port()), sink(service.port());
  const int small = 4096;
  setsockopt(sink.socket.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  for (auto [c, name] : {std::pair{&ann, "Guest_ann"}, {&bob, "Guest_bob"}, {&sink, "Guest_sink"}}) {
    c->request();
    c->guest_login(name);
  }
  kiv::local::Connection* slow = nullptr;
  ASSERT_TRUE(poll_until([&] {
    for (int id : service.connections())
      if (kiv::local::Connection* c = service.connection(id); c && c->name == "Guest_sink" && c->logged_in)
        slow = c;
    return slow && service.players().size() == 3;
  }));
  // Small socket buffers on the service's side too, so what the sink does not
  // read soon waits in the service.
  setsockopt(slow->socket.fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

  // Ann and Bob each walk 20000 steps; the sink reads nothing meanwhile.
  std::map<std::string, std::pair<double, double>> last;
  size_t most = 0;
  for (int round = 0; round < 40; ++round) {
    for (auto [c, name] : {std::pair{&ann, "Guest_ann"}, {&bob, "Guest_bob"}}) {
      plat::Buffer stream;
      for (int i = 0; i < 500; ++i) {
        const double x = round * 500 + i, y = name[6] == 'a' ? 7 : 9;
        plat::Buffer body;
        const int m = kiv::sync::XServer_write4d(body, kiv::sync::kChangedAll, x, y, 2, 90);
        wire::send_frame(stream, static_cast<uint8_t>(kiv::sync::kCompact4DBase + m), body);
        last[name] = {x, y};
      }
      c->send(stream);
    }
    for (int i = 0; i < 5; ++i) {
      service.poll();
      ann.closed_by_service();
      bob.closed_by_service();
      most = std::max(most, slow->out.tell());
    }
  }
  EXPECT_LT(most, kiv::local::kSlowReceiverBytes + 1024);
  EXPECT_EQ(slow->held.size(), 2u);

  // The sink catches up (with room to read now): the last position it hears
  // of each is the latest.
  const int roomy = 1 << 20;
  setsockopt(sink.socket.fd(), SOL_SOCKET, SO_RCVBUF, &roomy, sizeof roomy);
  setsockopt(slow->socket.fd(), SOL_SOCKET, SO_SNDBUF, &roomy, sizeof roomy);
  wire::ReceiveBuffers in;
  std::map<int, wire::PlayerId> slots;
  std::map<wire::PlayerId, kiv::sync::Position4D> seen;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(poll_until(
      [&] {
        bytes.clear();
        while (sink.socket.recv(bytes) > 0) {
        }
        wire::receive_bytes(in, bytes.data(), bytes.size());
        wire::cut_frames(in, [&](plat::Buffer& b, const wire::Frame& f) {
          if (f.id == 140) {
            const int slot = b.read_u8();
            const uint64_t low = b.read_u32(), high = b.read_u32();
            slots[slot] = low | high << 32;
          } else if (f.id >= 190 && f.id <= 253) {
            kiv::sync::Position4D& p = seen[slots[b.read_u8()]];
            kiv::sync::read_compact4d(b, f.end, f.id - kiv::sync::kCompact4DBase, p);
          }
        });
        return slow->held.empty() && slow->out.tell() == 0 && seen.size() == 2 &&
               seen.begin()->second.x == 19999 && seen.rbegin()->second.x == 19999;
      },
      4000));
  std::map<std::string, std::pair<double, double>> heard;
  for (kiv::local::Connection* p : service.players())
    if (p != slow) heard[p->name] = {seen[p->player_id].x, seen[p->player_id].y};
  EXPECT_EQ(heard, last);
  EXPECT_EQ(service.connections().size(), 3u);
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
