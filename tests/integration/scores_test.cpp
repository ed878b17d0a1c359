// Highscores, achievements, statistics and friends between two games on
// headless engines through the local service over loopback.
#include <string>
#include <vector>

#include "service_fixture.h"

namespace {

using itest::Calls;

struct Game : itest::Game {
  int logins = 0;
  std::vector<std::string> notices;

  Game(int port, const std::string& name, const std::string& token = "") : itest::Game(port) {
    client->windows.show_message = [this](const std::string& m) { notices.push_back(m); };
    on_login = success_counter("on_login", logins);
    login(name, token);
  }
};

class ScoresServiceTest : public itest::LocalServiceTest {
 protected:
  // The lists every game starts with, as the service program's options set them.
  kiv::local::GameScores& lists = service.lists.defaults;
  Game* ann = nullptr;
  Game* bob = nullptr;

  void SetUp() override {
    LocalServiceTest::SetUp();
    lists.highscores[1].title = "Best";
    lists.achievements.push_back({3, "win", "Win a round"});
    lists.statistics.push_back({4, "rounds", "Rounds played"});
    // Bob has an account: what a player reached and set, and its friends, outlive a guest's logout.
    service.tokens["bob-token"] = "Bob";
    ann = add_game<Game>("Guest_ann");
    bob = add_game<Game>("", "bob-token");
    ASSERT_TRUE(run_until([&] {
      return ann->logins == 1 && bob->logins == 1 && ann->client->kiv_highscore_list_exists(1) &&
             bob->client->kiv_highscore_list_exists(1);
    }));
  }
};

TEST_F(ScoresServiceTest, TwoPlayersPostHighscoresAndBothSeeTheList) {
  kiv::Client& a = *ann->client;
  kiv::Client& b = *bob->client;
  EXPECT_EQ(a.kiv_highscore_list_title(1), "Best");
  EXPECT_EQ(a.kiv_achievement_description("win"), "Win a round");
  EXPECT_EQ(b.kiv_statistic_find(0), "rounds");

  a.kiv_highscore_add(1, 100);
  b.kiv_highscore_add(1, 250);
  ASSERT_TRUE(run_until([&] { return a.kiv_highscore_count(1) == 2 && b.kiv_highscore_count(1) == 2; }));
  for (kiv::Client* c : {&a, &b}) {
    EXPECT_EQ(c->kiv_highscore_name(1, 0), "Bob");
    EXPECT_EQ(c->kiv_highscore_score(1, 0), plat::Value(250.0));
    EXPECT_EQ(c->kiv_highscore_find_pos(1, "Guest_ann"), 1);
  }
  EXPECT_EQ(a.kiv_highscore_self_score(1), 100);
  EXPECT_EQ(b.kiv_highscore_self_score(1), 250);

  // A replacement takes the place of the player's entry; a guest score is
  // answered through its handle.
  Calls guest;
  a.kiv_highscore_replace(1, 300);
  b.kiv_highscore_add_guest(1, "Zed", 75, bob->recorder("on_guest", guest));
  ASSERT_TRUE(run_until([&] { return guest.size() == 1 && a.kiv_highscore_count(1) == 3; }));
  EXPECT_EQ(guest[0], std::vector<plat::Value>{1});
  for (kiv::Client* c : {&a, &b}) {
    EXPECT_EQ(c->kiv_highscore_name(1, 0), "Guest_ann");
    EXPECT_EQ(c->kiv_highscore_name(1, 1), "Bob");
    EXPECT_EQ(c->kiv_highscore_name(1, 2), "Zed");
  }
}

TEST_F(ScoresServiceTest, AFriendIsSeenGoingOnlineAndOffline) {
  kiv::Client& a = *ann->client;
  kiv::Client& b = *bob->client;
  // Reached and set values are the player's; a later login gets them back.
  b.kiv_achievement_reach("win");
  b.kiv_statistic_set("rounds", 3.0);
  a.kiv_message_reporting(2.0 + 32.0);  // friend notices only, no join notices
  // Notices of the login's first seconds are hidden; wait them out.
  ASSERT_TRUE(run_until([&] { return a.act.hide_login == 0 && b.act.hide_login == 0; }));
  EXPECT_TRUE(ann->notices.empty());

  Calls request;
  a.kiv_friend_send_request("Bob", ann->recorder("on_request", request));
  ASSERT_TRUE(run_until([&] { return request.size() == 1; }));
  EXPECT_EQ(request[0], std::vector<plat::Value>{1});
  ASSERT_EQ(a.kiv_friend_count(), 1);
  const double bob_user = a.kiv_friend_get(0);
  EXPECT_EQ(a.kiv_friend_name(bob_user), "Bob");
  EXPECT_EQ(a.kiv_friend_isonline(bob_user), 1);
  EXPECT_EQ(b.kiv_friend_count(), 0);  // befriending goes one way

  b.kiv_logout();
  ASSERT_TRUE(run_until([&] { return a.kiv_friend_isonline(bob_user) == 0; }));
  EXPECT_EQ(b.kiv_achievement_count(), 0);
  bob->login("", "bob-token");
  ASSERT_TRUE(
      run_until([&] { return a.kiv_friend_isonline(bob_user) == 1 && b.kiv_achievement_count() == 1; }));
  ASSERT_TRUE(run_until([&] { return b.kiv_statistic_get("rounds") == 3; }));
  EXPECT_EQ(b.kiv_achievement_isreached("win"), 1);
  EXPECT_EQ(ann->notices, (std::vector<std::string>{"Bob is online", "Bob is offline", "Bob is online"}));

  // A second request for the same friend, and one for nobody, change nothing.
  a.kiv_friend_send_request("Bob", ann->recorder("again", request));
  a.kiv_friend_send_request("Nobody", ann->recorder("nobody", request));
  ASSERT_TRUE(run_until([&] { return request.size() == 3; }));
  EXPECT_NE(request[1], request[0]);
  EXPECT_NE(request[2], request[0]);
  EXPECT_EQ(a.kiv_friend_count(), 1);
}

}  // namespace
