// The own position's sending rule: which steps send, what the mask gathers.
#include "client/sync/own_position.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kiv::sync;

// Sets the four fields as the simple-mode copy does and runs the sending rule
// once; returns the id sent, or 0.
int step(OwnPosition& own, double x, double y, double speed, double direction, plat::Buffer* out = nullptr) {
  set_own_position_field(own, "x", x);
  set_own_position_field(own, "y", y);
  set_own_position_field(own, "speed", speed);
  set_own_position_field(own, "direction", direction);
  plat::Buffer body;
  int id = own_position_step(own, body);
  if (out) *out = body;
  return id;
}

TEST(OwnPosition, SetMarksOnlyChangedFields) {
  OwnPosition own;
  own.changed = 0;
  EXPECT_TRUE(set_own_position_field(own, "x", 0));
  EXPECT_EQ(own.changed, 0);  // the value it already has
  EXPECT_TRUE(set_own_position_field(own, "direction", 90));
  EXPECT_TRUE(set_own_position_field(own, "y", 4));
  EXPECT_EQ(own.changed, kChangedDirection | kChangedY);
  EXPECT_EQ(own.direction, 90);
  EXPECT_FALSE(set_own_position_field(own, "room", 3));
  EXPECT_FALSE(set_own_position_field(own, "X", 3));
  EXPECT_EQ(own.changed, kChangedDirection | kChangedY);
}

TEST(OwnPosition, StraightMovementSkipsThreeStepsThenSends) {
  OwnPosition own;
  std::vector<int> sent;
  for (int k = 1; k <= 9; ++k) sent.push_back(step(own, 4.0 * k, 0, 4, 0) != 0);
  EXPECT_EQ(sent, (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(OwnPosition, FirstSendCarriesAllBitsThenOnlyGatheredOnes) {
  OwnPosition own;
  plat::Buffer body;
  // Start: mask 15, so the whole position goes out at once.
  EXPECT_EQ(step(own, 100, 200, 4, 90, &body), kCompact4DBase + 54);
  EXPECT_EQ(own.changed, 0);
  EXPECT_EQ(own.current_skip, 3);
  EXPECT_EQ(own.prev_x, 100);
  EXPECT_EQ(own.prev_speed, 4);
  // Moving up (direction 90) at 4 per step is predicted: skipped, bit kept.
  EXPECT_EQ(step(own, 100, 196, 4, 90), 0);
  EXPECT_EQ(own.changed, kChangedY);
  EXPECT_EQ(own.current_skip, 2);
  // Turning off the predicted line: the gathered bits go out together.
  EXPECT_EQ(step(own, 104, 192, 4, 45, &body), kCompact4DBase + 54);
  EXPECT_EQ(own.prev_x, 104);
  EXPECT_EQ(own.prev_y, 192);
  EXPECT_EQ(own.prev_direction, 45);
  EXPECT_EQ(own.current_skip, 3);
}

TEST(OwnPosition, PreviousValuesChangeOnlyForSentFields) {
  OwnPosition own;
  own.changed = 0;
  set_own_position_field(own, "x", 50);
  plat::Buffer body;
  EXPECT_EQ(own_position_step(own, body), kCompact4DBase + 16);
  EXPECT_EQ(own.prev_x, 50);
  own.y = 70;  // stored without its bit: not sent, not recorded
  set_own_position_field(own, "x", 60);
  own.current_skip = 0;
  own_position_step(own, body);
  EXPECT_EQ(own.prev_x, 60);
  EXPECT_EQ(own.prev_y, 0);
}

TEST(OwnPosition, NeverSkipsWhenStillOrWithoutSkips) {
  struct Case {
    int max_skip;
    double speed;
  } cases[] = {{3, 0}, {0, 4}, {-2, 4}};
  for (const Case& c : cases) {
    OwnPosition own;
    own.max_skip = c.max_skip;
    int sends = 0;
    // Each step changes the direction bit, and the position stays predictable.
    for (int k = 0; k < 6; ++k) sends += step(own, 10 + c.speed * k, 10, c.speed, k % 2 ? 0 : 360) != 0;
    EXPECT_EQ(sends, 6) << "max_skip " << c.max_skip << " speed " << c.speed;
  }
}

TEST(OwnPosition, NothingChangedSendsNothing) {
  OwnPosition own;
  own.changed = 0;
  plat::Buffer body;
  EXPECT_EQ(own_position_step(own, body), 0);
  EXPECT_EQ(body.tell(), 0u);
}

}  // namespace
