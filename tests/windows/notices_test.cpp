// The message window with its queue and timer, the on-screen keyboard with
// its pages and keys, and the update window.
#include "windows_fixture.h"

namespace wtest {
namespace {

using namespace win;

class NoticeTest : public WindowsTest {
 protected:
  std::string title() { return text(el(wt_message, "message.title")); }
  void show(const std::string& t) { w().kiv_show_message(t); }
};

TEST_F(NoticeTest, NoticesFollowOneAnotherFiveSecondsEach) {
  show("first");
  show("second");
  show("third");
  EXPECT_EQ(title(), "first");
  EXPECT_EQ(w().message_queue(), (std::deque<std::string>{"second", "third"}));
  EXPECT_EQ(w().message_waittime(), 300);
  // 300 frames on screen, then the 0.5 second slide out ends in the 31st frame.
  for (const char* next : {"second", "third"}) {
    frames(330);
    EXPECT_NE(title(), next);
    frame();
    EXPECT_EQ(title(), next);
    EXPECT_EQ(w().message_waittime(), 300);
  }
  frames(331);
  EXPECT_EQ(w().kiv_show_isopen(wt_message), 0);
  EXPECT_TRUE(w().message_queue().empty());
}

TEST_F(NoticeTest, ANoticeDuringTheSlideOutIsShownAtOnce) {
  show("first");
  frames(310);  // timed out ten frames ago, still sliding out
  EXPECT_EQ(w().kiv_show_isopen(wt_message), 1);
  show("second");
  EXPECT_EQ(title(), "second");
  EXPECT_TRUE(w().message_queue().empty());
  EXPECT_EQ(w().message_waittime(), 300);
  frames(40);
  EXPECT_EQ(num(el(wt_message, "window"), prop::x_offset), 0) << "back in place";
  EXPECT_EQ(w().kiv_show_isopen(wt_message), 1);

  // After a press on the close arrow the next notice waits for the slide out.
  press(el(wt_message, "message.close"));
  show("third");
  EXPECT_EQ(title(), "second");
  EXPECT_EQ(w().message_queue().size(), 1u);
  ASSERT_TRUE(run_until([&] { return title() == "third"; }, 40));
}

TEST_F(NoticeTest, TheTimerCountsFiveSecondsOfFrames) {
  for (double fps : {30.0, 60.0}) {
    e().room_speed = fps;
    w().start();
    show("Ann logged in");
    EXPECT_EQ(w().message_waittime(), 5 * fps);
  }
}

TEST_F(NoticeTest, TheQueueKeepsTheNewestHundred) {
  show("shown");
  for (int i = 0; i < 150; ++i) show("notice " + std::to_string(i));
  EXPECT_EQ(w().message_queue().size(), kMessageQueueLimit);
  EXPECT_EQ(w().message_queue().front(), "notice 50");
  EXPECT_EQ(w().message_queue().back(), "notice 149");
}

// Turns 3D drawing on in its draw event, as a world room's camera does; it
// draws before the controller.
struct Camera3D : plat::Instance {
  void on_draw() override { engine().draw().set_3d(true); }
};

// In a room drawn in 3D the scene would cover a window drawn in the draw
// event: the windows are drawn flat once the GUI pass is done, once.
TEST_F(NoticeTest, InA3DRoomTheWindowsAreDrawnFlatOverTheFrame) {
  const int camera = e().add_object<Camera3D>("objCamera3D");
  e().create(camera, 0, 0)->depth = 100;
  show("Ann logged in");
  frames(40);
  bool in3d = false, was3d = false;  // the recorder logs changes only
  int notices = 0;
  for (const plat::DrawCall& c : host.draw.last_frame()) {
    if (c.op == "3d") {
      in3d = c.n[0] != 0;
      was3d = was3d || in3d;
    }
    if (c.op == "text" && c.text == "Ann logged in") {
      ++notices;
      EXPECT_FALSE(in3d) << "the notice went through the camera";
    }
  }
  EXPECT_TRUE(was3d);
  EXPECT_EQ(notices, 1);
}

TEST_F(NoticeTest, AMessageDocumentWithoutItsTitleStopsTheProgram) {
  w().kiv_show_replace(wt_message, "<styles>o:{}</styles><layout><canvas name[overlay]></canvas></layout>");
  EXPECT_EQ(fatal_of([&] { show("x"); }),
            "Message screen needs a 'message.title'-element to function properly");
}

class KeyboardTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    w().kiv_show_keyboard();
    frames(40);
  }
  // The key showing `label` on the page in view.
  int key(const std::string& label) {
    for (int id : layout().cache(root(wt_keyboard)).ids)
      if (text(id) == label && num(id, prop::x1) >= 0 && num(id, prop::x2) <= 640) return id;
    return -1;
  }
  void press_keys(const std::vector<std::string>& labels) {
    for (const std::string& l : labels) {
      press(key(l));
      frames(40);  // a page change slides for half a second
    }
  }
  std::string& typed() { return e().input().keyboard_string(); }
  int shift_key() { return el(wt_keyboard, "keyboard.shiftkey"); }
};

TEST_F(KeyboardTest, KeysTypeWithAOneShotShift) {
  struct Case {
    std::vector<std::string> keys;
    std::string typed;
    bool shift_after;
  };
  const Case cases[] = {
      {{"Shift", "Q", "W"}, "Qw", false},
      {{"Shift", "Shift", "Q"}, "q", false},
      {{"Shift"}, "", true},
      {{"123", "5", "ABC", "E"}, "5e", false},  // shift on from the case before; a digit clears it
      {{"123", "&+=", "$", "ABC", "Z"}, "$z", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    typed().clear();
    press_keys(c.keys);
    EXPECT_EQ(typed(), c.typed) << "no box has focus: the text waits";
    EXPECT_EQ(w().keyboard_shift(), c.shift_after);
    EXPECT_EQ(num(shift_key(), prop::border_size), c.shift_after ? 2 : 0) << "the look follows the flag";
  }
}

// Pages slide sideways; the shift key keeps the look of the shift flag.
TEST_F(KeyboardTest, PageKeysSlideThePagesAndKeepTheShiftLook) {
  auto left = [&](const char* page) { return box(el(wt_keyboard, page))[0]; };
  press_keys({"Shift", "123"});
  EXPECT_EQ(left("normal-keys"), -635);
  EXPECT_EQ(left("number-keys"), 5);
  EXPECT_EQ(num(shift_key(), prop::border_size), 2) << "the page change left it on";
  press_keys({"&+="});
  EXPECT_EQ(left("number-keys"), -635);
  EXPECT_EQ(left("extra-keys"), 5);
  EXPECT_EQ(num(shift_key(), prop::border_size), 2);
  press_keys({"123"});
  EXPECT_EQ(left("number-keys"), 5);
  EXPECT_EQ(left("extra-keys"), 645);
  press_keys({"ABC"});
  EXPECT_EQ(left("normal-keys"), 5);
  EXPECT_EQ(left("number-keys"), 645);
  EXPECT_EQ(num(shift_key(), prop::border_size), 2) << "shift still shows on";
  typed().clear();
  press_keys({"Q"});
  EXPECT_EQ(typed(), "Q");
}

TEST_F(KeyboardTest, BackspaceAndCloseKeysActOnTheFocusedBox) {
  w().kiv_show_login(-1);
  frames(40);
  const int user = el(wt_login, "login.username");
  set_text(user, "abc");
  layout().set(user, prop::select1, 4);
  layout().set(user, prop::select2, 4);
  layout().input_state().focused = user;
  press_keys({"<-"});
  EXPECT_EQ(text(user), "ab");
  press_keys({"X"});
  EXPECT_EQ(text(user), "abx");

  press(el(wt_keyboard, "keyboard.closekey"));
  EXPECT_EQ(layout().input_state().focused, -1);
  EXPECT_EQ(w().kiv_show_isopen(wt_keyboard), 1) << "closing";
  ASSERT_TRUE(run_until([&] { return w().kiv_show_isopen(wt_keyboard) == 0; }, 40));
  frame();
  EXPECT_EQ(box(root(wt_login))[3], 360) << "the login window has the whole box again";
}

TEST_F(WindowsTest, FocusOpensTheKeyboardWhenAsked) {
  w().kiv_show_toggle_keyboard(1);
  w().kiv_show_login(-1);
  EXPECT_EQ(w().kiv_show_isopen(wt_keyboard), 1);
  w().kiv_show_toggle_keyboard(0);
  EXPECT_FALSE(layout().input_state().keyboard_on_focus);
}

TEST_F(WindowsTest, TheUpdateWindowLoadsOnlyForAnUpdateAndThenStops) {
  w().kiv_show_update();  // no answer yet
  EXPECT_EQ(root(wt_update), -1);
  client->remote.received_update = 1;
  client->remote.update_avaiable = 0;
  w().kiv_show_update();
  EXPECT_EQ(root(wt_update), -1);
  client->remote.update_avaiable = 1;
  EXPECT_EQ(fatal_of([&] { w().kiv_show_update(); }),
            "kiv_update_start is not supported in the Networking API version of Kivelo Server :(");
  EXPECT_NE(root(wt_update), -1);
  EXPECT_EQ(w().kiv_show_isopen(wt_update), 0);
  EXPECT_EQ(text(el(wt_update, "title")), "Updating game...");
}

}  // namespace
}  // namespace wtest
