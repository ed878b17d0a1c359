// Server globals (change detection, sending in the logged-in step, received
// values) and the two key/value stores (order of checks, store keys, writes,
// deletes, sizes, logout).
#include "client/client_fixture.h"

namespace kiv::test {
namespace {

// Checks how named values are shared with the service: globals, which are listed when set and sent
// by a logged-in step, and the game and player stores, whose writes and deletes go into the send
// buffer at once. Calls change c.store, frames queued with receive() change it at the next
// kiv_step, and the tests compare the store with the frames in net.sent. Store tests that do not
// step must call XServer_flush before they look at the frames. Tests that start with log_in() see
// just what was sent after the login.
class SharedTest : public ClientTest {
 protected:
  // Message 2 with the byte 1 reports a successful login and takes effect in the step. The frames
  // of that step are then dropped, so later checks do not count them.
  void log_in() {
    receive(frame(2, {1}));
    c.kiv_step();
    net.sent.clear();
  }
  // The messages of one id, decoded as VariableRecords of the family.
  std::vector<wire::VariableRecord> sent_variables(uint8_t id, int family) {
    // The family must fit the message id: the tests use 1 for globals (6), 2 for the player store
    // (12) and 3 for the game store (14). Frames are not used up by this, so a second look needs
    // net.sent cleared first.
    std::vector<wire::VariableRecord> out;
    for (const SentFrame& f : sent_frames())
      if (f.id == id) out.push_back(variable_of(f, family));
    return out;
  }
  // Replaces the fatal handler with one that does nothing, so a refused call returns and the table
  // goes on. The texts are still logged and can be compared.
  void quiet_fatals() {
    engine.log().on_fatal([](const std::string&) {});
  }
};

TEST_F(SharedTest, GlobalChangeDetection) {
  struct Case {
    const char* name;
    plat::Value first, second;
    bool listed_again;
  };
  // Values are compared by kind and then by text form, where a fraction shows two decimals. 1.0 is
  // "1" and 1.001 is "1.00", so they differ; 1.001 and 1.004 are both "1.00", so the change is not
  // listed. A number and a text differ even when both read "5".
  const std::vector<Case> cases = {
      {"whole to two decimals", 1.0, 1.001, true},
      {"same text form", 1.001, 1.004, false},
      {"same number", 7.0, 7.0, false},
      {"number to the same text", 5.0, plat::Value("5"), true},
      {"text to the same number", plat::Value("5"), 5.0, true},
      {"same text", plat::Value("a"), plat::Value("a"), false},
      {"other text", plat::Value("a"), plat::Value("b"), true},
  };
  set_up();
  log_in();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Makes the first set a new name in each row, so it is listed whatever the row before left
    // behind.
    c.store.global.clear();
    c.kiv_global_set("g", k.first);
    EXPECT_EQ(c.store.global_changed, std::vector<std::string>{"g"});
    c.kiv_global_set("g", k.second);
    // After the login the list may hold a name twice, once per change, so a second entry shows
    // that the change was noticed.
    EXPECT_EQ(c.store.global_changed.size(), k.listed_again ? 2u : 1u);
    EXPECT_EQ(c.kiv_global_get("g"), k.second);  // stored in every case
    // The precision kept with the name agrees with the two decimals of the text form.
    EXPECT_EQ(c.store.global_prec.at("g"), 0.01);
    c.store.global_changed.clear();
  }
}

TEST_F(SharedTest, GlobalsGoFirstInTheLoggedInStepWithTheValueOfThatMoment) {
  set_up();
  log_in();
  // Set before the global on purpose: message 3 must still come after both messages 6, so the
  // order does not follow that of the calls.
  c.kiv_self_set("hp", 3.0);
  c.kiv_global_set("g", 1.0);
  c.kiv_global_set("g", 2.0);  // two sets: two messages, both with the last value
  c.kiv_step();
  const std::vector<SentFrame> frames = sent_frames();
  // Guards the three indexed reads below. More frames may follow, so the exact number is left
  // open.
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames[0].id, 6);
  EXPECT_EQ(frames[1].id, 6);
  EXPECT_EQ(frames[2].id, 3);
  for (int i = 0; i < 2; ++i) {
    const wire::VariableRecord v = variable_of(frames[i], 1);
    EXPECT_EQ(v.name, "g");
    EXPECT_EQ(v.value, plat::Value(2.0));
  }
  EXPECT_TRUE(c.store.global_changed.empty());
}

TEST_F(SharedTest, GlobalsSetBeforeLoginWaitOnceEach) {
  set_up();
  // Each of the 100 values differs from the last, yet before the login the name is listed once.
  // The list cannot grow with the number of sets while the game waits.
  for (int i = 0; i < 100; ++i) c.kiv_global_set("a", static_cast<double>(i));
  c.kiv_global_set("b", "text");
  c.kiv_step();
  EXPECT_TRUE(sent_variables(6, 1).empty());
  // The step before the login sends nothing and keeps the list, in the order in which the names
  // were first set.
  EXPECT_EQ(c.store.global_changed, (std::vector<std::string>{"a", "b"}));
  receive(frame(2, {1}));
  c.kiv_step();
  const std::vector<wire::VariableRecord> sent = sent_variables(6, 1);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].name, "a");
  // The list holds names, not values, so the one message carries the last value set, 99.
  EXPECT_EQ(sent[0].value, plat::Value(99.0));
  EXPECT_EQ(sent[1].value, plat::Value("text"));
}

// The service tells a new login every global it holds, in the step the login
// succeeds: a name the game set before the login keeps the game's value and
// sends it; every other name takes what came.
TEST_F(SharedTest, GlobalsSetBeforeLoginSurviveTheValuesOfTheLogin) {
  set_up();
  c.kiv_global_set("g", "mine");
  step(frame(6, Bytes{0} + wire_string("g") + wire_string("early")));  // before the login, too
  EXPECT_EQ(c.kiv_global_get("g"), plat::Value("mine"));
  // The login and the service's values arrive in one step, before the waiting "g" has gone out. If
  // the received value won here, "theirs" would be stored and also sent back as the game's own.
  step(frame(2, {1}) + frame(6, Bytes{0} + wire_string("g") + wire_string("theirs")) +
       frame(6, Bytes{0} + wire_string("other") + wire_string("x")));
  EXPECT_EQ(c.kiv_global_get("g"), plat::Value("mine"));
  EXPECT_EQ(c.kiv_global_get("other"), plat::Value("x"));
  std::vector<wire::VariableRecord> sent = sent_variables(6, 1);
  // One message shows that "other", which came from the service, is not echoed.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name, "g");
  EXPECT_EQ(sent[0].value, plat::Value("mine"));

  // Once sent, what the service says counts again.
  net.sent.clear();
  // With nothing waiting for "g" any more, the received value replaces the game's and is not sent
  // back.
  step(frame(6, Bytes{0} + wire_string("g") + wire_string("later")));
  EXPECT_EQ(c.kiv_global_get("g"), plat::Value("later"));
  EXPECT_TRUE(sent_variables(6, 1).empty());
}

TEST_F(SharedTest, ReceivedGlobals) {
  set_up();
  log_in();
  engine.debug_mode = true;
  // Set after the login, unlike in the test above, so the name is on the list but its value is not
  // protected from what arrives.
  c.kiv_global_set("listed", 1.0);
  // Message 6: an uncached number and an uncached text.
  receive(frame(6, Bytes{1} + wire_string("listed") + f64(4.5)) +
          frame(6, Bytes{0} + wire_string("fresh") + wire_string("hi")));
  c.kiv_step();
  // The 0 after the name is the kind byte of the frame, which marks a text; 1 marks a number of
  // eight bytes.
  EXPECT_TRUE(engine.log().has_debug_line("Global var fresh, 0"));
  EXPECT_EQ(c.kiv_global_get_string("fresh"), "hi");
  EXPECT_EQ(c.kiv_global_isreal("fresh"), 0);
  // The listed name goes out with the received value; the fresh one is not sent back.
  const std::vector<wire::VariableRecord> sent = sent_variables(6, 1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name, "listed");
  // The step handles received frames before it sends the list and reads the value at that moment,
  // so 4.5 goes out and not 1.
  EXPECT_EQ(sent[0].value, plat::Value(4.5));
  // Missing names: a number 0, isreal 1, exists 0.
  EXPECT_EQ(c.kiv_global_get("missing"), plat::Value(0.0));
  EXPECT_EQ(c.kiv_global_isreal("missing"), 1);
  EXPECT_EQ(c.kiv_global_exists("missing"), 0);
  // A received name set later goes out like any other.
  net.sent.clear();
  // Going from "hi" to 2.0 changes the kind, so the name is listed and sent by the next step.
  c.kiv_global_set("fresh", 2.0);
  c.kiv_step();
  ASSERT_EQ(sent_variables(6, 1).size(), 1u);
}

TEST_F(SharedTest, StoreScriptsCheckInTheirOrder) {
  const std::string conn_text =
      "Kivelo Server - Update 2.13: The script called requires the game to be connected to the server. "
      "Please "
      "verify you haven't been kicked by the server, and you aren't executing any scripts that should not be "
      "executed!";
  const std::string type_text = "GameINI: section & key should be string, but found one or more reals.";
  struct Case {
    const char* name;
    std::function<void(Client&, const plat::Value&)> call;
    bool numbers;  // section and key given as numbers
    // A wrong type is reported as a message and a missing connection as a fatal error; keeping
    // them apart shows which check came first.
    std::vector<std::string> messages, fatals;
    std::vector<int> ids;
  };
  // One value serves as both section and key, so a single flag in the row makes both texts or both
  // numbers.
  const auto game_write = [](Client& c, const plat::Value& k) { c.kiv_ini_game_write(k, k, 1.0); };
  const auto game_read = [](Client& c, const plat::Value& k) { c.kiv_ini_game_read(k, k); };
  const auto game_delete = [](Client& c, const plat::Value& k) { c.kiv_ini_game_delete(k, k); };
  const auto player_write = [](Client& c, const plat::Value& k) { c.kiv_ini_player_write(k, k, 1.0); };
  const auto player_delete = [](Client& c, const plat::Value& k) { c.kiv_ini_player_delete(k, k); };
  // The client is not connected, so a row with numbers breaks both rules and the one report shows
  // the order. The game write reports the connection, the game read and delete report the types.
  // The player scripts do not ask for a connection, and with texts their messages 12 and 17 are
  // sent.
  const std::vector<Case> cases = {
      {"game write: connection before types", game_write, true, {}, {conn_text}, {}},
      {"game write, texts", game_write, false, {}, {conn_text}, {}},
      {"game read: types first", game_read, true, {type_text}, {}, {}},
      {"game read, texts", game_read, false, {}, {conn_text}, {}},
      {"game delete: types first", game_delete, true, {type_text}, {}, {}},
      {"game delete, texts", game_delete, false, {}, {conn_text}, {}},
      {"player write: no connection check", player_write, false, {}, {}, {12}},
      {"player write, numbers", player_write, true, {type_text}, {}, {}},
      {"player delete: no connection check", player_delete, false, {}, {}, {17}},
  };
  set_up(false);  // set up, never connected
  quiet_fatals();
  // Gets the connection request out of the buffer and out of net.sent, so it cannot show up among
  // the ids of the first row.
  c.XServer_flush();  // the connection request
  net.sent.clear();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    engine.log().clear();
    net.sent.clear();
    c.store.ini_player.clear();
    k.call(c, k.numbers ? plat::Value(1.0) : plat::Value("s"));
    EXPECT_EQ(engine.log().messages(), k.messages);
    EXPECT_EQ(engine.log().fatals(), k.fatals);
    // The scripts put their messages into the send buffer; without the flush the ids would be
    // empty even for the calls that succeed.
    c.XServer_flush();
    EXPECT_EQ(frame_ids(sent_frames()), k.ids);
    // A game write that was refused must not have stored its value either.
    EXPECT_TRUE(c.store.ini_game.empty());
  }
}

TEST_F(SharedTest, StoreKeysWritesAndDeletes) {
  set_up();
  c.kiv_ini_game_write("stats", "best", 5.0);
  c.kiv_ini_game_write("stats", "best", 5.0);  // unchanged: nothing sent
  c.kiv_ini_game_write("stats", "best", "5");  // the kind changed: sent
  c.kiv_ini_game_write("a>b", "c", 1.0);       // no escaping: shares "a>b>c"
  // Section "a" with key "b>c" joins to the same store key as the line above, so this write
  // replaces 1.0 with 2.0.
  c.kiv_ini_game_write("a", "b>c", 2.0);
  EXPECT_EQ(c.kiv_ini_game_read("stats", "best"), plat::Value("5"));
  EXPECT_EQ(c.kiv_ini_game_read("a", "b>c"), plat::Value(2.0));
  // An absent key reads as an empty text, whereas a missing global reads as the number 0.
  EXPECT_EQ(c.kiv_ini_game_read("stats", "none"), plat::Value(""));
  // These calls take the joined key. The value is now the text "5", so the read as a real gives 0
  // and does not convert it.
  EXPECT_EQ(c.XServer_ini_game_isreal("stats>best"), 0);
  EXPECT_EQ(c.XServer_ini_game_read_string("stats>best"), "5");
  EXPECT_EQ(c.XServer_ini_game_read_real("stats>best"), 0);

  c.kiv_ini_game_delete("stats", "none");  // absent: still sent
  c.kiv_ini_player_write("p", "k", 3.0);
  c.kiv_ini_player_delete("p", "gone");
  c.XServer_flush();
  const std::vector<SentFrame> frames = sent_frames();
  // Five game writes give four messages 14, because the repeated 5.0 is left out. Both deletes of
  // absent keys are there, as 18 and 17.
  EXPECT_EQ(frame_ids(frames), (std::vector<int>{14, 14, 14, 14, 18, 12, 17}));
  EXPECT_EQ(variable_of(frames[0], 3).name, "stats>best");
  EXPECT_EQ(variable_of(frames[1], 3).value, plat::Value("5"));
  EXPECT_EQ(variable_of(frames[5], 2).name, "p>k");
  // A delete carries just the joined key as a WireString, with no kind byte and no value.
  EXPECT_EQ(frames[4].payload, wire_string("stats>none"));
  EXPECT_EQ(frames[6].payload, wire_string("p>gone"));

  // exists turns numbers into text; read reports them.
  c.kiv_ini_game_write("1", "2", 9.0);
  EXPECT_EQ(c.kiv_ini_game_exists(1.0, 2.0), 1);
  // 1.5 turns into "1.50", so the key looked up is "1.50>2", which does not exist. The whole
  // numbers above become "1" and "2" and find the entry.
  EXPECT_EQ(c.kiv_ini_game_exists(1.5, 2.0), 0);
  EXPECT_EQ(c.kiv_ini_player_exists("p", "k"), 1);
  engine.log().clear();
  EXPECT_EQ(c.kiv_ini_game_read(1.0, 2.0), plat::Value(0.0));
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "GameINI: section & key should be string, but found one or more reals."});
}

TEST_F(SharedTest, StoreSizeCountsEveryEntry) {
  set_up();
  EXPECT_EQ(c.kiv_ini_game_size(), 0);
  c.kiv_ini_game_write("s", "k", 1.0);  // "s>k" 3 characters + a number 8
  EXPECT_EQ(c.kiv_ini_game_size(), 11);
  // Adds 3 + 4 to the 11 from before and gives 18. Counting the bytes of the key would give 19,
  // since é takes two in UTF-8.
  c.kiv_ini_game_write("s", "é", "abcd");  // "s>é" 3 characters + 4
  EXPECT_EQ(c.kiv_ini_game_size(), 18);
  // The player store is counted on its own: 3 for the key and 2 for the text.
  c.kiv_ini_player_write("s", "k", "xy");
  EXPECT_EQ(c.kiv_ini_player_size(), 5);
}

TEST_F(SharedTest, ReceivedStoreValuesLimitsAndLogout) {
  set_up();
  log_in();
  // "g>gone" is written and then deleted within the same step, so frames must be applied in the
  // order they came. Deleting the absent "p>none" does no harm. Message 35 carries the game limit,
  // the player limit and the login count.
  receive(frame(14, Bytes{1} + wire_string("g>k") + f64(2)) +
          frame(12, Bytes{0} + wire_string("p>k") + wire_string("v")) +
          frame(14, Bytes{1} + wire_string("g>gone") + f64(1)) + frame(18, wire_string("g>gone")) +
          frame(17, wire_string("p>none")) + frame(35, u32(500) + u32(40) + u32(7)));
  c.kiv_step();
  EXPECT_EQ(c.kiv_ini_game_read("g", "k"), plat::Value(2.0));
  EXPECT_EQ(c.kiv_ini_player_read("p", "k"), plat::Value("v"));
  EXPECT_EQ(c.kiv_ini_game_exists("g", "gone"), 0);
  EXPECT_EQ(c.kiv_ini_game_size_limit(), 500);
  EXPECT_EQ(c.kiv_ini_player_size_limit(), 40);
  EXPECT_EQ(c.kiv_info_login_count(), 7);
  // None of them sends anything.
  for (int id : frame_ids(sent_frames())) EXPECT_TRUE(id == 3 || id >= 190) << id;

  // Gives the logout a stored global and an entry on the list of changes, so that the clearing of
  // both can be seen.
  c.kiv_global_set("g", 1.0);
  c.kiv_logout();
  // The game store and both limits outlast the logout, while the player store, the globals and the
  // waiting changes go.
  EXPECT_EQ(c.kiv_ini_game_read("g", "k"), plat::Value(2.0));
  EXPECT_EQ(c.kiv_ini_player_exists("p", "k"), 0);
  EXPECT_EQ(c.kiv_global_exists("g"), 0);
  EXPECT_TRUE(c.store.global_changed.empty());
  EXPECT_EQ(c.kiv_ini_game_size_limit(), 500);
  EXPECT_EQ(c.kiv_ini_player_size_limit(), 40);
}

TEST_F(SharedTest, ShortStoreFramesChangeNothing) {
  set_up();
  log_in();
  // Each frame ends too early: two of the eight bytes of a number, one letter of a name of five,
  // one of nine, and one of three limit values.
  receive(frame(14, Bytes{1} + wire_string("g>k") + Bytes{0, 0}) + frame(6, Bytes{1, 5, 0, 'a'}) +
          frame(18, Bytes{9, 0, 'x'}) + frame(35, u32(1)));
  c.kiv_step();
  EXPECT_TRUE(c.store.ini_game.empty());
  EXPECT_TRUE(c.store.global.empty());
  // The first value of message 35 arrived whole and is still not used: a short frame is dropped
  // entirely, not applied in part.
  EXPECT_EQ(c.kiv_ini_game_size_limit(), 0);
  int skipped = 0;
  // rfind with position 0 matches at the start of the line alone, and each match adds 1. The four
  // frames must each leave their own line.
  for (const std::string& line : engine.log().debug_lines())
    skipped += line.rfind("Skipped short frame", 0) == 0;
  EXPECT_EQ(skipped, 4);
}

}  // namespace
}  // namespace kiv::test
