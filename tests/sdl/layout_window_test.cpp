// A window of the layout engine drawn by the real backend: background,
// text, a text box and a scroll box whose rows come through its surface.
#include <memory>
#include <string>

#include "layout/wle.h"
#include "sdl/sdl_fixture.h"

using namespace sdltest;

TEST_F(SdlTest, LayoutWindowIsDrawnInTheWindow) {
  plat::ManualClock clock;
  plat::Engine engine(host->backends(), clock);
  engine.add_room(plat::RoomInfo{"room", 640, 360});
  engine.start();
  wle::Wle w(engine);
  std::string rows;
  for (int i = 0; i < 6; ++i)
    rows +=
        "<canvas property[width=max, height=50, background-alpha=1, background-1=65280, background-2=65280,"
        " background-3=65280, background-4=65280]><label property[color=0]>row</label></canvas>";
  const int root = w.wle_load(
      "<layout><canvas property[width=640, height=360, background-alpha=1, background-1=255, "
      "background-2=255,"
      " background-3=255, background-4=255]>"
      "<label property[height=40, color=16777215]>Layout window</label>"
      "<scrollbox name[box] property[width=max, height=200]>" +
      rows +
      "</scrollbox><textbox name[t] property[width=200, height=30, background-alpha=1]>typed</textbox>"
      "</canvas></layout>");
  ASSERT_GE(root, 0);
  for (int i = 0; i < 3; ++i) w.wle_tick(root, 0, 0, 640, 360);  // makes and paints the surface
  ASSERT_NE(w.num(w.wle_find(root, "box"), wle::prop::surface), -1);

  draw().begin_frame(kBlack);
  w.wle_draw(root, 1, true);
  auto shot = finish("layout_window.png");
  ASSERT_TRUE(shot->ok());
  EXPECT_GT(shot->distinct(), 4u);                   // not blank: backgrounds, text, bar
  EXPECT_TRUE(near(shot->at(10, 245), kWhite));      // the text box's white background
  EXPECT_TRUE(near(shot->at(600, 20), kRed));        // the window's background
  EXPECT_TRUE(near(shot->at(20, 60), kGreen));       // a row, drawn through the surface
  EXPECT_FALSE(near(shot->at(635, 100), kRed, 10));  // the darker bar column
}
