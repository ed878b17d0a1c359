// The own player's variables, reading other players' variables and the
// simple-mode mirroring onto OtherPlayerObject instances.
#include <cmath>

#include "client/client_fixture.h"

namespace kiv::test {
namespace {

class PlayersTest : public ClientTest {
 protected:
  int player = engine.add_object<plat::Instance>("objPlayer");

  void set_up_simple() {
    engine.start();
    c.kiv_init(controller);
    c.kiv_settings(1, 1, player, other);
    receive(frame(1));
    c.kiv_step();
    net.sent.clear();
  }
  // The service names player `id` by slot `slot` and announces it.
  void join(uint8_t slot, uint64_t id, const std::string& name) {
    receive(frame(140, Bytes{slot} + u64(id)) + frame(5, Bytes{0, slot} + wire_string(name)));
  }
  void number(uint8_t slot, const std::string& name, double v) {
    receive(frame(3, Bytes{slot, 1} + wire_string(name) + f64(v)));
  }
  void text(uint8_t slot, const std::string& name, const std::string& v) {
    receive(frame(3, Bytes{slot, 0} + wire_string(name) + wire_string(v)));
  }
  plat::Instance* mirror_of(double id) {
    for (plat::Instance* i : engine.instances(other))
      if (!i->destroyed() && i->get("player_id").number() == id) return i;
    return nullptr;
  }
};

TEST_F(PlayersTest, OwnVariablesAreListedOncePerChange) {
  set_up_simple();
  c.kiv_self_set("hp", 5.0);
  c.kiv_self_set("hp", 5.0);    // the same value lists nothing more
  c.kiv_self_set("x", "left");  // a text "x" is an ordinary variable
  EXPECT_EQ(c.own.changed, (std::vector<std::string>{"room", "hp", "x"}));
  EXPECT_EQ(c.own.position.changed, 15);
  EXPECT_EQ(c.own.prec.at("hp"), 0.01);
  // Not logged in, nothing drains the list: a waiting name is not listed again.
  for (int i = 0; i < 1000; ++i) c.kiv_self_set("hp", static_cast<double>(i));
  EXPECT_EQ(c.own.changed.size(), 3u);
  // Logged in, each change is listed (and sent) once.
  receive(frame(2, {1}));
  c.kiv_step();
  c.kiv_self_set("hp", 1.0);
  c.kiv_self_set("hp", 2.0);
  EXPECT_EQ(c.own.changed, (std::vector<std::string>{"hp", "hp"}));
}

TEST_F(PlayersTest, OtherGetOfReceivedVariables) {
  set_up();
  join(2, 7, "Ann");
  join(3, 9, "Bob");
  join(3, 9, "Bob");  // a repeated join changes nothing
  number(2, "hp", 12.5);
  text(2, "hat", "red");
  c.kiv_step();
  EXPECT_EQ(c.kiv_other_count(), 2);
  EXPECT_EQ(c.kiv_other_find(0), 7);
  EXPECT_EQ(c.kiv_other_find(1), 9);
  EXPECT_EQ(c.kiv_other_find(2), 0);
  EXPECT_EQ(c.kiv_other_find_by_name("bOB"), 9);
  EXPECT_EQ(c.kiv_other_find_by_name("Cy"), -1);

  struct Case {
    double player;
    const char* name;
    plat::Value get;
    double real, isreal, exists;
    const char* string;
  };
  const Case cases[] = {
      {7, "hp", 12.5, 12.5, 1, 1, ""}, {7, "hat", "red", 0, 0, 1, "red"}, {7, "name", "Ann", 0, 0, 1, "Ann"},
      {7, "none", 0.0, 0, 1, 0, ""},   {8, "hp", 0.0, 0, 1, 0, ""},       {-1, "hp", 0.0, 0, 1, 0, ""},
      {7.5, "hp", 0.0, 0, 1, 0, ""},   {NAN, "hp", 0.0, 0, 1, 0, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.player) + " " + k.name);
    EXPECT_EQ(c.kiv_other_get(k.player, k.name), k.get);
    EXPECT_EQ(c.kiv_other_get_real(k.player, k.name), k.real);
    EXPECT_EQ(c.kiv_other_get_string(k.player, k.name), k.string);
    EXPECT_EQ(c.kiv_other_isreal(k.player, k.name), k.isreal);
    EXPECT_EQ(c.kiv_other_exists(k.player, k.name), k.exists);
  }
}

TEST_F(PlayersTest, IdsAboveTwoToThe53StayExact) {
  set_up();
  const uint64_t big = (uint64_t{1} << 60) + 1;
  join(2, big, "Ann");
  number(2, "hp", 3);
  receive(frame(53, {2}));
  c.kiv_step();
  ASSERT_EQ(c.others.idmap, std::vector<wire::PlayerId>{big});
  EXPECT_TRUE(c.others.find(big));
  // The engine's number for the id still finds it.
  EXPECT_EQ(c.kiv_other_get_real(static_cast<double>(big), "hp"), 3);
  EXPECT_EQ(c.kiv_master_player(), static_cast<double>(big));
}

TEST_F(PlayersTest, MirrorsFollowJoinsMovesRoomsAndLeaves) {
  set_up_simple();
  join(2, 7, "Ann");
  c.kiv_step();
  plat::Instance* m = mirror_of(7);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->get("name").text(), "Ann");
  // No "room" from the player yet: room 0 is the current room here.
  number(2, "room", 5);
  c.kiv_step();
  EXPECT_EQ(m->x, -1000);
  EXPECT_FALSE(m->visible);
  number(2, "room", 0);
  number(2, "image_xscale", 0);
  // Compact4D form 54: x and y as bytes, a MotionNibble (direction 0, speed 0).
  receive(frame(190 + 54, {2, 40, 30, 8}));
  c.kiv_step();
  EXPECT_TRUE(m->visible);
  // Mode 9 at rest: 40 % of the way from (0, 0) in the step it arrives.
  EXPECT_NEAR(m->x, 16, 1e-9);
  EXPECT_NEAR(m->y, 12, 1e-9);
  EXPECT_EQ(m->image_xscale, 0.0001);
  EXPECT_EQ(m->image_alpha, 1);  // never sent: left as it was
  for (int i = 0; i < 60; ++i) c.kiv_step();
  EXPECT_NEAR(m->x, 40, 1e-6);
  EXPECT_NEAR(m->y, 30, 1e-6);

  // A peer that sends its position names as texts does not break the smoothing.
  text(2, "x", "abc");
  text(2, "y", "1e400");
  for (int i = 0; i < 5; ++i) c.kiv_step();
  EXPECT_TRUE(std::isfinite(m->x));
  EXPECT_TRUE(std::isfinite(m->y));
  EXPECT_GE(m->x, 0);
  EXPECT_LE(m->x, 40);
  EXPECT_NEAR(m->y, 30, 1e-6);

  receive(frame(5, {1, 2}));
  c.kiv_step();
  EXPECT_TRUE(m->destroyed() || !mirror_of(7));
  EXPECT_EQ(c.kiv_other_count(), 0);
}

// The mirroring keeps what it found from step to step; whatever the game or
// the service changes in between still shows in the next step.
TEST_F(PlayersTest, MirrorsFollowChangesMadeBetweenSteps) {
  set_up_simple();
  c.others.smoothing.mode = 2;  // the shown position is the target
  join(2, 7, "Ann");
  join(3, 9, "Bob");
  receive(frame(190 + 54, {2, 40, 30, 8}) + frame(190 + 54, {3, 80, 60, 8}));
  c.kiv_step();
  plat::Instance* ann = mirror_of(7);
  plat::Instance* bob = mirror_of(9);
  ASSERT_TRUE(ann && bob);
  EXPECT_EQ(ann->x, 40);

  // The game points Ann's mirror at Bob and renames it: it shows Bob.
  ann->set("player_id", 9.0);
  ann->set("name", plat::Value("zzz"));
  c.kiv_step();
  EXPECT_EQ(ann->x, 80);
  EXPECT_EQ(ann->get("name"), plat::Value("Bob"));

  // A mirror the game made for a player who joins later shows that player
  // from the step after the join.
  plat::Instance* own = engine.create(other, 0, 0);
  own->set("player_id", 11.0);
  c.kiv_step();
  EXPECT_EQ(own->get("name"), plat::Value(""));
  EXPECT_TRUE(own->visible);
  join(4, 11, "Cy");
  number(4, "room", 5);
  c.kiv_step();
  EXPECT_EQ(own->get("name"), plat::Value(""));  // in another room: not refreshed
  EXPECT_FALSE(own->visible);
  EXPECT_EQ(own->get("room_id"), plat::Value(5.0));

  // Bob leaves (both mirrors that show him go), and Cy comes to this room.
  receive(frame(5, {1, 3}));
  number(4, "room", 0);
  number(4, "sprite_index", 12);
  c.kiv_step();
  EXPECT_EQ(engine.count(other), 2);
  EXPECT_TRUE(own->visible);
  EXPECT_EQ(own->get("name"), plat::Value("Cy"));
  EXPECT_EQ(own->sprite_index, 12);
  EXPECT_EQ(mirror_of(11)->get("name"), plat::Value("Cy"));
}

TEST_F(PlayersTest, SimpleCopyMeasuresTheSpeedOfAMovedPlayer) {
  set_up_simple();
  plat::Instance* p = engine.create(player, 0, 0);
  c.kiv_step();
  p->x = 3;
  p->y = -4;
  c.kiv_step();
  EXPECT_EQ(c.own.position.x, 3);
  EXPECT_EQ(c.own.position.speed, 5);
  EXPECT_NEAR(c.own.position.direction, 53.130102354155979, 1e-9);
  EXPECT_EQ(p->get("player_id").number(), 0);
  // A jump of 100 or more takes the engine's own speed and direction.
  p->x = 200;
  p->direction = 90;
  c.kiv_step();
  EXPECT_EQ(c.own.position.speed, 0);
  EXPECT_EQ(c.own.position.direction, 90);
  EXPECT_EQ(c.own.self.at("room").number(), 0);
}

}  // namespace
}  // namespace kiv::test
