// The per-frame driver and the action dispatch.
#include <cmath>
#include <functional>

#include "client_fixture.h"

namespace kiv::test {
namespace {

// Only kiv_init() has run, not set_up(), so the step must stop after the window tick: no
// connection is tried and nothing is sent.
TEST_F(ClientTest, StepBeforeSettingsOnlyTicksTheWindows) {
  int ticks = 0;
  c.windows.tick = [&] { ++ticks; };
  c.kiv_init(controller);
  EXPECT_EQ(c.kiv_step(), 0);
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(net.connects.empty());
  EXPECT_EQ(net.send_calls, 0);
}

TEST_F(ClientTest, StepRunsTickRoomNetworkThenActions) {
  set_up();
  std::vector<std::string> order;
  c.windows.tick = [&] { order.push_back("tick"); };
  c.act.callbacks.room = engine.add_script("room", [&](plat::Instance*, const std::vector<plat::Value>&) {
    order.push_back("room");
    return plat::Value(0.0);
  });
  c.act.callbacks.chat_recv =
      engine.add_script("chat", [&](plat::Instance*, const std::vector<plat::Value>&) {
        order.push_back("action");
        return plat::Value(0.0);
      });
  // Keeps the fixture's send and calls it from the wrapper, so the flush is noted in the order and
  // the bytes still go where they would have gone.
  auto send = c.io.send;
  c.io.send = [&](int s, const uint8_t* d, size_t n) {
    order.push_back("flush");
    return send(s, d, n);
  };
  c.act.hide_login = 2;
  receive(frame(10, Bytes{0} + Bytes{255, 0, 0, 0} + wire_string("hi")) + frame(100, {1}));
  c.kiv_step();
  // A single step has to do it all: the chat message handed in above is dispatched in the same
  // step, after the flush. That step also takes hide_login from 2 to 1.
  EXPECT_EQ(order, (std::vector<std::string>{"tick", "room", "flush", "action"}));
  EXPECT_EQ(c.act.hide_login, 1);
}

// One action record and the callback it must reach. The member pointer names the handle to fill,
// so one loop can serve all the cases, and expected is the callback's whole argument list.
struct CallbackCase {
  const char* name;
  int type;
  double from;
  std::vector<plat::Value> args;
  plat::ScriptHandle Callbacks::*field;
  std::vector<plat::Value> expected;
};

TEST_F(ClientTest, ActionsRunTheirCallbacksWithTheSpecifiedArguments) {
  // What a callback gets is not simply the record's arguments. Type 3 passes the sender, the text
  // and then the first argument, leaving out the 5; type 19 passes a fixed text; types 34 and 35
  // pass a code that the record does not hold.
  const std::vector<CallbackCase> cases = {
      {"lost", 19, 0, {}, &Callbacks::noconnection, {"Disconnect"}},
      {"kick", 20, 0, {"bye"}, &Callbacks::kick, {"bye"}},
      {"session", 28, 7, {}, &Callbacks::session, {7}},
      {"vs end", 29, 0, {}, &Callbacks::vs_end, {}},
      {"vs begin", 30, 0, {}, &Callbacks::vs_begin, {}},
      {"friend request", 36, 2, {2}, &Callbacks::friendrequest, {2}},
      {"guest highscore", 41, 1, {}, &Callbacks::guest_highscore, {1}},
      {"data update", 50, 99, {}, &Callbacks::data_update_result, {99}},
      {"token", 51, 0, {"tok"}, &Callbacks::auth_token, {"tok"}},
      {"chat from server", 3, 65535, {255, "hello", 5}, &Callbacks::chat_recv, {65535, "hello", 255}},
      {"login finish", 34, 0, {}, &Callbacks::login_finish, {24}},
      {"register finish", 35, 0, {}, &Callbacks::register_finish, {-2}},
  };
  set_up();
  for (const CallbackCase& k : cases) {
    SCOPED_TRACE(k.name);
    Calls calls;
    c.act.callbacks.*k.field = recorder(k.name, calls);
    c.act.actions.push_back(ActionRecord{k.type, k.from, k.args, {}});
    if (k.type == 34) c.conn.connected = false;  // the login code reads 24 while not connected
    c.kiv_step();
    // Put back at once, so the login case does not leave the register case after it unconnected.
    c.conn.connected = true;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], k.expected);
  }
  // An unknown type would be reported as a message, so an empty list shows that each type was
  // recognised.
  EXPECT_TRUE(messages().empty());
}

// With kWindowHandler in place of a script handle, the result code goes to the windows object. The
// codes come from the frames: 7 is the second byte of the first one, 3 the only byte of the
// second.
TEST_F(ClientTest, FinishHandleMinusFiveGoesToTheWindowHandler) {
  set_up();
  std::vector<double> login, reg;
  c.windows.login_result = [&](double code) { login.push_back(code); };
  c.windows.register_result = [&](double code) { reg.push_back(code); };
  c.act.callbacks.login_finish = c.act.callbacks.register_finish = kWindowHandler;
  receive(frame(2, {0, 7}) + frame(52, {3}));
  c.kiv_step();
  EXPECT_EQ(login, std::vector<double>{7});
  EXPECT_EQ(reg, std::vector<double>{3});
}

// The login result is directed at the window handler and a message is shown, with no window
// function set by the test. Both must pass without a report, and the join must still create its
// instance.
TEST_F(ClientTest, WithoutWindowsAttachedTheirEntryPointsDoNothing) {
  set_up();
  c.act.callbacks.login_finish = kWindowHandler;
  c.options.obj_other_player = other;
  c.XAction1(1, 5, "Ann");
  c.XAction(34, 0);
  c.kiv_show_message("hello");
  EXPECT_EQ(c.kiv_step(), 0);
  EXPECT_EQ(engine.count(other), 1);
  EXPECT_TRUE(messages().empty());
}

// A step stops after 10000 actions, so a queue that keeps filling cannot hold it forever. With
// 10001 queued, the first step runs 10000 and reports, and the second runs the last one. With
// exactly 10000 the queue is empty at the limit and nothing may be reported, so the count alone
// must not trigger the message.
TEST_F(ClientTest, ActionLoopDispatchesAtMostTenThousandPerStep) {
  struct Case {
    int queued;
    size_t first_step;
    bool hung;
  };
  for (const Case k : {Case{10001, 10000, true}, Case{10000, 10000, false}, Case{0, 0, false}}) {
    SCOPED_TRACE(k.queued);
    // The engine and its log outlast a round of the loop; without this the message of the first
    // case would show up in the next.
    engine.log().clear();
    Calls calls;
    set_up();
    c.act.callbacks.vs_end = recorder("vs", calls);
    for (int i = 0; i < k.queued; ++i) c.XAction(29, 0);
    c.kiv_step();
    EXPECT_EQ(calls.size(), k.first_step);
    // Compared letter for letter, so the spelling here has to stay the same as in the client's
    // message.
    const std::vector<std::string> hung{"Aplication hung on retrieving DLL action-info."};
    EXPECT_EQ(messages(), k.hung ? hung : std::vector<std::string>{});
    c.kiv_step();
    EXPECT_EQ(calls.size(), static_cast<size_t>(k.queued));
  }
}

// The record must leave the queue as well as be reported, or it would stay at the head and block
// the records behind it.
TEST_F(ClientTest, UnknownActionTypeIsReportedAndRemoved) {
  set_up();
  c.XAction(12, 0);
  c.kiv_step();
  EXPECT_EQ(messages(), std::vector<std::string>{"Unknown action ID: 12"});
  EXPECT_TRUE(c.act.actions.empty());
}

TEST_F(ClientTest, StepCalledFromACallbackDoesNotDispatch) {
  set_up();
  Calls inner;
  c.act.callbacks.vs_end = engine.add_script("nested", [&](plat::Instance*, const std::vector<plat::Value>&) {
    // A braced list is evaluated from left to right, so the id is read before goto_next drops the
    // record. The 1 it returns says that another record follows.
    inner.push_back({c.kiv_action_get_id(), c.kiv_action_goto_next()});
    c.kiv_step();
    return plat::Value(0.0);
  });
  c.XAction(29, 0);
  c.XAction(30, 0);
  c.kiv_step();
  // The callback read its own record and moved on by itself; the loop's own
  // goto_next then took the second record, and the nested step dispatched nothing.
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[0], (std::vector<plat::Value>{29, 1}));
  EXPECT_TRUE(c.act.actions.empty());
  EXPECT_FALSE(c.act.in_action);
}

TEST_F(ClientTest, PeerMessageHandsOverItsValuesOrReportsAMissingHandler) {
  set_up();
  c.XAction(10, 5);
  c.act.actions.back().args = {3, 2, 1.5, "x"};
  c.kiv_step();
  // No p2p script is set yet, so the record ends in one message instead of a call.
  EXPECT_EQ(messages().size(), 1u);

  std::vector<plat::Value> seen;
  Calls calls;
  c.act.callbacks.p2p = engine.add_script("p2p", [&](plat::Instance*, const std::vector<plat::Value>& a) {
    calls.push_back(a);
    // Has to be read during the callback: the list is empty again once the step is over. It holds
    // what follows the first two arguments, 1.5 and "x", while the callback itself is passed 3,
    // the sender 5 and 0.
    seen = c.kiv_action_p2p_list();
    return plat::Value(0.0);
  });
  c.act.actions.push_back(ActionRecord{10, 5, {3, 2, 1.5, "x"}, {}});
  c.kiv_step();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<plat::Value>{3, 5, 0}));
  EXPECT_EQ(seen, (std::vector<plat::Value>{1.5, "x"}));
  EXPECT_TRUE(c.kiv_action_p2p_list().empty());
  // Still the one message from the first step; the handled record added none.
  EXPECT_EQ(messages().size(), 1u);
}

// Types 1 and 31 both create an instance and call the login script, and types 2 and 32 both remove
// it and call the logout script. Only 1 and 2 show a notice, so Bob's two lines appear and Quiet's
// do not.
TEST_F(ClientTest, JoinAndLeaveDriveOtherPlayerInstancesNoticesAndCallbacks) {
  set_up();
  c.options.obj_other_player = other;
  std::vector<std::string> shown;
  c.windows.show_message = [&](const std::string& s) { shown.push_back(s); };
  Calls logins, logouts;
  c.act.callbacks.login = recorder("in", logins);
  c.act.callbacks.logout = recorder("out", logouts);

  c.XAction1(1, 42, "Bob");
  c.XAction1(31, 43, "Quiet");
  c.XAction(2, 99);  // nobody: no notice, no callback
  c.kiv_step();
  ASSERT_EQ(engine.count(other), 2);
  plat::Instance* bob = engine.instances(other)[0];
  EXPECT_EQ(bob->get("player_id"), plat::Value(42));
  EXPECT_EQ(bob->get("name"), plat::Value("Bob"));
  EXPECT_EQ(bob->get("last_chat_message"), plat::Value(""));
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[0], std::vector<plat::Value>{bob->id});
  EXPECT_TRUE(logouts.empty());

  // Copied now because the next step removes the instance that bob points to. The logout script is
  // still given this id.
  const int bob_id = bob->id;
  c.XAction(2, 42);
  c.XAction(32, 43);
  c.kiv_step();
  EXPECT_EQ(shown, (std::vector<std::string>{"Bob logged in", "Bob logged out"}));
  EXPECT_EQ(logouts.size(), 2u);
  EXPECT_EQ(logouts[0], std::vector<plat::Value>{bob_id});
  EXPECT_EQ(engine.count(other), 0);
}

// A refused value must leave the handle that was set before in place, and each refusal must be
// reported.
TEST_F(ClientTest, ScriptSettersRefuseTextsAndMissingScripts) {
  set_up();
  Calls calls;
  const plat::ScriptHandle h = recorder("kick", calls);
  c.kiv_script_set_kick(h);
  c.kiv_script_set_kick("kick");
  c.kiv_script_set_kick(-1);
  EXPECT_EQ(c.act.callbacks.kick, h);
  // Numbers that name no script index are refused alike, and convert safely.
  engine.log().clear();
  // h + 0.5 would become h again if it were truncated, and the handle would look untouched; the
  // count of four messages shows that it was refused.
  for (double bad : {1e20, -1e20, std::nan(""), h + 0.5}) c.kiv_script_set_kick(bad);
  EXPECT_EQ(c.act.callbacks.kick, h);
  EXPECT_EQ(messages().size(), 4u);
  engine.log().clear();
  c.kiv_script_set_kick("kick");
  c.kiv_script_set_kick(-1);
  EXPECT_EQ(
      messages(),
      (std::vector<std::string>{
          "When calling a kiv_script_* funcion, a real value is required. Please note that the script name "
          "should not be between quotes",
          "server_script_*: The script provided does not exist. Please make sure you haven't got a resource "
          "with the same name as the script"}));
}

// Values such as 1e20 fit no int. They must neither pick a script or a notice nor be reported, and
// their records must still leave the queues. Ann's join shows no notice although a handler is
// attached, because the reporting flag was given 1e300.
TEST_F(ClientTest, NumbersOutOfRangeInRecordsAndFlagsSelectNothing) {
  set_up();
  std::vector<std::string> shown;
  c.windows.show_message = [&](const std::string& s) { shown.push_back(s); };
  c.kiv_message_reporting(1e300);
  c.XAction1(1, 5, "Ann");
  c.act.actions.push_back(ActionRecord{40, 3, {1e20}, {}});
  c.XServer_script_push(-1e20);
  c.act.actions.push_back(ActionRecord{10, 5, {1, 1e20, 2}, {}});
  c.kiv_script_set_p2p(engine.add_script(
      "p2p", [](plat::Instance*, const std::vector<plat::Value>&) { return plat::Value(0.0); }));
  c.kiv_step();
  c.kiv_step();
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(c.act.actions.empty());
  EXPECT_TRUE(c.act.socket_script_queue.empty());
  EXPECT_TRUE(messages().empty());
}

// No step runs here: the accessors read whatever record is at the front of the queue, outside a
// callback too.
TEST_F(ClientTest, ActionAccessorsReadTheHeadRecord) {
  set_up();
  c.act.actions.push_back(ActionRecord{14, 3, {1000001, "t"}, {{0, "syncID"}}});
  EXPECT_EQ(c.kiv_action_get_id(), 14);
  EXPECT_EQ(c.kiv_action_get_sender(), 3);
  EXPECT_EQ(c.kiv_action_get_argument(0), plat::Value(1000001));
  EXPECT_EQ(c.kiv_action_get_argument_string(0), "1000001");
  EXPECT_EQ(c.kiv_action_get_argument_real(1), plat::Value("t"));
  EXPECT_EQ(c.kiv_action_get_argument_name(0), "syncID");
  // Argument 1 is the text "t", so it does not count as a real.
  EXPECT_EQ(c.XServer_action_get_argument_isreal(1), 0);
  // 0 means that no record follows. The first call drops the only record; the second finds the
  // queue empty and must give 0 as well, as must the id below.
  EXPECT_EQ(c.kiv_action_goto_next(), 0);
  EXPECT_EQ(c.kiv_action_goto_next(), 0);
  EXPECT_EQ(c.kiv_action_get_id(), 0);
}

// Scripts pushed while the queue is being drained wait for the next step, so a script that pushes
// itself again cannot keep a step from ending.
TEST_F(ClientTest, DeferredScriptsRunOnlyWhileConnectedAndOncePerDrain) {
  set_up();
  Calls calls;
  const plat::ScriptHandle h = recorder("later", calls);
  c.act.callbacks.vs_end = engine.add_script("push", [&](plat::Instance*, const std::vector<plat::Value>&) {
    c.XServer_script_push(h);
    return plat::Value(0.0);
  });
  // Here vs_end only holds the handle of "push"; no action of that type is queued.
  c.XServer_script_push(c.act.callbacks.vs_end);
  c.conn.connected = false;
  c.kiv_step();
  // The entry is kept while unconnected, not dropped, and runs once the connection is back.
  EXPECT_EQ(c.act.socket_script_queue.size(), 1u);
  c.conn.connected = true;
  c.kiv_step();  // runs "push", whose entry waits for the next drain
  EXPECT_TRUE(calls.empty());
  c.kiv_step();
  EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
}  // namespace kiv::test
