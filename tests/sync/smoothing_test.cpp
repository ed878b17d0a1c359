// Smoothing modes against their formulas, the window start, and that no mode
// runs away once positions stop arriving.
#include "client/sync/smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>

#include "client/sync/geometry.h"

namespace {

using namespace kiv::sync;

constexpr int64_t kFrameUs = 1000000 / 60;

// A record's shown position with its smoothing state.
struct Record {
  plat::Value x, y, speed, direction;
  SmoothState s;
  Mirror mirror() { return Mirror{x, y, speed, direction}; }
  Point shown() const { return {x.number(), y.number()}; }
};

// One state for every mode: target T = (100, 50), L = (80, 50), shown N =
// (90, 52), speed 4 in direction 0, three steps since the position arrived, a
// 20 ms window of which half has passed.
struct ModeCase {
  int mode;
  Point expected;
};

TEST(Smoothing, EveryModeFollowsItsFormula) {
  const ModeCase cases[] = {
      {0, {90, 50}},          // lerp(L, T, t)
      {1, {93.5, 51.3}},      // 0.35 T + 0.65 N
      {2, {100, 50}},         // T
      {3, {90.25, 50.65}},    // 0.35 T + 0.65 lerp(L, N, t)
      {4, {90, 52}},          // unchanged
      {5, {93.5, 51.3}},      // fast: 0.35 T + 0.65 N
      {6, {90, 50.4}},        // 0.2 N + 0.8 lerp(L, T, t)
      {7, {89.259, 51.22}},   // L moved 0.6 units/ms x 0.5 x 20 ms
      {8, {90, 51}},          // 0.5 N + 0.5 lerp(L, T, t)
      {9, {100, 51.2}},       // 0.6 N + 0.4 (T + 3 x (4 + 1))
      {10, {94.555, 51.98}},  // N + (4 + 0.5), then 0.99 N + 0.01 T
      {11, {90, 52}},         // unknown modes leave N
  };
  for (const ModeCase& c : cases) {
    Record r;
    r.x = 90;
    r.y = 52;
    r.s.x = 100;
    r.s.y = 50;
    r.s.last_x = 80;
    r.s.last_y = 50;
    r.s.speed = 4;
    r.s.direction = 0;
    r.s.delay = 3;
    r.s.speed_correction = 1;
    r.s.speed_up = 0.5;
    r.s.last_speed = 4;
    r.s.smooth_speed = 0.6;
    r.s.tick_start = 1000;
    r.s.tick_end = 1020;
    SmoothingSettings settings{c.mode, 20000};
    XServer_updateposition(r.s, r.mirror(), settings, 1010000);
    EXPECT_NEAR(r.x.number(), c.expected.x, 1e-9) << "mode " << c.mode;
    EXPECT_NEAR(r.y.number(), c.expected.y, 1e-9) << "mode " << c.mode;
    EXPECT_EQ(r.speed, plat::Value(0.0)) << "mode " << c.mode;
    EXPECT_EQ(r.direction, plat::Value(0.0)) << "mode " << c.mode;
    EXPECT_EQ(r.s.delay, 4) << "mode " << c.mode;
  }
}

TEST(Smoothing, ExtrapolationPastTheWindowCountsMilliseconds) {
  // Modes 6 and 7 turn "#smoothSpeed" (units per ms) into a distance with the
  // window in ms: 0.6 x 20 = 12 units, not 12000.
  Record r;
  r.x = 90;
  r.y = 50;
  r.s.x = 100;
  r.s.y = 50;
  r.s.smooth_speed = 0.6;
  r.s.tick_start = 1000;
  r.s.tick_end = 1020;
  XServer_updateposition(r.s, r.mirror(), SmoothingSettings{6, 20000}, 1040000);  // t = 2
  EXPECT_NEAR(r.x.number(), 0.2 * 90 + 0.8 * 112, 1e-9);
  EXPECT_NEAR(r.y.number(), 50, 1e-9);
}

TEST(Smoothing, EmptyWindowUsesTheModesFallback) {
  Record r;
  r.x = 90;
  r.y = 50;
  r.s.x = 100;
  r.s.y = 50;
  r.s.last_x = 80;
  r.s.last_y = 50;
  XServer_updateposition(r.s, r.mirror(), SmoothingSettings{0, 0}, 5000);  // t counts as 2: T
  EXPECT_EQ(r.shown().x, 100);
  r.x = 90;
  XServer_updateposition(r.s, r.mirror(), SmoothingSettings{8, 0}, 5000);  // k = 1
  EXPECT_EQ(r.shown().x, 95);
}

TEST(Smoothing, Mode5HoldsAtTheTargetPastTheWindow) {
  // A slow player (or one after a sharp turn) blends along L to T by the
  // window's progress; past the window the blend must stop at T.
  for (double sharp : {0.0, 1.0}) {
    Record r;
    r.s.x = 2;
    r.s.smooth_speed = 0.1;
    r.s.sharp_turn = sharp;
    r.s.tick_start = 0;
    r.s.tick_end = 16;
    for (int64_t now = 0; now < 2000000; now += kFrameUs) {
      XServer_updateposition(r.s, r.mirror(), SmoothingSettings{5, 16000}, now);
      ASSERT_LE(r.shown().x, 2 + 1e-9) << "sharp " << sharp << " at " << now;
    }
    EXPECT_NEAR(r.shown().x, 2, 1e-6) << "sharp " << sharp;
  }
}

TEST(Smoothing, Mode10WalksToTheTargetAndStopsOnIt) {
  Record r;
  r.x = 0;
  r.y = 30;  // off the line from L to T
  r.s.x = 40;
  r.s.y = 0;
  r.s.last_x = 0;
  r.s.last_y = 0;
  r.s.speed = 4;
  r.s.last_speed = 3;
  r.s.delay = 16;  // more than 15 steps without a position
  for (int i = 0; i < 20; ++i) {
    Point before = r.shown();
    XServer_updateposition(r.s, r.mirror(), SmoothingSettings{10, kFrameUs}, 0);
    double moved = point_distance(before, r.shown());
    if (before.x != 40 || before.y != 0) {
      EXPECT_LE(moved, 3 + 1e-9);
    }
  }
  EXPECT_EQ(r.shown().x, 40);
  EXPECT_EQ(r.shown().y, 0);
}

TEST(Smoothing, ShownValuesThatAreTextOrNotFiniteDoNotBreakTheArithmetic) {
  struct Case {
    plat::Value x, y;
    Point expected;
  } cases[] = {
      {plat::Value("abc"), plat::Value("12"), {0.4 * 100, 0.6 * 12 + 0.4 * 50}},  // text counts by its number
      {plat::Value(NAN), plat::Value(INFINITY), {100, 50}},                       // not finite: the target
  };
  for (const Case& c : cases) {
    Record r;
    r.x = c.x;
    r.y = c.y;
    r.s.x = 100;
    r.s.y = 50;
    XServer_updateposition(r.s, r.mirror(), SmoothingSettings{9, kFrameUs}, 0);
    ASSERT_TRUE(r.x.is_number());
    EXPECT_NEAR(r.x.number(), c.expected.x, 1e-9);
    EXPECT_NEAR(r.y.number(), c.expected.y, 1e-9);
  }
}

TEST(UpdateCoords, SnapsOnlyBeyondOneHundredUnits) {
  struct Case {
    double target_x;
    bool snaps;
  } cases[] = {{100, false}, {100.5, true}, {-101, true}};
  for (const Case& c : cases) {
    Record r;
    r.s.x = c.target_x;
    r.s.speed = 3;
    r.s.direction = 45;
    XServer_updatecoords(r.s, r.mirror(), SmoothingSettings{}, 0);
    EXPECT_EQ(r.shown().x, c.snaps ? c.target_x : 0) << c.target_x;
    EXPECT_EQ(r.speed.number(), c.snaps ? 3 : 0) << c.target_x;
    EXPECT_EQ(r.direction.number(), c.snaps ? 45 : 0) << c.target_x;
    EXPECT_EQ(r.s.last_x, 0);  // the shown position before the snap
    if (c.snaps) {
      EXPECT_EQ(r.s.smooth_speed, 0) << c.target_x;
    }
  }
}

TEST(UpdateCoords, StartsTheWindowAndRecordsTheMovement) {
  Record r;
  r.x = 10;
  r.y = 0;
  r.s.x = 40;
  r.s.speed = 4;
  r.s.direction = 10;
  r.s.last_direction = 350;
  r.s.delay = 0;
  XServer_updatecoords(r.s, r.mirror(), SmoothingSettings{9, 20000}, 3000000);
  EXPECT_EQ(r.s.tick_start, 3000);
  EXPECT_EQ(r.s.tick_end, 3020);
  EXPECT_EQ(r.s.last_x, 10);
  EXPECT_EQ(r.s.last_speed, 4);
  EXPECT_DOUBLE_EQ(r.s.smooth_speed, 30.0 / 20);  // units per ms
  EXPECT_EQ(r.s.sharp_turn, 1);                   // 350 to 10 is not wrapped
  EXPECT_EQ(r.s.last_direction, 10);
  EXPECT_EQ(r.shown().x, 10);  // no snap within 100 units
}

TEST(UpdateCoords, SpeedUpWhenFallingBehind) {
  // The shown position lost ground since the last target: it catches up at
  // the received speed times the lost fraction.
  Record r;
  r.x = 0;
  r.s.last_xto = 10;  // previous target, 10 from the new one
  r.s.x = 20;         // new target, 20 from the shown position
  r.s.speed = 4;
  r.s.delay = 2;
  XServer_updatecoords(r.s, r.mirror(), SmoothingSettings{}, 0);
  EXPECT_DOUBLE_EQ(r.s.speed_up, 4 * 1.0);  // progress = 1 - 20 / 10 = -1
  EXPECT_EQ(r.s.delay, 0);
}

TEST(ReceivePosition, SpeedCorrectionComesOnlyWithCompact4D) {
  struct Case {
    PositionKind kind;
    double delay, target_x, correction;
  } cases[] = {
      {PositionKind::kCompact4D, 3, 6, 2},    // gap 6 over 3 steps
      {PositionKind::kCompact4D, 0, 6, 0},    // arrived in the same step
      {PositionKind::kCompact4D, 2, 500, 0},  // a gap that snaps needs no catching up
      {PositionKind::kFull, 3, 6, 7},         // message 4 keeps the old value
      {PositionKind::kInstance, 3, 6, 7},
  };
  for (const Case& c : cases) {
    Record r;
    r.s.x = 1;
    r.s.y = 2;
    r.s.delay = c.delay;
    r.s.speed_correction = 7;
    receive_position(r.s, r.mirror(), Position4D{c.target_x, 0, 4, 0}, c.kind, SmoothingSettings{}, 0);
    EXPECT_DOUBLE_EQ(r.s.speed_correction, c.correction) << c.target_x;
    EXPECT_EQ(r.s.last_xto, 1);
    EXPECT_EQ(r.s.last_yto, 2);
    EXPECT_EQ(r.s.x, c.target_x);
    EXPECT_EQ(r.s.speed, 4);
  }
}

TEST(SmoothingSettings, WindowLevels) {
  struct Case {
    double level, window;
  } cases[] = {{0, 33333.333333333336},
               {1, 66666.66666666667},
               {2, 50000},
               {3, 200000},
               {4, 1000000},
               {5, 1234},
               {0.5, 1234},
               {-1, 1234}};
  for (const Case& c : cases) {
    SmoothingSettings s{9, 1234};
    set_smoothing_window_level(s, c.level);
    EXPECT_EQ(s.window_us, c.window) << c.level;
  }
  SmoothingSettings s;
  EXPECT_EQ(s.mode, 9);
  EXPECT_DOUBLE_EQ(s.window_us, 1000000.0 / 60);
  set_smoothing_mode(s, 42);
  EXPECT_EQ(s.mode, 42);
}

// A player walks right, its positions arriving every step, then they stop
// arriving. In every mode the shown position must come to rest near the last
// known position instead of running on. A slow walker takes the other
// branches of the window-based modes.
class ComesToRest : public testing::TestWithParam<std::tuple<int, double>> {};

TEST_P(ComesToRest, AfterPositionsStopArriving) {
  const auto [mode, speed] = GetParam();
  const SmoothingSettings settings{mode, static_cast<double>(kFrameUs)};
  Record r;
  r.x = 0;
  r.y = 30;  // start off the line of movement
  int64_t now = 0;
  for (int k = 1; k <= 10; ++k) {
    receive_position(r.s, r.mirror(), Position4D{speed * k, 0, speed, 0}, PositionKind::kCompact4D, settings,
                     now);
    XServer_updateposition(r.s, r.mirror(), settings, now);
    now += kFrameUs;
  }
  const Point last_known{speed * 10, 0};
  Point before{};
  for (int i = 0; i < 600; ++i) {
    before = r.shown();
    XServer_updateposition(r.s, r.mirror(), settings, now);
    now += kFrameUs;
  }
  const Point rest = r.shown();
  EXPECT_LT(point_distance(before, rest), 1e-6) << "still moving";
  // Modes 4 and 6 hold a place within the snap distance (unchanged, or ahead
  // by the gap at arrival); every other mode settles on the target.
  const bool holds = mode == 4 || mode == 6 || mode > 10;
  EXPECT_LE(point_distance(rest, last_known), holds ? 100.0 : 0.01) << "rest at " << rest.x << ", " << rest.y;
}

INSTANTIATE_TEST_SUITE_P(AllModes, ComesToRest,
                         testing::Combine(testing::Range(0, 12), testing::Values(1.0, 4.0)),
                         [](const auto& info) {
                           return "mode" + std::to_string(std::get<0>(info.param)) + "_speed" +
                                  std::to_string(static_cast<int>(std::get<1>(info.param)));
                         });

}  // namespace
