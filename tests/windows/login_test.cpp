// The login and registration windows against the local service: the login
// flows with the account probe and the lock, the registration result codes,
// and registration from the login window with the login that follows it.
#include "windows_fixture.h"

namespace wtest {
namespace {

using namespace win;

// A second player, logged in as a guest, on a headless host of its own.
struct OtherPlayer {
  explicit OtherPlayer(int port) {
    host.engine.add_room(plat::RoomInfo{});
    host.engine.start();
    kiv::ServiceSettings s;
    s.port = s.fallback_port = port;
    client = std::make_unique<kiv::Client>(host.engine, s);
    const int controller = host.engine.add_object<Controller>("objController", true);
    host.engine.create(controller, 0, 0);
    static_cast<Controller*>(host.engine.first(controller))->client = client.get();
    client->kiv_init(controller);
    client->kiv_settings(0, 1, -1, -1);
  }
  plat::HeadlessHost host;
  std::unique_ptr<kiv::Client> client;
};

class LoginTest : public WindowsTest {
 protected:
  // A fresh login window (the windows start over; the client's stored
  // account answers stay, as in a real run).
  void open_login() {
    w().start();
    w().kiv_show_login(login_object()->id);
    frames(40);
  }
  // Types a name into the focused user-name box; the probe asks about it.
  void type_name(const std::string& name) {
    host.input.type(name);
    frame();
  }
  bool answered(const std::string& name) {
    auto it = client->accounts.login_accounts.find(name);
    return name.empty() || (it != client->accounts.login_accounts.end() && it->second != -1);
  }
  int focused() { return layout().input_state().focused; }
  // Fills in the registration window, the password twice.
  void fill_registration(const std::string& name, const std::string& mail) {
    set_text(el(wt_register, "register.username"), name);
    set_text(el(wt_register, "register.mail"), mail);
    set_text(el(wt_register, "register.password"), "secret1");
    set_text(el(wt_register, "register.password-again"), "secret1");
  }
  void register_account(const std::string& name, const std::string& password) {
    client->kiv_register(name, password, password, name + "@example.com", -1);
    ASSERT_TRUE(run_until([&] { return service.accounts.count(name) == 1; }));
  }
};

TEST_F(LoginTest, LoginFlows) {
  register_account("Anna", "secret1");
  OtherPlayer cat(service.port());
  cat.client->kiv_login_set_username("Cat");
  cat.client->kiv_login_execute(-1);
  ASSERT_TRUE(run_until([&] {
    cat.host.step();
    service.poll();
    return service.players().size() == 1;
  }));

  struct Flow {
    std::string what, name, password;
    bool guests;
    bool wait_for_answer;  // press only once the probe has the answer
    int presses;           // presses in one frame
    int logins;            // login frames the service gets
    std::string error;     // in "login.error" afterwards
    std::string focus;     // the box focused afterwards ("" no check)
    bool logged_in;
  };
  const Flow flows[] = {
      {"pressed twice", "Anna", "secret1", true, true, 2, 1, "", "", true},
      {"wrong password", "Anna", "nope", true, true, 1, 1, "Wrong password!", "login.password", false},
      {"guest refused", "Bob", "", false, true, 1, 0, "You must login with an account.", "login.password",
       false},
      {"empty name, guests off", "", "", false, true, 1, 0, "You must login with an account.",
       "login.password", false},
      {"empty name, guests on", "", "", true, true, 1, 1, "Username contains invalid characters",
       "login.username", false},
      {"same name twice", "Cat", "", true, true, 1, 1, "You can't login twice with the same name!",
       "login.username", false},
      {"pressed while the probe is out", "Dot", "", true, false, 1, 0, "", "", false},
  };
  for (const Flow& f : flows) {
    SCOPED_TRACE(f.what);
    if (client->kiv_info_isloggedin() != 0) {
      client->kiv_logout();
      frames(3);
    }
    open_login();
    w().kiv_show_set_allowguest(f.guests ? 1 : 0);
    if (!f.name.empty()) type_name(f.name);
    set_text(el(wt_login, "login.password"), f.password);
    if (f.wait_for_answer) {
      ASSERT_TRUE(run_until([&] { return answered(f.name); }));
      frame();  // the probe applies the answer in the next tick
    }
    const int before = sent(2);
    for (int i = 0; i < f.presses; ++i) w().XHandler_login();
    run_until([&] { return !w().accounts().isloggingin || sent(2) > before; }, 60);
    frames(5);
    EXPECT_EQ(sent(2) - before, f.logins);
    EXPECT_EQ(text(el(wt_login, "login.error")), f.error);
    if (!f.focus.empty()) {
      EXPECT_EQ(focused(), el(wt_login, f.focus));
    }
    EXPECT_EQ(client->kiv_info_isloggedin(), f.logged_in);
    if (!f.error.empty()) {
      EXPECT_EQ(num(el(wt_login, "login.error"), prop::last_perform), prop::on_error);
      // One typed character hides the error again.
      host.input.type("x");
      frame();
      EXPECT_EQ(num(el(wt_login, "login.error"), prop::last_perform), prop::on_unerror);
    }
  }
  // The last flow: once the probe's answer is in, a second press logs in as a guest.
  ASSERT_TRUE(run_until([&] { return answered("Dot"); }));
  frames(30);
  EXPECT_EQ(num(el(wt_login, "login.guest"), prop::alpha), 1) << "guest mode";
  w().XHandler_login();
  ASSERT_TRUE(run_until([&] { return client->kiv_info_isloggedin() == 1; }));
  EXPECT_EQ(client->kiv_self_name(), "Dot");
  EXPECT_EQ(client->kiv_self_isguest(), 1);
  // The successful login closes the window; its object hears of it at the end.
  ASSERT_TRUE(run_until([&] { return w().kiv_show_isopen(wt_login) == 0; }));
  EXPECT_EQ(login_object()->events.back(), 15);
}

// The probe's answer for a new name must not free a login that waits for its result.
TEST_F(LoginTest, AnAnswerDuringALoginDoesNotStartASecond) {
  open_login();
  client->accounts.login_accounts["Eve"] = 0;
  client->accounts.login_accounts["Evelyn"] = 0;
  set_text(el(wt_login, "login.username"), "Eve");
  w().XHandler_login();
  set_text(el(wt_login, "login.username"), "Evelyn");
  w().XHandler(el(wt_login, "login.username"), "keypress");
  host.step();  // the probe answers; the service has not replied yet
  w().XHandler_login();
  frames(10);
  EXPECT_EQ(sent(2), 1);
}

TEST_F(LoginTest, RegistrationResultsShowTheirTextAndSelectTheirBox) {
  struct Case {
    double code;
    std::string text, box;  // box "" selects nothing
  };
  const Case cases[] = {
      {2, "The passwords aren't the same", "register.password-again"},
      {3, "E-Mail is not valid", "register.mail"},
      {4, "Username has already been taken", "register.username"},
      {5, "E-Mail has already been taken", "register.mail"},
      {6, "Username needs to be at least 4 characters", "register.username"},
      {7, "Password needs to be at least 6 characters", "register.password"},
      {8, "Username contains invalid characters", ""},
      {9, "You cannot register more than 5 accounts on the same IP-address", ""},
      {0, "Unknown errorcode 0", ""},
  };
  w().kiv_show_register();
  frames(40);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    layout().input_state().focused = -1;
    set_text(el(wt_register, "register.password"), "secret1");
    w().XHandler_register();
    w().XHandler_register_callback(c.code);
    EXPECT_EQ(text(el(wt_register, "register.error")), c.text);
    EXPECT_EQ(focused(), c.box.empty() ? -1 : el(wt_register, c.box));
    EXPECT_EQ(num(el(wt_register, "window"), prop::tween), 1) << "the window shakes";
    EXPECT_FALSE(w().accounts().isregistering);
    EXPECT_EQ(w().accounts().password, "");
    frames(70);  // the shake ends
  }
  // A result for a window without its error label stops the program.
  w().kiv_show_replace(wt_register, "<styles>o:{}</styles><layout><canvas name[overlay]></canvas></layout>");
  EXPECT_EQ(fatal_of([&] { w().XHandler_register_callback(4); }), "register.error element not found");
}

TEST_F(LoginTest, RegistrationOnItsOwnEndsWithAMessage) {
  w().kiv_show_set_constant(std::string("txt_registration_complete"), std::string("Welcome!"));
  w().kiv_show_register();
  frames(40);
  fill_registration("Finn", "finn@example.com");
  press(el(wt_register, "register.register"));
  EXPECT_EQ(w().accounts().password, "") << "not kept once the request is framed";
  ASSERT_TRUE(run_until([&] { return w().kiv_show_isopen(wt_message) == 1; }));
  EXPECT_EQ(text(el(wt_message, "message.title")), "Welcome!");
  EXPECT_EQ(service.accounts.count("Finn"), 1u);
  ASSERT_TRUE(run_until([&] { return w().kiv_show_isopen(wt_register) == 0; }));
  EXPECT_EQ(sent(2), 0) << "no login follows";
}

TEST_F(LoginTest, RegistrationFromTheLoginWindowAndBack) {
  open_login();
  set_text(el(wt_login, "login.username"), "Gus");
  press(el(wt_login, "login.register"));
  EXPECT_EQ(w().kiv_show_isopen(wt_register), 1);
  EXPECT_TRUE(w().accounts().from_ls);
  EXPECT_EQ(focused(), -1);
  EXPECT_EQ(num(el(wt_login, "window"), prop::last_perform), prop::on_extrawindow);
  frames(40);
  press(el(wt_register, "register.close"));
  EXPECT_FALSE(w().accounts().from_ls);
  EXPECT_EQ(num(el(wt_login, "window"), prop::last_perform), prop::on_unextrawindow);
  frames(40);
  EXPECT_EQ(num(el(wt_login, "window"), prop::y_offset), 0);
  EXPECT_EQ(text(el(wt_login, "login.username")), "Gus");
  EXPECT_EQ(w().kiv_show_isopen(wt_register), 0);
  EXPECT_EQ(w().kiv_show_isopen(wt_login), 1);
}

// A registration from the login window hands the account back: the login
// window is filled in and logs in with it, as an account.
TEST_F(LoginTest, RegistrationFromTheLoginWindowLogsInWithTheNewAccount) {
  open_login();
  press(el(wt_login, "login.register"));
  frames(40);
  fill_registration("Hana", "hana@example.com");
  press(el(wt_register, "register.register"));
  ASSERT_TRUE(run_until([&] { return client->kiv_info_isloggedin() == 1; }));
  EXPECT_EQ(client->kiv_self_isguest(), 0);
  ASSERT_EQ(service.players().size(), 1u);
  EXPECT_FALSE(service.players()[0]->guest);
  EXPECT_EQ(text(el(wt_login, "login.username")), "Hana");
  EXPECT_EQ(w().accounts().password, "");
  EXPECT_EQ(w().accounts().username, "");
  ASSERT_TRUE(run_until([&] { return w().kiv_show_isopen(wt_login) == 0; }));
  EXPECT_EQ(login_object()->events, std::vector<int>{15});
  EXPECT_FALSE(w().accounts().from_ls);
}

TEST_F(LoginTest, ALoginObjectGoneBeforeTheCloseEndsHearsNothing) {
  open_login();
  e().destroy(login_object());
  frame();
  press(el(wt_login, "login.close"));
  EXPECT_TRUE(run_until([&] { return w().kiv_show_isopen(wt_login) == 0; }));
}

}  // namespace
}  // namespace wtest
