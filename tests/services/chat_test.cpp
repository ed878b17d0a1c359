// Chat lines: what leaves for the service, what enters the history, the
// received lines on the sender's OtherPlayerObject instance, and the settings.
#include <cmath>
#include <limits>

#include "client/client_fixture.h"

namespace kiv::test {
namespace {

// Runs the client's chat calls on the ClientTest fixture and checks what each leaves behind: bytes
// to send, lines in the history and logged messages. Outgoing lines are read back with flushed()
// as message 10. Incoming ones are built by chat_from, queued with receive() and take effect at
// the next kiv_step. Several tests run a table of cases on one client, so state passes from one
// row to the next unless the loop clears it; the table of bindings depends on this carry-over.
Bytes chat_from(uint8_t slot, uint32_t colour, const std::string& text) {
  return frame(10, Bytes{slot} + u32(colour) + wire_string(text));
}

class ChatTest : public ClientTest {
 protected:
  // The history marks the player's own lines with this name and id, so the outgoing test expects
  // 42 and "me" back. Both are set after set_up(), so nothing done there can replace them.
  void SetUp() override {
    set_up();
    c.accounts.name = "me";
    c.accounts.player_id = 42;
  }
};

TEST_F(ChatTest, OutgoingLinesPassTheTypeTestsAndTheFilter) {
  enum Filter { kNone, kPass, kBlock, kText };
  const std::string bad_args =
      "kiv_chat: Expected the first argument to be a string, and the second one to be a real";
  const std::string bad_filter =
      "The script set by kiv_script_set_chat_verify returns a string instead of true or false.";
  // Longer than the 65535 bytes that the two-byte count of a WireString can express, so the line
  // has to be cut before it is sent.
  const std::string long_text(70000, 'a');
  struct Case {
    const char* name;
    // Held as plat::Value and not as string and double, so that a row can pass the wrong type and
    // reach the type test.
    plat::Value text, colour;
    Filter filter;
    Bytes payload;  // of message 10; empty: nothing sent and no line kept
    std::string message;
  };
  // The colour travels as 32 bits: -1 becomes 0xFFFFFFFF and NaN becomes 0. An empty text is
  // dropped without a message, while a wrong type is dropped with one. The last row expects the
  // count bytes FF FF followed by 65535 letters, not 70000.
  const std::vector<Case> cases = {
      {"plain", "hello", 255.0, kNone, u32(255) + wire_string("hello"), ""},
      {"empty", "", 255.0, kNone, {}, ""},
      {"number as text", 5.0, 255.0, kNone, {}, bad_args},
      {"text as colour", "hi", "255", kNone, {}, bad_args},
      {"filter lets it go", "hi", 0.0, kPass, u32(0) + wire_string("hi"), ""},
      {"filter holds it", "hi", 0.0, kBlock, {}, ""},
      {"filter answers a text", "hi", 0.0, kText, {}, bad_filter},
      {"negative colour wraps", "hi", -1.0, kNone, u32(0xFFFFFFFF) + wire_string("hi"), ""},
      {"NaN colour", "hi", std::numeric_limits<double>::quiet_NaN(), kNone, u32(0) + wire_string("hi"), ""},
      {"over a WireString", long_text, 1.0, kNone, u32(1) + Bytes{0xFF, 0xFF} + Bytes(65535, 'a'), ""},
  };
  Calls filtered;
  // Records its arguments before it lets the line go, so the loop can check what the filter was
  // given.
  const plat::ScriptHandle pass = engine.add_script("pass", [&](plat::Instance*, const auto& a) {
    filtered.push_back(a);
    return plat::Value(1.0);
  });
  const plat::ScriptHandle block =
      engine.add_script("block", [](plat::Instance*, const auto&) { return plat::Value(0.0); });
  // Answers the text "1", not the number 1. The filter's answer is not converted: the line is held
  // back and the script's mistake is reported.
  const plat::ScriptHandle text =
      engine.add_script("text", [](plat::Instance*, const auto&) { return plat::Value("1"); });
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // All three records start empty for each row; otherwise the count of one line, the single
    // message and the single filter call would include those of earlier rows.
    c.chat.history.clear();
    engine.log().clear();
    filtered.clear();
    // The handle -1 stands for no filter, in which case the line goes out unasked.
    c.act.callbacks.chat_verify = k.filter == kPass    ? pass
                                  : k.filter == kBlock ? block
                                  : k.filter == kText  ? text
                                                       : -1;
    // Moves the time on for each row, so a stored time that was left over from an earlier row
    // would not match.
    host.clock.advance_millis(100);
    c.kiv_chat(k.text, k.colour);
    EXPECT_EQ(messages(),
              k.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.message});
    // A refused line must leave no trace in either place: nothing in the send buffer and nothing
    // in the history.
    if (k.payload.empty()) {
      EXPECT_TRUE(flushed().empty());
      EXPECT_EQ(c.kiv_chat_num(), 0);
      continue;
    }
    EXPECT_EQ(flushed(), client_frame(10, k.payload));
    ASSERT_EQ(c.kiv_chat_num(), 1);
    // The history keeps the same cut text that was sent. For the short rows substr changes
    // nothing; for the 70000 letters it leaves 65535.
    EXPECT_EQ(c.kiv_chat_get_text(0), k.text.text().substr(0, 65535));
    EXPECT_EQ(c.kiv_chat_get_sender(0), 42);
    EXPECT_EQ(c.kiv_chat_get_sendername(0), "me");
    EXPECT_EQ(c.kiv_chat_get_time(0), static_cast<double>(engine.millis()));
    // The filter runs once per line and gets the text as its one argument, without the colour.
    if (k.filter == kPass) {
      EXPECT_EQ(filtered, (Calls{{k.text}}));
    }
  }
  // Lines sent by the script directly do not light the box up.
  EXPECT_EQ(c.chat.highl, 0);
}

TEST_F(ChatTest, TeamOnlyModeIsSentAtEveryCallAndTextsReadAsNumbers) {
  struct Case {
    plat::Value flag;
    double stored;
  };
  // The second 1.0 changes nothing and is still sent. A text counts as the number it spells, so
  // "1" is 1 and "on" is 0. Fractions are rounded, with the half going down here: 0.7 gives 1 and
  // 0.5 gives 0.
  const std::vector<Case> cases = {{1.0, 1}, {1.0, 1}, {0.0, 0}, {"1", 1}, {"on", 0}, {0.7, 1}, {0.5, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flag.text());
    c.kiv_chat_team_only_set(k.flag);
    EXPECT_EQ(c.kiv_chat_team_only_get(), k.stored);
    // The message carries the stored 0 or 1 in one byte, not the value the script passed.
    EXPECT_EQ(flushed(), client_frame(11, {static_cast<uint8_t>(k.stored)}));
  }
  c.kiv_chat_toggle("yes");
  EXPECT_EQ(c.chat.chat, 0);
  // Spaces around the digit do not stop the text from being read as 1, whereas "yes" above spells
  // no number and gives 0.
  c.kiv_chat_toggle(" 1 ");
  EXPECT_EQ(c.chat.chat, 1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ChatTest, LocalLinesAreKeptUnsentAndLightTheBox) {
  // The empty text is dropped silently and the number is reported, so the single message expected
  // below belongs to the second call.
  c.kiv_chat_local("", 255.0);
  c.kiv_chat_local(3.0, 255.0);
  EXPECT_EQ(messages(),
            std::vector<std::string>{
                "server_chat_local: One or more arguments are not of the right type (string, real)"});
  EXPECT_EQ(c.kiv_chat_num(), 0);
  c.kiv_chat_local("note", 65280.0);
  EXPECT_TRUE(flushed().empty());
  ASSERT_EQ(c.kiv_chat_num(), 1);
  // A local line has no player behind it: it gets the fixed id kLocalSender and an empty name,
  // even though this client has both a name and an id.
  EXPECT_EQ(c.kiv_chat_get_sender(0), kLocalSender);
  EXPECT_EQ(c.kiv_chat_get_sendername(0), "");
  EXPECT_EQ(c.kiv_chat_get_color(0), 65280);
  EXPECT_EQ(c.chat.highl, 1);
  // Outside the history: "" and 0; a text index reads as the number it spells.
  EXPECT_EQ(c.kiv_chat_get_text(1.0), "");
  EXPECT_EQ(c.kiv_chat_get_text(-1.0), "");
  EXPECT_EQ(c.kiv_chat_get_color(std::numeric_limits<double>::quiet_NaN()), 0);
  // "x" spells no number and so reads as index 0, the one line there is. "1" reads as index 1,
  // which is already past the end, so the sender comes back as 0.
  EXPECT_EQ(c.kiv_chat_get_text("x"), "note");
  EXPECT_EQ(c.kiv_chat_get_sender("1"), 0);
}

TEST_F(ChatTest, HistoryKeepsTheNewestLinesUpToItsLimit) {
  for (size_t i = 0; i < kMaxChatLines + 5; ++i) c.kiv_chat_local("line " + std::to_string(i), 0.0);
  EXPECT_EQ(c.kiv_chat_num(), static_cast<double>(kMaxChatLines));
  EXPECT_EQ(c.kiv_chat_get_text(0), "line 5");
  EXPECT_EQ(c.kiv_chat_get_text(static_cast<double>(kMaxChatLines - 1)),
            "line " + std::to_string(kMaxChatLines + 4));
}

// Received lines: the sender's name from its PlayerRecord, "SERVER" for the
// service, nothing for no sender or an unknown one; the sender's instance
// gets the line, its colour and the time.
using ChatReceiveTest = ClientTest;

// This suite does not use ChatTest's SetUp, so the test initialises the client itself and passes
// the object types to kiv_settings before any player arrives.
TEST_F(ChatReceiveTest, ReceivedLinesEnterTheHistoryAndTheSendersInstance) {
  c.kiv_init(controller);
  const int player = engine.add_object<plat::Instance>("objPlayer");
  c.kiv_settings(1, 1, player, other);
  // Slots 2 to 6 get the ids 7, 65535, 65534, 99 and 8, but names arrive just for slots 2 and 6.
  // Id 99 therefore stays unknown by name, which the "ghost" line needs later.
  receive(frame(1) + player_slot(2, 7) + player_slot(3, 65535) + player_slot(4, 65534) + player_slot(5, 99) +
          player_slot(6, 8) + frame(5, Bytes{0, 2} + wire_string("Ann")) +
          frame(5, Bytes{0, 6} + wire_string("Bob")));
  c.kiv_step();
  // Two instances are expected, one each for Ann and Bob. The special ids and the nameless 99 get
  // none.
  ASSERT_EQ(engine.count(other), 2);
  Calls received;
  // Set after the first step, so the recorder sees the chat lines of the second step alone.
  c.act.callbacks.chat_recv = recorder("recv", received);

  host.clock.advance_millis(5000);
  // Chat lines name the sender by slot, while the history must show the id: slot 2 has to come out
  // as 7, and slot 5 as 99.
  receive(chat_from(2, 255, "hi #1") + chat_from(3, 65535, "welcome") + chat_from(4, 0, "notice") +
          chat_from(5, 16711680, "ghost"));
  c.kiv_step();

  struct Line {
    std::string text, name;
    double colour, sender;
  };
  const std::vector<Line> want = {{"hi #1", "Ann", 255, 7},
                                  {"welcome", "SERVER", 65535, 65535},
                                  {"notice", "", 0, 65534},
                                  {"ghost", "", 16711680, 99}};
  ASSERT_EQ(c.kiv_chat_num(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].text);
    EXPECT_EQ(c.kiv_chat_get_text(double(i)), want[i].text);
    EXPECT_EQ(c.kiv_chat_get_sendername(double(i)), want[i].name);
    EXPECT_EQ(c.kiv_chat_get_color(double(i)), want[i].colour);
    EXPECT_EQ(c.kiv_chat_get_sender(double(i)), want[i].sender);
    EXPECT_EQ(c.kiv_chat_get_time(double(i)), 5000);
    // Stops the test before received[i] would read past the end if the script ran fewer times than
    // there are lines.
    ASSERT_LT(i, received.size());
    // The script gets the sender's id, the text and the colour, in this order, once per line.
    EXPECT_EQ(received[i], (std::vector<plat::Value>{want[i].sender, want[i].text, want[i].colour}));
  }
  EXPECT_EQ(c.chat.highl, 1);
  // Bob said nothing, so his instance must still hold the starting values. This shows that a line
  // goes to its sender's instance and not to all of them.
  for (plat::Instance* i : engine.instances(other)) {
    const bool ann = i->get("player_id").number() == 7;
    SCOPED_TRACE(i->get("name").text());
    EXPECT_EQ(i->get("last_chat_message"), ann ? plat::Value("hi #1") : plat::Value(""));
    EXPECT_EQ(i->get("last_chat_color").number(), ann ? 255 : 0);
    EXPECT_EQ(i->get("last_chat_time").number(), ann ? 5000 : 0);
  }
}

TEST_F(ChatTest, BindingsAndColoursCheckTheirArguments) {
  const std::string reals = ": Expected all arguments to be reals, but found one or more strings.";
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string message;
    double bind, x1, y1, x2, y2;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The rows build on one another, and each lists the whole state expected after its call. The
  // rectangle set by the first row stays through all later ones. bind is 0 for a position, 1 for a
  // room and the view plus 2 for a view: view 7 gives 9, and 2.5 counts as view 2 and gives 4. A
  // refused call leaves the bind of the row before it.
  const std::vector<Case> cases = {
      {"corners in any order", [&] { c.kiv_chat_bind_pos(100.0, 50.0, 10.0, 5.0); }, "", 0, 10, 5, 100, 50},
      {"pos with a text", [&] { c.kiv_chat_bind_pos(1.0, "2", 3.0, 4.0); }, "kiv_chat_bind_pos" + reals, 0,
       10, 5, 100, 50},
      {"room", [&] { c.kiv_chat_bind_room(0.0, 80.0); }, "", 1, 10, 5, 100, 50},
      {"room with a text", [&] { c.kiv_chat_bind_room("0", 80.0); }, "kiv_chat_bind_room" + reals, 1, 10, 5,
       100, 50},
      {"last view", [&] { c.kiv_chat_bind_view(7.0, 1.0, 90.0); }, "", 9, 10, 5, 100, 50},
      {"view 8", [&] { c.kiv_chat_bind_view(8.0, 1.0, 90.0); },
       "kiv_chat_bind_view: There are only 8 views (0-7), but got view 8 as argument.", 9, 10, 5, 100, 50},
      {"view -1", [&] { c.kiv_chat_bind_view(-1.0, 1.0, 90.0); },
       "kiv_chat_bind_view: There are only 8 views (0-7), but got view -1 as argument.", 9, 10, 5, 100, 50},
      {"view NaN", [&] { c.kiv_chat_bind_view(nan, 1.0, 90.0); },
       "kiv_chat_bind_view: There are only 8 views (0-7), but got view NaN as argument.", 9, 10, 5, 100, 50},
      {"part of a view", [&] { c.kiv_chat_bind_view(2.5, 1.0, 90.0); }, "", 4, 10, 5, 100, 50},
      {"view with a text", [&] { c.kiv_chat_bind_view(1.0, 1.0, "9"); }, "kiv_chat_bind_view" + reals, 4, 10,
       5, 100, 50},
      {"colours with a text", [&] { c.kiv_chat_colors(1.0, 2.0, "0.5"); }, "kiv_chat_colors" + reals, 4, 10,
       5, 100, 50},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Clears the log, not the chat state, so each row sees its own message while the binding
    // carries over.
    engine.log().clear();
    k.call();
    EXPECT_EQ(messages(),
              k.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.message});
    EXPECT_EQ(c.chat.bind, k.bind);
    EXPECT_EQ((std::vector<double>{c.chat.x1, c.chat.y1, c.chat.x2, c.chat.y2}),
              (std::vector<double>{k.x1, k.y1, k.x2, k.y2}));
  }
  // The accepted view calls replaced the room's 80 with 90; the refused call with the text "9"
  // left it alone.
  EXPECT_EQ(c.chat.height, 90);
  EXPECT_EQ(c.chat.textcol, 0);  // the refused colours changed nothing
  EXPECT_EQ(c.chat.bgalpha, 0.6);
}

}  // namespace
}  // namespace kiv::test
