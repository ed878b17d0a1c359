// Exact bytes of the position forms, their boundaries, and the reader's
// handling of every form and of short frames.
#include "client/sync/position_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace kiv::sync;
using Bytes = std::vector<uint8_t>;

// The bytes up to the current position, so this must be called right after writing, before any
// seek.
Bytes written(const plat::Buffer& b) { return Bytes(b.data(), b.data() + b.tell()); }

// Rewound for reading; size() then serves the readers as the end of the frame.
plat::Buffer buffer_of(const Bytes& bytes) {
  plat::Buffer b;
  b.write_bytes(bytes.data(), bytes.size());
  b.seek(0);
  return b;
}

// The whole frame as the client writes it: FrameLength (2L below 128), id, body.
Bytes own_frame(int mask, double x, double y, double speed, double direction) {
  // The body is written first because the other bytes depend on it: the length counts the id and
  // the body, and the id is the base plus the returned form. Three body bytes give 2 * (3 + 1) =
  // 8.
  plat::Buffer body;
  int m = XServer_write4d(body, mask, x, y, speed, direction);
  Bytes frame{static_cast<uint8_t>(2 * (body.tell() + 1)), static_cast<uint8_t>(kCompact4DBase + m)};
  Bytes fields = written(body);
  frame.insert(frame.end(), fields.begin(), fields.end());
  return frame;
}

struct WriteCase {
  int mask;
  double x, y, speed, direction;
  // The returned form. Its low two bits choose the motion field: 0 a direction byte or nothing, 1
  // a speed byte, 2 a nibble and 3 a Motion12. The rest is the position form, so 54 is position
  // form 52 with a nibble.
  int m;
  Bytes body;
};

// Uses EXPECT, so one wrong case does not hide the later ones.
void expect_writes(const WriteCase& c) {
  plat::Buffer body;
  EXPECT_EQ(XServer_write4d(body, c.mask, c.x, c.y, c.speed, c.direction), c.m)
      << "mask " << c.mask << " x " << c.x << " y " << c.y << " speed " << c.speed << " dir " << c.direction;
  EXPECT_EQ(written(body), c.body) << "mask " << c.mask << " x " << c.x << " y " << c.y;
}

// For 1000 and 2000 the pack is 0x7D0 above 0x3E8, giving 7D 03 E8. For speed 3.2 and direction
// 45.3 the Motion12 holds 3.2 * 80 + 2048 = 0x900 above 45.3 * 11, rounded to 498 = 0x1F2, giving
// 90 01 F2. The speed byte for 2.5 is 2.5 * 8 + 128 = 0x94.
TEST(Compact4D, WorkedExampleFrames) {
  struct Case {
    int mask;
    double x, y, speed, direction;
    Bytes frame;
  } cases[] = {
      {15, 100, 200, 4, 90, {0x08, 0xF4, 0x64, 0xC8, 0x4C}},
      {3, 300, 400, 0, 0, {0x06, 0xF6, 0x96, 0xC8}},
      {3, 1000, 2000, 0, 0, {0x08, 0xEE, 0x7D, 0x03, 0xE8}},
      {1, 5000, 60, 0, 0, {0x06, 0xCE, 0x88, 0x13}},
      {2, 50, 100, 0, 0, {0x04, 0xCA, 0x32}},
      {12, 50, 60, 3.2, 45.3, {0x08, 0xC1, 0x90, 0x01, 0xF2}},
      {4, 50, 60, 2.5, 0, {0x04, 0xBF, 0x94}},
      {15, 0, 0, 0, 0, {0x04, 0xFC, 0x08}},
  };
  for (const Case& c : cases) EXPECT_EQ(own_frame(c.mask, c.x, c.y, c.speed, c.direction), c.frame) << c.x;
}

// Each range is tried on both sides of its edge. 255 still fits a byte, and 256 needs the half
// byte, which holds even values only; the odd 257 therefore moves the pair to the three-byte pack.
// From 4096 on the pack is too small and u16 takes over. A negative x sends both coordinates as
// s32, even though y is 5.
TEST(Compact4D, PositionFormBoundaries) {
  const WriteCase cases[] = {
      {0, 0, 0, 0, 0, 60, {}},  // (0, 0) whatever the mask
      {1, 0, 0, 0, 0, 60, {}},
      {3, 255, 255, 0, 0, 52, {0xFF, 0xFF}},
      {3, 256, 256, 0, 0, 56, {0x80, 0x80}},
      {3, 510, 510, 0, 0, 56, {0xFF, 0xFF}},
      {3, 257, 256, 0, 0, 48, {0x10, 0x01, 0x01}},
      {3, 4095, 4095, 0, 0, 48, {0xFF, 0xFF, 0xFF}},
      {3, 4096, 0, 0, 0, 20, {0x00, 0x10, 0x00, 0x00}},
      {3, -1, 5, 0, 0, 40, {0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x00, 0x00}},
      {1, -1, 5, 0, 0, 32, {0xFF, 0xFF, 0xFF, 0xFF}},
      {1, 65535, 5, 0, 0, 16, {0xFF, 0xFF}},
      {2, 5, 508, 0, 0, 12, {0xFE}},
      {2, 5, 510, 0, 0, 4, {0xFE, 0x01}},  // strictly below 510 for the half byte
      {2, 5, 7, 0, 0, 4, {0x07, 0x00}},
      {2, 5, 65536, 0, 0, 8, {0x00, 0x00, 0x01, 0x00}},
  };
  for (const WriteCase& c : cases) expect_writes(c);
}

// The mask says what changed, but the form may carry more. With only the direction bit set, a
// nibble or a Motion12 also brings the current speed. With only the speed bit set, a speed of 16
// no longer fits the byte, whose top is 15.875, so the Motion12 brings the direction too.
TEST(Compact4D, DirectionAndSpeedForms) {
  const WriteCase cases[] = {
      {12, 0, 0, 7, 90, 62, {0x4F}},                // nibble
      {12, 0, 0, -8, -22.5, 62, {0xF0}},            // negative multiple wraps to 337.5
      {12, 0, 0, 3, 360, 62, {0x0B}},               // 360 counts as a multiple
      {12, 0, 0, 7.5, 90, 63, {0xA5, 0x83, 0xDE}},  // speed above 7: Motion12
      {12, 0, 0, 8, 90, 63, {0xA8, 0x03, 0xDE}},
      {8, 0, 0, 10, 180, 63, {0xB2, 0x07, 0xBC}},  // only the direction, speed 10
      {8, 0, 0, 10, 90, 63, {0xB2, 0x03, 0xDE}},
      {8, 0, 0, 2, 90, 62, {0x4A}},      // only the direction: current speed in the nibble
      {4, 0, 0, 15.875, 0, 61, {0xFF}},  // speed byte
      {4, 0, 0, -16, 0, 61, {0x00}},
      {4, 0, 0, 16, 90, 63, {0xD0, 0x03, 0xDE}},  // too fast for the byte: Motion12
      {0, 0, 0, 5, 5, 60, {}},
  };
  for (const WriteCase& c : cases) expect_writes(c);
}

TEST(Compact4D, FractionalSpeedIsNotCutToANibble) {
  // A whole speed goes in the nibble; 3.2 keeps its fraction in a Motion12.
  plat::Buffer body;
  // The low two bits of the form are 3 for a Motion12. Direction 90 alone would fit the nibble, so
  // it is the fraction of the speed that decides here.
  EXPECT_EQ(XServer_write4d(body, 12, 0, 0, 3.2, 90) & 3, 3);
  body.seek(0);
  Motion mo = read_motion12(body);
  // The tolerances are half a step of each field: speed is stored in steps of 1/80 and direction
  // in steps of 1/11.
  EXPECT_NEAR(mo.speed, 3.2, 1.0 / 160);
  EXPECT_NEAR(mo.direction, 90, 1.0 / 22);
}

TEST(Compact4D, FractionalCoordinatesAreRoundedBeforePacking) {
  struct Case {
    int mask;
    double x, y;
    double read_x, read_y;
  } cases[] = {
      {3, 1000, 2000.5, 1000, 2001},  // a fractional y must not spill into x
      {3, 1000.4, 1999.6, 1000, 2000},
      {3, 255.6, 10, 256, 10},  // rounds before the range test: no byte overflow
      {3, 0.4, -0.4, 0, 0},
      {1, 65535.4, 9, 65535, 9},
      {2, 9, 509.6, 9, 510},
      {3, 1e12, -1e12, 2147483647, -2147483648.0},  // held within s32
      {3, NAN, 7, 0, 7},
  };
  for (const Case& c : cases) {
    plat::Buffer body;
    int m = XServer_write4d(body, c.mask, c.x, c.y, 0, 0);
    plat::Buffer in = buffer_of(written(body));
    // The start value 9 is what the unsent coordinate must still hold in the rows with mask 1 or
    // 2.
    Position4D pos{9, 9, 0, 0};
    ASSERT_TRUE(read_compact4d(in, in.size(), m, pos));
    EXPECT_EQ(pos.x, c.read_x) << c.x << ", " << c.y;
    EXPECT_EQ(pos.y, c.read_y) << c.x << ", " << c.y;
  }
}

TEST(Compact4D, ReadsBackWhatWasWritten) {
  struct Case {
    int mask;
    double x, y, speed, direction;
    double tolerance;  // of the direction field
  } cases[] = {
      {15, 100, 200, 4, 90, 0},
      {15, 3000, 17, -2.25, 45.3, 1.0 / 22},
      {15, 70000, -3, 25.5, 359.9, 1.0 / 22},
      {8, 10, 10, 1.5, 200.3, 0.71},  // the direction byte, same scale both ways
      {8, 10, 10, 1.5, 359.5, 0.71},
      {4, 10, 10, -3.125, 33, 0},
  };
  for (const Case& c : cases) {
    plat::Buffer body;
    int m = XServer_write4d(body, c.mask, c.x, c.y, c.speed, c.direction);
    plat::Buffer in = buffer_of(written(body));
    // The reader starts from the true values, since a field whose bit is clear need not be in the
    // body.
    Position4D pos{c.x, c.y, c.speed, c.direction};
    // The sent coordinates are spoiled first, so they can only come out right if they are read
    // from the body.
    if (c.mask & kChangedX) pos.x = -7;
    if (c.mask & kChangedY) pos.y = -7;
    ASSERT_TRUE(read_compact4d(in, in.size(), m, pos)) << c.x;
    EXPECT_EQ(pos.x, c.x);
    EXPECT_EQ(pos.y, c.y);
    EXPECT_NEAR(pos.speed, c.speed, 1.0 / 160) << c.x;
    // The difference is taken the short way round the circle. 359.5 rounds up to a full turn in
    // the direction byte and reads back as 0, which is 0.5 off and not 359.5.
    double diff = std::fabs(std::remainder(pos.direction - c.direction, 360.0));
    EXPECT_LE(diff, c.tolerance + 1e-9) << c.direction << " read " << pos.direction;
    // Nothing may be left over, or writer and reader would disagree about the length of the form.
    EXPECT_EQ(in.tell(), in.size());
  }
}

TEST(Compact4D, ReaderDecodesEveryForm) {
  // Fields that the form does not carry must keep their start values, which are all different so
  // that a mix-up shows. A missing direction or speed byte is accepted and leaves the field alone,
  // unlike a Motion12 cut short, which the next test expects to be refused.
  struct Case {
    int m;
    Bytes body;
    Position4D expected;  // starting from {1, 2, 3, 4}
  } cases[] = {
      {54, {0x64, 0xC8, 0x4C}, {100, 200, 4, 90}},
      {48, {0x7D, 0x03, 0xE8}, {1000, 2000, 3, 4}},
      {56, {0x96, 0xC8}, {300, 400, 3, 4}},
      {60, {}, {0, 0, 3, 4}},
      {16, {0x88, 0x13}, {5000, 2, 3, 4}},
      {40, {0xFE, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00}, {-2, 2, 3, 4}},
      {12, {0x32}, {1, 100, 3, 4}},
      {3, {0x90, 0x01, 0xF2}, {1, 2, 3.2, 498.0 / 11}},
      {1, {0x94}, {1, 2, 2.5, 4}},
      {0, {0x40}, {1, 2, 3, 90}},  // direction byte: 64 steps of 360 / 256
      {0, {}, {1, 2, 3, 4}},       // form 0 without a byte changes neither
      {1, {}, {1, 2, 3, 4}},       // no bytes left: the field is not read
  };
  for (const Case& c : cases) {
    plat::Buffer in = buffer_of(c.body);
    Position4D pos{1, 2, 3, 4};
    ASSERT_TRUE(read_compact4d(in, in.size(), c.m, pos)) << c.m;
    EXPECT_DOUBLE_EQ(pos.x, c.expected.x) << c.m;
    EXPECT_DOUBLE_EQ(pos.y, c.expected.y) << c.m;
    EXPECT_DOUBLE_EQ(pos.speed, c.expected.speed) << c.m;
    EXPECT_DOUBLE_EQ(pos.direction, c.expected.direction) << c.m;
  }
}

// The position must be stored only once the whole body is known to fit. With form 55, x and y are
// complete and only the Motion12 is short, yet neither coordinate may change.
TEST(Compact4D, ShortFrameIsRefusedWithoutEffect) {
  struct Case {
    int m;
    Bytes body;
    size_t frame_end;
  } cases[] = {
      {40, {0x01, 0x00, 0x00, 0x00, 0x02, 0x00}, 6},  // s32 y cut short
      {48, {0x7D, 0x03}, 2},
      {55, {0x64, 0xC8, 0x90, 0x01}, 4},  // Motion12 cut short
      {52, {0x64, 0xC8, 0x4C}, 1},        // the frame ends before the buffer does
  };
  for (const Case& c : cases) {
    plat::Buffer in = buffer_of(c.body);
    Position4D pos{1, 2, 3, 4};
    // frame_end is passed apart from the buffer's size because a frame can end before the buffered
    // bytes do; bytes beyond it must not be used.
    EXPECT_FALSE(read_compact4d(in, c.frame_end, c.m, pos)) << c.m;
    EXPECT_EQ(pos.x, 1);
    EXPECT_EQ(pos.y, 2);
    EXPECT_EQ(pos.speed, 3);
    EXPECT_EQ(pos.direction, 4);
    // The read position also stays at the start after a refusal.
    EXPECT_EQ(in.tell(), 0u);
  }
}

TEST(Motion12, FieldsStayInTheirBits) {
  struct Case {
    double direction, speed;
    // The speed field has 12 bits, in steps of 1/80 around 2048, and so runs from -25.6 (0) to
    // 25.5875 (4095). The direction is stored times 11: 400 becomes 40, then 440. Without the
    // modulo, 720 * 11 = 7920 would overflow its 12 bits into the speed.
    double read_direction, read_speed;
  } cases[] = {
      {45.3, 3.2, 498.0 / 11, 3.2},
      {400, 1, 440.0 / 11, 1},  // directions are taken modulo 360
      {-90, 1, 270, 1},
      {720, 1, 0, 1},
      {90, 30, 90, 25.5875},  // speeds are held within the field
      {90, -30, 90, -25.6},
      {NAN, NAN, 0, 0},
  };
  for (const Case& c : cases) {
    plat::Buffer b;
    write_motion12(b, c.direction, c.speed);
    // The size is the same for every input, NaN included.
    ASSERT_EQ(b.tell(), 3u);
    b.seek(0);
    Motion mo = read_motion12(b);
    EXPECT_NEAR(mo.direction, c.read_direction, 1e-9) << c.direction << ", " << c.speed;
    EXPECT_NEAR(mo.speed, c.read_speed, 1e-9) << c.direction << ", " << c.speed;
  }
}

// The high four bits hold the direction in steps of 22.5 and the low four the speed plus 8. So 90
// and 4 give 4 and 12, or 0x4C, while 337.5 and -8 give 15 and 0, or 0xF0. 360 is step 16 and
// wraps to 0.
TEST(MotionNibble, PacksSixteenDirectionsAndSmallSpeeds) {
  EXPECT_EQ(motion_nibble_pack(90, 4), 0x4C);
  EXPECT_EQ(motion_nibble_pack(0, 0), 0x08);
  EXPECT_EQ(motion_nibble_pack(337.5, -8), 0xF0);
  EXPECT_EQ(motion_nibble_pack(360, 7), 0x0F);
  EXPECT_EQ(motion_nibble_pack(-22.5, 7), 0xFF);
  EXPECT_EQ(motion_nibble_pack(0, 12), 0x0F);  // held at 7, not wrapped into the direction
  Motion mo = motion_nibble_unpack(0xF0);
  EXPECT_EQ(mo.direction, 337.5);
  EXPECT_EQ(mo.speed, -8);
}

TEST(Instance4D, BodyOfMessage62) {
  plat::Buffer body;
  // The widths do not shrink with the values: a u16 object, two s32 coordinates and a Motion12,
  // although 100 would fit a byte and speed 4 at direction 90 a nibble. The x of 100.4 is rounded
  // to 100 first.
  write_instance4d(body, 5, 100.4, -2, 4, 90);
  EXPECT_EQ(written(body),
            (Bytes{0x05, 0x00, 0x64, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x94, 0x03, 0xDE}));
}

}  // namespace
