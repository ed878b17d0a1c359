// Receive handlers of the feature messages: scores, data blocks, synchronised
// instances.
#include "client/client_fixture.h"

namespace kiv::test {
namespace {

// A repeated key keeps its first record, but each frame still appends to the id map. The map
// therefore has two entries for one record, and the stat keeps id 3 although the second frame said
// 4.
TEST_F(ClientTest, RepeatedDefinitionsKeepTheFirstRecord) {
  set_up();
  receive(frame(40, u32(7) + wire_string("First") + wire_string("win")) +
          frame(40, u32(7) + wire_string("Second") + wire_string("win")) +
          frame(54, u32(3) + wire_string("Kills") + wire_string("kills")) +
          frame(54, u32(4) + wire_string("Deaths") + wire_string("kills")));
  c.kiv_step();
  ASSERT_EQ(c.scores.achievement.size(), 1u);
  EXPECT_EQ(c.scores.achievement["win"].text, "First");
  EXPECT_EQ(c.scores.achievement_idmap, (std::vector<std::string>{"win", "win"}));
  ASSERT_EQ(c.scores.stat.size(), 1u);
  EXPECT_EQ(c.scores.stat["kills"].text, "Kills");
  EXPECT_EQ(c.scores.stat["kills"].id, 3);
  EXPECT_EQ(c.scores.stat_idmap, (std::vector<std::string>{"kills", "kills"}));
}

TEST_F(ClientTest, HighscoreAndFriendDebugLinesInTheDebugRun) {
  struct Case {
    const char* name;
    Bytes frames;
    bool show_errors;
    std::vector<std::string> lines;
  };
  const Bytes list = frame(42, u32(5) + wire_string("Best"));
  // "Success." after creating a list depends on show_errors, while after an entry or a clear it
  // comes regardless. Rows with errors hidden therefore show exactly one, from the second action.
  // An undefined list gets the first line but no "Success.", and a repeated friend logs nothing.
  // Scores print as 12.50 or, when whole, as 3.
  const std::vector<Case> cases = {
      {"list created", list, true, {"Creating highscorelist 5", "Success."}},
      {"list created, errors hidden", list, false, {"Creating highscorelist 5"}},
      {"list again", list + list, true, {"Creating highscorelist 5", "Success.", "Creating highscorelist 5"}},
      {"entry stored",
       list + frame(43, u32(5) + wire_string("ann") + f64(12.5)),
       false,
       {"Creating highscorelist 5", "Highscorelist 5: ann => 12.50", "Success."}},
      {"entry of an undefined list",
       frame(43, u32(6) + wire_string("bob") + f64(3)),
       true,
       {"Highscorelist 6: bob => 3"}},
      {"cleared",
       list + frame(44, u32(5)),
       false,
       {"Creating highscorelist 5", "Clearing highscorelist 5", "Success."}},
      {"clear of an undefined list", frame(44, u32(6)), true, {"Clearing highscorelist 6"}},
      {"new friend",
       frame(46, u32(9) + wire_string("cy")) + frame(46, u32(9) + wire_string("cy")),
       true,
       {"Friend cy"}},
  };
  set_up();
  engine.debug_mode = true;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // set_up runs once for all rows, so list 5 and friend 9 would still be known from an earlier
    // row and their creation would log differently.
    c.scores = Scores{};
    c.options.show_errors = k.show_errors;
    engine.log().clear();
    receive(k.frames);
    c.kiv_step();
    std::vector<std::string> got;
    // The step may log other debug lines too; only those of the score and friend handlers are
    // kept, in their order.
    for (const std::string& line : engine.log().debug_lines())
      if (line.rfind("Creating", 0) == 0 || line.rfind("Highscorelist", 0) == 0 ||
          line.rfind("Clearing", 0) == 0 || line.rfind("Friend", 0) == 0 || line == "Success.")
        got.push_back(line);
    EXPECT_EQ(got, k.lines);
  }
}

TEST_F(ClientTest, HighscoreDebugLinesOnlyInTheDebugRun) {
  set_up();
  engine.log().clear();
  receive(frame(42, u32(5) + wire_string("Best")) + frame(46, u32(9) + wire_string("cy")));
  c.kiv_step();
  EXPECT_FALSE(engine.log().has_debug_prefix("Creating highscorelist"));
  EXPECT_FALSE(engine.log().has_debug_prefix("Friend "));
  // Leaving out the debug lines must not leave out the work: the list is still recorded.
  EXPECT_EQ(c.scores.highscore_ids, std::vector<double>{5});
}

TEST_F(ClientTest, DataBlockAnswersNeedARecord) {
  set_up();
  Calls opened;
  // With no record for block 4, both answers are dropped: no record is created for them and
  // nothing is logged.
  receive(frame(75, u32(4) + u32(2) + Bytes{1, 2}) + frame(76, u32(4) + Bytes{1}));
  c.kiv_step();
  EXPECT_TRUE(c.blocks.blocks.empty());
  EXPECT_FALSE(engine.log().has_debug_prefix("Received"));

  DataBlock& d = c.blocks.blocks[4];
  // The 32 bytes are there to be replaced. The answer's length of 2 resizes the buffer to 3, so a
  // leftover of the old size would show.
  d.bytes.assign(32, 0);
  d.open_callback = recorder("opened", opened);
  receive(frame(76, u32(4) + Bytes{1}) + frame(75, u32(4) + u32(2) + Bytes{7, 8}));
  c.kiv_step();
  EXPECT_TRUE(d.locked);
  EXPECT_TRUE(d.open);
  EXPECT_EQ(d.bytes, (std::vector<uint8_t>{7, 8, 0}));  // L + 1 bytes
  EXPECT_TRUE(engine.log().has_debug_line("Received Lock for BDB 4"));
  EXPECT_TRUE(engine.log().has_debug_line("Received BDB 4"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0][0].number(), 4);

  // A negative length keeps the buffer and still opens the block.
  d.open = false;
  // 0xFFFFFFFF read as a signed number is -1. The callback runs again as well, so it sees two
  // calls in all.
  receive(frame(75, u32(4) + u32(0xFFFFFFFF)));
  c.kiv_step();
  EXPECT_TRUE(d.open);
  EXPECT_EQ(d.bytes, (std::vector<uint8_t>{7, 8, 0}));
  EXPECT_EQ(opened.size(), 2u);
}

// A full sync owned by another player is smoothed each logged-in step; ids
// above 2^53 that share a double are still told apart.
TEST_F(ClientTest, ForeignFullSyncIsSmoothedByItsExactOwner) {
  struct Case {
    const char* name;
    uint32_t owner_low;
    double x_after;
  };
  // The client's own id is 2^60 and the foreign owner is 2^60 + 1. Doubles of that size are 256
  // apart, so both turn into the same one, and a comparison through doubles would take the foreign
  // instance for the client's own and leave it at 100.
  const std::vector<Case> cases = {
      {"own", 0, 100},
      {"other, same double", 1, 110},
  };
  set_up();
  c.others.smoothing.mode = 2;  // the shown position is the target
  c.conn.loggedin = true;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Both rows use sync id 1, so the instance of the first must be gone before frame 29 creates
    // it anew with another owner.
    c.inst.clear();
    const uint32_t high = 1u << 28;  // ids near 2^60
    receive(frame(24, u32(0) + u32(high)) + frame(140, Bytes{2} + u32(k.owner_low) + u32(high)) +
            frame(29, Bytes{2, 1, 0, 208, 9, 100, 0, 0}));
    c.kiv_step();
    InstanceRecord* r = c.inst.find(kSyncIdBase + 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->owner, (uint64_t{high} << 32) + k.owner_low);
    // Moves sync 1 to x 110. The client's own instance keeps its 100, while the foreign one
    // reaches 110 within this single step, since mode 2 uses the target directly.
    receive(frame(62, Bytes{1, 0} + u32(110) + u32(100) + Bytes{0, 0, 0}));
    c.kiv_step();
    EXPECT_EQ(r->vars["x"].number(), k.x_after);
  }
}

TEST_F(ClientTest, MessagesOfNoFeature) {
  struct Case {
    const char* name;
    Bytes frames;
    bool show_errors;
    std::vector<std::string> messages;
  };
  // These messages change nothing visible, yet they must be read to their end: the checks below
  // allow no reply, no "Unknown mid" line and no "Skipped" line.
  const std::vector<Case> cases = {
      {"60 with a payload", frame(60, {1, 2, 3}), true, {}},
      {"98 with a payload", frame(98, {4}), true, {}},
      {"97", frame(97, u32(1) + u32(2)), true, {}},
      {"service error shown", frame(16, wire_string("full")), true, {"SERVER ERROR: full"}},
      {"service error hidden", frame(16, wire_string("full")), false, {}},
  };
  set_up();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c.options.show_errors = k.show_errors;
    engine.log().clear();
    net.sent.clear();
    receive(k.frames);
    c.kiv_step();
    EXPECT_EQ(messages(), k.messages);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_FALSE(engine.log().has_debug_prefix("Unknown mid"));
    EXPECT_FALSE(engine.log().has_debug_prefix("Skipped"));
  }
  receive(frame(254, wire_string("bye")));
  // The last row left show_errors off, so message 254 is fatal even with errors hidden. It is
  // thrown from the step that dispatches the frame, not on receipt.
  EXPECT_THROW(c.kiv_step(), plat::FatalError);
}

}  // namespace
}  // namespace kiv::test
