// The service windows drawn by the real backend: the login and registration
// windows, a list window, the keyboard and a message, each checked to be
// drawn (not blank, text inside the window) and kept as a test artefact.
#include "windows/windows.h"

#include <filesystem>
#include <memory>
#include <string>

#include "client/client.h"
#include "sdl/sdl_fixture.h"

using namespace sdltest;
using namespace win;

namespace {

// Puts an engine, a client and the service windows on top of the SDL host. The room is 640 by 360
// and time comes from a manual clock, so a test decides when the windows advance.
class SdlWindowsTest : public SdlTest {
 protected:
  void SetUp() override {
    SdlTest::SetUp();
    // A skip or a failed assertion in the base SetUp returns from that function only. Without this
    // check the next line would use a null host.
    if (!host) return;
    engine = std::make_unique<plat::Engine>(host->backends(), clock);
    engine->add_room(plat::RoomInfo{"room", 640, 360});
    engine->start();
    client = std::make_unique<kiv::Client>(*engine, kiv::ServiceSettings{});
    windows = std::make_unique<Windows>(*engine, *client);
    windows->start();
  }
  void TearDown() override {
    // Released in the reverse order of creation, since the windows were built on the client and
    // the engine, and the client on the engine. TearDown also runs after a skipped SetUp, when
    // resetting the empty pointers does nothing.
    windows.reset();
    client.reset();
    engine.reset();
  }
  // Lets the windows slide in, draws them and saves the picture.
  std::unique_ptr<Shot> shoot(const std::string& name) {
    for (int i = 0; i < 40; ++i) windows->XWindow_totalstep();
    draw().begin_frame(kBlack);
    windows->XWindow_totaldraw();
    draw().end_frame();
    // The picture goes to the artefact directory instead of the temporary one used by finish(), so
    // it can be looked at after the run.
    const std::filesystem::path dir = std::filesystem::path(KIV_ARTEFACT_DIR) / "windows";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (name + ".png")).string();
    EXPECT_TRUE(draw().save_screenshot(path));
    return std::make_unique<Shot>(path);
  }
  // Distinct colours inside an element's box: a drawn text gives several.
  size_t colours_in(const Shot& s, int type, const char* element) {
    wle::Wle& l = windows->wle();
    const int e = l.wle_find(windows->slot(type).root, element);
    EXPECT_NE(e, -1) << element;
    // The expectation above records the failure but doesn't stop, so this return keeps -1 from
    // being used as an element.
    if (e < 0) return 0;
    std::set<Colour> cs;
    // The box is clipped to the picture because Shot::at checks no bounds. An element wholly off
    // the screen gives an empty loop and 0 colours, which fails the caller's check.
    const int x1 = std::max(0, static_cast<int>(l.num(e, wle::prop::x1)));
    const int y1 = std::max(0, static_cast<int>(l.num(e, wle::prop::y1)));
    const int x2 = std::min(s.w(), static_cast<int>(l.num(e, wle::prop::x2)));
    const int y2 = std::min(s.h(), static_cast<int>(l.num(e, wle::prop::y2)));
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) cs.insert(s.at(x, y));
    return cs.size();
  }

  plat::ManualClock clock;
  std::unique_ptr<plat::Engine> engine;
  std::unique_ptr<kiv::Client> client;
  std::unique_ptr<Windows> windows;
};

TEST_F(SdlWindowsTest, WindowsAreDrawnWithTheirTexts) {
  struct Case {
    std::string name;
    std::function<void()> show;
    int type;
    const char* text_element;  // an element whose text must show
  };
  // The list is put straight into the client under key 1, the number the highscore case asks for,
  // so no server answer is needed.
  client->scores.highscore[1] = kiv::HighscoreList{1, "Best walkers", {{"Ann", 1200}, {"Bob", 950}}};
  const Case cases[] = {
      {"login", [&] { windows->kiv_show_login(-1); }, wt_login, "login.login"},
      {"registration", [&] { windows->kiv_show_register(); }, wt_register, "register.register"},
      {"highscore", [&] { windows->kiv_show_highscore(1); }, wt_highscore, "highscores.title"},
      {"keyboard", [&] { windows->kiv_show_keyboard(); }, wt_keyboard, "keyboard.key"},
      {"login_and_keyboard",
       [&] {
         windows->kiv_show_login(-1);
         windows->kiv_show_keyboard();
       },
       wt_login, "login.username"},
      {"message", [&] { windows->kiv_show_message(std::string("Player1 logged in")); }, wt_message,
       "message.title"},
      // The longest error texts, with the keyboard open: above it, whole.
      {"login_error_and_keyboard",
       [&] {
         // The error arrives only after 40 steps with both windows open, as it would for a player
         // who has been typing. shoot() then runs 40 more, so the layout with the error text has
         // time to settle before it is measured.
         windows->kiv_show_keyboard();
         windows->kiv_show_login(-1);
         for (int i = 0; i < 40; ++i) windows->XWindow_totalstep();
         windows->XHandler_login_callback(2);
       },
       wt_login, "login.error"},
      {"registration_error_and_keyboard",
       [&] {
         windows->kiv_show_keyboard();
         windows->kiv_show_register();
         for (int i = 0; i < 40; ++i) windows->XWindow_totalstep();
         windows->XHandler_register_callback(9);
       },
       wt_register, "register.error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    windows->start();  // one window at a time
    c.show();
    auto shot = shoot("window_" + c.name);
    ASSERT_TRUE(shot->ok());
    EXPECT_GT(shot->distinct(), 8u) << "not blank";
    // A flat background gives one colour, and smoothed letters add shades between it and the text
    // colour. More than three therefore means that something was drawn inside the box.
    EXPECT_GT(colours_in(*shot, c.type, c.text_element), 3u) << "its text is drawn";
    // Applies to the cases that open the keyboard beside another window. The keyboard's own case
    // is left out, as it can't stand above itself.
    if (c.type != wt_keyboard && windows->slot(wt_keyboard).open) {
      wle::Wle& l = windows->wle();
      const double top = l.num(l.wle_find(windows->slot(wt_keyboard).root, "window"), wle::prop::y1);
      const int e = l.wle_find(windows->slot(c.type).root, c.text_element);
      // y grows downwards, so the element's lower edge may be at most the keyboard's upper edge.
      // The next check keeps the text from being pushed off the top of the screen to achieve that.
      EXPECT_LE(l.num(e, wle::prop::y2), top) << "above the keyboard";
      EXPECT_GE(l.num(e, wle::prop::y1), 0);
    }
  }
}

}  // namespace
