// Two games on headless engines, each with its client, against the local
// service over loopback: both log in as guests, see each other join, one
// walks and the other's mirror of it follows, one logs out and the other sees
// it leave.
#include <algorithm>
#include <cmath>
#include <string>

#include "service_fixture.h"

namespace {

// One game with its PlayerObject and OtherPlayerObject types.
struct Game : itest::Game {
  std::vector<double> login_codes;

  explicit Game(int port) : itest::Game(port, {.players = true}) {}

  void login_as_guest(const std::string& name) {
    client->kiv_login_set_username(name);
    client->kiv_login_execute(code_recorder("on_login_" + name, login_codes));
  }
};

class PlayersTest : public itest::LocalServiceTest {
 protected:
  Game *ann = nullptr, *bob = nullptr;

  void SetUp() override {
    LocalServiceTest::SetUp();
    ann = add_game<Game>();
    bob = add_game<Game>();
  }
};

TEST_F(PlayersTest, GuestsSeeEachOtherWalkAndLeave) {
  plat::Instance* walker = ann->engine.create(ann->player_type, 100, 80);
  ann->login_as_guest("Guest_ann");
  bob->login_as_guest("Guest_bob");
  ASSERT_TRUE(run_until([&] { return ann->login_codes.size() == 1 && bob->login_codes.size() == 1; }));
  EXPECT_EQ(ann->login_codes, std::vector<double>{0});
  EXPECT_EQ(bob->login_codes, std::vector<double>{0});
  const wire::PlayerId ann_id = ann->client->kiv_self_playerid();
  const wire::PlayerId bob_id = bob->client->kiv_self_playerid();
  ASSERT_NE(ann_id, 0u);
  ASSERT_NE(ann_id, bob_id);

  // Each sees the other, whichever logged in first.
  ASSERT_TRUE(run_until([&] { return ann->mirror_of(bob_id) && bob->mirror_of(ann_id); }));
  EXPECT_EQ(ann->client->kiv_other_count(), 1);
  EXPECT_EQ(bob->client->kiv_other_find_by_name("guest_ANN"), static_cast<double>(ann_id));
  EXPECT_EQ(bob->mirror_of(ann_id)->get("name").text(), "Guest_ann");
  EXPECT_EQ(ann->client->kiv_master_player(), bob->client->kiv_master_player());

  // Ann's position reaches Bob's mirror of her.
  ASSERT_TRUE(run_until([&] {
    plat::Instance* m = bob->mirror_of(ann_id);
    return m->visible && std::abs(m->x - 100) < 0.5 && std::abs(m->y - 80) < 0.5;
  }));

  // Ann walks right, 2 units a frame; Bob's mirror follows without jumps.
  plat::Instance* m = bob->mirror_of(ann_id);
  double last = m->x, biggest_step = 0;
  for (int i = 0; i < 60; ++i) {
    walker->x += 2;
    frame();
    biggest_step = std::max(biggest_step, std::abs(m->x - last));
    last = m->x;
  }
  EXPECT_LT(biggest_step, 8);
  EXPECT_GT(m->x, 180);
  ASSERT_TRUE(run_until([&] { return std::abs(m->x - walker->x) < 0.5 && std::abs(m->y - 80) < 0.5; }));

  // A variable of Ann's reaches Bob as she set it.
  ann->client->kiv_self_set("hat", plat::Value("red"));
  ASSERT_TRUE(run_until(
      [&] { return bob->client->kiv_other_get_string(static_cast<double>(ann_id), "hat") == "red"; }));

  // Ann logs out: Bob sees her go, and his mirror of her is destroyed.
  ann->client->kiv_logout();
  ASSERT_TRUE(run_until([&] { return bob->client->kiv_other_count() == 0 && !bob->mirror_of(ann_id); }));
  EXPECT_EQ(ann->engine.count(ann->other_type), 0);
}

// A restarted service hands out the same PlayerIds again: a client that
// connects anew keeps nothing of the players of its old connection.
TEST_F(PlayersTest, AfterTheServiceRestartsEachSeesOnlyThePlayersOfTheNewConnection) {
  Game* cal = add_game<Game>();
  auto mirrors = [](Game* g) {
    std::vector<plat::Instance*> out;
    for (plat::Instance* i : g->engine.instances(g->other_type))
      if (!i->destroyed()) out.push_back(i);
    return out;
  };
  ann->login_as_guest("Guest_ann");
  bob->login_as_guest("Guest_bob");
  cal->login_as_guest("Guest_cal");
  ASSERT_TRUE(run_until([&] {
    for (Game* g : {ann, bob, cal})
      if (mirrors(g).size() != 2) return false;
    return true;
  }));

  restart_service();
  ASSERT_TRUE(run_until([&] {
    for (Game* g : {ann, bob, cal})
      if (g->client->kiv_info_isconnected()) return false;
    return true;
  }));
  for (Game* g : {ann, bob, cal}) {
    EXPECT_TRUE(mirrors(g).empty());
    EXPECT_EQ(g->client->kiv_other_count(), 0);
  }

  // Bob first this time, so the ids come out the other way round; Cal stays away.
  bob->login_as_guest("Guest_bob");
  ASSERT_TRUE(run_until([&] { return bob->login_codes.size() == 2; }));
  ann->login_as_guest("Guest_ann");
  ASSERT_TRUE(run_until([&] { return ann->login_codes.size() == 2 && mirrors(ann).size() == 1; }));
  ASSERT_TRUE(run_until([&] { return mirrors(bob).size() == 1; }));
  struct Pair {
    Game *viewer, *other;
    std::string name;
  };
  for (const Pair& p : {Pair{ann, bob, "Guest_bob"}, Pair{bob, ann, "Guest_ann"}}) {
    kiv::Client& c = *p.viewer->client;
    const double other_id = static_cast<double>(p.other->client->kiv_self_playerid());
    EXPECT_EQ(c.kiv_other_count(), 1) << p.name;
    EXPECT_EQ(c.kiv_other_find(0), other_id) << p.name;
    EXPECT_EQ(c.kiv_other_find_by_name("Guest_cal"), -1) << p.name;
    const std::vector<plat::Instance*> seen = mirrors(p.viewer);
    ASSERT_EQ(seen.size(), 1u) << p.name;
    EXPECT_EQ(seen[0]->get("player_id").number(), other_id) << p.name;
    ASSERT_TRUE(run_until([&] { return seen[0]->get("name").text() == p.name; })) << p.name;
  }
  EXPECT_EQ(ann->login_codes, (std::vector<double>{0, 0}));
  EXPECT_EQ(bob->login_codes, (std::vector<double>{0, 0}));
}

}  // namespace
