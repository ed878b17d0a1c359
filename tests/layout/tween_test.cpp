// Tweens: the ease curve, how long a tween lasts, the shake, slots performed
// once, and the copies going back to the free-id stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "input_fixture.h"

using namespace wle;

namespace {

const char* kDoc =
    "<styles>"
    "lit:{alpha:0.5; tween-type:0;}"
    "dim:{alpha:0.2; tween-type:0;}"
    "shake:{x-offset:0.005; tween-type:3; tween-speed:3;}"  // sampled finely
    "away:{y-offset:1; tween-type:0;}"
    "</styles>"
    "<layout><canvas name[win] property[width=640, height=360]>"
    "<button name[b] hover[lit] unhover[dim] error[shake] close[away] property[width=100, height=40]>OK"
    "</button></canvas></layout>";

struct TweenTest : UiTest {
  TweenTest() { load(kDoc); }
  // Frames until the element's tween ends (its "!tween"), at most 200.
  int frames_to_end(const char* name) {
    for (int n = 1; n <= 200; ++n)
      for (auto& ev : frame())
        if (ev.first == name && ev.second == "!tween") return n;
    return -1;
  }
};

}  // namespace

TEST(EaseTable, MatchesTheCurveWithinTolerance) {
  EaseTable t = make_ease_table();
  struct Case {
    int i;
    double y;
  };
  for (Case c : {Case{0, 0.000133854256581698}, Case{1499, 0.802403342501499}, Case{2999, 1}})
    EXPECT_NEAR(t[c.i], c.y, 2e-7) << c.i;
  EXPECT_EQ(t[2999], 1);
  EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
  EXPECT_LT(t[0], t[1]);
}

TEST_F(TweenTest, HalfSecondTweenEndsInThe31stFrameAt60AndThe16thAt30) {
  struct Case {
    double fps;
    int frames;
  };
  for (Case c : {Case{60, 31}, Case{30, 16}}) {
    host.engine.room_speed = c.fps;
    int b = el("b");
    int t = w.wle_tween(b);
    w.set(t, prop::tween_speed, 0.5);
    EXPECT_EQ(frames_to_end("b"), c.frames) << c.fps;
    EXPECT_EQ(w.num(b, prop::tween), 0);
  }
}

TEST_F(TweenTest, ZeroSpeedEndsAfterOneFrameAndUnknownTypeIsFatal) {
  int b = el("b");
  w.set(w.wle_tween(b), prop::tween_speed, 0);
  EXPECT_EQ(frames_to_end("b"), 1);
  w.set(w.wle_tween(b), prop::tween_type, 7);
  EXPECT_EQ(fatal_of([&] { frame(); }), "Unknown tween type 7");
}

TEST_F(TweenTest, ShakeSwingsBothWaysAndReturnsExactly) {
  int b = el("b");
  const double x0 = w.num(b, prop::x1);
  w.wle_perform(b, prop::on_error, false);
  double lo = 0, hi = 0;
  int n = 0;
  for (; n < 300 && w.num(b, prop::tween) != 0; ++n) {
    frame();
    lo = std::min(lo, w.num(b, prop::x1) - x0);
    hi = std::max(hi, w.num(b, prop::x1) - x0);
  }
  // Weights up to about 4.75 and down to about -4.25 of 3.2 units.
  EXPECT_NEAR(hi, 15.2, 0.3);
  EXPECT_NEAR(lo, -13.6, 0.3);
  EXPECT_EQ(w.num(b, prop::x1), x0);
  EXPECT_EQ(w.num(b, prop::x_offset), 0);
  EXPECT_EQ(w.num(b, prop::last_perform), -1);  // so it can shake again
  w.wle_perform(b, prop::on_error, false);
  EXPECT_EQ(w.num(b, prop::tween), 1);
  // A shake is skipped while another tween runs; any other style replaces it.
  w.wle_perform(b, prop::on_close, false);
  const int to = static_cast<int>(w.num(b, prop::tween_to));
  w.wle_perform(b, prop::on_error, false);
  EXPECT_EQ(w.num(b, prop::tween_to), to);
  EXPECT_EQ(w.num(to, prop::y_offset), 1);
}

TEST_F(TweenTest, SlotPerformedLastIsNotPerformedAgain) {
  int b = el("b");
  w.wle_perform(b, prop::on_hover, false);
  frames(3);
  const double p = w.num(b, prop::tween_proc);
  w.wle_perform(b, prop::on_hover, false);
  EXPECT_EQ(w.num(b, prop::tween_proc), p);  // the same tween goes on
  w.wle_perform(b, prop::on_unhover, false);
  EXPECT_EQ(w.num(b, prop::tween_proc), 0);
  frame();
  w.wle_perform(b, prop::on_hover, false);
  EXPECT_EQ(w.num(b, prop::tween_proc), 0);
  frames(40);
  EXPECT_EQ(w.num(b, prop::alpha), 0.5);
  // Linear halfway: 0.5 -> 0.2 after 15 of 30 frames.
  w.wle_perform(b, prop::on_unhover, false);
  frames(16);
  EXPECT_NEAR(w.num(b, prop::alpha), 0.35, 1e-9);
}

TEST_F(TweenTest, EndingReturnsEachCopyToTheFreeStackOnce) {
  int b = el("b");
  w.wle_tween(b);
  const int first_to = static_cast<int>(w.num(b, prop::tween_to));
  const int first_from = static_cast<int>(w.num(b, prop::tween_from));
  w.wle_tween(b);  // replaces the running tween: the first copies go back
  const int from = static_cast<int>(w.num(b, prop::tween_from));
  const int to = static_cast<int>(w.num(b, prop::tween_to));
  frames_to_end("b");
  auto count = [&](int id) { return std::count(w.free_ids().begin(), w.free_ids().end(), id); };
  EXPECT_EQ(count(first_from), 1);
  EXPECT_EQ(count(first_to), 1);
  EXPECT_EQ(count(from), 1);
  EXPECT_EQ(count(to), 1);
  EXPECT_EQ(w.num(b, prop::tween_from), -1);
  EXPECT_EQ(w.num(b, prop::tween_to), -1);
  // Every id on the stack is there once, so new elements never share a row.
  std::vector<int> ids = w.free_ids();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  int x = w.wle_create(1), y = w.wle_create(1);
  EXPECT_NE(x, y);
}

TEST_F(TweenTest, ShowPerformsOpenOnlyWhereThereIsOne) {
  int b = el("b");
  w.wle_close(root);
  EXPECT_EQ(w.num(b, prop::tween), 1);
  EXPECT_EQ(w.num(root, prop::tween), 0);
  Events ends;
  for (auto& ev : frames(40))
    if (ev.second == "!tween") ends.push_back(ev);
  EXPECT_EQ(ends, (Events{{"b", "!tween"}}));
  EXPECT_EQ(w.num(b, prop::y1), 360);  // moved down by the room height
  EXPECT_EQ(w.num(b, prop::y_offset), 1);
}
