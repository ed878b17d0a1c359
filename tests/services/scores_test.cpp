// Achievements, statistics, highscore lists and friends: the readers over what
// the service sent, the requests that leave for it, their results, and the
// friend notices.
#include "client/client_fixture.h"

namespace kiv::test {
namespace {

// The layout is the same for achievements (message 40) and statistics (54): the id, the
// description, then the short name. Later messages name the record by its id alone, while the
// readers and setters look it up by its short name.
Bytes definition(uint8_t message, uint32_t id, const std::string& text, const std::string& short_name) {
  return frame(message, u32(id) + wire_string(text) + wire_string(short_name));
}

// The list id comes first because an entry counts only for a list that a message 42 has already
// defined.
Bytes entry(uint32_t list, const std::string& name, double score) {
  return frame(43, u32(list) + wire_string(name) + f64(score));
}

// Three messages share this layout: 46 adds a friend, 47 reports a user online and 48 reports one
// offline.
Bytes user(uint8_t message, uint32_t id, const std::string& name) {
  return frame(message, u32(id) + wire_string(name));
}

class ScoresTest : public ClientTest {
 protected:
  void SetUp() override {
    set_up();
    // kiv_highscore_self_score looks for this name without regard to case. The lower-case "ann"
    // entry with 200 therefore wins over the later exact "Ann" with 100.
    c.accounts.name = "Ann";
  }
};

TEST_F(ScoresTest, AchievementsAndStatisticsAreReadInDefinitionOrder) {
  step(definition(40, 7, "Win once", "win") + definition(40, 8, "Lose once", "lose") +
       definition(40, 9, "Win again", "win") + definition(54, 3, "Kills", "kills") +
       definition(54, 4, "Deaths", "deaths") + frame(55, u32(4) + f64(2.5)));
  // A repeated short name keeps its first record but is listed again.
  EXPECT_EQ(c.kiv_achievement_count(), 2);
  // A statistic is defined by message 54 and gets its value from message 55. Here only id 4,
  // "deaths", receives one, so "kills" must read as 0 although it is defined.
  EXPECT_EQ(c.kiv_statistic_count(), 2);
  struct Case {
    const char* name;
    plat::Value got, want;
  };
  // The readers run while this table is built, so every row sees the state after the one step
  // above and the loop only compares. Indices follow the definitions, not the records: ids 7, 8
  // and 9 give "win", "lose", "win", so index 2 is valid although the count is 2. A fractional
  // index is cut, not rounded: 1.7 reads index 1. A negative or huge index gives an empty text.
  const std::vector<Case> cases = {
      {"first", c.kiv_achievement_find(0), "win"},
      {"second", c.kiv_achievement_find(1), "lose"},
      {"repeated", c.kiv_achievement_find(2), "win"},
      {"past the end", c.kiv_achievement_find(3), ""},
      {"negative", c.kiv_achievement_find(-1), ""},
      {"huge", c.kiv_achievement_find(1e300), ""},
      {"fraction", c.kiv_achievement_find(1.7), "lose"},
      {"description", c.kiv_achievement_description("win"), "Win once"},
      {"undefined description", c.kiv_achievement_description("nope"), ""},
      {"not reached", c.kiv_achievement_isreached("win"), 0},
      {"undefined reached", c.kiv_achievement_isreached("nope"), 0},
      {"statistic order", c.kiv_statistic_find(1), "deaths"},
      {"statistic past the end", c.kiv_statistic_find(2), ""},
      {"statistic description", c.kiv_statistic_description("kills"), "Kills"},
      {"undefined statistic description", c.kiv_statistic_description("nope"), ""},
      {"statistic received", c.kiv_statistic_get("deaths"), 2.5},
      {"statistic defined", c.kiv_statistic_get("kills"), 0},
      {"undefined statistic", c.kiv_statistic_get("nope"), 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.got, k.want);
  }
}

// The rows share one client and run in order, so the checks after the loop see the sum of all five
// calls.
TEST_F(ScoresTest, ReachAndSetTakeEffectAtOnceAndSendTheirRequest) {
  step(definition(40, 7, "Win", "win") + definition(54, 3, "Kills", "kills"));
  struct Case {
    const char* name;
    std::function<void()> call;
    // The whole output of one call. A call with an undefined short name, or with a text as the
    // value, still sends its message, but with an empty body.
    Bytes sent;
  };
  const std::vector<Case> cases = {
      {"reach", [&] { c.kiv_achievement_reach("win"); }, client_frame(41, u32(7))},
      {"reach undefined", [&] { c.kiv_achievement_reach("nope"); }, client_frame(41, {})},
      {"set", [&] { c.kiv_statistic_set("kills", 12.5); }, client_frame(55, u32(3) + f64(12.5))},
      {"set a text", [&] { c.kiv_statistic_set("kills", "13"); }, client_frame(55, {})},
      {"set undefined", [&] { c.kiv_statistic_set("nope", 1.0); }, client_frame(55, {})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.call();
    // The output is compared after each call, so a row cannot pass on bytes that another row sent.
    EXPECT_EQ(flushed(), k.sent);
  }
  // Nothing has arrived from the service since the definitions, so these values come from the
  // client's own calls.
  EXPECT_EQ(c.kiv_achievement_isreached("win"), 1);
  EXPECT_EQ(c.kiv_statistic_get("kills"), 12.5);  // the text changed nothing
  // Calls with the undefined name "nope" must not create a record, so both counts stay at 1.
  EXPECT_EQ(c.kiv_achievement_count(), 1);
  EXPECT_EQ(c.kiv_statistic_count(), 1);
  // The confirmations agree; a value from the service replaces the own.
  step(frame(41, u32(7)) + frame(55, u32(3) + f64(20)));
  EXPECT_EQ(c.kiv_achievement_isreached("win"), 1);
  // The service's 20 takes the place of the 12.5 set by the client, so its value wins over the
  // local one.
  EXPECT_EQ(c.kiv_statistic_get("kills"), 20);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ScoresTest, ReachedMessagesCountOnlyForIdsOfTheCurrentLogin) {
  // Two ids for one short name in one login: both reach the kept record.
  step(definition(40, 7, "Win", "win") + definition(40, 9, "Win too", "win") + frame(41, u32(9)));
  // Id 9 arrived with the repeated short name, so its message has to lead to the record that id 7
  // created.
  EXPECT_EQ(c.kiv_achievement_isreached("win"), 1);

  c.kiv_logout();
  step(frame(41, u32(7)));  // the id table remembers 7; its record is gone
  EXPECT_EQ(c.kiv_achievement_count(), 0);

  // The next login defines the short name anew under another id; the old
  // ids name nothing of it.
  step(definition(40, 8, "Win", "win") + frame(41, u32(7)) + frame(41, u32(9)) + frame(41, u32(5)));
  // Before the logout, ids 7 and 9 both stood for "win". Following an old id to its short name
  // alone would mark the new "win" record as reached. Id 5 was never defined at all.
  EXPECT_EQ(c.kiv_achievement_isreached("win"), 0);
  step(frame(41, u32(8)));
  // The current id 8 does reach the record, so the 0 above comes from the ids and not from
  // messages being ignored after a second login.
  EXPECT_EQ(c.kiv_achievement_isreached("win"), 1);
}

TEST_F(ScoresTest, HighscoreListsAreCreatedFilledClearedAndRead) {
  // Message 42 defines a list, 43 adds an entry and 44 clears a list. The order inside this step
  // matters: list 2 gets its entry before it is cleared, and the entry for list 6 finds no list to
  // go into.
  step(frame(42, u32(5) + wire_string("Best")) + entry(5, "Bob", 300) + entry(5, "ann", 200) +
       entry(5, "Ann", 100) + entry(6, "Cy", 50) +  // no list 6 yet: dropped
       frame(42, u32(5) + wire_string("Other")) +   // defined already: unchanged
       frame(42, u32(2) + wire_string("Week")) + entry(2, "Cy", 9) + frame(44, u32(2)) +
       frame(44, u32(6)));  // an undefined list: nothing
  struct Case {
    const char* name;
    plat::Value got, want;
  };
  // The result for "nothing there" differs by reader. A missing score is an empty text, while a
  // missing own score is 0. kiv_highscore_find_pos gives -1 when the list exists without the name,
  // but 0 when the list itself is undefined. As 0 is also the first position, only
  // kiv_highscore_list_exists tells those two apart. Clearing removes the entries but keeps the
  // list and its title.
  const std::vector<Case> cases = {
      {"list count", c.kiv_highscore_list_count(), 2},
      {"first list", c.kiv_highscore_list_id(0), 5},
      {"second list", c.kiv_highscore_list_id(1), 2},
      {"list past the end", c.kiv_highscore_list_id(2), 0},
      {"list negative", c.kiv_highscore_list_id(-3), 0},
      {"exists", c.kiv_highscore_list_exists(5), 1},
      {"entry list dropped", c.kiv_highscore_list_exists(6), 0},
      {"title", c.kiv_highscore_list_title(5), "Best"},
      {"undefined title", c.kiv_highscore_list_title(6), ""},
      {"count", c.kiv_highscore_count(5), 3},
      {"cleared count", c.kiv_highscore_count(2), 0},
      {"cleared keeps its title", c.kiv_highscore_list_title(2), "Week"},
      {"undefined count", c.kiv_highscore_count(6), 0},
      {"name in order", c.kiv_highscore_name(5, 1), "ann"},
      {"score in order", c.kiv_highscore_score(5, 0), 300},
      {"name past the end", c.kiv_highscore_name(5, 3), ""},
      {"score past the end", c.kiv_highscore_score(5, 3), ""},
      {"score negative", c.kiv_highscore_score(5, -1), ""},
      {"name of an undefined list", c.kiv_highscore_name(6, 0), ""},
      {"score of an undefined list", c.kiv_highscore_score(6, 0), ""},
      {"find exact", c.kiv_highscore_find_pos(5, "Ann"), 2},
      {"find first of equals", c.kiv_highscore_find_pos(5, "ann"), 1},
      {"find other case", c.kiv_highscore_find_pos(5, "BOB"), -1},
      {"find in an empty list", c.kiv_highscore_find_pos(2, "Cy"), -1},
      {"find in an undefined list", c.kiv_highscore_find_pos(6, "Cy"), 0},
      {"own score in any case", c.kiv_highscore_self_score(5), 200},
      {"own score missing", c.kiv_highscore_self_score(2), 0},
      {"own score of an undefined list", c.kiv_highscore_self_score(6), 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.got, k.want);
  }
}

TEST_F(ScoresTest, HighscoreSendersNeedADefinedList) {
  step(frame(42, u32(5) + wire_string("Best")));
  Calls guest;
  // The recorder notes the calls made through this handle in guest, so the test can check what the
  // callback received.
  const plat::ScriptHandle on_guest = recorder("on_guest", guest);
  const std::string missing = "Highscore list does not exist.";
  const std::string bad_handle =
      "server_highscore_add_guest: Expected a real as the fourth argument. Keep in mind a callback script "
      "should be provided as a resource, not as a script. There shouldn't be quotes around the script name.";
  struct Case {
    const char* name;
    bool hide_errors;
    std::function<void()> call;
    Bytes sent;
    std::vector<std::string> shown;
  };
  // The two errors follow different rules. A missing list is reported even when errors are hidden,
  // while a handle of the wrong type is reported only when they are shown; neither sends anything.
  // In message 43 the last byte tells add (0) from replace (1).
  const std::vector<Case> cases = {
      {"add",
       false,
       [&] { c.kiv_highscore_add(5, 12.5); },
       client_frame(43, u32(5) + f64(12.5) + Bytes{0}),
       {}},
      {"replace",
       false,
       [&] { c.kiv_highscore_replace(5, 3); },
       client_frame(43, u32(5) + f64(3) + Bytes{1}),
       {}},
      {"guest",
       false,
       [&] { c.kiv_highscore_add_guest(5, "Zed", 7, on_guest); },
       client_frame(45, u32(5) + wire_string("Zed") + f64(7) + Bytes{0}),
       {}},
      {"add to an undefined list", false, [&] { c.kiv_highscore_add(6, 1); }, {}, {missing}},
      {"replace, errors hidden", true, [&] { c.kiv_highscore_replace(6, 1); }, {}, {missing}},
      {"guest, errors hidden",
       true,
       [&] { c.kiv_highscore_add_guest(6, "Zed", 1, on_guest); },
       {},
       {missing}},
      {"guest with a text handle",
       false,
       [&] { c.kiv_highscore_add_guest(5, "Zed", 1, "on_guest"); },
       {},
       {bad_handle}},
      {"text handle, errors hidden", true, [&] { c.kiv_highscore_add_guest(5, "Zed", 1, "x"); }, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Set anew for each row, because the option would otherwise carry over from the row before.
    c.options.show_errors = !k.hide_errors;
    // Without this, messages() would still hold the errors of earlier rows.
    engine.log().clear();
    k.call();
    EXPECT_EQ(flushed(), k.sent);
    EXPECT_EQ(messages(), k.shown);
  }
  // The handle of the last accepted call takes the result.
  EXPECT_EQ(c.act.callbacks.guest_highscore, on_guest);
  step(frame(45, {3}));
  // The result byte 3 reaches the callback as its argument, in a single call.
  EXPECT_EQ(guest, Calls{{3}});
}

TEST_F(ScoresTest, FriendRequestsCheckTheirArgumentsAndDeliverTheResult) {
  Calls first, second;
  // Two recorders tell the requests apart: the accepted one uses h1, and the refused ones use h2
  // or a text. A refused request that stored its handle would show up in second.
  const plat::ScriptHandle h1 = recorder("first", first), h2 = recorder("second", second);
  // One message covers both arguments, so a wrong name and a wrong handle are reported alike.
  const std::string bad =
      "server_friend_send_request: Expected a string as the first arument and a real as the second argument. "
      "Keep in mind a callback script should be provided as a resource, not as a script. There shouldn't be "
      "quotes around the script name.";
  struct Case {
    const char* name;
    plat::Value friend_name, handle;
    bool hide_errors;
    Bytes sent;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"request", "Bob", h1, false, client_frame(58, wire_string("Bob")), {}},
      {"a number as the name", 12, h2, false, {}, {bad}},
      {"a text as the handle", "Bob", "second", false, {}, {bad}},
      {"errors hidden", 12, h2, true, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c.options.show_errors = !k.hide_errors;
    engine.log().clear();
    c.kiv_friend_send_request(k.friend_name, k.handle);
    EXPECT_EQ(flushed(), k.sent);
    EXPECT_EQ(messages(), k.shown);
  }
  // Only the accepted request stored its handle.
  step(frame(58, {4}));
  EXPECT_EQ(first, Calls{{4}});
  EXPECT_TRUE(second.empty());
  // The result is also kept in the client's state, besides being passed to the callback.
  EXPECT_EQ(c.scores.friend_request_result, 4);
}

TEST_F(ScoresTest, FriendsAreListedAndTheirNoticesFollowFlagsAndHideCounter) {
  // Id 9 is added twice and id 5 never, so the count is 2. Friends are listed in the order they
  // arrived, 9 before 4, not sorted by id.
  step(user(46, 9, "Bob") + user(46, 4, "Cy") + user(46, 9, "Bobby") + user(47, 5, "Dee"));
  EXPECT_EQ(c.kiv_friend_count(), 2);
  EXPECT_EQ(c.kiv_friend_get(0), 9);
  EXPECT_EQ(c.kiv_friend_get(1), 4);
  // An index outside the list gives 0 instead of a friend's id.
  EXPECT_EQ(c.kiv_friend_get(2), 0);
  EXPECT_EQ(c.kiv_friend_get(-1), 0);
  EXPECT_EQ(c.kiv_friend_name(9), "Bob");  // a repeated friend is not renamed
  EXPECT_EQ(c.kiv_friend_name(5), "");
  EXPECT_EQ(c.kiv_friend_isonline(9), 0);
  EXPECT_EQ(c.kiv_friend_isonline(5), 0);  // not a friend: no record, no notice

  std::vector<std::string> shown;
  // Notices go into shown in place of a window, so each row can compare their exact text.
  c.windows.show_message = [&](const std::string& m) { shown.push_back(m); };
  struct Case {
    const char* name;
    uint8_t message;
    double flags;
    double hide;
    std::vector<std::string> shown;
    double online;
  };
  // Flag 2 lets the online notice through and flag 32 the offline one. They govern only the
  // notice: the online state changes even when nothing is shown. A hide counter of 3 at the start
  // of the step suppresses the notice, while 1 no longer does.
  const std::vector<Case> cases = {
      {"online", 47, 255, 0, {"Bob is online"}, 1},
      {"offline", 48, 255, 0, {"Bob is offline"}, 0},
      {"online, flag 2 clear", 47, 255 - 2, 0, {}, 1},
      {"offline, flag 32 clear", 48, 255 - 32, 0, {}, 0},
      {"online, only flag 2", 47, 2, 0, {"Bob is online"}, 1},
      {"offline, only flag 32", 48, 32, 0, {"Bob is offline"}, 0},
      {"online, hide counter running", 47, 255, 3, {}, 1},
      {"hide counter at its last frame", 48, 255, 1, {"Bob is offline"}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    shown.clear();
    c.options.message_reporting = k.flags;
    c.act.hide_login = k.hide;
    // User 5 is not a friend, so a notice about "Dee" in any row would fail the comparison.
    step(user(k.message, 9, "Bob") + user(k.message, 5, "Dee"));
    EXPECT_EQ(shown, k.shown);
    EXPECT_EQ(c.kiv_friend_isonline(9), k.online);
  }
}

}  // namespace
}  // namespace kiv::test
