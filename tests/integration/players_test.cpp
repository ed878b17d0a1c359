// Two games on headless engines, each with its client, against the local
// service over loopback: both log in as guests, see each other join, one
// walks and the other's mirror of it follows, one logs out and the other sees
// it leave.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "client/client.h"
#include "platform/headless/host.h"
#include "tools/local-service/service.h"

namespace {

struct Controller : plat::Instance {
  kiv::Client* client = nullptr;
  void on_step() override {
    if (client) client->kiv_step();
  }
  void on_async_networking(const plat::NetEvent& e) override {
    if (client) client->kiv_network(e);
  }
};

// One game: engine, client, its PlayerObject and OtherPlayerObject types.
struct Game {
  plat::HeadlessHost host;
  plat::Engine& engine = host.engine;
  std::unique_ptr<kiv::Client> client;
  int player_type = -1;
  int other_type = -1;
  std::vector<double> login_codes;

  explicit Game(int port) {
    const int controller = engine.add_object<Controller>("objController", true);
    player_type = engine.add_object<plat::Instance>("objPlayer");
    other_type = engine.add_object<plat::Instance>("objPlayerOther");
    engine.add_room(plat::RoomInfo{});
    engine.start();
    kiv::ServiceSettings s;
    s.port = s.fallback_port = port;
    client = std::make_unique<kiv::Client>(engine, s);
    client->kiv_init(controller);
    client->kiv_settings(1, 1, player_type, other_type);
    static_cast<Controller*>(engine.first(controller))->client = client.get();
  }

  void login_as_guest(const std::string& name) {
    const plat::ScriptHandle on_login =
        engine.add_script("on_login_" + name, [this](plat::Instance*, const std::vector<plat::Value>& a) {
          login_codes.push_back(a.at(0).number());
          return plat::Value(0.0);
        });
    client->kiv_login_set_username(name);
    client->kiv_login_execute(on_login);
  }

  // The OtherPlayerObject instance that mirrors the player, or none.
  plat::Instance* mirror_of(wire::PlayerId id) {
    for (plat::Instance* i : engine.instances(other_type))
      if (!i->destroyed() && i->get("player_id").number() == static_cast<double>(id)) return i;
    return nullptr;
  }
};

class PlayersTest : public testing::Test {
 protected:
  kiv::local::LocalService service;
  std::unique_ptr<Game> ann, bob;

  void SetUp() override {
    ASSERT_TRUE(service.listen(0));
    service.ping_interval_ms = 0;
    ann = std::make_unique<Game>(service.port());
    bob = std::make_unique<Game>(service.port());
  }

  // One frame of each game, with the service between them.
  void frame() {
    ann->host.step();
    service.poll();
    bob->host.step();
    service.poll();
  }

  bool run_until(const std::function<bool()>& done, int frames = 400) {
    for (int i = 0; i < frames; ++i) {
      frame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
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

}  // namespace
