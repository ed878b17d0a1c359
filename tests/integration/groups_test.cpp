// Sessions, team scores, peer messages, versus rounds and administration
// between games on headless engines through the local service over loopback.
#include <algorithm>
#include <string>
#include <vector>

#include "service_fixture.h"

namespace {

using itest::Calls;

// Drives the group features through two logged-in guests, with a third game added where an
// outsider, a latecomer or an administrator is needed. A request made on one client goes through
// the service, and the tests wait in run_until until its effect shows on the clients concerned.
// Script callbacks append their arguments to Calls lists, so the tests can check how often a
// callback ran as well as what it was given. Each Game starts its login on construction, so a test
// must wait for logged_in() before using its id.
struct Game : itest::Game {
  std::vector<double> login_codes;

  Game(int port, const std::string& name, const std::string& token = "")
      : itest::Game(port, itest::GameOptions{true, false}) {
    on_login = code_recorder("on_login", login_codes);
    login(name, token);
  }

  bool logged_in() const { return client->kiv_info_isloggedin() > 0.5; }
  double id() const { return static_cast<double>(client->kiv_self_playerid()); }

  bool shown(const std::string& message) {
    const auto& all = engine.log().messages();
    return std::find(all.begin(), all.end(), message) != all.end();
  }

  // Counts the instances that stand for other players in this game's engine, which should match
  // the number of others its client knows.
  int mirrors() { return static_cast<int>(engine.instances(other_type).size()); }
};

class GroupsServiceTest : public itest::LocalServiceTest {
 protected:
  Game* ann = nullptr;
  Game* bob = nullptr;

  void SetUp() override {
    LocalServiceTest::SetUp();
    ann = add_game<Game>("Guest_ann");
    bob = add_game<Game>("Guest_bob");
    // Being logged in is not enough: each client must also have been told of the other, since the
    // tests address players by id from their first lines.
    ASSERT_TRUE(run_until([&] {
      return ann->logged_in() && bob->logged_in() && ann->client->kiv_other_count() == 1 &&
             bob->client->kiv_other_count() == 1;
    }));
  }
};

TEST_F(GroupsServiceTest, BothJoinOneSessionAndExchangePeerMessages) {
  kiv::Client& a = *ann->client;
  kiv::Client& b = *bob->client;
  // Cat never joins the session. She is there to show that outsiders see its player count but get
  // no peer messages.
  Game* cat = add_game<Game>("Guest_cat");
  ASSERT_TRUE(run_until([&] { return cat->logged_in() && a.kiv_other_count() == 2; }));

  a.kiv_session_create_ext(3, "arena");
  ASSERT_TRUE(run_until([&] { return a.kiv_session_current_id() != 0 && b.kiv_session_count() == 1; }));
  const double session = b.kiv_session_id(0);
  EXPECT_EQ(a.kiv_session_current_id(), session);
  EXPECT_EQ(b.kiv_session_tag(session), "arena");
  EXPECT_EQ(b.kiv_session_type(session), 3);
  EXPECT_EQ(b.kiv_session_player_count(session), 1);

  Calls changes;
  // Installed before the join, so the change it causes is recorded.
  b.kiv_script_set_session_change(bob->recorder("on_session", changes));
  b.kiv_session_join(session);
  ASSERT_TRUE(run_until([&] { return !changes.empty() && a.kiv_session_player_count(session) == 2; }));
  // Exactly one call with one argument, the session's id.
  EXPECT_EQ(changes, (Calls{{session}}));
  EXPECT_EQ(b.kiv_session_current_id(), session);
  EXPECT_EQ(cat->client->kiv_session_player_count(session), 2);

  // A peer message reaches its target only, with its values.
  Calls at_ann, at_bob, at_cat;
  std::vector<std::vector<plat::Value>> bob_lists;
  a.kiv_script_set_p2p(ann->recorder("p2p", at_ann));
  cat->client->kiv_script_set_p2p(cat->recorder("p2p", at_cat));
  b.kiv_script_set_p2p(bob->engine.add_script("p2p", [&](plat::Instance*, const std::vector<plat::Value>& v) {
    at_bob.push_back(v);
    // The list is copied while the callback runs, so it is the one that belongs to the message
    // being handled.
    bob_lists.push_back(b.kiv_action_p2p_list());
    return plat::Value(0.0);
  }));
  a.kiv_p2p_send(5, bob->id(), {1.5, "hi", -7.0});
  b.kiv_p2p_send(6, ann->id(), {});
  ASSERT_TRUE(run_until([&] { return at_bob.size() == 1 && at_ann.size() == 1; }));
  // The callback gets the message id, then the sender's id, not the target's, then 0. The values
  // sent are not among its arguments; they come from kiv_action_p2p_list().
  EXPECT_EQ(at_bob[0], (std::vector<plat::Value>{5, ann->id(), 0}));
  EXPECT_EQ(bob_lists[0], (std::vector<plat::Value>{1.5, "hi", -7}));
  EXPECT_EQ(at_ann[0], (std::vector<plat::Value>{6, bob->id(), 0}));
  EXPECT_TRUE(at_cat.empty());

  // Leaving the service leaves the session.
  b.kiv_logout();
  ASSERT_TRUE(run_until([&] { return a.kiv_session_player_count(session) == 1; }));
  EXPECT_EQ(b.kiv_session_count(), 0);
}

TEST_F(GroupsServiceTest, TeamScoresComeBackFromTheServiceToEveryPlayer) {
  kiv::Client& a = *ann->client;
  kiv::Client& b = *bob->client;
  a.kiv_team_score_set(1, 5);
  // Setting a score does not change the local copy. Ann reads 0 until the service sends the score
  // back, so both clients take it from the same source.
  EXPECT_EQ(a.kiv_team_score_get(1), 0);
  ASSERT_TRUE(run_until([&] { return a.kiv_team_score_get(1) == 5 && b.kiv_team_score_get(1) == 5; }));
  b.kiv_team_score_add(1.0, 2.5);
  // 5 from the set plus 2.5 from the add gives 7.5, seen by Ann although Bob added it.
  ASSERT_TRUE(run_until([&] { return a.kiv_team_score_get(1) == 7.5; }));

  a.kiv_team_join(2);
  ASSERT_TRUE(run_until([&] { return b.kiv_team_player_count(2) == 1; }));
  EXPECT_EQ(b.kiv_team_find_player(ann->id()), plat::Value(2));
  EXPECT_EQ(b.kiv_team_player_get(2, 0), ann->id());
  // Team 2 holds Ann; team 1 is empty but scored 7.5: Bob is sent to team 1.
  b.kiv_team_auto_join();
  EXPECT_EQ(b.kiv_team_get_current(), 1);

  // A later login is told the scores.
  Game* cat = add_game<Game>("Guest_cat");
  ASSERT_TRUE(run_until([&] { return cat->client->kiv_team_score_get(1) == 7.5; }));
}

TEST_F(GroupsServiceTest, AVersusRoundBeginsCountsDownAndEnds) {
  kiv::Client& a = *ann->client;
  kiv::Client& b = *bob->client;
  int64_t now = 0;
  // The service reads its time from this variable, so the countdown moves only when the test adds
  // to now, however long the waits take.
  service.now_ms = [&] { return now; };
  // Both games record into the same two lists, so a round that begins or ends for both adds two
  // entries.
  Calls begins, ends;
  for (Game* g : {ann, bob}) {
    g->client->kiv_script_set_vs_begin(g->recorder("on_begin", begins));
    g->client->kiv_script_set_vs_end(g->recorder("on_end", ends));
  }
  ASSERT_EQ(ann->mirrors(), 1);

  ASSERT_TRUE(service.begin_versus(wire::kDefaultGameId, 3));
  EXPECT_FALSE(service.begin_versus(wire::kDefaultGameId, 3));  // one at a time
  ASSERT_TRUE(
      run_until([&] { return a.kiv_vs_ready() == 1 && b.kiv_vs_ready() == 1 && b.kiv_vs_time() == 3; }));
  EXPECT_EQ(begins.size(), 2u);
  now += 1000;
  // One of the 3 seconds has passed: 3 - 1 = 2.
  ASSERT_TRUE(run_until([&] { return a.kiv_vs_time() == 2 && b.kiv_vs_time() == 2; }));
  // Now 3000 ms in total, the whole length of the round, so it ends by itself.
  now += 2000;
  ASSERT_TRUE(run_until([&] { return a.kiv_vs_ready() == 0 && b.kiv_vs_ready() == 0 && ends.size() == 2; }));
  EXPECT_EQ(a.kiv_vs_time(), 0);
  // Each forgot the other at the end and was told of it again: one mirror each.
  ASSERT_TRUE(run_until([&] { return a.kiv_other_count() == 1 && b.kiv_other_count() == 1; }));
  EXPECT_EQ(ann->mirrors(), 1);
  EXPECT_EQ(bob->mirrors(), 1);
  EXPECT_EQ(a.kiv_other_get_string(bob->id(), "name"), "Guest_bob");

  // A player of the round ends it for all.
  ASSERT_TRUE(service.begin_versus(wire::kDefaultGameId, 60));
  ASSERT_TRUE(run_until([&] { return a.kiv_vs_ready() == 1 && b.kiv_vs_ready() == 1; }));
  b.kiv_vs_end();
  // Two ends from the first round and two from this one make 4.
  ASSERT_TRUE(run_until([&] { return a.kiv_vs_ready() == 0 && b.kiv_vs_ready() == 0 && ends.size() == 4; }));
}

TEST_F(GroupsServiceTest, OnlyAnAdministratorAccountIsObeyed) {
  kiv::Client& a = *ann->client;
  kiv::Client& b = *bob->client;
  Calls kicks;
  a.kiv_script_set_kick(ann->recorder("on_kick", kicks));
  const std::string refused = "SERVER ERROR: You have no administrator rights.";

  // A guest is never an administrator, even under an administrator's name.
  service.lists.admins = {"Guest_bob", "Boss"};
  b.kiv_admin_kick(ann->id(), "go away");
  // The refusal shows that the service has handled the kick, so the two checks after it are not
  // made too early.
  ASSERT_TRUE(run_until([&] { return bob->shown(refused); }));
  EXPECT_TRUE(ann->logged_in());
  EXPECT_TRUE(kicks.empty());

  service.tokens["boss-token"] = "Boss";
  // The name is left empty: the token alone decides that this login is Boss.
  Game* boss = add_game<Game>("", "boss-token");
  kiv::Client& x = *boss->client;
  ASSERT_TRUE(run_until([&] { return boss->logged_in() && a.kiv_other_admin_rights(boss->id()) == 1; }));
  EXPECT_EQ(x.kiv_self_admin_rights(), 1);
  EXPECT_EQ(a.kiv_self_admin_rights(), 0);

  x.kiv_admin_kick(ann->id(), "bye");
  // Bob knew Ann and Boss; with Ann gone, one is left.
  ASSERT_TRUE(run_until([&] { return kicks.size() == 1 && b.kiv_other_count() == 1; }));
  EXPECT_EQ(kicks[0], std::vector<plat::Value>{"bye"});
  EXPECT_FALSE(ann->logged_in());
  // A kick ends the login but not the connection, so Ann can log in again below without connecting
  // first.
  EXPECT_TRUE(a.kiv_info_isconnected());

  // A ban keeps the name out of this game until the unban.
  ann->login("Guest_ann");
  ASSERT_TRUE(run_until([&] { return ann->logged_in() && x.kiv_other_count() == 2; }));
  x.kiv_admin_ban(ann->id(), "cheating", 60);
  ASSERT_TRUE(run_until([&] { return kicks.size() == 2; }));
  // Taken before the login, so the wait ends on the answer to this attempt and back() can't be an
  // older code.
  const size_t codes = ann->login_codes.size();
  ann->login("Guest_ann");
  ASSERT_TRUE(run_until([&] { return ann->login_codes.size() > codes; }));
  EXPECT_EQ(ann->login_codes.back(), 7);
  b.kiv_admin_unban("Guest_ann");  // refused: Bob is no administrator
  ASSERT_TRUE(run_until([&] {
    // Bob's refused kick already logged this text once, so shown() would be true at once; only a
    // count of 2 proves the second refusal.
    return std::count(bob->engine.log().messages().begin(), bob->engine.log().messages().end(), refused) == 2;
  }));
  EXPECT_TRUE(service.lists.is_banned(wire::kDefaultGameId, "Guest_ann"));
  x.kiv_admin_unban("Guest_ann");
  // Boss and Ann use separate connections, which have no order between them. Ann's login must wait
  // until the ban is really lifted, or it could be handled first and refused.
  ASSERT_TRUE(run_until([&] { return !service.lists.is_banned(wire::kDefaultGameId, "Guest_ann"); }));
  ann->login("Guest_ann");
  ASSERT_TRUE(run_until([&] { return ann->logged_in(); }));
}

}  // namespace
