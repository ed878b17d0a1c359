// The service windows lie over the Game's own room objects: drawn after them,
// and a press inside an open window reaches none of them.
#include <functional>
#include <string>
#include <utility>

#include "game_fixture.h"

namespace game_test {
namespace {

using win::wt_login;

class WindowsOverRoomsTest : public GameTest {
 protected:
  // The login screen with the login window and the keyboard open and at rest.
  void open_login() {
    enter(g->room.login);
    click(320, 150);
    host.step(40);
    ASSERT_EQ(g->windows->kiv_show_isopen(wt_login), 1);
  }
  int el(const char* name) { return g->windows->wle().wle_find(g->windows->slot(wt_login).root, name); }
  double num(int e, int p) { return g->windows->wle().num(e, p); }
};

TEST_F(WindowsOverRoomsTest, TheWindowsAreDrawnOverTheLoginScreensButtons) {
  open_login();
  const auto& calls = host.draw.last_frame();
  long last_button = -1, first_window = -1;
  for (size_t i = 0; i < calls.size(); ++i) {
    const plat::DrawCall& c = calls[i];
    if (c.op == "sprite" && (c.n[0] == game::spr::Login || c.n[0] == game::spr::Music))
      last_button = static_cast<long>(i);
    if (first_window < 0 && c.op == "text" && c.text == "Register") first_window = static_cast<long>(i);
  }
  ASSERT_GE(last_button, 0);
  ASSERT_GE(first_window, 0);
  EXPECT_LT(last_button, first_window);
}

// The music button lies under the login window (at the right end of its
// user-name box, and under its close arrow), and once the keyboard is closed,
// under the overlay that darkens the screen around the window: presses there
// are the window's.
TEST_F(WindowsOverRoomsTest, APressInsideAnOpenWindowReachesNoRoomObject) {
  open_login();
  auto* music = first<game::ObjMusic>(g->type.objMusic);
  ASSERT_TRUE(music);
  auto middle = [&](int e) {
    return std::pair{(num(e, wle::prop::x1) + num(e, wle::prop::x2)) / 2,
                     (num(e, wle::prop::y1) + num(e, wle::prop::y2)) / 2};
  };
  auto press = [&](std::pair<double, double> at) {
    host.input.mouse_move(at.first, at.second);
    click(at.first, at.second);
  };
  // Each case presses where its window lies when its turn comes.
  struct Case {
    const char* what;
    std::function<void()> before;
    std::function<std::pair<double, double>()> at;
  };
  const auto nothing = [] {};
  const auto button = [&] { return std::pair{music->x, music->y}; };
  const Case cases[] = {
      {"the end of the user-name box", nothing,
       [&] {
         const int user = el("login.username");
         return std::pair{num(user, wle::prop::x2) - 4, num(user, wle::prop::y1) + 4};
       }},
      {"the title bar", nothing, button},
      {"the overlay, the keyboard closed",
       [&] {
         win::Windows& w = *g->windows;
         press(middle(w.wle().wle_find(w.slot(win::wt_keyboard).root, "keyboard.closekey")));
         host.step(40);
         ASSERT_EQ(w.kiv_show_isopen(win::wt_keyboard), 0);
         ASSERT_GT(num(el("window"), wle::prop::y1), music->y) << "the button is beside the window";
       },
       button},
      {"the close arrow", nothing, [&] { return middle(el("login.close")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    press(c.at());
    EXPECT_EQ(music->Music, 0);
  }
  EXPECT_TRUE(host.audio.playing().empty());
  EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace game_test
