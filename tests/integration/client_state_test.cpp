// Two games against the local service over loopback: the client's state stays
// sound when a SyncId comes again after a new login, when a peer syncs an
// instance of the player type, when every record is handed over, and when a
// global is set before the login.
#include <cmath>
#include <string>

#include "service_fixture.h"

namespace {

bool near(double a, double b) { return std::fabs(a - b) < 1.0; }

struct Game : itest::Game {
  int thing = -1;
  std::vector<double> login_codes;

  explicit Game(int port) : itest::Game(port, {.players = true}) {
    thing = engine.add_object<plat::Instance>("objThing");
    on_login = code_recorder("on_login", login_codes);
  }
  std::vector<plat::Instance*> things() { return engine.instances(thing); }
  double id() { return static_cast<double>(client->kiv_self_playerid()); }
};

class ClientStateTest : public itest::LocalServiceTest {
 protected:
  Game *ann = nullptr, *bob = nullptr;

  void SetUp() override {
    LocalServiceTest::SetUp();
    ann = add_game<Game>();
    bob = add_game<Game>();
  }
  bool logged_in(Game* g, size_t logins) {
    return run_until([&] { return g->login_codes.size() == logins && g->client->kiv_info_isloggedin(); });
  }
  void log_in_both() {
    ann->login("Guest_ann");
    bob->login("Guest_bob");
    ASSERT_TRUE(logged_in(ann, 1));
    ASSERT_TRUE(logged_in(bob, 1));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
};

// Ann's second login gets the range of her first, so her first SyncId comes
// again; Bob may still have the record of her first sync (unless the service
// destroyed her instances for him at her logout).
TEST_F(ClientStateTest, ASyncIdThatComesAgainLeavesOneCopy) {
  log_in_both();
  kiv::Client& a = *ann->client;
  kiv::Client& b = *bob->client;
  plat::Instance* mine = ann->engine.create(ann->thing, 100, 100);
  a.kiv_instance_sync(mine->id, 7);
  ASSERT_TRUE(run_until([&] { return bob->things().size() == 1; }));

  a.kiv_logout();
  frames(5);
  ann->login("Guest_ann");
  ASSERT_TRUE(logged_in(ann, 2));
  mine->x = 140;
  a.kiv_instance_sync(mine->id, 7);
  ASSERT_TRUE(run_until([&] {
    const std::vector<plat::Instance*> copies = bob->things();
    return !copies.empty() && copies.back()->x == 140;
  }));
  frames(5);
  const std::vector<plat::Instance*> copies = bob->things();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(b.XServer_instanceN(), 1);
  EXPECT_EQ(b.XServer_instanceID(0), copies[0]->id);
}

// Bob syncs an instance of the player type: Ann makes no copy of it, and the
// position she sends stays her own player's.
TEST_F(ClientStateTest, APeersPlayerTypeMakesNoCopy) {
  log_in_both();
  plat::Instance* me = ann->engine.create(ann->player_type, 50, 60);
  ASSERT_TRUE(run_until([&] {
    plat::Instance* m = bob->mirror_of(ann->id());
    return m && near(m->x, 50) && near(m->y, 60);
  }));
  plat::Instance* fake = bob->engine.create(bob->player_type, 300, 200);
  bob->client->kiv_instance_sync(fake->id, 7);
  bob->client->kiv_instance_sync(fake->id, 1);
  ASSERT_TRUE(run_until([&] { return ann->client->XServer_instanceN() == 1; }));
  frames(20);
  EXPECT_EQ(ann->engine.instances(ann->player_type), std::vector<plat::Instance*>{me});
  EXPECT_EQ(ann->client->XServer_instanceID(0), 0);
  plat::Instance* seen = bob->mirror_of(ann->id());
  ASSERT_NE(seen, nullptr);
  EXPECT_TRUE(near(seen->x, 50) && near(seen->y, 60)) << seen->x << ", " << seen->y;
}

// Every record is asked for once: one whose copy was never made (Bob has no
// such object type) and two records of one instance among them. What the
// service does with the asks is its own matter; the asks are what is sent.
TEST_F(ClientStateTest, HandoverOfAllAsksForEveryRecordOnce) {
  const int only_ann = ann->engine.add_object<plat::Instance>("objOnlyAnn");
  log_in_both();
  kiv::Client& a = *ann->client;
  kiv::Client& b = *bob->client;
  plat::Instance* mine = ann->engine.create(ann->thing, 100, 100);
  std::vector<int> offsets;  // SyncId - 1000000, as the wire carries it
  for (plat::Instance* i : {mine, mine, ann->engine.create(only_ann, 10, 10)}) {
    a.kiv_instance_sync(i->id, 7);
    offsets.push_back(static_cast<int>(i->get("syncID").number() - kiv::kSyncIdBase));
  }
  ASSERT_TRUE(run_until([&] { return b.XServer_instanceN() == 3; }));
  ASSERT_EQ(bob->things().size(), 2u);

  // The asks (message 63) the service got from a player.
  auto asks_of = [&](const std::string& name) {
    std::vector<int> out;
    for (int id : service.connections())
      if (service.connection(id)->name == name)
        for (const kiv::local::ReceivedFrame& f : service.received(id))
          if (f.id == 63 && f.payload.size() >= 2) out.push_back(f.payload[0] | f.payload[1] << 8);
    return out;
  };
  a.kiv_instance_handover_all();
  b.kiv_instance_handover_all();
  EXPECT_TRUE(
      run_until([&] { return asks_of("Guest_ann").size() >= 3 && asks_of("Guest_bob").size() >= 3; }));
  frames(5);
  EXPECT_EQ(asks_of("Guest_ann"), offsets);
  EXPECT_EQ(asks_of("Guest_bob"), offsets);
}

// The service tells Ann's login the value Bob set; the value Ann set before
// her login is still the one both end with.
TEST_F(ClientStateTest, AGlobalSetBeforeTheLoginSurvivesIt) {
  bob->login("Guest_bob");
  ASSERT_TRUE(logged_in(bob, 1));
  bob->client->kiv_global_set("weather", "sun");
  frames(10);
  ann->client->kiv_global_set("weather", "rain");
  ann->login("Guest_ann");
  ASSERT_TRUE(logged_in(ann, 1));
  EXPECT_TRUE(run_until([&] { return bob->client->kiv_global_get_string("weather") == "rain"; }));
  frames(10);
  EXPECT_EQ(ann->client->kiv_global_get_string("weather"), "rain");
  EXPECT_EQ(bob->client->kiv_global_get_string("weather"), "rain");
}

}  // namespace
