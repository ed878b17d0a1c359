// Data blocks and the service's further messages through the local service
// over loopback: a block written under a lock reaches the next reader, a
// second locked open waits for the lock (or is refused), and the game carries
// out the service's room and sound commands; the version, location,
// data-update and token answers arrive in the form the client reads.
#include <string>
#include <vector>

#include "service_fixture.h"

namespace {

using kiv::kBdbText;
using kiv::kBdbU32;

constexpr double kBlock = 3;

struct Game : itest::Game {
  int logins = 0;
  std::vector<double> opened, results;
  std::vector<std::string> tokens;
  plat::ScriptHandle on_open = -1;

  explicit Game(int port) : itest::Game(port) {
    on_open = code_recorder("on_open", opened);
    on_login = success_counter("on_login", logins);
    client->kiv_script_set_data_update_result(code_recorder("on_result", results));
    client->kiv_script_set_authentication_token_received(
        engine.add_script("on_token", [this](plat::Instance*, const std::vector<plat::Value>& a) {
          tokens.push_back(a.at(0).text());
          return plat::Value(0.0);
        }));
  }
};

class BlocksRemoteTest : public itest::LocalServiceTest {
 protected:
  Game* ann = nullptr;
  Game* bob = nullptr;

  void SetUp() override {
    LocalServiceTest::SetUp();
    ann = add_game<Game>();
    bob = add_game<Game>();
    ann->login("Guest_ann");
    bob->login("Guest_bob");
    ASSERT_TRUE(run_until([&] { return ann->logins == 1 && bob->logins == 1; }));
  }

  int conn_of(const std::string& name) {
    for (int id : service.connections())
      if (service.connection(id)->name == name) return id;
    return 0;
  }

  const kiv::local::StoredBlock& stored() {
    return service.blocks.blocks.at({service.connection(conn_of("Guest_ann"))->request.game_id, 3});
  }
};

TEST_F(BlocksRemoteTest, ABlockWrittenUnderItsLockReachesTheNextReader) {
  kiv::Client& a = *ann->client;
  kiv::Client& b = *bob->client;
  a.kiv_bdb_open(kBlock, 1.0, ann->on_open);
  ASSERT_TRUE(run_until([&] { return ann->opened.size() == 1; }));
  EXPECT_EQ(a.blocks.blocks.at(3).locked, 1);
  EXPECT_EQ(a.kiv_bdb_size(kBlock), 32);  // the service has no bytes yet

  // Bob's locked open waits while Ann holds the lock.
  b.kiv_bdb_open(kBlock, 1.0, bob->on_open);
  run_until([] { return false; }, 20);
  EXPECT_TRUE(bob->opened.empty());

  a.kiv_bdb_seek(kBlock, 2);
  a.kiv_bdb_write(kBlock, kBdbU32, 123456.0);
  a.kiv_bdb_write(kBlock, kBdbText, "hello");
  a.kiv_bdb_close(kBlock);
  ASSERT_TRUE(run_until([&] { return bob->opened.size() == 1; }));
  EXPECT_EQ(b.blocks.blocks.at(3).locked, 1);
  EXPECT_EQ(b.kiv_bdb_size(kBlock), 14);  // the 13 bytes up to the end of the change, and one
  b.kiv_bdb_seek(kBlock, 2);
  EXPECT_EQ(b.kiv_bdb_read(kBlock, kBdbU32), plat::Value(123456.0));
  EXPECT_EQ(b.kiv_bdb_read(kBlock, kBdbText), plat::Value("hello"));

  // Bob lets go; Ann reads without a lock and sees the same bytes.
  b.kiv_bdb_close(kBlock);
  ASSERT_TRUE(run_until([&] { return stored().holder == 0; }));
  a.kiv_bdb_open(kBlock, 0.0, ann->on_open);
  ASSERT_TRUE(run_until([&] { return ann->opened.size() == 2; }));
  a.kiv_bdb_seek(kBlock, 6);
  EXPECT_EQ(a.kiv_bdb_read(kBlock, kBdbText), plat::Value("hello"));
  EXPECT_TRUE(ann->engine.log().messages().empty());
  EXPECT_TRUE(bob->engine.log().messages().empty());
}

TEST_F(BlocksRemoteTest, RefusedLocksAndALogoutGiveTheBlockBack) {
  service.blocks.lock_waits = false;
  kiv::Client& a = *ann->client;
  kiv::Client& b = *bob->client;
  a.kiv_bdb_open(kBlock, 1.0, ann->on_open);
  ASSERT_TRUE(run_until([&] { return ann->opened.size() == 1; }));

  // Refused at once: Bob gets the bytes without the lock, and his change is not taken.
  b.kiv_bdb_open(kBlock, 1.0, bob->on_open);
  ASSERT_TRUE(run_until([&] { return bob->opened.size() == 1; }));
  EXPECT_EQ(b.blocks.blocks.at(3).locked, 0);
  b.kiv_bdb_write(kBlock, kBdbU32, 9.0);
  b.kiv_bdb_close(kBlock);
  run_until([] { return false; }, 10);
  EXPECT_FALSE(stored().exists);

  // Ann leaves without closing: the lock goes with her login.
  a.kiv_logout();
  ASSERT_TRUE(run_until([&] { return stored().holder == 0; }));
  service.blocks.lock_waits = true;
  b.kiv_bdb_open(kBlock, 1.0, bob->on_open);
  ASSERT_TRUE(run_until([&] { return bob->opened.size() == 2; }));
  EXPECT_EQ(b.blocks.blocks.at(3).locked, 1);
  EXPECT_EQ(stored().holder, conn_of("Guest_bob"));
}

TEST_F(BlocksRemoteTest, TheGameCarriesOutRoomAndSoundCommands) {
  plat::Engine& e = bob->engine;
  e.add_room(plat::RoomInfo{"rmSecond"});
  e.resources().sound_add(plat::SoundInfo{"sndBell", ""});
  const int to = conn_of("Guest_bob");

  kiv::local::send_room_or_sound_command(service, to, 80, 1);
  ASSERT_TRUE(run_until([&] { return e.room() == 1; }));
  kiv::local::send_sound_command(service, to, 0, 1);
  ASSERT_TRUE(run_until([&] { return !bob->host.audio.playing().empty(); }));
  EXPECT_TRUE(bob->host.audio.calls().back().loop);
  kiv::local::send_room_or_sound_command(service, to, 82);
  kiv::local::send_room_or_sound_command(service, to, 85);
  ASSERT_TRUE(run_until([&] { return e.room() == 0 && bob->host.audio.playing().empty(); }));
  EXPECT_EQ(ann->engine.room(), 0);
  EXPECT_TRUE(ann->host.audio.calls().empty());

  // A resource report reaches the service.
  kiv::local::request_resources(service, to, 2);
  ASSERT_TRUE(run_until([&] { return service.connection(to)->blocks.resources.size() == 2; }));
  EXPECT_EQ(service.connection(to)->blocks.resources[1].name, "rmSecond");
}

TEST_F(BlocksRemoteTest, VersionLocationDataUpdateAndTokenAnswers) {
  kiv::Client& a = *ann->client;
  // The version went out with the settings; the service knows no newer one.
  ASSERT_TRUE(run_until([&] { return a.kiv_update_check() != -1; }));
  EXPECT_EQ(a.kiv_update_check(), 0);
  EXPECT_EQ(service.connection(conn_of("Guest_ann"))->blocks.version, 1);
  service.blocks.latest_version = 1.5;
  a.kiv_setversion(1);
  ASSERT_TRUE(run_until([&] { return a.kiv_update_check() == 1; }));

  EXPECT_EQ(a.kiv_location_countrycode(), "ZZ");
  EXPECT_EQ(a.kiv_location_countryname(), "Unknown");
  EXPECT_EQ(a.kiv_location_languages(), "en");

  const double first = a.kiv_optimize_request_data_update(1, 2, "x");
  const double second = a.kiv_optimize_request_data_update(3, 4, "y");
  ASSERT_TRUE(run_until([&] { return ann->results.size() == 2; }));
  EXPECT_EQ(ann->results, (std::vector<double>{first, second}));

  // An account login is handed a token that logs it in again later.
  service.tokens["t0ken"] = "Tokened";
  a.kiv_logout();
  ann->login("", "t0ken");
  ASSERT_TRUE(run_until([&] { return ann->tokens.size() == 1; }));
  EXPECT_EQ(bob->tokens.size(), 0u);  // guests get none
  a.kiv_logout();
  ann->login("", ann->tokens[0]);
  ASSERT_TRUE(run_until([&] { return ann->logins == 3; }));
  EXPECT_EQ(a.kiv_self_name(), "Tokened");
  EXPECT_EQ(ann->tokens, (std::vector<std::string>(2, ann->tokens[0])));
}

// Closes as a faulty client might write them change nothing stored; the
// connection goes on and a sound close still lands.
TEST_F(BlocksRemoteTest, TheServiceRefusesMalformedCloses) {
  struct Case {
    const char* name;
    int32_t offset, length;
    size_t bytes;
  };
  const std::vector<Case> cases = {
      {"negative offset", -5, 2, 2},
      {"negative length", 0, -2, 0},
      {"longer than its frame", 0, 9, 4},
      {"past the largest block", 60, 8, 8},
  };
  service.limits.max_block_bytes = 64;
  kiv::Client& a = *ann->client;
  a.kiv_bdb_open(kBlock, 1.0, ann->on_open);
  ASSERT_TRUE(run_until([&] { return ann->opened.size() == 1; }));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    a.XServer_preparesend();
    a.conn.b.write_s32(3);
    a.conn.b.write_s32(k.offset);
    a.conn.b.write_s32(k.length);
    for (size_t i = 0; i < k.bytes; ++i) a.conn.b.write_u8(7);
    a.XServer_send(77);
    run_until([] { return false; }, 5);
    EXPECT_FALSE(stored().exists);
    EXPECT_EQ(stored().holder, conn_of("Guest_ann"));
  }
  a.kiv_bdb_seek(kBlock, 63);
  a.kiv_bdb_write(kBlock, kiv::kBdbU8, 1.0);
  a.kiv_bdb_close(kBlock);
  ASSERT_TRUE(run_until([&] { return stored().exists; }));
  EXPECT_EQ(stored().bytes.size(), 64u);
  EXPECT_EQ(stored().holder, 0);
}

}  // namespace
