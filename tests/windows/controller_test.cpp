// The window registry and the controller: open flags, window types, replacing
// documents, the box each window is ticked in, and the tick and draw orders.
#include <algorithm>

#include "windows/documents.h"
#include "windows_fixture.h"

namespace wtest {
namespace {

using namespace win;

// A window stays open while its close slide runs and closes in the frame its
// overlay's tween ends; a press on a close arrow closes it once.
TEST_F(WindowsTest, OpenFlagFollowsShowAndTheEndOfTheCloseSlide) {
  client->scores.highscore[1] = kiv::HighscoreList{1, "Best", {}};
  struct Case {
    int type;
    std::string arrow;  // pressed after the window is at rest; renamed when it differs
    std::string rename;
  };
  const Case cases[] = {
      {wt_login, "login.close", ""},
      {wt_highscore, "highscores.close", ""},
      {wt_highscore, "highscores.close", "highscore.close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrow + " " + c.rename);
    if (c.type == wt_login) {
      EXPECT_EQ(w().kiv_show_isopen(c.type), 0);
      w().kiv_show_login(login_object()->id);
    } else {
      w().kiv_show_highscore(1);
    }
    EXPECT_EQ(w().kiv_show_isopen(c.type), 1);
    frames(40);
    const int arrow = el(c.type, c.arrow);
    if (!c.rename.empty()) layout().set(arrow, prop::name, c.rename);
    press(arrow);
    int closed_after = -1;
    for (int i = 0; i < 60 && closed_after < 0; ++i) {
      frame();
      if (w().kiv_show_isopen(c.type) == 0) closed_after = i + 1;
    }
    // Closed from the press frame (the first of the two) on: the overlay's
    // 0.5 seconds end in the 31st frame.
    EXPECT_EQ(closed_after + 1, 31);
    if (!c.rename.empty()) layout().set(arrow, prop::name, c.arrow);
  }
  EXPECT_EQ(login_object()->events, std::vector<int>{14});
}

TEST_F(WindowsTest, BadWindowTypesStopTheProgram) {
  struct Case {
    bool replace;
    double type;
    std::string fatal;
  };
  const Case cases[] = {
      {true, 9, "Unknown window to replace: 9; Must be a wt_* constant."},
      {true, -1, "Unknown window to replace: -1; Must be a wt_* constant."},
      {false, -1, "Unknown window: -1; Must be a wt_* constant."},
      {false, 2.5, "Unknown window: 2.50; Must be a wt_* constant."},
      {false, 9, "Unknown window: 9; Must be a wt_* constant."},
  };
  for (const Case& c : cases) {
    e().log().clear();
    const std::string got =
        fatal_of([&] { c.replace ? w().kiv_show_replace(c.type, "x") : (void)w().kiv_show_isopen(c.type); });
    EXPECT_EQ(got, c.fatal);
    EXPECT_EQ(e().log().has_debug_line("Replacing window " + plat::number_text(c.type)), c.replace);
  }
}

constexpr const char* kOwnLogin =
    "<styles>o:{}</styles><layout><canvas name[overlay] style[o] open[o] close[o]>"
    "<label name[own.title]>@txt_login</label></canvas></layout>";

TEST_F(WindowsTest, ADocumentReplacedBeforeTheFirstShowStandsInForTheBuiltInOne) {
  w().kiv_show_set_constant(std::string("txt_login"), std::string("Sign in"));
  w().kiv_show_replace(wt_login, kOwnLogin);
  const int own = root(wt_login);
  w().kiv_show_login(-1);
  EXPECT_EQ(root(wt_login), own);
  EXPECT_EQ(text(el(wt_login, "own.title")), "Sign in");
  EXPECT_EQ(el(wt_login, "login.username"), -1);
  // A constant changed after the load does not reach the loaded window.
  w().kiv_show_set_constant(std::string("txt_login"), std::string("Later"));
  w().kiv_show_register();
  EXPECT_EQ(text(el(wt_register, "title")), "Register");
  EXPECT_EQ(text(el(wt_login, "own.title")), "Sign in");
}

// Replacing the document of an open window shows the new tree in its open
// state: no window reports open while it is invisible.
TEST_F(WindowsTest, ReplacingAnOpenWindowShowsTheNewTree) {
  w().kiv_show_login(-1);
  frames(40);
  const int old = root(wt_login);
  w().kiv_show_replace(wt_login, documents::login);
  EXPECT_NE(root(wt_login), old);
  EXPECT_EQ(w().kiv_show_isopen(wt_login), 1);
  frames(40);
  EXPECT_EQ(num(root(wt_login), prop::last_perform), prop::on_open);
  EXPECT_EQ(num(root(wt_login), prop::background_alpha), 0.5);
  EXPECT_EQ(num(el(wt_login, "window"), prop::y_offset), 0);
  // A closed window keeps its flag: the new tree waits in its closed styles.
  w().kiv_show_replace(wt_register, documents::registration);
  EXPECT_EQ(w().kiv_show_isopen(wt_register), 0);
  EXPECT_EQ(num(root(wt_register), prop::last_perform), -1);
}

// A login window of our own, 100 high and centred: it fits above the keyboard.
constexpr const char* kShortLogin =
    "<styles>o:{} w:{width:max; height:100; center:true;}</styles><layout><canvas name[overlay] style[o] "
    "open[o] close[o]><canvas name[window] style[w]></canvas></canvas></layout>";

TEST_F(WindowsTest, WindowsAfterTheKeyboardLieAboveItAndFollowTheFocusScroll) {
  w().kiv_show_replace(wt_login, kShortLogin);
  w().kiv_show_login(-1);
  w().kiv_show_keyboard();
  // While the keyboard slides up, the login window's box ends at its top, every frame.
  std::vector<double> tops;
  for (int i = 0; i < 40; ++i) {
    frame();
    const double top = num(el(wt_keyboard, "window"), prop::y1);
    tops.push_back(top);
    EXPECT_EQ(box(root(wt_login)), (std::vector<double>{0, 0, 640, std::min(360.0, top)})) << i;
  }
  EXPECT_GT(tops.front(), 300);
  EXPECT_EQ(tops.back(), 182);
  EXPECT_EQ(window_box(wt_login), (std::vector<double>{0, 41, 640, 141})) << "centred above the keyboard";
  EXPECT_EQ(box(root(wt_keyboard)), (std::vector<double>{0, 0, 640, 360}));

  // A focus scroll of -10 decays to -9.5 and moves the login window's box down
  // by twice that; the keyboard and the message keep the plain box.
  w().kiv_show_message(std::string("Ann logged in"));
  frame();
  layout().input_state().focus_scroll = -10;
  frame();
  EXPECT_DOUBLE_EQ(layout().input_state().focus_scroll, -9.5);
  EXPECT_DOUBLE_EQ(num(root(wt_login), prop::y1), 19);
  EXPECT_EQ(num(root(wt_keyboard), prop::y1), 0);
  EXPECT_EQ(num(root(wt_message), prop::y1), 0);

  // A box set by the game: -1 keeps meaning the room's size.
  w().kiv_show_set_position(10, 20, -1, 300);
  layout().input_state().focus_scroll = 0;
  frame();
  EXPECT_EQ(box(root(wt_keyboard)), (std::vector<double>{10, 20, 640, 300}));
}

TEST_F(WindowsTest, EventsAreHandledInTickOrderAndWindowsDrawnInDrawOrder) {
  w().kiv_show_login(-1);
  w().kiv_show_keyboard();
  frames(40);
  // The filter sees every event as it is queued.
  std::vector<int> owners;
  auto owner = [&](int element) {
    for (int t : {wt_keyboard, wt_login})
      for (int id : layout().cache(root(t)).ids)
        if (id == element) return t;
    return -1;
  };
  const int filter = e().add_script("filter", [&](plat::Instance*, const std::vector<plat::Value>& a) {
    if (a[1].text() == "mouse-press") owners.push_back(owner(plat::to_int(a[0].number())));
    return plat::Value(1);
  });
  layout().wle_register_handler(filter);
  // A press on the login window above the keyboard, whose overlay spans the box.
  const int user = el(wt_login, "login.username");
  host.input.mouse_move(num(user, prop::x1) + 10, num(user, prop::y1) + 10);
  host.input.click(num(user, prop::x1) + 10, num(user, prop::y1) + 10);
  frames(2);
  layout().wle_register_handler(-1);
  ASSERT_FALSE(owners.empty());
  EXPECT_EQ(owners.front(), wt_keyboard);
  EXPECT_NE(std::find(owners.begin(), owners.end(), wt_login), owners.end());
  EXPECT_TRUE(
      std::is_sorted(owners.begin(), owners.end(), [](int a, int b) { return a == wt_keyboard && b != a; }));
  EXPECT_TRUE(layout().ui_events().empty());

  // The message over the login window, the keyboard over both.
  w().kiv_show_message(std::string("Ann logged in"));
  frames(40);
  auto first_text = [&](const std::string& t) {
    const auto& calls = host.draw.last_frame();
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].op == "text" && calls[i].text == t) return static_cast<long>(i);
    return -1L;
  };
  const long login = first_text("Register"), message = first_text("Ann logged in"), key = first_text("Q");
  ASSERT_GE(login, 0);
  EXPECT_LT(login, message);
  EXPECT_LT(message, key);
}

}  // namespace
}  // namespace wtest

namespace wtest {
namespace {

TEST_F(WindowsTest, TheGuestOptionTakesOnlyNumbers) {
  w().kiv_show_set_allowguest(0);
  EXPECT_FALSE(w().allow_guest());
  w().kiv_show_set_allowguest(std::string("1"));
  EXPECT_FALSE(w().allow_guest());
  EXPECT_EQ(e().log().messages().back(), "kiv_show_set_allowguest expects the first parameter to be a real");
  w().kiv_show_set_allowguest(0.7);
  EXPECT_TRUE(w().allow_guest());
}

// The terms-of-use text names the web host of the windows' settings.
TEST_F(WindowsTest, TheTermsOfUseNameTheConfiguredWebHost) {
  w().kiv_show_login(-1);
  EXPECT_EQ(text(el(win::wt_login, "tos")),
            "By using Kivelo Server you agree to the terms of use. See www.example.com for more info.");
  windows.reset();
  windows = std::make_unique<Windows>(e(), *client, win::WindowSettings{"play.example.org"});
  w().start();
  w().kiv_show_login(-1);
  EXPECT_EQ(text(el(win::wt_login, "tos")),
            "By using Kivelo Server you agree to the terms of use. See play.example.org for more info.");
}

}  // namespace
}  // namespace wtest
