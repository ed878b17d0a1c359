// In-window dialogs: editing, confirming, cancelling, queueing, and keeping
// the game's input apart while one is open.
#include "platform/sdl/dialogs.h"

#include "platform/headless/recording_draw.h"
#include "sdl/sdl_fixture.h"

using namespace sdltest;
using plat::DialogResult;
using plat::InputEvent;
using plat::sdl::SdlDialogs;

namespace {
InputEvent key(int k) { return {InputEvent::KeyDown, k}; }
InputEvent text(const std::string& t) { return {InputEvent::Text, 0, 0, 0, t}; }
// Polling hands over finished results and removes them, so a later call returns just what finished
// since.
std::vector<DialogResult> results(SdlDialogs& d) {
  std::vector<DialogResult> out;
  d.poll(out);
  return out;
}
}  // namespace

TEST(SdlDialogs, TextInputEditsConfirmsAndCancels) {
  SdlDialogs d;
  int a = d.get_string("Enter Your Username", "x");
  // Queued behind the first dialog, it gets no input until that one closes.
  int b = d.get_string("second", "");
  EXPECT_TRUE(d.open());
  // Backspace removes a whole character, not a byte. Starting from "x", the text grows to
  // "xab\xc3\xa9", the first backspace takes both bytes of the last letter, the second takes "b",
  // and "c" makes "xac". Removing single bytes would end in "xabc".
  for (const InputEvent& e :
       {text("ab\xc3\xa9"), key(plat::vk_backspace), key(plat::vk_backspace), text("c")})
    EXPECT_TRUE(d.handle(e));
  EXPECT_TRUE(results(d).empty()) << "nothing before Enter";
  d.handle(key(plat::vk_enter));
  d.handle(text("zzz"));  // goes to the second dialog
  // Cancelling still yields a result, with status false, so whoever waits on this id gets an
  // answer.
  d.handle(key(plat::vk_escape));
  auto r = results(d);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].id, a);
  EXPECT_TRUE(r[0].status);
  EXPECT_EQ(r[0].result, "xac");
  EXPECT_EQ(r[1].id, b);
  EXPECT_FALSE(r[1].status);
  EXPECT_EQ(r[1].result, "");
  EXPECT_FALSE(d.open());
  EXPECT_FALSE(d.handle(key(plat::vk_enter))) << "closed: keys go to the game";
}

TEST(SdlDialogs, MessagesConfirmByKeyOrClickAndNoticesReportNothing) {
  SdlDialogs d;
  int m = d.show_message("No name!? But you must have a name!");
  d.notice("from the log");
  EXPECT_FALSE(d.handle({InputEvent::MouseUp, 1, 5, 5})) << "releases pass to the game";
  // A message takes a press anywhere as confirmation, unlike a text input, where the press must
  // land on a button.
  EXPECT_TRUE(d.handle({InputEvent::MouseDown, 1, 5, 5}));
  // Still open because the notice has moved up; Enter then closes it without adding a result.
  EXPECT_TRUE(d.open());
  d.handle(key(plat::vk_enter));
  EXPECT_FALSE(d.open());
  auto r = results(d);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].id, m);
  EXPECT_TRUE(r[0].status);
}

TEST(SdlDialogs, InputLengthIsBounded) {
  SdlDialogs d;
  // The initial text is cut to the limit as well. It must stay at least kMaxInput long here, so
  // that the field is already full and each typed character is refused whole, leaving no stray
  // bytes at the end.
  d.get_string("p", std::string(5000, 'i'));
  for (int i = 0; i < 3000; ++i) d.handle(text("\xe2\x82\xac"));  // three bytes each
  d.handle(text("\x01\x7f"));                                     // control characters are not typed
  d.handle(key(plat::vk_enter));
  auto r = results(d);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_LE(r[0].result.size(), SdlDialogs::kMaxInput);
  EXPECT_EQ(r[0].result, std::string(SdlDialogs::kMaxInput, 'i'));
}

TEST(SdlDialogs, ButtonsOfTheDrawnPanelTakeClicks) {
  plat::RecordingDraw rec;
  plat::Resources res;
  plat::Draw draw(rec, res);
  SdlDialogs d;
  d.get_string("Enter Your Message (Max 49 Characters)", "hi");
  d.draw(draw, -1, 640, 360, 0);
  // The panel's button labels tell where OK and Cancel are.
  double okx = -1, oky = -1, cx = -1, cy = -1;
  for (const auto& c : rec.find("text")) {
    if (c.text == "OK") okx = c.n[0], oky = c.n[1];
    if (c.text == "Cancel") cx = c.n[0], cy = c.n[1];
  }
  // A label that was not found leaves -1, and the click would then go to (3, 3), outside the
  // buttons.
  ASSERT_GE(okx, 0);
  ASSERT_GE(cx, 0);
  d.handle({InputEvent::MouseDown, 1, 5, 5});  // outside both: nothing
  EXPECT_TRUE(d.open());
  // The small offset moves from the label's drawn position to a point inside the button.
  d.handle({InputEvent::MouseDown, 1, okx + 4, oky + 4});
  auto r = results(d);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].status);
  EXPECT_EQ(r[0].result, "hi");
  d.get_string("again", "");
  d.draw(draw, -1, 640, 360, 0);
  // Reuses the position read from the first panel, so the layout must not depend on the caption or
  // the initial text.
  d.handle({InputEvent::MouseDown, 1, cx + 4, cy + 4});
  r = results(d);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0].status);
}

TEST_F(SdlTest, OpenDialogTakesKeysFromTheGameAndIsDrawnOverTheFrame) {
  host->dialogs().get_string("Enter Your Username", "");
  std::vector<InputEvent> out;
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_a;
  // The key press itself types nothing; the letter comes from the text event below. Were both to
  // count, the result would be "aa".
  host->input().translate(e, out);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::snprintf(t.text.text, sizeof t.text.text, "%s", "a");
  host->input().translate(t, out);
  EXPECT_TRUE(out.empty());
  // A key held since before the dialog opened must still be released for the game, or it would
  // seem stuck down.
  e.type = SDL_KEYUP;
  host->input().translate(e, out);
  ASSERT_EQ(out.size(), 1u) << "a release still reaches the game";
  EXPECT_EQ(out[0].kind, InputEvent::KeyUp);

  draw().begin_frame(kBlue);
  auto shot = finish();
  EXPECT_TRUE(near(shot->at(320, 180), 0xF0F0F0, 40) || near(shot->at(320, 180), kWhite, 40))
      << "panel in the middle";
  EXPECT_FALSE(near(shot->at(5, 5), kBlue, 8)) << "backdrop dims the frame";

  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_RETURN;
  host->input().translate(e, out);
  std::vector<DialogResult> r;
  host->dialogs().poll(r);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].result, "a");
}

TEST_F(SdlTest, FatalPanelWaitsForDismissalThenReturns) {
  host->dialogs().show_message("waiting before");  // dropped: the fatal message comes first
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_RETURN;
  // Queued beforehand because the next call blocks this thread until a key dismisses the panel;
  // without it the test would hang.
  SDL_PushEvent(&e);
  host->show_until_dismissed("Kivelo Server - Update");
  EXPECT_FALSE(host->dialogs().open());
  std::vector<DialogResult> r;
  host->dialogs().poll(r);
  // Neither the dropped message nor the fatal panel leaves a result behind.
  EXPECT_TRUE(r.empty());
}
