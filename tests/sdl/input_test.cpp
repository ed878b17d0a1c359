// Keys, clicks and touches reach the game in its own codes and GUI units.
#include "platform/sdl/input.h"

#include "platform/sdl/letterbox.h"
#include "sdl/sdl_fixture.h"

using namespace sdltest;
using plat::InputEvent;
using plat::sdl::fit_letterbox;
using plat::sdl::key_code;
using plat::sdl::window_to_gui;

// Letters use their uppercase ASCII code, so SDLK_a gives 65. Both Enter keys share 13 and both
// Shift keys share 16, so the game cannot tell them apart. A key without a mapping gives 0.
TEST(SdlKeys, MapToVirtualKeyCodes) {
  struct Case {
    SDL_Keycode sdl;
    int vk;
  };
  for (Case c :
       {Case{SDLK_a, 65},    {SDLK_z, 90},        {SDLK_0, 48},    {SDLK_9, 57},      {SDLK_RETURN, 13},
        {SDLK_KP_ENTER, 13}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},   {SDLK_LSHIFT, 16}, {SDLK_RSHIFT, 16},
        {SDLK_ESCAPE, 27},   {SDLK_SPACE, 32},    {SDLK_LEFT, 37}, {SDLK_UP, 38},     {SDLK_RIGHT, 39},
        {SDLK_DOWN, 40},     {SDLK_DELETE, 46},   {SDLK_F1, 112},  {SDLK_F2, 113},    {SDLK_F3, 114},
        {SDLK_F4, 115},      {SDLK_CAPSLOCK, 0}})
    EXPECT_EQ(key_code(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
}

// The picture takes the smaller of the two window-to-GUI ratios and is centred in what is left.
// For 800 by 800 the ratios are 1.25 and about 2.22, so it becomes 800 by 450 with bars of (800 -
// 450) / 2 = 175 above and below.
TEST(SdlLetterbox, ScalesCentresAndMapsBack) {
  struct Case {
    double ww, wh;
    double x, y, w, h;
  };
  for (Case c : {Case{640, 360, 0, 0, 640, 360},
                 {1280, 720, 0, 0, 1280, 720},
                 {800, 800, 0, 175, 800, 450},
                 {1000, 360, 180, 0, 640, 360}}) {
    auto lb = fit_letterbox(c.ww, c.wh, 640, 360);
    EXPECT_DOUBLE_EQ(lb.x, c.x);
    EXPECT_DOUBLE_EQ(lb.y, c.y);
    EXPECT_DOUBLE_EQ(lb.w, c.w);
    EXPECT_DOUBLE_EQ(lb.h, c.h);
  }
  auto lb = fit_letterbox(800, 800, 640, 360);
  // Undoes offset and scale: 400 / 1.25 = 320 and (400 - 175) / 1.25 = 180.
  auto mid = window_to_gui(lb, 400, 400, 640, 360);
  EXPECT_DOUBLE_EQ(mid.x, 320);
  EXPECT_DOUBLE_EQ(mid.y, 180);
  // Unclamped, y would be (10 - 175) / 1.25 = -132.
  auto bar = window_to_gui(lb, 0, 10, 640, 360);  // on the top bar: clamped to the edge
  EXPECT_DOUBLE_EQ(bar.y, 0);
  // The picture's width is 0 here, so the mapping must not divide by it.
  auto none = fit_letterbox(0, 0, 640, 360);  // a minimised window gives no picture
  EXPECT_DOUBLE_EQ(window_to_gui(none, 5, 5, 640, 360).x, 0);
}

TEST_F(SdlTest, TouchIsALeftClickAtTheScaledPosition) {
  std::vector<InputEvent> out;
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  // SDL gives finger positions as fractions of the window: 0.25 of 640 is 160 and 0.5 of 360 is
  // 180.
  e.tfinger.x = 0.25f, e.tfinger.y = 0.5f;
  host->input().translate(e, out);
  e.type = SDL_FINGERUP;
  host->input().translate(e, out);
  // Each finger event adds two entries, with the button event second.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1].kind, InputEvent::MouseDown);
  EXPECT_EQ(out[1].code, plat::mb_left);
  EXPECT_NEAR(out[1].x, 160, 1);
  EXPECT_NEAR(out[1].y, 180, 1);
  EXPECT_EQ(out[3].kind, InputEvent::MouseUp);
  // The mouse events SDL makes up from a touch are not counted twice.
  out.clear();
  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  // SDL marks such events with this id, which is how they can be told from a real mouse.
  m.button.which = SDL_TOUCH_MOUSEID;
  m.button.button = SDL_BUTTON_LEFT;
  host->input().translate(m, out);
  EXPECT_TRUE(out.empty());
}

TEST_F(SdlTest, KeysAndTextBecomeGameEvents) {
  std::vector<InputEvent> out;
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_F3;
  host->input().translate(k, out);
  k.key.repeat = 1;  // held: no second press
  host->input().translate(k, out);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::snprintf(t.text.text, sizeof t.text.text, "%s", "h\xc3\xa9");
  host->input().translate(t, out);
  // Three events went in, but the repeat adds nothing. The text arrives as unchanged UTF-8.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, InputEvent::KeyDown);
  EXPECT_EQ(out[0].code, plat::vk_f3);
  EXPECT_EQ(out[1].kind, InputEvent::Text);
  EXPECT_EQ(out[1].text, "h\xc3\xa9");
}
