// Chat between three games on headless engines through the local service over
// loopback: a line reaches the other players' histories, chat boxes and
// mirrors of the sender, not the sender again; a team-only line reaches the
// sender's team only.
#include <string>
#include <vector>

#include "service_fixture.h"

namespace {

struct Game : itest::Game {
  int logins = 0;

  Game(int port, const std::string& name) : itest::Game(port, {.players = true, .draws = true}) {
    client->kiv_chat_toggle(1.0);
    client->kiv_chat_bind_pos(0.0, 200.0, 640.0, 360.0);
    client->kiv_login_set_username(name);
    client->kiv_login_execute(success_counter("on_login", logins));
  }

  double id() { return static_cast<double>(client->kiv_self_playerid()); }
  bool drew(const std::string& line) {
    for (const auto& k : host.draw.last_frame())
      if (k.op == "text" && k.text == line) return true;
    return false;
  }
};

class ChatRelayTest : public itest::LocalServiceTest {
 protected:
  std::vector<Game*> games;

  void SetUp() override {
    LocalServiceTest::SetUp();
    for (const char* name : {"Guest_ann", "Guest_bob", "Guest_cat"}) games.push_back(add_game<Game>(name));
  }
};

TEST_F(ChatRelayTest, LinesReachTheOthersAndTeamOnlyLinesTheTeam) {
  Game& ann = *games[0];
  Game& bob = *games[1];
  Game& cat = *games[2];
  ASSERT_TRUE(run_until([&] {
    for (auto& g : games)
      for (auto& o : games)
        if (g != o && (g->logins != 1 || !g->mirror_of(o->id()))) return false;
    return true;
  }));

  ann.client->kiv_chat("hello #1", 255.0);
  ASSERT_TRUE(run_until([&] { return bob.client->kiv_chat_num() == 1 && cat.client->kiv_chat_num() == 1; }));
  for (Game* g : {&bob, &cat}) {
    kiv::Client& c = *g->client;
    EXPECT_EQ(c.kiv_chat_get_text(0), "hello #1");
    EXPECT_EQ(c.kiv_chat_get_sender(0), ann.id());
    EXPECT_EQ(c.kiv_chat_get_sendername(0), "Guest_ann");
    EXPECT_EQ(c.kiv_chat_get_color(0), 255);
    EXPECT_EQ(g->mirror_of(ann.id())->get("last_chat_message"), plat::Value("hello #1"));
    EXPECT_EQ(g->mirror_of(ann.id())->get("last_chat_color").number(), 255);
  }
  ASSERT_TRUE(run_until([&] { return bob.drew("Guest_ann: hello #1"); }));

  // Teams: Ann and Bob in 1, Cat in 2; then Ann's lines go to her team only.
  ann.client->kiv_self_set("team", 1.0);
  bob.client->kiv_self_set("team", 1.0);
  cat.client->kiv_self_set("team", 2.0);
  ASSERT_TRUE(run_until([&] {
    for (int id : service.connections()) {
      const auto& vars = service.connection(id)->vars;
      if (!vars.count("team")) return false;
    }
    return true;
  }));
  ann.client->kiv_chat_team_only_set(1.0);
  ann.client->kiv_chat("team line", 0.0);
  cat.client->kiv_chat("to all", 65280.0);
  ASSERT_TRUE(run_until([&] {
    return bob.client->kiv_chat_num() == 3 && ann.client->kiv_chat_num() == 3 &&
           cat.client->kiv_chat_num() == 2;
  }));
  run_until([] { return false; }, 20);  // anything stray would arrive by now
  EXPECT_EQ(bob.client->kiv_chat_get_text(1), "team line");
  EXPECT_EQ(bob.client->kiv_chat_get_text(2), "to all");
  EXPECT_EQ(bob.client->kiv_chat_get_sendername(2), "Guest_cat");
  EXPECT_EQ(cat.client->kiv_chat_num(), 2);  // the team line passed Cat by
  // The sender's own lines are in its history once, never echoed back.
  EXPECT_EQ(ann.client->kiv_chat_num(), 3);
  EXPECT_EQ(ann.client->kiv_chat_get_sender(0), ann.id());
  EXPECT_EQ(ann.client->kiv_chat_get_text(2), "to all");
}

}  // namespace
