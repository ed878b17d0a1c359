// The Game's account button against the local service over loopback, driven
// through its real input: a player registers an account in the registration
// window and is logged in with it; another logs in with that account through
// the login window after a wrong password.
#include <functional>

#include "game_fixture.h"
#include "loopback.h"
#include "tools/local-service/service.h"

namespace game_test {
namespace {

using win::wt_login;
using win::wt_register;

constexpr double kAccountX = 320, kAccountY = 150;

struct Player : GameOnHost {
  using GameOnHost::GameOnHost;
  win::Windows& w() { return *g->windows; }
  int el(int type, const char* name) { return w().wle().wle_find(w().slot(type).root, name); }
  std::string text(int e) { return w().wle().get(e, wle::prop::text).text(); }
  // A left click in the middle of a window's element.
  void click(int type, const char* name) {
    const int e = el(type, name);
    ASSERT_NE(e, -1) << name;
    wle::Wle& l = w().wle();
    host.input.mouse_move((l.num(e, wle::prop::x1) + l.num(e, wle::prop::x2)) / 2,
                          (l.num(e, wle::prop::y1) + l.num(e, wle::prop::y2)) / 2);
    host.input.click((l.num(e, wle::prop::x1) + l.num(e, wle::prop::x2)) / 2,
                     (l.num(e, wle::prop::y1) + l.num(e, wle::prop::y2)) / 2);
  }
};

class AccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.listen(0));
    service.ping_interval_ms = 0;
  }
  void frame(Player& p) {
    p.host.step();
    service.poll();
  }
  void frames(Player& p, int n) {
    for (int i = 0; i < n; ++i) frame(p);
  }
  bool run_until(Player& p, const std::function<bool()>& done, int limit = 400) {
    return loopback::run_until([&] { frame(p); }, done, limit);
  }
  // From the start to the login screen, then a click on the account button.
  void open_login(Player& p) {
    p.e().start();
    p.e().room_goto(p.g->room.login);
    frame(p);
    ASSERT_TRUE(run_until(p, [&] { return p.g->client->kiv_info_isresponding() != 0; }));
    p.host.input.mouse_move(kAccountX, kAccountY);
    p.host.input.click(kAccountX, kAccountY);
    frames(p, 40);  // the window and the keyboard slide in
    ASSERT_EQ(p.w().kiv_show_isopen(wt_login), 1);
  }
  // Clicks a box and types into it; the box takes the text in the next frame.
  void type_into(Player& p, int type, const char* box, const std::string& text) {
    p.click(type, box);
    frames(p, 2);
    p.host.input.type(text);
    frames(p, 2);
    ASSERT_EQ(p.text(p.el(type, box)), text) << box;
  }
  void enter(Player& p) {
    p.host.input.tap(plat::vk_enter);
    frames(p, 2);
  }

  kiv::local::LocalService service;
};

TEST_F(AccountTest, RegisterThroughTheWindowsThenLogInWithTheAccount) {
  Player ann(service.port());
  open_login(ann);
  EXPECT_EQ(ann.w().kiv_show_isopen(win::wt_keyboard), 1) << "the keyboard comes with the window";
  EXPECT_TRUE(ann.e().instances(ann.g->type.objGuest).empty());
  ann.click(wt_login, "login.register");
  frames(ann, 40);
  ASSERT_EQ(ann.w().kiv_show_isopen(wt_register), 1);
  type_into(ann, wt_register, "register.username", "Annika");
  type_into(ann, wt_register, "register.mail", "annika@example.com");
  type_into(ann, wt_register, "register.password", "sesame12");
  type_into(ann, wt_register, "register.password-again", "sesame12");
  enter(ann);  // the last box submits
  // The new account comes back to the login window, which logs in with it.
  ASSERT_TRUE(run_until(ann, [&] { return ann.e().room() == ann.g->room.character; }));
  // The keyboard went with the login window: the character screen is free.
  frames(ann, 40);
  EXPECT_EQ(ann.w().kiv_show_isopen(win::wt_keyboard), 0);
  EXPECT_FALSE(ann.w().covers(320, 290)) << "the accept button";
  ASSERT_EQ(service.accounts.count("Annika"), 1u);
  ASSERT_EQ(service.players().size(), 1u);
  EXPECT_EQ(service.players()[0]->name, "Annika");
  EXPECT_FALSE(service.players()[0]->guest);

  // Another player logs in with that account; a wrong password first.
  Player bob(service.port());
  open_login(bob);
  type_into(bob, wt_login, "login.username", "Annika");
  ann.g->client->kiv_logout();  // one login per account name at a time
  frames(ann, 2);
  frames(bob, 20);  // the probe hears that the name has an account
  type_into(bob, wt_login, "login.password", "wrong99");
  enter(bob);
  const int error = bob.el(wt_login, "login.error");
  ASSERT_TRUE(run_until(bob, [&] { return !bob.text(error).empty(); }));
  EXPECT_EQ(bob.text(error), "Wrong password!");
  frames(bob, 40);
  bool drawn = false;
  for (const auto& c : bob.host.draw.last_frame())
    drawn = drawn || (c.op == "text" && c.text == "Wrong password!");
  EXPECT_TRUE(drawn);
  // The password box has the focus with its text selected: typing replaces it.
  bob.host.input.type("sesame12");
  frames(bob, 2);
  EXPECT_EQ(bob.text(bob.el(wt_login, "login.password")), "sesame12");
  enter(bob);
  ASSERT_TRUE(run_until(bob, [&] { return bob.e().room() == bob.g->room.character; }));
  EXPECT_EQ(bob.g->client->kiv_self_name(), "Annika");
  EXPECT_EQ(bob.g->client->kiv_self_isguest(), 0);
}

}  // namespace
}  // namespace game_test
