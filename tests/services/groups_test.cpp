// Sessions, teams, versus matches, peer messages and administration: the
// readers over what the service sent, the exact requests that leave for it,
// and the callbacks of its events.
#include <cmath>
#include <functional>
#include <optional>

#include "client/client_fixture.h"

namespace kiv::test {
namespace {

// The definition of slot 2 for the PlayerId 2^32 + 5, as the client writes it.
const Bytes kSlotDefinition{0x14, 0x8C, 0x02, 0x05, 0, 0, 0, 0x01, 0, 0, 0};

// Builds one entry of message 94's session list: a four-byte id, the type byte, the player count
// byte and the tag. The caller writes the count byte in front of the entries itself, so a test can
// announce more sessions than the frame holds.
Bytes session(uint32_t id, uint8_t type, uint8_t players, const std::string& tag) {
  return u32(id) + Bytes{type, players} + wire_string(tag);
}

class GroupsTest : public ClientTest {
 protected:
  void SetUp() override { set_up(); }
  // Another player in join order, with its "team" variable when given.
  void add_player(wire::PlayerId id, std::optional<plat::Value> team) {
    PlayerRecord p;
    p.id = id;
    // A player without a team gets no "team" variable at all instead of a 0, so that the tests can
    // cover the missing variable, which the readers take as team 0.
    if (team) p.vars["team"] = *team;
    c.others.player[id] = std::move(p);
    // The record is kept by id and the join order in idmap. Both have to be filled, because the
    // lookup by position follows the order in which the players came.
    c.others.idmap.push_back(id);
  }
};

// The rows run in order on one client. A maximum below 1 counts as 1, and the wanted team is then
// brought into the range from 0 to the maximum: with maximum -3, team 5 becomes 1, while with
// maximum 2, team -5 becomes 0.
TEST_F(GroupsTest, TeamJoinClampsToTheTeamRangeAndSetsTheOwnVariable) {
  struct Case {
    const char* name;
    double max, team, joined;
  };
  const std::vector<Case> cases = {
      {"inside", 2, 1, 1},
      {"no team", 2, 0, 0},
      {"negative", 2, -5, 0},
      {"above the maximum", 2, 3, 2},
      {"not a number", 2, std::nan(""), 0},
      {"maximum 0 means 1", 0, 5, 1},
      {"negative maximum", -3, 5, 1},
      {"raised maximum", 4, 4, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The maximum has to be in place before the join, because the join is what clamps against it.
    c.kiv_team_set_max(k.max);
    c.kiv_team_join(k.team);
    EXPECT_EQ(c.kiv_team_get_current(), k.joined);
    // The joined team is also written to the own "team" variable, in its clamped form and not as
    // the caller asked for it.
    EXPECT_EQ(c.own.self["team"], plat::Value(k.joined));
  }
  // The maximum of the last row stays set, and none of the clamped values above logged a message:
  // clamping is silent.
  EXPECT_EQ(c.sessions.maxteam, 4);
  EXPECT_TRUE(messages().empty());
}

// The rows agree with a weight of 100 per player plus the score divided by the players plus one,
// where the lowest weight wins. Two players and a score of -500 give 200 - 500 / 3, about 33.3, so
// an empty team 2 with weight 0 is lighter. The value -1 doubles as the mark for "no best team
// yet", so a best weight of exactly -1 is replaced by whatever team follows.
TEST_F(GroupsTest, AutoJoinPicksTheLightestTeam) {
  struct Case {
    const char* name;
    double max;
    // Entry i becomes the player with id 100 + i, and its value is that player's team.
    std::vector<double> player_teams;  // one other player per entry
    std::vector<std::pair<int, double>> scores;
    double joined;
  };
  // In the last row the eleven players fill teams 1 to 11 with weight 100 each, so team 12 is the
  // first empty one. Its number lies past the score slots, and the maximum of 1e12 is far too
  // large for a search that visits every team.
  const std::vector<Case> cases = {
      {"two empty teams tie: the lower", 2, {}, {}, 1},
      {"one player (weight 100) loses to a score of 50", 2, {1}, {{2, 50}}, 2},
      {"one player (weight 100) beats a score of 150", 2, {1}, {{2, 150}}, 1},
      {"equal weights keep the lower team", 3, {1}, {{2, 100}, {3, 100}}, 1},
      {"the score is shared by the players plus one", 2, {1, 1}, {{1, -500}}, 2},
      {"a best weight of exactly -1 gives way to any team", 2, {2, 2, 2}, {{1, -1}}, 2},
      {"a lower weight than -1 holds", 2, {2}, {{1, -2}}, 1},
      {"a run of -1 weights hands on to the last team", 3, {3}, {{1, -1}, {2, -1}}, 3},
      {"a single team", 1, {1, 1}, {{1, 500}}, 1},
      {"past the scored teams", 1e12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, 12},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Players and scores of the row before would still weigh on their teams, so both are emptied
    // before the new ones go in.
    c.others.clear();
    c.sessions.team_score.fill(0);
    for (size_t i = 0; i < k.player_teams.size(); ++i) add_player(100 + i, k.player_teams[i]);
    // The score goes straight into its slot, since the public setter only sends a request and
    // leaves the slot as it is.
    for (auto [team, score] : k.scores) c.sessions.team_score[team] = score;
    c.kiv_team_set_max(k.max);
    c.kiv_team_auto_join();
    EXPECT_EQ(c.kiv_team_get_current(), k.joined);
  }
}

// Team 1 holds players 11 and 13, team 2 holds 12, and team 0 holds 14. Player 15 appears in
// neither team 0 nor team 1: a text value is not converted, and it is not treated like a missing
// variable either.
TEST_F(GroupsTest, TeamMembersAreCountedAndFoundInJoinOrder) {
  add_player(11, 1.0);
  add_player(12, 2.0);
  add_player(13, 1.0);
  add_player(14, std::nullopt);  // no team variable: team 0
  add_player(15, "1");           // a text is no team number
  struct Case {
    const char* name;
    plat::Value got, want;
  };
  // The calls run while this table is built, so all of them see the own team as 0. A position
  // outside the team returns the number of members, here 2, which a caller can only tell from a
  // PlayerId by checking the count first.
  const std::vector<Case> cases = {
      {"count", c.kiv_team_player_count(1), 2},
      {"count of team 0", c.kiv_team_player_count(0), 1},
      {"count of an empty team", c.kiv_team_player_count(3), 0},
      {"first of team 1", c.kiv_team_player_get(1, 0), 11},
      {"second of team 1", c.kiv_team_player_get(1, 1), 13},
      {"past the end gives the count", c.kiv_team_player_get(1, 3), 2},
      {"just past the end", c.kiv_team_player_get(1, 2), 2},
      {"negative position", c.kiv_team_player_get(1, -1), 2},
      {"missing variable in team 0", c.kiv_team_player_get(0, 0), 14},
      {"team of a player", c.kiv_team_find_player(12), 2},
      {"team without a variable", c.kiv_team_find_player(14), 0},
      {"team of nobody", c.kiv_team_find_player(99), 0},
      {"friend without a variable while in no team", c.kiv_team_player_is_friend(14), 1},
      {"no friend in another team", c.kiv_team_player_is_friend(11), 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.got, k.want);
  }
  // Friendship compares with the current own team: after the move to team 1, player 13 becomes a
  // friend and player 14, still in team 0, stops being one.
  c.kiv_team_join(1);
  EXPECT_EQ(c.kiv_team_player_is_friend(13), 1);
  EXPECT_EQ(c.kiv_team_player_is_friend(14), 0);
}

// Setting a score only sends message 7 with the team byte and a 32-bit float. The slot that the
// reader uses changes when the service sends message 7 back.
TEST_F(GroupsTest, TeamScoresChangeOnlyWhenTheServiceAnnouncesThem) {
  c.kiv_team_score_set(2, 7.5);
  EXPECT_EQ(flushed(), client_frame(7, Bytes{2} + f32(7.5f)));
  EXPECT_EQ(c.kiv_team_score_get(2), 0);

  step(frame(7, Bytes{2} + f32(7.5f)) + frame(7, Bytes{9} + f32(3)) +
       frame(7, Bytes{10} + f32(4)) +  // no slot: ignored
       frame(7, Bytes{255} + f32(5)));
  struct Case {
    const char* name;
    double team, score;
  };
  // A fractional team is read by its whole part, so 9.5 finds slot 9. Numbers without a slot read
  // as 0 and log nothing.
  const std::vector<Case> cases = {
      {"announced", 2, 7.5},          {"last slot", 9, 3},
      {"fraction of a slot", 9.5, 3}, {"past the slots", 10, 0},
      {"byte team", 255, 0},          {"negative", -1, 0},
      {"just below 0", -0.5, 0},      {"not a number", std::nan(""), 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(c.kiv_team_score_get(k.team), k.score);
  }

  // The request carries the new total and not the difference: the announced 7.5 plus 1 goes out as
  // 8.5. The slot keeps 7.5 until the service answers.
  c.kiv_team_score_add(2.0, 1.0);
  EXPECT_EQ(flushed(), client_frame(7, Bytes{2} + f32(8.5f)));
  EXPECT_EQ(c.kiv_team_score_get(2), 7.5);
  EXPECT_TRUE(messages().empty());

  // A text in either place refuses the whole call, even when it reads like a number. Each of the
  // two calls logs the message once, hence the two equal entries.
  c.kiv_team_score_add("2", 1.0);
  c.kiv_team_score_add(2.0, "1");
  EXPECT_TRUE(flushed().empty());
  EXPECT_EQ(messages(),
            (std::vector<std::string>(
                2, "server_team_score_add: Got one or more string arguments, but expected two reals.")));
}

// Only a team with a score slot has a score to send: any other number would
// reach the service as another team's byte (-255 and 257 as team 1).
TEST_F(GroupsTest, TeamScoresOfTeamsWithoutASlotAreRefused) {
  // -0.5 is in the list because its whole part is 0: the sign has to be checked before the
  // fraction is cut off, or it would pass as team 0. The value 10 is the first number past the
  // slots.
  for (double team : {-255.0, 257.0, -1.0, -0.5, 10.0, 12.0, 255.0, std::nan(""), double(INFINITY)}) {
    SCOPED_TRACE(team);
    // The log is emptied for each team so that exactly one message from the setter and one from
    // the adder can be expected below.
    engine.log().clear();
    c.kiv_team_score_set(team, 5);
    c.kiv_team_score_add(team, 5.0);
    EXPECT_TRUE(flushed().empty());
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"kiv_team_score_set: the team must be a number from 0 to 9",
                                        "kiv_team_score_add: the team must be a number from 0 to 9"}));
  }
  engine.log().clear();
  // Both ends of the range are accepted. The add for 9.5 sends byte 9 and the value 2, because no
  // score was announced for slot 9 and the sum starts from 0.
  c.kiv_team_score_set(0, 1);
  c.kiv_team_score_add(9.5, 2.0);  // a fraction counts by its whole part, as for the slots
  EXPECT_EQ(flushed(), client_frame(7, Bytes{0} + f32(1)) + client_frame(7, Bytes{9} + f32(2)));
  EXPECT_TRUE(messages().empty());
}

// The readers first look for a session whose id equals the argument and only then take the
// argument as a position. With ids 2, 7 and 300, the argument 2 gives type 10 of the session with
// id 2, not type 12 of the one at position 2.
TEST_F(GroupsTest, SessionsAreFoundByIdFirstThenByPosition) {
  step(frame(94,
             Bytes{3} + session(2, 10, 1, "two") + session(7, 11, 4, "seven") + session(300, 12, 0, "big")));
  struct Case {
    const char* name;
    plat::Value got, want;
  };
  // Two functions do not use the double lookup: the id reader takes only positions, and the
  // existence check takes only ids, so 1 does not exist although position 1 does.
  const std::vector<Case> cases = {
      {"count", c.kiv_session_count(), 3},
      {"id at 0", c.kiv_session_id(0), 2},
      {"id at 2", c.kiv_session_id(2), 300},
      {"id past the end", c.kiv_session_id(3), -1},
      {"id at a negative position", c.kiv_session_id(-1), -1},
      {"exists", c.kiv_session_exists(7), 1},
      {"a position is no id", c.kiv_session_exists(1), 0},
      {"id wins over position 2", c.kiv_session_type(2), 10},
      {"position 1", c.kiv_session_type(1), 11},
      {"position 0", c.kiv_session_type(0), 10},
      {"by id", c.kiv_session_type(300), 12},
      {"neither", c.kiv_session_type(3), -1},
      {"negative", c.kiv_session_type(-1), -1},
      {"players", c.kiv_session_player_count(7), 4},
      {"players of none", c.kiv_session_player_count(8), -1},
      {"tag", c.kiv_session_tag(300), "big"},
      {"tag by position", c.kiv_session_tag(1), "seven"},
      {"tag of none", c.kiv_session_tag(9), ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.got, k.want);
  }

  // A list longer than its frame is skipped whole; the next frame still counts.
  step(frame(94, Bytes{2} + session(5, 1, 1, "five")) + frame(92, {9, 0}));
  // The announced two sessions were not both there, so the three old ones stay untouched,
  // including the one entry that could have been read.
  EXPECT_EQ(c.kiv_session_count(), 3);
  EXPECT_EQ(c.kiv_session_current_id(), 9);

  // A new list replaces the old one whole.
  step(frame(94, Bytes{1} + session(5, 1, 1, "five")));
  EXPECT_EQ(c.kiv_session_count(), 1);
  EXPECT_EQ(c.kiv_session_exists(2), 0);
  // Id 2 went with the old list, and position 2 is past the end of the new one, so neither way of
  // looking finds a session.
  EXPECT_EQ(c.kiv_session_type(2), -1);
  EXPECT_EQ(c.kiv_session_tag(5), "five");
  step(frame(94, Bytes{0}));
  EXPECT_EQ(c.kiv_session_count(), 0);
}

// Each call is stored as a function and run inside the loop, so that the bytes flushed after it
// belong to that call alone.
TEST_F(GroupsTest, SessionRequestsAndTheCurrentSession) {
  struct Case {
    const char* name;
    std::function<void()> call;
    Bytes sent;
  };
  // A creation without a tag still sends an empty string as two zero bytes. The type is one byte
  // on the wire, so 258, which is 256 + 2, leaves as 2.
  const std::vector<Case> cases = {
      {"create", [&] { c.kiv_session_create(4); }, client_frame(92, {4, 0, 0})},
      {"create with a tag", [&] { c.kiv_session_create_ext(1, "room"); },
       client_frame(92, Bytes{1} + wire_string("room"))},
      {"type keeps its low byte", [&] { c.kiv_session_create(258); }, client_frame(92, {2, 0, 0})},
      {"join", [&] { c.kiv_session_join(7); }, client_frame(93, {7, 0})},
      {"join the highest id", [&] { c.kiv_session_join(65535); }, client_frame(93, {255, 255})},
      {"vs end", [&] { c.kiv_vs_end(); }, client_frame(91, {})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.call();
    EXPECT_EQ(flushed(), k.sent);
  }
  EXPECT_TRUE(messages().empty());

  // An id the join's 16 bits cannot hold would join another session.
  for (double id : {65536.0, 70001.0, -1.0, 2.5, std::nan("")}) {
    // Cut to 16 bits, 65536 would become session 0 and 70001 session 4465. The join refuses such
    // ids and sends nothing instead of shortening them.
    SCOPED_TRACE(id);
    c.kiv_session_join(id);
    EXPECT_TRUE(flushed().empty());
  }
  EXPECT_EQ(messages(), (std::vector<std::string>(
                            5, "kiv_session_join: The session id must be a whole number from 0 to 65535.")));

  Calls changes;
  c.kiv_script_set_session_change(recorder("session", changes));
  // The service uses message 92 as well, to tell the client its session. The id comes low byte
  // first, so 0x34, 0x12 is 0x1234, and the callback gets it as its only argument.
  step(frame(92, {0x34, 0x12}));
  EXPECT_EQ(c.kiv_session_current_id(), 0x1234);
  EXPECT_EQ(changes, (Calls{{0x1234}}));
}

// The first message to a player is preceded by the definition of its slot, and later ones name the
// player by slot 2 alone. The body holds the slot, the message type, the number of values and then
// the packed values, each in a form that depends on its kind and size: 5 takes one byte, 1000
// takes three.
TEST_F(GroupsTest, PeerMessageBytesAndNoValuesOfAnEarlierSend) {
  const uint64_t id = 4294967301;  // 2^32 + 5
  c.kiv_p2p_send(9, static_cast<double>(id), {1000.0, "abc", 5.0, 300.5, 3.14159});
  EXPECT_EQ(flushed(),
            (kSlotDefinition + client_frame(22, {0x02, 9, 5, 0x02, 0xE8, 0x03, 0x7B, 'a', 'b', 'c', 0xC5,
                                                 0x0A, 0x59, 0x02, 0x7E, 0xD0, 0x0F, 0x49, 0x40})));
  // The slot is known now; the next message starts empty.
  c.kiv_p2p_send(3, static_cast<double>(id), {});
  c.kiv_p2p_send(4, static_cast<double>(id), {"x"});
  EXPECT_EQ(flushed(), client_frame(22, {0x02, 3, 0}) + client_frame(22, {0x02, 4, 1, 0x79, 'x'}));

  // Sixteen values fit; a seventeenth refuses the whole message.
  std::vector<plat::Value> sixteen(16, plat::Value(1.0));
  c.kiv_p2p_send(1, static_cast<double>(id), sixteen);
  // Every 1.0 packs into the single byte 0xC1, so the largest message is the three leading bytes
  // plus sixteen of these.
  Bytes full{0x02, 1, 16};
  full.insert(full.end(), 16, 0xC1);
  EXPECT_EQ(flushed(), client_frame(22, full));
  sixteen.push_back(2.0);
  c.kiv_p2p_send(1, static_cast<double>(id), sixteen);
  EXPECT_TRUE(flushed().empty());
  EXPECT_EQ(messages(), std::vector<std::string>{"kiv_p2p_send: A peer message carries at most 16 values."});
  // The refusal also empties the stored values. Without that, the next send with an empty list
  // would carry leftovers; the frame checked below has a count of 0.
  EXPECT_EQ(c.sessions.p2p_argument_count, 0);
  c.kiv_p2p_send(2, static_cast<double>(id), {});
  EXPECT_EQ(flushed(), client_frame(22, {0x02, 2, 0}));
}

TEST_F(GroupsTest, ReceivedPeerMessagesReachTheCallbackWithTheirValues) {
  Calls calls;
  std::vector<std::vector<plat::Value>> lists;
  // The list of values is read inside the callback, because the client frees it as soon as the
  // callback returns.
  c.kiv_script_set_p2p(engine.add_script("p2p", [&](plat::Instance*, const std::vector<plat::Value>& a) {
    calls.push_back(a);
    lists.push_back(c.kiv_action_p2p_list());
    return plat::Value(0.0);
  }));
  engine.debug_mode = true;
  // The slot definition has to come first, as the message frames name their sender only by slot 2.
  step(player_slot(2, 77) + frame(22, {2, 9, 2, 0xC5, 0x7B, 'a', 'b', 'c'}) + frame(22, {2, 4, 0}) +
       frame(22, {2, 5, 3, 0xC5, 0xC6}) +  // three values announced, two there: skipped
       frame(22, {2, 6, 1, 0xC7}));
  // The callback gets the message type, the sender's PlayerId and a 0. Type 5 is absent because
  // its frame was skipped, and type 6 after it still arrives.
  EXPECT_EQ(calls, (Calls{{9, 77, 0}, {4, 77, 0}, {6, 77, 0}}));
  EXPECT_EQ(lists, (std::vector<std::vector<plat::Value>>{{5, "abc"}, {}, {7}}));
  EXPECT_TRUE(c.kiv_action_p2p_list().empty());  // freed after the callback
  EXPECT_TRUE(messages().empty());
  for (const char* line :
       {"P2p from 77, 2arguments", "Type 197 => 5", "Type 123 => abc", "P2p from 77, 0arguments"})
    EXPECT_TRUE(engine.log().has_debug_line(line)) << line;
}

// Kick and ban name the player by slot, so the slot definition goes out once, ahead of the first
// of them. Unban takes a name and needs no slot. The ban's last argument is a signed 32-bit
// number, so -2 leaves as FE FF FF FF.
TEST_F(GroupsTest, AdministrationRequestsCarryThePlayerIndex) {
  const uint64_t id = 4294967301;
  c.kiv_admin_kick(static_cast<double>(id), "spam");
  c.kiv_admin_ban(static_cast<double>(id), "x", -2);
  c.kiv_admin_unban("bob");
  EXPECT_EQ(flushed(), (kSlotDefinition + client_frame(32, Bytes{2} + wire_string("spam")) +
                        client_frame(33, Bytes{2} + wire_string("x") + Bytes{0xFE, 0xFF, 0xFF, 0xFF}) +
                        client_frame(34, wire_string("bob"))));
}

TEST_F(GroupsTest, VersusBeginTimeAndEnd) {
  Calls begins, ends;
  c.kiv_script_set_vs_begin(recorder("begin", begins));
  c.kiv_script_set_vs_end(recorder("end", ends));
  // The time in message 90 is signed: the four bytes of -3 have to come back as -3 and not as
  // 4294967293.
  step(frame(19) + frame(90, u32(static_cast<uint32_t>(-3))));
  EXPECT_EQ(c.kiv_vs_ready(), 1);
  EXPECT_EQ(c.kiv_vs_time(), -3);
  EXPECT_EQ(begins.size(), 1u);
  // Message 91 ends the match and clears the ready flag, but the last time received, 42, stays
  // readable afterwards.
  step(frame(90, u32(42)) + frame(91));
  EXPECT_EQ(c.kiv_vs_ready(), 0);
  EXPECT_EQ(c.kiv_vs_time(), 42);
  EXPECT_TRUE(engine.log().has_debug_line("Time left: 42"));
  EXPECT_EQ(ends.size(), 1u);
}

// The versus end forgets every other player and synchronised instance; in
// simple mode their mirrors go with them, and a player announced after the
// end gets a new one.
TEST_F(GroupsTest, VersusEndLeavesNoMirrorOfAForgottenPlayer) {
  for (bool simple : {true, false}) {
    SCOPED_TRACE(simple ? "simple mode" : "not simple");
    c.options.simple_mode = simple;
    c.options.obj_other_player = other;
    step(player_slot(2, 51) + frame(5, Bytes{2, 2} + wire_string("Ann")) + player_slot(3, 52) +
         frame(5, Bytes{2, 3} + wire_string("Bob")));
    ASSERT_EQ(engine.count(other), 2);
    // One synchronised instance is entered by hand in all three containers: the record by SyncId,
    // the map from local id to SyncId, and the list that keeps the order. The versus end has to
    // empty them together.
    c.inst.instance[1000001] = InstanceRecord{};
    c.inst.instance_map[100001] = 1000001;
    c.inst.instance_idmap.push_back(1000001);

    // Cat joins and the match ends in one receive; Bob comes back after it.
    step(player_slot(4, 53) + frame(5, Bytes{2, 4} + wire_string("Cat")) + frame(91) +
         frame(5, Bytes{2, 3} + wire_string("Bob")));
    // Bob's slot was not defined again after the end, yet his announcement still leads to PlayerId
    // 52: the slot table outlives the match.
    EXPECT_EQ(c.others.idmap, std::vector<wire::PlayerId>{52});
    EXPECT_EQ(c.others.player.size(), 1u);
    EXPECT_TRUE(c.inst.instance.empty());
    EXPECT_TRUE(c.inst.instance_map.empty());
    EXPECT_TRUE(c.inst.instance_idmap.empty());
    std::vector<double> mirrored;
    // The mirrors are listed in creation order. Outside simple mode the three old ones remain, so
    // Bob shows up twice, once from before the end and once from after it.
    for (plat::Instance* i : engine.instances(other)) mirrored.push_back(i->get("player_id").number());
    if (simple)
      EXPECT_EQ(mirrored, std::vector<double>{52});
    else
      EXPECT_EQ(mirrored, (std::vector<double>{51, 52, 53, 52}));
    // Both passes share one client and one engine. The logout clears what is left of this pass, or
    // the second one would start with more than the two mirrors it asserts.
    c.kiv_logout();
  }
}

TEST_F(GroupsTest, LogoutResetsScoresSessionsAndValuesButKeepsTeamsAndTheMatch) {
  step(frame(7, Bytes{1} + f32(4)) + frame(94, Bytes{1} + session(5, 1, 1, "five")) + frame(92, {5, 0}) +
       frame(19) + frame(90, u32(30)));
  c.kiv_team_set_max(5);
  c.kiv_team_join(3);
  // The peer message value is written directly, because a normal send leaves none behind for the
  // logout to clear.
  c.sessions.p2p_argument[0] = 8.0;
  c.sessions.p2p_argument_count = 1;
  c.kiv_logout();
  EXPECT_EQ(c.kiv_team_score_get(1), 0);
  EXPECT_EQ(c.kiv_session_count(), 0);
  EXPECT_EQ(c.sessions.p2p_argument_count, 0);
  EXPECT_EQ(c.sessions.p2p_argument[0], plat::Value(0.0));
  // From here on come the values that survive a logout: the current session id, the own team, the
  // team maximum and the state and time of the match.
  EXPECT_EQ(c.kiv_session_current_id(), 5);
  EXPECT_EQ(c.kiv_team_get_current(), 3);
  EXPECT_EQ(c.sessions.maxteam, 5);
  EXPECT_EQ(c.kiv_vs_ready(), 1);
  EXPECT_EQ(c.kiv_vs_time(), 30);
}

}  // namespace
}  // namespace kiv::test
