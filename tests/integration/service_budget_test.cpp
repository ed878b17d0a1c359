// The local service under floods of what it keeps for its clients: session
// tags and joins, highscore entries, data-block closes far out, big values in
// the globals, the game store and a player's variables, long names in the
// name caches, in relayed variables and in logins, registrations and friend
// requests. After each:
// what the service holds stays within its memory budget and is what its
// stores really hold, the service is up, and a fresh pair of guests logs in
// beside the abusers and chats; once the abusers leave, what they held goes.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "client/wire/framing.h"
#include "client/wire/values.h"
#include "raw_client.h"
#include "service_fixture.h"

namespace {

using kiv::local::LocalService;

// Message ids as the client knows them.
constexpr uint8_t kLogin = 2, kVariable = 3, kGlobal = 6, kPlayerValue = 12, kGameValue = 14,
                  kServiceError = 16, kAccountQuery = 23, kHighscoreEntry = 43, kHighscoreCleared = 44,
                  kGuestHighscore = 45, kRegister = 52, kFriendRequest = 58, kOpen = 75, kOpenLocked = 76,
                  kClose = 77, kSession = 92, kJoinSession = 93, kSessionList = 94;

// A raw client that keeps the answers it is sent (the first bytes of each).
struct Peer : itest::RawClient {
  bool open = true;
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> frames;

  explicit Peer(int port) : RawClient(port) {}
  void read() {
    if (!open) return;
    open = read_frames([&](uint8_t id, std::vector<uint8_t> payload) {
      payload.resize(std::min<size_t>(payload.size(), 128));
      frames.emplace_back(id, std::move(payload));
    });
  }
  size_t count(uint8_t id) const {
    return std::count_if(frames.begin(), frames.end(), [&](const auto& f) { return f.first == id; });
  }
  // The byte at `at` of each answer of one message.
  std::vector<int> bytes(uint8_t id, size_t at = 0) const {
    std::vector<int> out;
    for (const auto& [fid, p] : frames)
      if (fid == id) out.push_back(at < p.size() ? p[at] : -1);
    return out;
  }
  // The texts of message 16.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& [id, p] : frames) {
      if (id != kServiceError) continue;
      plat::Buffer b;
      b.write_bytes(p.data(), p.size());
      b.seek(0);
      out.push_back(wire::XServer_readstring(b));
    }
    return out;
  }
};

// A VariableRecord in its uncached text form.
plat::Buffer text_record(const std::string& name, const std::string& value) {
  plat::Buffer b;
  b.write_u8(0);
  wire::XServer_writestring(b, name);
  wire::XServer_writestring(b, value);
  return b;
}

plat::Buffer strings(std::initializer_list<std::string> texts) {
  plat::Buffer b;
  for (const std::string& t : texts) wire::XServer_writestring(b, t);
  return b;
}

struct Game : itest::Game {
  Game(int port, const std::string& name) : itest::Game(port, {.players = true}) { login(name); }
};

class BudgetTest;

struct AbuseCase {
  std::string name;
  bool default_limits = false;
  std::function<void(LocalService&)> setup;          // limits and lists before anyone connects
  std::function<void(BudgetTest&)> abuse;            // the input, and what it must lead to
  std::function<void(BudgetTest&, Game&)> newcomer;  // what the fresh pair's first game finds
};

void PrintTo(const AbuseCase& c, std::ostream* os) { *os << c.name; }

class BudgetTest : public itest::LocalServiceTest, public testing::WithParamInterface<AbuseCase> {
 public:
  using LocalServiceTest::expect_held_as_stored;
  using LocalServiceTest::run_until;
  using LocalServiceTest::service;
  std::vector<std::unique_ptr<Peer>> peers;

  void SetUp() override {
    LocalServiceTest::SetUp();
    service.record_received = false;  // as the program runs: no history
    if (!GetParam().default_limits) {
      service.limits.memory_budget_bytes = service.limits.max_buffered_bytes + (size_t{1} << 20);
      service.limits.max_pending_bytes = size_t{512} << 10;
      service.limits.max_connections = 32;
    }
    if (GetParam().setup) GetParam().setup(service);
  }

  void read_peers() {
    for (auto& p : peers) p->read();
  }
  bool settle_until(const std::function<bool()>& done, int rounds = 2000) {
    return loopback::run_until(
        [&] {
          service.poll();
          read_peers();
        },
        done, rounds);
  }
  // A connection with its request sent, and its guest login when named.
  Peer& connect(const std::string& guest = "", double game = wire::kDefaultGameId) {
    peers.push_back(std::make_unique<Peer>(service.port()));
    Peer& p = *peers.back();
    p.request(game);
    if (!guest.empty()) p.guest_login(guest);
    return p;
  }
  // Guests Guest_0 to Guest_{n-1}, logged in.
  std::vector<Peer*> guests(int n) {
    std::vector<Peer*> out;
    for (int i = 0; i < n; ++i) out.push_back(&connect("Guest_" + std::to_string(i)));
    EXPECT_TRUE(settle_until([&] { return service.players().size() == static_cast<size_t>(n); }));
    return out;
  }
  // Sends a whole stream, the service polling whenever the socket is full.
  void push(Peer& p, const plat::Buffer& stream) {
    for (size_t sent = 0; sent < stream.tell();) {
      const long r = p.socket.send(stream.data() + sent, stream.tell() - sent);
      if (r < 0) return;  // the service dropped it
      sent += static_cast<size_t>(r);
      if (r == 0) {
        service.poll();
        read_peers();
      }
    }
  }
  bool logged(const std::string& line) const {
    return std::find(service_log.begin(), service_log.end(), line) != service_log.end();
  }
  size_t logged_like(const std::string& part) const {
    return std::count_if(service_log.begin(), service_log.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  kiv::local::Connection* player(const std::string& name) {
    for (kiv::local::Connection* c : service.players())
      if (c->name == name) return c;
    return nullptr;
  }
};

TEST_P(BudgetTest, HoldsWithinItsBudget) {
  const AbuseCase& k = GetParam();
  k.abuse(*this);
  expect_held_as_stored();

  // A fresh pair logs in beside the abusers, is not dropped, and chats.
  Game* a = add_game<Game>("Guest_fresh_a");
  Game* b = add_game<Game>("Guest_fresh_b");
  ASSERT_TRUE(chat_works({a, b}, "still up", [&] { read_peers(); }));
  if (k.newcomer) k.newcomer(*this, *a);
  EXPECT_EQ(logged_like("dropped connection"), logged_like("name caches would hold"));

  // The abusers leave: what their logins and connections held goes with them.
  for (auto& p : peers) p->socket.close();
  ASSERT_TRUE(settle_until([&] { return service.connections().size() == 2; }));
  expect_held_as_stored();
}

const AbuseCase kCases[] = {
    {.name = "SessionsWithLongTagsThenABurstOfJoins",
     .setup = [](LocalService& s) { s.limits.max_sessions_per_game = 6; },
     .abuse =
         [](BudgetTest& t) {
           const std::vector<Peer*> g = t.guests(8);
           // Each creates a session with a 60,000-byte tag, then one with a short tag.
           for (Peer* p : g) {
             plat::Buffer stream, long_tag, short_tag;
             long_tag.write_u8(1);
             wire::XServer_writestring(long_tag, std::string(60000, 't'));
             short_tag.write_u8(2);
             wire::XServer_writestring(short_tag, std::string(200, 's'));
             Peer::frame(stream, kSession, long_tag);
             Peer::frame(stream, kSession, short_tag);
             t.push(*p, stream);
           }
           auto answered = [](Peer* p) { return p->count(kSession) + p->count(kServiceError); };
           auto answers = [&](const std::vector<size_t>& n) {
             return t.settle_until([&] {
               for (size_t i = 0; i < g.size(); ++i)
                 if (answered(g[i]) < n[i]) return false;
               return true;
             });
           };
           ASSERT_TRUE(answers(std::vector<size_t>(g.size(), 2)));
           EXPECT_EQ(t.service.lists.sessions.size(), 6u);
           // At the cap, a creator alone in its session may make another: its own ends.
           size_t first = 0;
           while (t.player("Guest_" + std::to_string(first))->lists.session == 0) ++first;
           Peer* alone = g[first];
           plat::Buffer again, tag;
           tag.write_u8(3);
           wire::XServer_writestring(tag, "again");
           Peer::frame(again, kSession, tag);
           t.push(*alone, again);
           ASSERT_TRUE(t.settle_until([&] { return answered(alone) == 3; }));
           EXPECT_EQ(alone->count(kSession), 2u);
           std::vector<uint32_t> ids;
           for (const auto& [id, session] : t.service.lists.sessions) ids.push_back(id);
           EXPECT_EQ(ids.size(), 6u);
           // A burst: three rounds of everyone joining every session.
           for (int round = 0; round < 3; ++round)
             for (Peer* p : g) {
               plat::Buffer stream;
               for (uint32_t id : ids) {
                 plat::Buffer join;
                 join.write_u16(id);
                 Peer::frame(stream, kJoinSession, join);
               }
               t.push(*p, stream);
             }
           std::vector<size_t> expected;
           for (Peer* p : g) expected.push_back(answered(p) + 3 * ids.size());
           ASSERT_TRUE(answers(expected));
           EXPECT_EQ(t.service.players().size(), 8u);
           for (Peer* p : g) EXPECT_EQ(p->errors().at(0), "The session's tag is too long.");
           EXPECT_TRUE(
               t.logged("refused a session from connection 1: its tag is 60000 bytes, the limit is 256"));
           EXPECT_EQ(t.logged_like("sessions, the limit is 6"), 2u);
         }},
    {.name = "AFloodOfHighscores",
     .setup =
         [](LocalService& s) {
           s.lists.defaults.highscores[1].title = "Best";
           s.limits.max_highscore_entries = 20;
         },
     .abuse =
         [](BudgetTest& t) {
           const std::vector<Peer*> g = t.guests(4);
           plat::Buffer stream;
           for (int i = 0; i < 1000; ++i) {
             plat::Buffer entry;
             entry.write_u32(1);
             entry.write_f64((i * 7919) % 1000);  // every score from 0 to 999 once
             entry.write_u8(0);
             Peer::frame(stream, kHighscoreEntry, entry);
           }
           for (const auto& [name, score] : {std::pair{std::string(60000, 'n'), 5000.0}, {"Zed", 2000.0}}) {
             plat::Buffer guest;
             guest.write_u32(1);
             wire::XServer_writestring(guest, name);
             guest.write_f64(score);
             guest.write_u8(0);
             Peer::frame(stream, kGuestHighscore, guest);
           }
           t.push(*g[0], stream);
           ASSERT_TRUE(t.settle_until([&] { return g[0]->count(kGuestHighscore) == 2; }));
           EXPECT_EQ(g[0]->bytes(kGuestHighscore), (std::vector<int>{0, 1}));
           // The best twenty stay, best first.
           std::vector<std::pair<std::string, double>> kept, best = {{"Zed", 2000}};
           for (int s = 999; s > 980; --s) best.emplace_back("Guest_0", s);
           for (const auto& e : t.service.lists.view(wire::kDefaultGameId).highscores.at(1).entries)
             kept.emplace_back(e.name, e.score);
           EXPECT_EQ(kept, best);
           // Every reader got the list a few times, not once per entry, and was not dropped.
           t.settle_until([] { return false; }, 20);
           for (Peer* p : g) EXPECT_LT(p->count(kHighscoreCleared), 50u);
           EXPECT_EQ(t.service.players().size(), 4u);
           EXPECT_TRUE(t.logged(
               "refused a highscore for list 1 from connection 1: its name is 60000 bytes, the limit is 64"));
         },
     .newcomer =
         [](BudgetTest& t, Game& g) {
           ASSERT_TRUE(t.run_until([&] { return g.client->kiv_highscore_count(1) == 20; }));
           EXPECT_EQ(g.client->kiv_highscore_name(1, 0), "Zed");
           EXPECT_EQ(g.client->kiv_highscore_score(1, 19), plat::Value(981.0));
         }},
    {.name = "DataBlockClosesNearSixteenMebibytes",
     .setup =
         [](LocalService& s) {
           s.limits.max_blocks_per_game = 4;
           s.limits.max_blocks = 6;
         },
     .abuse =
         [](BudgetTest& t) {
           Peer& a = t.connect("Guest_a");
           Peer& b = t.connect("Guest_b");
           Peer& c = t.connect("Guest_c", 777);
           ASSERT_TRUE(t.settle_until([&] { return t.service.players().size() == 3; }));
           auto block_frame = [](plat::Buffer& stream, uint8_t id, int32_t block) {
             plat::Buffer body;
             body.write_s32(block);
             Peer::frame(stream, id, body);
           };
           auto close_frame = [](plat::Buffer& stream, int32_t block, int32_t offset, int32_t length) {
             plat::Buffer body;
             body.write_s32(block);
             body.write_s32(offset);
             body.write_s32(length);
             for (int32_t i = 0; i < length; ++i) body.write_u8(9);
             Peer::frame(stream, kClose, body);
           };
           // Thirteen bytes each, for a block of 16 MiB each.
           plat::Buffer stream;
           for (int32_t block = 1; block <= 3; ++block) {
             block_frame(stream, kOpenLocked, block);
             close_frame(stream, block, (16 << 20) - 14, 1);
           }
           // More blocks than a game may have.
           for (int32_t block = 10; block < 16; ++block) block_frame(stream, kOpenLocked, block);
           t.push(a, stream);
           ASSERT_TRUE(
               t.settle_until([&] { return a.count(kOpenLocked) == 9 && a.count(kServiceError) == 3; }));
           EXPECT_EQ(a.bytes(kOpenLocked, 4), (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 0}));
           for (const std::string& e : a.errors())
             EXPECT_EQ(e, "A data block was not kept: it is too large.");
           EXPECT_EQ(t.logged_like("its game has 4 blocks, the limit is 4"), 5u);

           // Another reader opens one: nothing was written, and it is not dropped.
           plat::Buffer open;
           block_frame(open, kOpen, 1);
           t.push(b, open);
           ASSERT_TRUE(t.settle_until([&] { return b.count(kOpen) == 1; }));
           EXPECT_EQ(b.bytes(kOpen, 4), std::vector<int>{0xff});  // length -1
           // Another game still makes and fills a block of its own.
           plat::Buffer other;
           block_frame(other, kOpenLocked, 1);
           close_frame(other, 1, 0, 100);
           t.push(c, other);
           ASSERT_TRUE(t.settle_until([&] { return c.count(kOpenLocked) == 1 && c.count(kOpen) == 1; }));
           EXPECT_EQ(c.bytes(kOpenLocked, 4), std::vector<int>{1});
           ASSERT_TRUE(t.settle_until([&] {
             auto it = t.service.blocks.blocks.find({777.0, 1});
             return it != t.service.blocks.blocks.end() && it->second.bytes.size() == 100;
           }));
           EXPECT_EQ(t.service.players().size(), 3u);
         }},
    {.name = "GlobalsAndTheGameStoreFilledThenANewcomer",
     .setup = [](LocalService& s) { s.limits.max_value_bytes = 65536; },
     .abuse =
         [](BudgetTest& t) {
           Peer& a = t.connect("Guest_a");
           ASSERT_TRUE(t.settle_until([&] { return t.service.players().size() == 1; }));
           plat::Buffer stream;
           for (int i = 0; i < 30; ++i)
             Peer::frame(stream, kGlobal, text_record("g" + std::to_string(i), std::string(65000, 'v')));
           for (int i = 0; i < 30; ++i)
             Peer::frame(stream, kGameValue, text_record("w>k" + std::to_string(i), std::string(65000, 'w')));
           t.push(a, stream);
           // Two globals fill their store, one more value fills the game.
           ASSERT_TRUE(t.settle_until([&] { return a.count(kServiceError) == 57; }));
           for (const std::string& e : a.errors()) EXPECT_EQ(e, "A value was not kept: the store is full.");
           EXPECT_TRUE(t.logged(
               "refused a global from connection 1: the store would hold 195006 bytes, the limit is 131072"));
           EXPECT_TRUE(
               t.logged("refused a game store value from connection 1: the game would hold 260012 bytes, the "
                        "limit is 196608"));
         },
     .newcomer =
         [](BudgetTest& t, Game& g) {
           ASSERT_TRUE(t.run_until([&] { return g.client->kiv_ini_game_exists("w", "k0") == 1; }));
           EXPECT_EQ(g.client->kiv_global_get_string("g1").size(), 65000u);
           EXPECT_EQ(g.client->kiv_global_exists("g2"), 0);
         }},
    {.name = "ValuesPastTheMemoryBudget",
     .setup =
         [](LocalService& s) { s.limits.memory_budget_bytes = s.limits.max_buffered_bytes + (48 << 10); },
     .abuse =
         [](BudgetTest& t) {
           Peer& a = t.connect("Guest_a");
           ASSERT_TRUE(t.settle_until([&] { return t.service.players().size() == 1; }));
           plat::Buffer stream;
           for (int i = 0; i < 10; ++i)
             Peer::frame(stream, kGameValue, text_record("w>k" + std::to_string(i), std::string(10000, 'w')));
           t.push(a, stream);
           ASSERT_TRUE(t.settle_until([&] { return a.count(kServiceError) == 6; }));
           for (const std::string& e : a.errors()) EXPECT_EQ(e, "A value was not kept: the service is full.");
           EXPECT_EQ(t.logged_like("more pass the memory budget of 49152"), 6u);
         }},
    {.name = "NameCachesFilledWithLongNames",
     .abuse =
         [](BudgetTest& t) {
           Peer& a = t.connect();
           plat::Buffer stream;
           for (uint8_t id : {133, 134})
             for (int slot = 2; slot < 42; ++slot) {
               plat::Buffer body;
               body.write_u8(static_cast<uint32_t>(slot));
               wire::XServer_writestring(body, std::string(65000, 'n'));
               body.write_u8(125);
               Peer::frame(stream, id, body);
             }
           t.push(a, stream);
           ASSERT_TRUE(t.settle_until([&] { return !a.open; }));
           EXPECT_TRUE(t.logged(
               "dropped connection 1: its name caches would hold 325000 bytes, the limit is 262144"));
         }},
    {.name = "RegistrationsFromOneConnection",
     .default_limits = true,
     .abuse =
         [](BudgetTest& t) {
           Peer& a = t.connect();
           plat::Buffer stream;
           for (int i = 0; i < 50; ++i) {
             const std::string n = std::to_string(i);
             Peer::frame(stream, kRegister, strings({"acct" + n, "secret1", "secret1", "a" + n + "@x.org"}));
           }
           t.push(a, stream);
           ASSERT_TRUE(t.settle_until([&] { return a.count(kRegister) == 50; }));
           std::vector<int> codes(50, 9);
           std::fill_n(codes.begin(), 5, 1);
           EXPECT_EQ(a.bytes(kRegister), codes);
           EXPECT_EQ(t.service.accounts.size(), 5u);
           EXPECT_TRUE(t.logged(
               "refused a registration from connection 1: it registered 5 accounts, the limit is 5"));
         }},
    {.name = "AFloodOfFriendRequests",
     .setup = [](LocalService& s) { s.limits.max_friends = 5; },
     .abuse =
         [](BudgetTest& t) {
           const std::vector<Peer*> g = t.guests(8);
           plat::Buffer stream;
           for (int i = 1; i < 8; ++i)
             Peer::frame(stream, kFriendRequest, strings({"Guest_" + std::to_string(i)}));
           t.push(*g[0], stream);
           ASSERT_TRUE(t.settle_until([&] { return g[0]->count(kFriendRequest) == 7; }));
           EXPECT_EQ(g[0]->bytes(kFriendRequest), (std::vector<int>{1, 1, 1, 1, 1, 5, 5}));
           EXPECT_EQ(t.logged_like("the friend list is full at 5 friends"), 2u);
         }},
    {.name = "PlayerVariablesFilledThenANewcomer",
     .abuse =
         [](BudgetTest& t) {
           Peer& a = t.connect("Guest_a");
           ASSERT_TRUE(t.settle_until([&] { return t.service.players().size() == 1; }));
           plat::Buffer stream;
           Peer::frame(stream, kVariable, text_record("hp", "5"));
           for (int i = 0; i < 40; ++i)
             Peer::frame(stream, kVariable, text_record("v" + std::to_string(i), std::string(60000, 'v')));
           Peer::frame(stream, kAccountQuery, strings({"x"}));  // answered once all before it is read
           t.push(a, stream);
           ASSERT_TRUE(t.settle_until([&] { return a.count(kAccountQuery) == 1; }));
           EXPECT_EQ(t.logged_like("its variables reach their limits"), 1u);
         },
     .newcomer =
         [](BudgetTest& t, Game& g) {
           const double a = static_cast<double>(t.player("Guest_a")->player_id);
           ASSERT_TRUE(t.run_until([&] { return g.client->kiv_other_get_string(a, "hp") == "5"; }));
         }},
    {.name = "LongAndManyVariableNamesTowardsAReader",
     .abuse =
         [](BudgetTest& t) {
           Peer& a = t.connect("Guest_a");
           Peer& b = t.connect("Guest_b");
           ASSERT_TRUE(t.settle_until([&] { return t.service.players().size() == 2; }));
           // Long names twice each (a second use would give them a slot in
           // the reader's caches), then two thousand names once each.
           plat::Buffer stream;
           for (int twice = 0; twice < 2; ++twice)
             for (int i = 0; i < 3; ++i)
               Peer::frame(stream, kVariable, text_record(std::string(60000, 'l') + std::to_string(i), "1"));
           for (int i = 0; i < 2000; ++i)
             Peer::frame(stream, kVariable, text_record("n" + std::to_string(i) + std::string(95, 'x'), "1"));
           t.push(a, stream);
           ASSERT_TRUE(t.settle_until([&] { return b.count(kVariable) == 2000; }));
           EXPECT_EQ(t.logged_like(
                         "refused a variable from connection 1: its name is 60001 bytes, the limit is 128"),
                     6u);
           // What the service keeps of them towards the reader stays small.
           t.service.poll();
           for (const wire::NameCache& cache : t.player("Guest_b")->caches.names) {
             EXPECT_LE(cache.seen.size(), 256u);
             for (const auto& [key, slot] : cache.send) EXPECT_LE(key.name.size(), 128u);
           }
         }},
    {.name = "PlayerStoreWritesBeforeTheLogin",
     .setup = [](LocalService& s) { s.limits.max_value_bytes = 4096; },
     .abuse =
         [](BudgetTest& t) {
           auto write = [](plat::Buffer& stream, const std::string& key, size_t bytes) {
             Peer::frame(stream, kPlayerValue, text_record(key, std::string(bytes, 'p')));
           };
           // One connection holds writes up to its cap (one past the value
           // cap among them), and one more past the cap.
           Peer& early = t.connect();
           plat::Buffer stream;
           for (int i = 0; i < 14; ++i) write(stream, "k" + std::to_string(i), 4000);
           write(stream, "big", 5000);
           write(stream, "more", 4000);
           t.push(early, stream);
           ASSERT_TRUE(t.settle_until([&] { return early.count(kServiceError) == 1; }));
           EXPECT_EQ(early.errors().at(0), "A value was not kept: too much was written before the login.");
           // Others hold as much as their caps let them, until the budget is full.
           std::vector<Peer*> others;
           for (int i = 0; i < 16; ++i) {
             Peer& p = t.connect();
             others.push_back(&p);
             plat::Buffer writes;
             for (int k = 0; k < 15; ++k) write(writes, "k" + std::to_string(k), 4000);
             Peer::frame(writes, kAccountQuery, strings({"x"}));  // answered once the writes are read
             t.push(p, writes);
           }
           ASSERT_TRUE(t.settle_until([&] {
             return std::all_of(others.begin(), others.end(),
                                [](Peer* p) { return p->count(kAccountQuery); });
           }));
           size_t full = 0;
           for (Peer* p : others)
             for (const std::string& e : p->errors())
               full += e == "A value was not kept: the service is full.";
           EXPECT_GT(full, 0u);
           EXPECT_EQ(t.logged_like("before its login from connection"), full);
           t.expect_held_as_stored();
           // They leave without a login: what they held goes.
           for (Peer* p : others) p->socket.close();
           ASSERT_TRUE(t.settle_until([&] { return t.service.connections().size() == 1; }));
           t.expect_held_as_stored();
           // The login takes the held writes through the store's caps.
           early.guest_login("Guest_early");
           ASSERT_TRUE(t.settle_until([&] { return early.count(kPlayerValue) == 14; }));
           const kiv::local::ValueStore& mine = t.service.shared.players.at("Guest_early");
           EXPECT_EQ(mine.values.size(), 14u);
           EXPECT_EQ(mine.values.count("big"), 0u);
           EXPECT_EQ(early.errors().at(1), "A value was not kept: it is longer than 4096 bytes.");
         }},
    {.name = "LoginsWithLongNames",
     .abuse =
         [](BudgetTest& t) {
           for (int i = 0; i < 10; ++i) t.connect(std::string(60000, 'n') + std::to_string(i));
           ASSERT_TRUE(t.settle_until([&] {
             return std::all_of(t.peers.begin(), t.peers.end(),
                                [](const auto& p) { return p->count(kLogin) == 1; });
           }));
           for (const auto& p : t.peers) EXPECT_EQ(p->bytes(kLogin, 1), std::vector<int>{11});  // bad name
           EXPECT_TRUE(t.service.players().empty());
           EXPECT_EQ(t.logged_like("refused a guest login from connection"), 10u);
         }},
};

INSTANTIATE_TEST_SUITE_P(Floods, BudgetTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AbuseCase>& i) { return i.param.name; });

// Many changes to a game's session list and to a highscore list between two
// polls reach each player as one list each.
TEST(ServiceFolding, EachChangedListGoesOutOncePerPoll) {
  LocalService service;
  service.log = [](const std::string&) {};
  service.lists.defaults.highscores[1].title = "Best";
  std::vector<int> ids;
  for (const char* name : {"Guest_ann", "Guest_bob", "Guest_cat"}) {
    plat::Buffer stream, login;
    wire::send_connection_request(stream, {});
    login.write_u8(0);
    wire::XServer_writestring(login, name);
    wire::send_frame(stream, kLogin, login);
    ids.push_back(service.attach());
    ASSERT_TRUE(service.feed(ids.back(), stream.data(), stream.tell()));
  }
  auto count = [&](int id, uint8_t message) {
    kiv::local::Connection* c = service.connection(id);
    wire::ReceiveBuffers in;
    wire::receive_bytes(in, c->out.data(), c->out.tell());
    int n = 0;
    wire::cut_frames(in, [&](plat::Buffer&, const wire::Frame& f) { n += f.id == message; });
    return n;
  };
  for (int id : ids) ASSERT_EQ(count(id, kSessionList), 1);  // at the login

  // Ann creates a session, Bob and Cat join it and make their own, again and
  // again, and Ann posts thirty scores.
  plat::Buffer ann, others;
  plat::Buffer create;
  create.write_u8(0);
  wire::XServer_writestring(create, "room");
  Peer::frame(ann, kSession, create);
  for (int i = 0; i < 30; ++i) {
    plat::Buffer join, entry;
    join.write_u16(1);
    Peer::frame(others, kJoinSession, join);
    Peer::frame(others, kSession, create);
    entry.write_u32(1);
    entry.write_f64(i);
    entry.write_u8(0);
    Peer::frame(ann, kHighscoreEntry, entry);
  }
  ASSERT_TRUE(service.feed(ids[0], ann.data(), ann.tell()));
  ASSERT_TRUE(service.feed(ids[1], others.data(), others.tell()));
  ASSERT_TRUE(service.feed(ids[2], others.data(), others.tell()));
  for (int id : ids) {
    EXPECT_EQ(count(id, kSessionList), 1) << id;
    EXPECT_EQ(count(id, kHighscoreCleared), 0) << id;
  }
  service.publish_changes();
  for (int id : ids) {
    EXPECT_EQ(count(id, kSessionList), 2) << id;
    EXPECT_EQ(count(id, kHighscoreCleared), 1) << id;
    EXPECT_EQ(count(id, kHighscoreEntry), 30) << id;
  }
  // Nothing changed since: nothing more goes out.
  service.publish_changes();
  for (int id : ids) EXPECT_EQ(count(id, kSessionList), 2) << id;
}

// What every login receives under the caps stays under a quarter of the
// pending limit, and every block can be delivered; limits that break either
// say so in one line.
TEST(ServiceLimits, TheDefaultsAreSoundAndOthersAreNamed) {
  struct Case {
    const char* name;
    std::function<void(kiv::local::ServiceLimits&)> change;
    std::string starts;  // of the line; empty for sound limits
  };
  const Case cases[] = {
      {"the defaults", [](kiv::local::ServiceLimits&) {}, ""},
      {"a small pending limit", [](kiv::local::ServiceLimits& l) { l.max_pending_bytes = 1 << 20; },
       "unsound limits: a login may receive "},
      {"many players", [](kiv::local::ServiceLimits& l) { l.max_connections = 4096; },
       "unsound limits: a login may receive "},
      {"long tags", [](kiv::local::ServiceLimits& l) { l.max_session_tag_bytes = 65535; },
       "unsound limits: a login may receive "},
      {"a block past the frame",
       [](kiv::local::ServiceLimits& l) {
         l.max_pending_bytes = 64 << 20;
         l.max_block_bytes = 8 << 20;
       },
       "unsound limits: a data block of --max-block-bytes (8388608)"},
      {"a block past a quarter of the pending limit",
       [](kiv::local::ServiceLimits& l) { l.max_block_bytes = 2 << 20; },
       "unsound limits: a data block of --max-block-bytes (2097152)"},
      {"buffers' share under one connection's frame and pending bytes",
       [](kiv::local::ServiceLimits& l) { l.max_buffered_bytes = 6 << 20; },
       "unsound limits: --max-buffered-bytes (6291456) must hold"},
      {"buffers' share as large as the budget",
       [](kiv::local::ServiceLimits& l) { l.memory_budget_bytes = l.max_buffered_bytes; },
       "unsound limits: --max-buffered-bytes (134217728) must hold"},
  };
  for (const Case& k : cases) {
    LocalService service;
    k.change(service.limits);
    const std::string line = service.unsound_limits();
    if (k.starts.empty())
      EXPECT_EQ(line, "") << k.name;
    else
      EXPECT_EQ(line.substr(0, k.starts.size()), k.starts) << k.name;
  }
  // A game's lists count too: one defined list adds its full entries.
  LocalService service;
  const size_t bare = service.login_burst_bound();
  service.lists.defaults.highscores[1].title = "Best";
  EXPECT_GT(service.login_burst_bound(),
            bare + service.limits.max_highscore_entries * service.limits.max_name_bytes);
}

}  // namespace
