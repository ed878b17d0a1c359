// Every built-in document loads without an error, and each window, open and
// at rest in a 640 by 360 room, lies where its design puts it.
#include "windows/documents.h"

#include "windows_fixture.h"

namespace wtest {
namespace {

using namespace win;

TEST_F(WindowsTest, EveryBuiltInDocumentLoads) {
  const std::string_view* docs[] = {&documents::highscore, &documents::achievements, &documents::statistics,
                                    &documents::update,    &documents::friends,      &documents::registration,
                                    &documents::login,     &documents::message,      &documents::keyboard};
  for (int t = 0; t < kWindowTypes; ++t) {
    EXPECT_EQ(fatal_of([&] { w().kiv_show_replace(t, *docs[t]); }), "") << t;
    EXPECT_GE(root(t), 0) << t;
    EXPECT_EQ(layout().get(root(t), prop::name).text(), "overlay") << t;
    EXPECT_NE(el(t, "window"), -1) << t;
  }
  EXPECT_TRUE(e().log().fatals().empty());
}

// Where the window element of each type lies once shown and at rest.
TEST_F(WindowsTest, OpenWindowsLieWhereTheirDesignPutsThem) {
  client->scores.highscore[7] = kiv::HighscoreList{7, "Best", {{"Ann", 10}}};
  w().kiv_show_login(-1);
  frames(40);  // the slide in ends, and so does the layout's need
  auto centre = [&](int t) {
    const auto b = window_box(t);
    return std::vector<double>{(b[0] + b[2]) / 2, (b[1] + b[3]) / 2};
  };
  EXPECT_EQ(centre(wt_login), (std::vector<double>{320, 180}));
  auto login = window_box(wt_login);
  EXPECT_GE(login[1], 0);
  EXPECT_LE(login[3], 360);
  // Guest and account modes come from the probe; the guest prefix starts hidden.
  EXPECT_EQ(num(el(wt_login, "login.guest"), prop::alpha), 0);
  EXPECT_EQ(num(el(wt_login, "login.password"), prop::alpha), 1);
  EXPECT_EQ(num(el(wt_login, "login.password"), prop::password), 1);

  w().kiv_show_register();
  w().kiv_show_highscore(7);
  frames(40);
  for (int t : {wt_register, wt_highscore}) {
    EXPECT_EQ(centre(t), (std::vector<double>{320, 180})) << t;
    const auto b = window_box(t);
    EXPECT_EQ(b[0], 0) << t;
    EXPECT_EQ(b[2], 640) << t;
    EXPECT_GE(b[1], 0) << t;
  }
  EXPECT_EQ(num(el(wt_register, "register.password"), prop::password), 1);
  EXPECT_EQ(num(el(wt_register, "register.password-again"), prop::password), 1);
  const auto list = window_box(wt_highscore);
  EXPECT_GE(list[3] - list[1], 300);
  EXPECT_LE(list[3] - list[1], 500);

  // The message bar: top left, 20 in from the edge, 52 high.
  w().kiv_show_message(std::string("Ann logged in"));
  frames(40);
  const auto bar = window_box(wt_message);
  EXPECT_EQ(bar[0], 20);
  EXPECT_EQ(bar[1], 0);
  EXPECT_EQ(bar[3], 52);
  EXPECT_GT(bar[2], 100);

  // The keyboard rests on the bottom edge across the whole width.
  w().kiv_show_keyboard();
  frames(40);
  const auto kb = window_box(wt_keyboard);
  EXPECT_EQ(kb[0], 0);
  EXPECT_EQ(kb[2], 640);
  EXPECT_EQ(kb[3], 360);
  EXPECT_LT(kb[1], 200);
  // The letter page is in view, the two other pages one room width to the right.
  EXPECT_EQ(box(el(wt_keyboard, "normal-keys"))[0], 5);
  EXPECT_EQ(box(el(wt_keyboard, "number-keys"))[0], 645);
  EXPECT_EQ(box(el(wt_keyboard, "extra-keys"))[0], 645);
}

}  // namespace
}  // namespace wtest
