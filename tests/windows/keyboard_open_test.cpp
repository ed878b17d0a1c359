// With the on-screen keyboard open: a press on it reaches it alone, the login
// and registration windows keep what the player needs above it, and the end
// of the login window's close takes the keyboard along.
#include "windows_fixture.h"

namespace wtest {
namespace {

using namespace win;

class KeyboardOpenTest : public WindowsTest {
 protected:
  // The key showing `label` on the page in view.
  int key(const std::string& label) {
    for (int id : layout().cache(root(wt_keyboard)).ids)
      if (text(id) == label && num(id, prop::x1) >= 0 && num(id, prop::x2) <= 640) return id;
    return -1;
  }
  double keyboard_top() { return num(el(wt_keyboard, "window"), prop::y1); }
  bool in_view(int e) {
    const auto b = box(e);
    return b[0] >= 0 && b[1] >= 0 && b[2] <= 640 && b[3] <= keyboard_top() && b[3] > b[1];
  }
  // Records the presses and hovers that reach the elements of one window
  // until stopped (the mouse leaving them, and typing, do not count).
  void watch(int type) {
    watched.clear();
    const int filter =
        e().add_script("watch", [this, type](plat::Instance*, const std::vector<plat::Value>& a) {
          const int element = plat::to_int(a[0].number());
          const std::string name = a[1].text();
          if (name != "mouse-press" && name != "!mouse-press" && name != "mouse-hover") return plat::Value(1);
          for (int id : layout().cache(root(type)).ids)
            if (id == element) watched.push_back(name);
          return plat::Value(1);
        });
    layout().wle_register_handler(filter);
  }
  std::vector<std::string> watched;
};

// A window of our own as tall as the room, with a button at its foot that
// lies under the keyboard's keys.
constexpr const char* kTallWindow =
    "<styles>o:{} w:{width:max; height:340;} b:{width:max; height:52; vertical-float:true;}</styles>"
    "<layout><canvas name[overlay] style[o] open[o] close[o]><canvas name[window] style[w]>"
    "<button name[register.register] style[b]>Go</button></canvas></canvas></layout>";

// Typing a whole name on the keys presses nothing of the window beneath:
// neither the registration window (which no longer registers half-typed) nor
// a window whose button lies right under the keys.
TEST_F(KeyboardOpenTest, APressOnTheKeyboardReachesTheKeyboardAlone) {
  for (bool tall : {false, true}) {
    SCOPED_TRACE(tall ? "a tall window of our own" : "the registration window");
    w().start();
    if (tall) w().kiv_show_replace(wt_register, kTallWindow);
    w().kiv_show_register();
    w().kiv_show_keyboard();
    frames(40);
    if (tall) {
      const int button = el(wt_register, "register.register");
      ASSERT_GT(num(button, prop::y1), keyboard_top()) << "the button lies under the keys";
    }
    watch(wt_register);
    for (const char* k : {"Shift", "A", "N", "N", "I", "K", "A"}) press(key(k));
    layout().wle_register_handler(-1);
    EXPECT_EQ(watched, std::vector<std::string>{});
    EXPECT_FALSE(w().accounts().isregistering);
    if (!tall) {
      EXPECT_EQ(text(el(wt_register, "register.username")), "Annika");
    }
  }
  EXPECT_EQ(sent(52), 0) << "no registration was sent";
}

// Whatever the window shows, its boxes, error, buttons and close arrow lie
// in view above the open keyboard.
TEST_F(KeyboardOpenTest, TheAccountWindowsKeepTheirControlsAboveTheKeyboard) {
  struct Case {
    int type;
    double code;  // the result shown; -1 none
    std::vector<std::string> names;
  };
  const std::vector<std::string> login{"login.username", "login.password", "login.login", "login.register",
                                       "login.close"};
  const std::vector<std::string> reg{"register.username",       "register.mail",     "register.password",
                                     "register.password-again", "register.register", "register.close"};
  const Case cases[] = {
      {wt_login, -1, login},  {wt_login, 3, login},   // "Wrong password!", the password box selected
      {wt_login, 5, login},                           // the user-name box selected
      {wt_login, 2, login},                           // the longest text
      {wt_register, -1, reg}, {wt_register, 6, reg},  // the user-name box selected
      {wt_register, 2, reg},                          // the repeat box selected
      {wt_register, 9, reg},                          // no box selected
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " code " + std::to_string(c.code));
    w().start();
    w().kiv_show_keyboard();
    if (c.type == wt_login)
      w().kiv_show_login(-1);
    else
      w().kiv_show_register();
    frames(40);
    if (c.code >= 0) {
      if (c.type == wt_login)
        w().XHandler_login_callback(c.code);
      else
        w().XHandler_register_callback(c.code);
      frames(70);  // the error shows and the shake ends
    }
    std::vector<std::string> names = c.names;
    if (c.code >= 0) names.push_back(c.type == wt_login ? "login.error" : "register.error");
    for (const std::string& n : names) EXPECT_TRUE(in_view(el(c.type, n))) << n;
    const int focused = layout().input_state().focused;
    if (focused != -1) {
      EXPECT_TRUE(in_view(focused));
    }
  }
}

// When the login window's close ends and no other window with a text box
// stays open, the keyboard closes with it.
TEST_F(KeyboardOpenTest, TheEndOfTheLoginWindowsCloseClosesTheKeyboard) {
  for (bool registration_open : {false, true}) {
    SCOPED_TRACE(registration_open ? "registration open" : "login alone");
    w().start();
    w().kiv_show_login(login_object()->id);
    if (registration_open) w().kiv_show_register();
    w().kiv_show_keyboard();
    frames(40);
    layout().wle_close(root(wt_login));
    ASSERT_TRUE(run_until([&] { return w().kiv_show_isopen(wt_login) == 0; }, 60));
    frames(40);
    EXPECT_EQ(w().kiv_show_isopen(wt_keyboard), registration_open ? 1 : 0);
    if (!registration_open) {
      EXPECT_EQ(layout().input_state().focused, -1);
    }
  }
}

}  // namespace
}  // namespace wtest
