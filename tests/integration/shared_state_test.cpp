// Two games against the local service over loopback share server globals,
// keep a player store across a logout, and share a fully synchronised
// instance: it appears at the other player, moves, changes a variable, is
// handed over and is destroyed for both.
#include <cmath>
#include <string>

#include "service_fixture.h"

namespace {

struct Game : itest::Game {
  int thing = -1;
  std::vector<double> login_codes;

  explicit Game(int port, double game_id = wire::kDefaultGameId) : itest::Game(port, {.game_id = game_id}) {
    thing = engine.add_object<plat::Instance>("objThing");
    on_login = code_recorder("on_login", login_codes);
  }
  plat::Instance* thing_instance() { return engine.first(thing); }
};

class SharedStateTest : public itest::LocalServiceTest {
 protected:
  Game *ann = nullptr, *bob = nullptr;

  void SetUp() override {
    LocalServiceTest::SetUp();
    service.tokens["ann-token"] = "Ann";
    ann = add_game<Game>();
    bob = add_game<Game>();
  }
  bool logged_in(Game* g, size_t logins) {
    return run_until([&] { return g->login_codes.size() == logins && g->client->kiv_info_isloggedin(); });
  }
};

bool near(double a, double b) { return std::fabs(a - b) < 1.0; }

TEST_F(SharedStateTest, GlobalsStoresAndAnInstance) {
  kiv::Client& a = *ann->client;
  kiv::Client& b = *bob->client;
  ann->login("", "ann-token");
  bob->login("Guest_bob");
  ASSERT_TRUE(logged_in(ann, 1));
  ASSERT_TRUE(logged_in(bob, 1));
  EXPECT_EQ(a.kiv_info_login_count(), 1);
  EXPECT_EQ(a.kiv_ini_game_size_limit(), service.shared.game_store_limit);
  EXPECT_NE(a.inst.sync_pos_start, b.inst.sync_pos_start);  // one SyncId range each

  // A global and a game store value set by Ann reach Bob.
  a.kiv_global_set("weather", "rain");
  a.kiv_ini_game_write("world", "day", 3.0);
  ASSERT_TRUE(run_until([&] { return b.kiv_global_get_string("weather") == "rain"; }));
  ASSERT_TRUE(run_until([&] { return b.kiv_ini_game_read("world", "day") == plat::Value(3.0); }));

  // Ann's player store comes back at her next login.
  a.kiv_ini_player_write("save", "level", 4.0);
  for (int i = 0; i < 5; ++i) frame();
  a.kiv_logout();
  EXPECT_EQ(a.kiv_ini_player_exists("save", "level"), 0);
  ann->login("", "ann-token");
  ASSERT_TRUE(logged_in(ann, 2));
  ASSERT_TRUE(run_until([&] { return a.kiv_ini_player_read("save", "level") == plat::Value(4.0); }));
  EXPECT_EQ(a.kiv_info_login_count(), 2);
  EXPECT_EQ(b.kiv_ini_player_exists("save", "level"), 0);
  ASSERT_TRUE(run_until([&] { return a.kiv_global_get_string("weather") == "rain"; }));

  // A full sync by Ann appears at Bob with its variable.
  plat::Instance* mine = ann->engine.create(ann->thing, 100, 120);
  a.kiv_instance_sync_var_add("hp", 5.0);
  a.kiv_instance_sync(mine->id, 7);
  const double sid = mine->get("syncID").number();
  ASSERT_GE(sid, kiv::kSyncIdBase);
  ASSERT_TRUE(run_until([&] { return bob->thing_instance() != nullptr; }));
  plat::Instance* copy = bob->thing_instance();
  EXPECT_EQ(copy->get("syncID").number(), sid);
  EXPECT_EQ(copy->x, 100);
  EXPECT_EQ(b.kiv_instance_get(sid, "hp"), plat::Value(5.0));
  EXPECT_EQ(b.kiv_instance_get_owner(sid), static_cast<double>(a.kiv_self_playerid()));

  // It moves and changes a variable.
  mine->x = 160;
  a.kiv_instance_set(sid, "hp", 2.0);
  ASSERT_TRUE(run_until([&] { return near(copy->x, 160) && b.kiv_instance_get_real(sid, "hp") == 2; }));

  // Bob takes it over and moves it; Ann's instance follows.
  b.kiv_instance_handover(sid);
  ASSERT_TRUE(run_until([&] { return b.kiv_instance_is_owner(sid) && !a.kiv_instance_is_owner(sid); }));
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_TRUE(near(mine->x, 160)) << mine->x;  // no jump back to where it was synced
  copy->x = 220;
  copy->y = 90;
  ASSERT_TRUE(run_until([&] { return near(mine->x, 220) && near(mine->y, 90); }));

  // Bob destroys his copy: it goes away for Ann too.
  bob->engine.destroy(copy);
  const int mine_id = mine->id;
  ASSERT_TRUE(run_until([&] { return !ann->engine.exists(mine_id); }));
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(a.XServer_instanceN(), 0);
  EXPECT_EQ(b.XServer_instanceN(), 0);
}

// Globals, the game store and instances stay within their game.
TEST_F(SharedStateTest, OtherGamesShareNothing) {
  Game* cy = add_game<Game>(4242.0);
  ann->login("", "ann-token");
  cy->login("Guest_cy");
  bob->login("Guest_bob");
  ASSERT_TRUE(logged_in(ann, 1) && logged_in(bob, 1) && logged_in(cy, 1));
  ann->client->kiv_global_set("weather", "sun");
  ann->client->kiv_ini_game_write("world", "day", 1.0);
  ann->client->kiv_instance_sync(ann->engine.create(ann->thing, 5, 5)->id, 3);
  ASSERT_TRUE(run_until([&] { return bob->client->kiv_global_exists("weather") && bob->thing_instance(); }));
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(cy->client->kiv_global_exists("weather"), 0);
  EXPECT_EQ(cy->client->kiv_ini_game_exists("world", "day"), 0);
  EXPECT_EQ(cy->thing_instance(), nullptr);
}

}  // namespace
