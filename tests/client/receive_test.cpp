// Frame cutting and the receive dispatch.
#include "client_fixture.h"

namespace kiv::test {
namespace {

// The 295 text bytes grow to 300 with the framing, more than a single length byte could count. The
// first step finds no whole frame and must keep its 200 bytes, or the last 100 would be read as
// the start of a new frame.
TEST_F(ClientTest, SplitFrameWaitsForItsRest) {
  set_up();
  const Bytes f = frame(16, wire_string(std::string(295, 'e')));  // 300 bytes in all
  ASSERT_EQ(f.size(), 300u);
  receive(Bytes(f.begin(), f.begin() + 200));
  c.kiv_step();
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(engine.log().has_debug_line("Bytes left: 200"));
  receive(Bytes(f.begin() + 200, f.end()));
  c.kiv_step();
  EXPECT_EQ(messages(), std::vector<std::string>{"SERVER ERROR: " + std::string(295, 'e')});
}

// Each bad frame arrives glued to a good frame 100, so a ping of 30 shows that the skip advanced
// by exactly the bad frame's length. The logged size counts the message id too: {1, 2, 3} gives 4.
TEST_F(ClientTest, UnknownAndShortFramesAreSkippedAndTheNextIsCut) {
  struct Case {
    const char* name;
    Bytes bad;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"unknown", frame(70, {1, 2, 3}), "Unknown mid: 70; Size: 4"},
      {"short id", frame(24, {1, 2, 3}), "Skipped short frame: mid 24; Size: 4"},
      {"short text", frame(16, {9, 0, 'a'}), "Skipped short frame: mid 16; Size: 4"},
      {"short join", frame(5, {0, 2, 5, 0, 'A'}), "Skipped short frame: mid 5; Size: 6"},
      {"bad definition", frame(133, {0, 1, 0, 'a', 8}), "Skipped bad definition: mid 133; Size: 6"},
  };
  set_up();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    engine.log().clear();
    // One client serves all the cases, so without this reset the 30 left by an earlier case would
    // satisfy the check below.
    c.status.socket_ping = 0;
    receive(k.bad + frame(100, {10}));
    c.kiv_step();
    EXPECT_TRUE(engine.log().has_debug_line(k.line));
    EXPECT_EQ(c.status.socket_ping, 30);
    EXPECT_TRUE(c.others.player.empty());
    EXPECT_EQ(c.accounts.player_id, 0u);
  }
}

TEST_F(ClientTest, PingsAreAnsweredInTheSameStep) {
  set_up();
  receive(frame(100, {10}));
  c.kiv_step();
  EXPECT_EQ(c.kiv_info_ping(), 30);
  EXPECT_EQ(net.sent, (Bytes{2, 100}));
  receive(frame(101, {10}));
  c.kiv_step();
  // 798 is 3 * (256 + 10), where frame 100 gave 3 * 10 = 30: the same byte counts 256 higher under
  // 101.
  EXPECT_EQ(c.kiv_info_ping(), 798);
}

TEST_F(ClientTest, ServiceEndingTheLoginLogsOutAtOnceAndKeepsLaterFrames) {
  set_up();
  std::vector<std::string> order;
  c.act.callbacks.kick = engine.add_script("kick", [&](plat::Instance*, const std::vector<plat::Value>& a) {
    order.push_back("kick " + a[0].text());
    return plat::Value(0.0);
  });
  c.act.callbacks.chat_recv =
      engine.add_script("chat", [&](plat::Instance*, const std::vector<plat::Value>& a) {
        order.push_back("chat " + a[1].text());
        return plat::Value(0.0);
      });
  // Set by hand because no login exchange runs here; the last check means something only if this
  // starts true.
  c.conn.loggedin = true;
  receive(frame(255, Bytes{3} + wire_string("R")) + frame(10, Bytes{0, 1, 0, 0, 0} + wire_string("hi")));
  c.kiv_step();
  EXPECT_EQ(c.kiv_status(), 3);
  EXPECT_EQ(net.sent, (Bytes{2, 255}));
  EXPECT_EQ(order, (std::vector<std::string>{"kick R", "chat hi"}));
  EXPECT_FALSE(c.conn.loggedin);
}

TEST_F(ClientTest, PlayersJoinSendVariablesAndLeave) {
  set_up();
  // Player id 4294967301 in PlayerIndex 3.
  receive(frame(140, {3, 5, 0, 0, 0, 1, 0, 0, 0}) + frame(5, Bytes{0, 3} + wire_string("Ann")) +
          frame(5, Bytes{0, 3} + wire_string("Ann")) +
          frame(3, Bytes{3, 1} + wire_string("hp") + Bytes{0, 0, 0, 0, 0, 0, 0x29, 0x40}) +
          frame(51, {3, 2}));
  c.kiv_step();
  // This is 2^32 + 5, sent low byte first, so an id cut to 32 bits would come out as 5. The join
  // was sent twice, yet idmap must hold the id once.
  const wire::PlayerId id = 4294967301ull;
  ASSERT_EQ(c.others.idmap, std::vector<wire::PlayerId>{id});
  // The reference is good only until the leaving frame below erases the record.
  PlayerRecord& p = c.others.player.at(id);
  EXPECT_EQ(p.vars.at("name"), plat::Value("Ann"));
  EXPECT_EQ(p.vars.at("hp"), plat::Value(12.5));
  EXPECT_EQ(p.admininfo, 2);
  receive(frame(5, {1, 3}));
  c.kiv_step();
  EXPECT_TRUE(c.others.player.empty());
  EXPECT_TRUE(c.others.idmap.empty());
}

TEST_F(ClientTest, ServiceTimeAndAcceptance) {
  c.kiv_init(controller);
  c.kiv_settings(1, 1, -1, -1);
  EXPECT_FALSE(c.kiv_info_isresponding());
  host.clock.set_micros(5000000);
  receive(frame(1) + frame(56, {100, 0, 0, 0}));
  c.kiv_step();
  EXPECT_TRUE(c.kiv_info_isresponding());
  host.clock.set_micros(7500000);
  // The service said 100 when the local clock stood at 5 s. The clock now shows 7.5 s and no step
  // has run since, so the result is 100 + 2.5.
  EXPECT_DOUBLE_EQ(c.kiv_time(), 102.5);
}

}  // namespace
}  // namespace kiv::test
