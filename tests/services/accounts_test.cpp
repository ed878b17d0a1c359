// Logins, their result codes and texts, the deferred login, registration and
// the account query, against a scripted socket.
#include <ostream>

#include "client/client_fixture.h"
#include "client/services/crypto.h"

namespace kiv::test {
namespace {

// Each call of the script behind on_result adds one entry to results, holding that call's
// arguments. results has to be declared before on_result, because members are initialised in that
// order and the recorder is given results.
class LoginTest : public ClientTest {
 protected:
  std::vector<std::vector<plat::Value>> results;
  plat::ScriptHandle on_result = recorder("on_login", results);
};

TEST_F(LoginTest, CodeTextsAsTheTablesGiveThem) {
  set_up();
  // Codes 9 and 24 have no text of their own and fall through to the generic one with the number
  // filled in. 24 matters because the client itself reports it for a login that failed without a
  // usable code.
  const std::vector<std::pair<double, std::string>> login = {
      {0, "Server is not responding to login request. Please try again."},
      {1, "A password is required when logging in to an account!"},
      {2, "You can't login with a password when the account doesn't exists. Please register first!"},
      {3, "Wrong password!"},
      {4, "Server full: there's too many people playing!"},
      {5, "You can't login twice with the same name!"},
      {6, "You're already logged in! (Please contact the developer)"},
      {7, "You have been banned from this game! (contact admin/developer for more info)"},
      {8, "You've been banned from Kivelo Server (For more info, see 127.0.0.1)"},
      {9, "Unknown errorcode 9"},
      {11, "Username contains invalid characters"},
      {12, "The username has already been used in the highscores"},
      {13, "Could not connect to server"},
      {24, "Unknown errorcode 24"},
  };
  for (const auto& [code, text] : login) EXPECT_EQ(c.kiv_login_error_tostring(code), text) << code;
  const std::vector<std::pair<double, std::string>> reg = {
      {1, "Registration succesful"},
      {2, "The passwords aren't the same"},
      {3, "E-Mail is not valid"},
      {4, "Username has already been taken"},
      {5, "E-Mail has already been taken"},
      {6, "Username needs to be at least 4 characters"},
      {7, "Password needs to be at least 6 characters"},
      {8, "Username contains invalid characters"},
      {9, "You cannot register more than 5 accounts on the same IP-address"},
      {-2, "Unknown errorcode -2"},
      {0, "Unknown errorcode 0"},
  };
  for (const auto& [code, text] : reg) EXPECT_EQ(c.kiv_register_error_tostring(code), text) << code;
  // Before any registration the error code is -2, which is not a code in the table either.
  EXPECT_EQ(c.kiv_register_error_tostring(c.kiv_register_errorcode()), "Unknown errorcode -2");
}

// What the login callback gets for each answer of the service. A login that
// did not succeed never reaches it as 0, the code of success.
struct StatusCase {
  // In the payload the first byte is the status. Status 1 is success, and status 0 is a refusal
  // with its code in the next byte.
  const char* what;
  Bytes payload;
  double code;
  bool loggedin;
};
// ctest shows the parameter beside each test name: the case's name, not its bytes.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.what; }

// Keeps the recorder of LoginTest and adds the parameter, so each case runs as its own test with a
// new client.
class LoginStatusTest : public LoginTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(LoginStatusTest, ReachesTheCallback) {
  set_up();
  c.kiv_login_execute(on_result);
  // The first step sends the login and the second one handles the answer. The callback must have
  // run exactly once after both.
  c.kiv_step();
  receive(frame(2, GetParam().payload));
  c.kiv_step();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0][0].number(), GetParam().code);
  EXPECT_EQ(c.kiv_info_isloggedin(), GetParam().loggedin);
}

// {0, 3} is a refusal with code 3 and arrives as 3. {0, 0} is a refusal whose code would read as
// success, so it arrives as 24, as do the statuses 2 and 7. Only {1} gives 0 and a logged-in
// client.
INSTANTIATE_TEST_SUITE_P(Statuses, LoginStatusTest,
                         testing::Values(StatusCase{"success", {1}, 0, true},
                                         StatusCase{"refused_with_code", {0, 3}, 3, false},
                                         StatusCase{"refused_with_code_0", {0, 0}, 24, false},
                                         StatusCase{"status_2_first", {2, 'x', 0}, 24, false},
                                         StatusCase{"unknown_status", {7}, 24, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(LoginTest, FormsOnTheWire) {
  set_up();
  // Token wins over a password, which is dropped unsent.
  c.kiv_login_set_username("ann");
  // The password is set along with the token to show that it is cleared by the login even though
  // the token form doesn't use it.
  c.kiv_login_set_password("secret1");
  c.kiv_login_set_token("tok");
  c.kiv_login_execute(on_result);
  EXPECT_TRUE(c.accounts.login_password.empty());
  // Nothing set: a guest login with the empty name.
  c.kiv_login_execute(on_result);
  EXPECT_EQ(c.kiv_self_name(), "");
  // Both logins were queued before this step, so they leave together and in order. The first byte
  // of each payload names the form: 2 for a token, 1 for a password, 0 for a guest. The second
  // login has an empty name because the first one used up "ann".
  c.kiv_step();
  EXPECT_EQ(net.sent, client_frame(2, Bytes{2} + wire_string("ann") + wire_string("tok")) +
                          client_frame(2, Bytes{0} + wire_string("")));

  // The password form carries the digests and the length byte, never the password.
  net.sent.clear();
  // 300 characters don't fit in the length byte, which therefore carries 300 - 256 = 44. The check
  // on d->length and the expected frame both rely on that wrap.
  const std::string password(300, 'p');
  c.kiv_login_set_username("bob");
  c.kiv_login_set_password(password);
  c.kiv_login_execute(on_result);
  c.kiv_step();
  const auto d = password_digests("bob", password, PasswordSalts{});
  ASSERT_TRUE(d);
  EXPECT_EQ(d->length, 44);
  EXPECT_EQ(net.sent, client_frame(2, Bytes{1} + wire_string("bob") + wire_string(d->h1) + Bytes{44} +
                                          wire_string(d->h2)));
  // Looks for the first 20 characters only, so a shortened copy of the password in the stream
  // would be found as well.
  EXPECT_EQ(std::search(net.sent.begin(), net.sent.end(), password.begin(), password.begin() + 20),
            net.sent.end());
  EXPECT_TRUE(c.accounts.login_password.empty());
  EXPECT_EQ(c.kiv_self_name(), "bob");
  // The log must not hold the password either. A run of eight p's is enough to give it away.
  for (const std::string& line : engine.log().debug_lines())
    EXPECT_EQ(line.find("pppppppp"), std::string::npos) << line;
}

TEST_F(LoginTest, TextHandleIsRefused) {
  set_up();
  // A script is passed by its handle, so a name in quotes is refused. Both calls leave the stream
  // empty and each reports its own message, in the order of the calls.
  c.kiv_login_execute("on_login");
  c.kiv_register("name", "pw", "pw", "a@b.c", "on_register");
  c.kiv_step();
  EXPECT_TRUE(net.sent.empty());
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "server_login_execute: Expected the first argument to be a real, but found a "
                            "string. Please note there should be no quotes around the scripts' name.",
                            "server_register: Got a string as register script, but it should be a real."}));
}

TEST_F(LoginTest, DeferredLoginLeavesOnceConnected) {
  // Uses kiv_init and kiv_settings directly instead of set_up, because this test needs the time
  // before the server has accepted the connection.
  c.kiv_init(controller);
  c.kiv_settings(1, 1, -1, -1);
  net.sent.clear();
  c.kiv_login_set_username("ann");
  c.kiv_login_execute(on_result);
  EXPECT_EQ(c.act.hide_login, 120);
  EXPECT_EQ(c.act.socket_script_queue, std::deque<double>{kDeferredLogin});
  c.kiv_step();  // the ConnectionRequest leaves; the login waits for the acceptance
  EXPECT_EQ(c.act.socket_script_queue, std::deque<double>{kDeferredLogin});
  // Drops the connection request, so that the comparison below sees nothing but the login frame.
  net.sent.clear();
  // Frame 1 is the acceptance. The step that reads it also sends the waiting login and empties the
  // queue.
  receive(frame(1));
  c.kiv_step();
  EXPECT_EQ(net.sent, client_frame(2, Bytes{0} + wire_string("ann")));
  EXPECT_TRUE(c.act.socket_script_queue.empty());
  receive(frame(2, {1}));
  c.kiv_step();
  EXPECT_EQ(results, (std::vector<std::vector<plat::Value>>{{0.0}}));
}

// A login that cannot go out is reported as failed (24), not left waiting.
TEST_F(LoginTest, LoginWithoutAConnectionReportsNotConnected) {
  c.kiv_init(controller);
  // Makes the connection attempt fail at once. The password must still be cleared, although no
  // login frame will carry it.
  net.connect_result = -1;
  c.kiv_settings(1, 1, -1, -1);
  c.kiv_login_set_password("secret1");
  c.kiv_login_execute(on_result);
  EXPECT_TRUE(c.accounts.login_password.empty());
  c.kiv_step();
  EXPECT_EQ(results, (std::vector<std::vector<plat::Value>>{{24.0}}));
  EXPECT_TRUE(c.act.socket_script_queue.empty());

  // A connection that breaks while the login waits for it.
  net.connect_result = 0;
  results.clear();
  c.kiv_login_execute(on_result);
  // The event names the client's current socket, so it has to be built after the login call above.
  plat::NetEvent gone{plat::network_type_disconnect, c.conn.socket, nullptr, 0};
  c.kiv_network(gone);
  c.kiv_step();
  EXPECT_EQ(results, (std::vector<std::vector<plat::Value>>{{24.0}}));
  EXPECT_TRUE(c.act.socket_script_queue.empty());
}

// A login frame that the broken connection drops from the stream.
TEST_F(LoginTest, LoginLostInTheFlushReportsNotConnected) {
  set_up();
  c.kiv_login_execute(on_result);
  // The send of the login frame fails during the next step. That step notices the broken
  // connection, and by the end of the following one the callback has received 24.
  net.send_results = {-1};
  c.kiv_step();
  EXPECT_FALSE(c.kiv_info_isconnected());
  c.kiv_step();
  EXPECT_EQ(results, (std::vector<std::vector<plat::Value>>{{24.0}}));
  // A login that went out is not reported by the client itself.
  results.clear();
  // Accepts the connection again. This time the frame is sent and no answer comes, so two further
  // steps must leave the callback uncalled.
  receive(frame(1));
  c.kiv_login_execute(on_result);
  c.kiv_step();
  c.kiv_step();
  EXPECT_TRUE(results.empty());
}

TEST_F(LoginTest, AccountQueryAsksEachNameOnce) {
  set_up();
  // An empty name is answered with 0 straight away and asks the server nothing. For "ann", -1
  // means that the answer isn't known yet. The repeated question adds no second request, which the
  // single frame below proves.
  EXPECT_EQ(c.kiv_login_player_has_account(""), 0);
  EXPECT_EQ(c.kiv_login_player_has_account("ann"), -1);
  EXPECT_EQ(c.kiv_login_player_has_account("ann"), -1);
  c.kiv_step();
  EXPECT_EQ(net.sent, client_frame(23, wire_string("ann")));
  receive(frame(23, wire_string("ann") + Bytes{1, 0, 0, 0}));
  c.kiv_step();
  EXPECT_EQ(c.kiv_login_player_has_account("ann"), 1);
  // The answer is kept across a logout, so the name needn't be asked about again.
  c.kiv_logout();
  EXPECT_EQ(c.kiv_login_player_has_account("ann"), 1);
}

TEST_F(LoginTest, IdentityMessages) {
  set_up();
  EXPECT_EQ(c.kiv_self_ismaster(), 0);
  // A PlayerId above 2^53 stays exact.
  const uint64_t id = (uint64_t{1} << 60) + 3;
  Bytes idb;
  // Lowest byte first: for this id byte 0 is 3, byte 7 is 0x10 and the rest are 0. Doubles near
  // 2^60 are 256 apart, so an id passed through one would lose the 3.
  for (int i = 0; i < 8; ++i) idb.push_back(static_cast<uint8_t>(id >> (8 * i)));
  // Four frames arrive in one piece, and a single step has to take them all apart and apply each
  // one.
  receive(frame(24, idb) + frame(131, wire_string("Guest_ann")) + frame(50) + frame(49, {2}));
  c.kiv_step();
  EXPECT_EQ(c.kiv_self_playerid(), id);
  EXPECT_EQ(c.kiv_self_name(), "Guest_ann");
  EXPECT_EQ(c.kiv_self_isguest(), 1);
  EXPECT_EQ(c.kiv_self_admin_rights(), 2);
  // A new login clears the guest mark at once, before the server has answered.
  c.kiv_login_execute(on_result);
  EXPECT_EQ(c.kiv_self_isguest(), 0);
}

TEST_F(LoginTest, InputTests) {
  EXPECT_TRUE(Client::XServer_validate_mail("a@b.c"));
  EXPECT_FALSE(Client::XServer_validate_mail("a.b@c"));
  EXPECT_FALSE(Client::XServer_validate_mail("abc"));
  // The empty name passes this test, which looks at the characters and not at the length. Letters,
  // digits and the underscore pass, while the hyphen below doesn't.
  EXPECT_TRUE(Client::XServer_validate_name(""));
  EXPECT_TRUE(Client::XServer_validate_name("Ann_01"));
  EXPECT_FALSE(Client::XServer_validate_name("ann-b"));
}

}  // namespace
}  // namespace kiv::test
