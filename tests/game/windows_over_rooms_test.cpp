// The service windows lie over the Game's own room objects: drawn after them,
// and a press inside an open window reaches none of them.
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
// user-name box, and under its close arrow): presses there are the window's.
TEST_F(WindowsOverRoomsTest, APressInsideAnOpenWindowReachesNoRoomObject) {
  open_login();
  auto* music = first<game::ObjMusic>(g->type.objMusic);
  ASSERT_TRUE(music);
  const int user = el("login.username");
  ASSERT_NE(user, -1);
  const double box_end_x = num(user, wle::prop::x2) - 4, box_y = num(user, wle::prop::y1) + 4;
  const int arrow = el("login.close");
  const double arrow_x = (num(arrow, wle::prop::x1) + num(arrow, wle::prop::x2)) / 2;
  const double arrow_y = (num(arrow, wle::prop::y1) + num(arrow, wle::prop::y2)) / 2;
  struct Case {
    double x, y;
  };
  for (const Case& c : {Case{box_end_x, box_y}, Case{music->x, music->y}, Case{arrow_x, arrow_y}}) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    host.input.mouse_move(c.x, c.y);
    click(c.x, c.y);
    EXPECT_EQ(music->Music, 0);
  }
  EXPECT_TRUE(host.audio.playing().empty());
  EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace game_test
