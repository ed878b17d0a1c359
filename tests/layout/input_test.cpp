// The input step on small windows driven by scripted input: hover and press
// events, text boxes, focus chains, scroll boxes.
#include <gtest/gtest.h>

#include <string>

#include "input_fixture.h"

using namespace wle;

namespace {

const char* kButtons =
    "<layout><canvas name[win] property[width=640, height=360]>"
    "<button name[b] property[width=100, height=40]>OK</button>"
    "</canvas></layout>";

const char* kBoxes =
    "<layout><canvas name[win] property[width=640, height=360]>"
    "<textbox name[t1] property[width=200, height=30]></textbox>"
    "<textbox name[t2] property[width=200, height=30]></textbox>"
    "<textbox name[t3] property[width=200, height=30]></textbox>"
    "</canvas></layout>";

// Twenty rows of 50 units in a box 100 high at y 100: content 1000 high.
std::string scroll_doc() {
  std::string rows;
  for (int i = 0; i < 20; ++i)
    rows += "<button name[r" + std::to_string(i) + "] property[width=max, height=50]>row</button>";
  return "<layout><canvas name[win] property[width=640, height=360]>"
         "<label property[height=100]>top</label>"
         "<scrollbox name[box] property[width=max, height=100]>" +
         rows + "</scrollbox></canvas></layout>";
}

}  // namespace

TEST_F(UiTest, HoverPressAndReleaseEventsInOrder) {
  load(kButtons);
  host.input.mouse_move(50, 20);
  EXPECT_EQ(frame(), (Events{{"b", "mouse-hover"}}));
  host.input.mouse_down(50, 20);
  EXPECT_EQ(frame(), (Events{{"win", "mouse-press"}, {"b", "mouse-press"}}));
  EXPECT_EQ(frame(), Events{});  // held
  host.input.mouse_up(50, 20);
  EXPECT_EQ(frame(), (Events{{"win", "!mouse-press"}, {"b", "!mouse-press"}}));
  host.input.mouse_move(300, 200);
  EXPECT_EQ(frame(), (Events{{"b", "!mouse-hover"}}));
  // Pressed outside, released inside: only the release.
  host.input.mouse_down(300, 200);
  frame();
  host.input.mouse_up(50, 20);
  EXPECT_EQ(frame(), (Events{{"win", "!mouse-press"}, {"b", "mouse-hover"}, {"b", "!mouse-press"}}));
  // disable-events drops the events, not the hover state.
  w.set(el("b"), prop::disable_events, 1);
  host.input.mouse_move(300, 200);
  EXPECT_EQ(frame(), Events{});
  EXPECT_EQ(w.num(el("b"), prop::mouse_hover), 0);
}

TEST_F(UiTest, DestroyedElementLosesFocusAndQueuedEvents) {
  load(kBoxes);
  int t2 = el("t2");
  w.wle_focus(t2);
  w.wle_register_event(t2, "keypress");
  w.wle_register_event(el("t1"), "keypress");
  w.wle_destroy(t2, false);
  EXPECT_EQ(w.input_state().focused, -1);
  ASSERT_EQ(w.ui_events().size(), 1u);
  EXPECT_EQ(w.ui_events().front().element, el("t1"));
  // The id comes back for a new element, which has neither.
  int fresh = w.wle_create(type::textbox);
  EXPECT_EQ(fresh, t2);
  EXPECT_EQ(w.input_state().focused, -1);
}

TEST_F(UiTest, TypingFiltersBlanksAndHashes) {
  struct Case {
    bool allow_spaces, password;
    const char* expect;
  };
  const Case cases[] = {{false, false, "ab"}, {false, true, "a b#"}, {true, false, "a b"}};
  load(kBoxes);
  int t = el("t1");
  for (const Case& c : cases) {
    w.set(t, prop::text, std::string());
    w.set(t, prop::select1, 1);
    w.set(t, prop::select2, 1);
    w.set(t, prop::allow_spaces, c.allow_spaces);
    w.set(t, prop::password, c.password);
    w.wle_focus(t);
    host.input.type("a b#");
    EXPECT_EQ(frame(), (Events{{"t1", "keypress"}})) << c.expect;
    EXPECT_EQ(text(t), c.expect);
    EXPECT_EQ(w.num(t, prop::select1), std::string(c.expect).size() + 1);
    EXPECT_TRUE(host.engine.input().keyboard_string().empty());
  }
}

TEST_F(UiTest, LengthLimitCutsTheText) {
  struct Case {
    const char* before;
    int s1, s2;
    const char* expect;
    int caret;
  };
  const Case cases[] = {
      {"abcd", 5, 5, "abcd", 5},  // full, at the end: unchanged
      {"abcd", 2, 2, "aXbc", 3},  // in the middle: the last one drops
      {"abcd", 2, 4, "aXd", 3},   // over a selection
  };
  load(kBoxes);
  int t = el("t1");
  w.set(t, prop::length_limit, 4);
  w.wle_focus(t);
  for (const Case& c : cases) {
    w.set(t, prop::text, std::string(c.before));
    w.set(t, prop::select1, c.s1);
    w.set(t, prop::select2, c.s2);
    host.input.type("X");
    Events ev = frame();
    EXPECT_EQ(text(t), c.expect) << c.before << c.s1;
    EXPECT_EQ(ev.empty(), std::string(c.before) == c.expect);
    EXPECT_EQ(w.num(t, prop::select1), c.caret);
    EXPECT_EQ(w.num(t, prop::select2), c.caret);
  }
}

TEST_F(UiTest, HeldBackspaceRepeatsOnTheSetFrames) {
  load(kBoxes);
  int t = el("t1");
  const std::string start = "abcdefghijklmnopqrstuvwxyz";
  w.set(t, prop::text, start);
  w.set(t, prop::select1, 27);
  w.set(t, prop::select2, 27);
  w.wle_focus(t);
  host.input.key_down(plat::vk_backspace);
  std::vector<int> acted;
  size_t len = start.size();
  for (int n = 1; n <= 31; ++n) {
    w.set(t, prop::content_changed, 0);
    frame();
    EXPECT_EQ(w.num(t, prop::content_changed), 1) << n;  // every frame it is held
    if (text(t).size() != len) acted.push_back(n);
    len = text(t).size();
  }
  EXPECT_EQ(acted, (std::vector<int>{1, 24, 27, 30}));
  host.input.key_up(plat::vk_backspace);
  frame();
  EXPECT_EQ(w.num(t, prop::rp_backspace), 0);
  // The simulated flag acts like one held frame and is cleared.
  w.input_state().simulated_backspace = true;
  frame();
  EXPECT_EQ(text(t), start.substr(0, 21));
  EXPECT_FALSE(w.input_state().simulated_backspace);
}

TEST_F(UiTest, EditingKeysOnSelectionAndCaret) {
  load(kBoxes);
  int t = el("t1");
  w.wle_focus(t);
  auto put = [&](const char* s, int s1, int s2) {
    w.set(t, prop::text, std::string(s));
    w.set(t, prop::select1, s1);
    w.set(t, prop::select2, s2);
  };
  auto sel = [&] { return std::pair<double, double>(w.num(t, prop::select1), w.num(t, prop::select2)); };
  put("abcdef", 2, 5);
  host.input.tap(plat::vk_backspace);
  frame();
  EXPECT_EQ(text(t), "aef");
  EXPECT_EQ(sel(), std::make_pair(2.0, 2.0));
  frame();
  put("abcdef", 3, 3);
  host.input.tap(plat::vk_delete);
  frame();
  EXPECT_EQ(text(t), "abdef");
  EXPECT_EQ(sel(), std::make_pair(3.0, 3.0));
  frame();
  // Shift with Left widens to the left; without Shift a caret again.
  put("abcdef", 5, 5);
  host.input.key_down(plat::vk_shift);
  host.input.tap(plat::vk_left, 0);
  frame();
  EXPECT_EQ(sel(), std::make_pair(4.0, 5.0));
  host.input.key_up(plat::vk_shift);
  frame();
  EXPECT_EQ(sel(), std::make_pair(4.0, 5.0));
  host.input.tap(plat::vk_left);
  frame();
  EXPECT_EQ(sel(), std::make_pair(3.0, 3.0));
}

TEST_F(UiTest, EnterAndTabMoveTheFocus) {
  load(kBoxes);
  int t1 = el("t1"), t2 = el("t2"), t3 = el("t3");
  auto& focus = w.input_state().focused;
  // Enter skips a hidden box.
  w.set(t2, prop::alpha, 0);
  w.wle_focus(t1);
  host.input.tap(plat::vk_enter);
  EXPECT_EQ(frame(), Events{});  // t3 got the focus by this Enter and does not submit on it
  EXPECT_EQ(focus, t3);
  frame();
  host.input.tap(plat::vk_enter);
  EXPECT_EQ(frame(), (Events{{"t3", "submit"}}));
  EXPECT_EQ(focus, t3);
  frame();
  // Only hidden boxes follow: submit.
  w.set(t3, prop::alpha, 0);
  w.wle_focus(t1);
  host.input.tap(plat::vk_enter);
  EXPECT_EQ(frame(), (Events{{"t1", "submit"}}));
  frame();
  // Tab in the last box submits and wraps to the first; held, it acts once.
  w.wle_focus(t3);
  host.input.key_down(plat::vk_tab);
  EXPECT_EQ(frame(), (Events{{"t3", "submit"}}));
  EXPECT_EQ(focus, t1);
  EXPECT_EQ(frames(5), Events{});
  EXPECT_EQ(focus, t1);
  host.input.key_up(plat::vk_tab);
  frame();
  host.input.key_down(plat::vk_tab);
  frame();
  EXPECT_EQ(focus, t2);
}

TEST_F(UiTest, EnterChainOfHiddenBoxesEndsWhereItsHundredStepsRunOut) {
  load(kBoxes);
  int t1 = el("t1"), t2 = el("t2"), t3 = el("t3");
  // t1 -> t2 -> t3 -> t2 -> ..., t2 and t3 hidden: step k stands on t2 for odd k, t3 for even.
  struct Case {
    int back;  // next-enter of t3
    int focus;
    Events events;
  };
  const Case cases[] = {{t2, t3, {}}, {-1, t1, {{"t1", "submit"}}}};
  for (const Case& c : cases) {
    w.set(t2, prop::alpha, 0);
    w.set(t3, prop::alpha, 0);
    w.set(t3, prop::next_enter, c.back);
    w.wle_focus(t1);
    host.input.tap(plat::vk_enter);
    EXPECT_EQ(frame(), c.events) << c.back;
    EXPECT_EQ(w.input_state().focused, c.focus) << c.back;
    frame();
  }
}

TEST_F(UiTest, ClickFocusesThenPlacesTheCaret) {
  load(kBoxes);
  int t = el("t1");
  w.set(t, prop::text, std::string("abcdefgh"));  // 48 wide, from 76 to 124 in the box 0..200
  w.set(t, prop::select1, 3);
  w.set(t, prop::select2, 3);
  host.input.mouse_down(120, 15);
  frame();
  EXPECT_EQ(w.input_state().focused, t);
  EXPECT_EQ(w.num(t, prop::select1), 3);  // the press only focuses
  host.input.mouse_move(120, 15);
  frame();  // held: the selection runs from the old select1 to the mouse
  EXPECT_EQ(w.num(t, prop::select1), 3);
  EXPECT_GT(w.num(t, prop::select2), 6);
  host.input.mouse_up(120, 15);
  frame();
  host.input.mouse_down(88, 15);
  frame();
  EXPECT_EQ(w.num(t, prop::select1), w.num(t, prop::select2));
  EXPECT_LE(w.num(t, prop::select1), 4);
  // A press outside every text box keeps the focus.
  host.input.mouse_up(88, 15);
  host.input.click(400, 300, 1);
  frames(3);
  EXPECT_EQ(w.input_state().focused, t);
}

TEST_F(UiTest, WheelScrollsWithMomentumAndStopsAtTheTop) {
  load(scroll_doc());
  int box = el("box");
  frame();
  EXPECT_EQ(w.num(box, prop::content_h), 1000);
  host.input.mouse_move(300, 150);
  frame();
  host.input.wheel(-1);
  frame();
  EXPECT_EQ(w.num(box, prop::scroll), 0);
  frame();
  EXPECT_EQ(w.num(box, prop::scroll), 24);
  frames(120);
  EXPECT_NEAR(w.num(box, prop::scroll), 240, 1);
  host.input.wheel(1);
  frames(100);
  EXPECT_NEAR(w.num(box, prop::scroll), 0, 0.01);
  host.input.wheel(1);  // at the top a turn up stops at once
  frames(2);
  EXPECT_EQ(w.num(box, prop::scroll), 0);
  EXPECT_EQ(w.num(box, prop::momentum), 0);
}

TEST_F(UiTest, DragScrollsOnlyPastFourUnits) {
  load(scroll_doc());
  int box = el("box");
  host.input.mouse_down(300, 180);
  frame();
  host.input.mouse_move(300, 177);
  frames(2);
  EXPECT_EQ(w.num(box, prop::scroll), 0);
  EXPECT_EQ(w.num(box, prop::drag_canvas), 0);
  host.input.mouse_move(300, 175);
  frame();
  EXPECT_EQ(w.num(box, prop::drag_canvas), 1);
  host.input.mouse_move(300, 135);
  frame();
  EXPECT_EQ(w.num(box, prop::scroll), 45);  // follows the mouse from the press
  host.input.mouse_move(300, 125);
  frame();
  host.input.mouse_up(300, 115);
  frame();
  const double after = w.num(box, prop::scroll);
  frame();
  EXPECT_GT(w.num(box, prop::scroll), after);  // a fling goes on
  // The thumb: a press in the bar column pulls the content toward it.
  host.input.mouse_down(635, 199);
  frames(30);
  EXPECT_NEAR(w.num(box, prop::scroll), 900, 1);
  EXPECT_EQ(w.num(box, prop::drag_scroll), 1);
  host.input.mouse_up(635, 199);
  frames(2);
  EXPECT_EQ(w.num(box, prop::drag_scroll), 0);
}

TEST_F(UiTest, ScrollBoxPassesInputOnlyToRowsItShows) {
  load(scroll_doc());
  int box = el("box");
  frame();
  // Row 14 lies at 700..750 in the content, far below the room: scrolled to
  // 725, it shows at the top of the box and takes the mouse there.
  w.set(box, prop::scroll, 725);
  host.input.mouse_move(300, 110);
  Events ev = frame();
  EXPECT_EQ(ev, (Events{{"box", "mouse-hover"}, {"r14", "mouse-hover"}}));
  // Row 16 (800..850) shows its top half; just below the box lies its hidden
  // half, which must not get the press.
  host.input.mouse_move(300, 210);
  frame();
  host.input.mouse_down(300, 210);
  ev = frame();
  for (auto& e : ev) EXPECT_TRUE(e.first == "win") << e.first << " " << e.second;
}

TEST_F(UiTest, ScrollBoxKeepsItsSurfaceWithAFractionalSize) {
  load(scroll_doc());
  int box = el("box");
  area[2] = 640.5;  // the box gets a fractional width
  frames(2);
  EXPECT_EQ(w.num(box, prop::x2) - w.num(box, prop::x1), 640.5);
  const double surface = w.num(box, prop::surface);
  ASSERT_NE(surface, -1);
  frames(5);
  EXPECT_EQ(w.num(box, prop::surface), surface);  // the recorder numbers every new surface anew
  EXPECT_EQ(host.engine.draw().surface_width(static_cast<int>(surface)), 630);
  EXPECT_EQ(host.draw.live_surfaces(), 1);
}

TEST_F(UiTest, SteppedRowKeepsAPendingRemeasure) {
  load(scroll_doc());
  int row = el("r0");
  frame();
  w.set(row, prop::text, std::string("a much longer text"));
  w.set(row, prop::content_changed, 1);
  frame();  // the box steps the row as the root of its own walk
  EXPECT_EQ(w.num(row, prop::content_changed), 1);
  w.set(root, prop::content_changed, 1);
  frame();
  EXPECT_EQ(w.num(row, prop::content_w), 18 * 6);
}

TEST_F(UiTest, SpinnerTurnsFiveDegreesAFrame) {
  load(kButtons);
  int s = w.wle_create(type::spinner);
  w.wle_add(el("win"), s);
  w.wle_invalidate_cache(root);
  w.set(s, prop::x2, 48);
  w.set(s, prop::y2, 48);
  frames(3);
  EXPECT_EQ(w.num(s, prop::animation), 15);
}
