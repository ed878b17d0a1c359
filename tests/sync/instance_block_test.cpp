// The InstanceSyncBlock header: the position form, object width, motion form
// and count chosen for each case, byte for byte, and the reader's values.
#include "client/sync/instance_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace kiv::sync {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(InstanceBlock, FormsByteForByte) {
  struct Case {
    const char* name;
    double object, x, y, direction, speed;
    int count;
    // The first byte holds the choices. Its upper four bits give the position form, 0x08 a wide
    // object index and 0x04 a Motion12 in place of the nibble. The low two bits hold a count of 0
    // or 2 directly, while 3 means that a count byte follows. In the pack, 600 (0x258) above 4095
    // (0xFFF) gives 25 8F FF.
    Bytes bytes;
    // What the reader returns: whole numbers, so 1000.6 comes back as 1001.
    double read_x, read_y;
  };
  // Motion byte 0x08: direction 0, speed 0 as a MotionNibble.
  const std::vector<Case> cases = {
      {"origin", 1, 0, 0, 0, 0, 0, {0xC0, 1, 0x08}, 0, 0},
      {"x = y: one u16", 1, 100, 100, 0, 0, 0, {0xD0, 1, 0x64, 0x00, 0x08}, 100, 100},
      {"three-byte pack", 1, 4095, 600, 0, 0, 0, {0xE0, 1, 0x25, 0x8F, 0xFF, 0x08}, 4095, 600},
      {"x past the pack: two u16", 1, 4096, 600, 0, 0, 0, {0xA0, 1, 0x00, 0x10, 0x58, 0x02, 0x08}, 4096, 600},
      {"even y rules the pack out", 1, 4095, 300, 0, 0, 0, {0x90, 1, 0xFF, 0x0F, 0x96, 0x08}, 4095, 300},
      {"half byte x, byte y", 1, 300, 20, 0, 0, 0, {0x40, 1, 0x96, 0x14, 0x08}, 300, 20},
      {"negative x: two s32",
       1,
       -5,
       10,
       0,
       0,
       0,
       {0xF0, 1, 0xFB, 0xFF, 0xFF, 0xFF, 0x0A, 0, 0, 0, 0x08},
       -5,
       10},
      {"y past u16: s32 y", 1, 10, 70000, 0, 0, 0, {0x30, 1, 0x0A, 0x70, 0x11, 0x01, 0x00, 0x08}, 10, 70000},
      {"pack rounds both coordinates",
       1,
       1000.6,
       2000.4,
       0,
       0,
       0,
       {0xE0, 1, 0x7D, 0x03, 0xE9, 0x08},
       1001,
       2000},
      {"u16 x rounds", 1, 300.6, 20.4, 0, 0, 0, {0x80, 1, 0x2D, 0x01, 0x14, 0x08}, 301, 20},
      {"wide object index", 256, 0, 0, 0, 0, 0, {0xC8, 0x00, 0x01, 0x00, 0x00, 0x08}, 0, 0},
      {"direction 90.2 is a nibble", 1, 0, 0, 90.2, 3, 0, {0xC0, 1, 0x4B}, 0, 0},
      {"direction 91 is a Motion12", 1, 0, 0, 91, 3, 0, {0xC4, 1, 0x8F, 0x03, 0xE9}, 0, 0},
      {"a half speed is a Motion12", 1, 0, 0, 90, 2.5, 0, {0xC4, 1, 0x8C, 0x83, 0xDE}, 0, 0},
      {"two variables: no count byte", 1, 0, 0, 0, 0, 2, {0xC2, 1, 0x08}, 0, 0},
      {"three variables: count byte", 1, 0, 0, 0, 0, 3, {0xC3, 1, 0x08, 0x03}, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    plat::Buffer b;
    const int flags = write_instance_block(b, k.object, k.x, k.y, k.direction, k.speed, k.count);
    EXPECT_EQ(Bytes(b.data(), b.data() + b.tell()), k.bytes);
    // The writer also returns the flag byte it wrote.
    EXPECT_EQ(flags, k.bytes[0]);
    b.seek(0);
    // The limit ends exactly at the expected bytes, so a reader that wants one more fails, and the
    // position check below catches one that stops early.
    b.set_read_limit(k.bytes.size());
    const InstanceBlockHeader h = read_instance_block(b);
    ASSERT_FALSE(b.failed());
    EXPECT_EQ(b.tell(), k.bytes.size());
    EXPECT_EQ(h.object_index, k.object);
    EXPECT_EQ(h.x, k.read_x);
    EXPECT_EQ(h.y, k.read_y);
    EXPECT_EQ(h.count, k.count);
  }
}

TEST(InstanceBlock, ShortHeadersFail) {
  const Bytes full = {0xE0, 1, 0x25, 0x8F, 0xFF, 0x08};
  // Each n cuts the six-byte header at another place, from nothing at all to just before the
  // motion byte.
  for (size_t n = 0; n < full.size(); ++n) {
    plat::Buffer b;
    // The buffer holds the whole header, so only the read limit makes it short.
    b.write_bytes(full.data(), full.size());
    b.seek(0);
    b.set_read_limit(n);
    read_instance_block(b);
    EXPECT_TRUE(b.failed()) << n;
    // A failed read must not have moved past the limit.
    EXPECT_LE(b.tell(), n);
  }
}

}  // namespace
}  // namespace kiv::sync
