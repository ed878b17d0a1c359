/*
 * Checks the byte buffer that typed values are written to and read from through one shared cursor.
 * Writes move the cursor and grow the storage, so a test seeks back to 0 before it reads. A read
 * that does not fit returns an empty value and sets a failed flag, which stays set until it is
 * cleared.
 */
#include "platform/buffer.h"

#include <gtest/gtest.h>

#include <cmath>

using plat::Buffer;

TEST(Buffer, TypedRoundTripIsLittleEndian) {
  Buffer b(4);
  b.write_u8(300);  // keeps the low bits: 44
  b.write_s8(-2);
  b.write_u16(0x1234);
  b.write_s16(-2);
  b.write_u32(0xA1B2C3D4);
  b.write_s32(-5);
  b.write_f32(1.5f);
  b.write_f64(2.13);
  b.write_string("hi");
  // The last 3 is "hi" plus its zero terminator; the sum is 29 bytes, well past the initial 4.
  EXPECT_EQ(b.tell(), 1u + 1 + 2 + 2 + 4 + 4 + 4 + 8 + 3);
  // The two single bytes fill offsets 0 and 1, so the first 16-bit value starts at 2, low byte
  // first.
  EXPECT_EQ(b.data()[2], 0x34);
  EXPECT_EQ(b.data()[3], 0x12);
  b.seek(0);
  EXPECT_EQ(b.read_u8(), 44);
  EXPECT_EQ(b.read_s8(), -2);
  EXPECT_EQ(b.read_u16(), 0x1234);
  EXPECT_EQ(b.read_s16(), -2);
  EXPECT_EQ(b.read_u32(), 0xA1B2C3D4u);
  EXPECT_EQ(b.read_s32(), -5);
  EXPECT_EQ(b.read_f32(), 1.5f);
  EXPECT_EQ(b.read_f64(), 2.13);
  EXPECT_EQ(b.read_string(), "hi");
  EXPECT_FALSE(b.failed());
}

TEST(Buffer, ReadsPastTheEndFailVisibly) {
  Buffer b;
  b.write_u8(7);
  b.seek(0);
  EXPECT_EQ(b.read_u32(), 0u);
  EXPECT_TRUE(b.failed());
  EXPECT_EQ(b.tell(), 0u);  // a failed read does not move
  b.clear_failed();
  EXPECT_EQ(b.read_u8(), 7);
  EXPECT_FALSE(b.failed());
}

TEST(Buffer, StringWithoutTerminatorAndReadLimit) {
  Buffer b;
  b.write_bytes("abc", 3);
  b.write_u8(0);
  b.write_u8(9);
  b.seek(0);
  b.set_read_limit(3);  // the zero lies beyond the limit
  EXPECT_EQ(b.read_string(), "");
  EXPECT_TRUE(b.failed());
  b.clear_failed();
  b.clear_read_limit();
  EXPECT_EQ(b.read_string(), "abc");
  b.set_read_limit(4);
  // The string and its zero moved the cursor to 4, which is now the limit, so the 9 stored there
  // cannot be read.
  EXPECT_EQ(b.read_u8(), 0);
  EXPECT_TRUE(b.failed());
}

TEST(Buffer, ResizeSeekAndCopy) {
  Buffer a;
  a.write_bytes("hello", 5);
  Buffer b(2);
  // Copies "ell" from offset 1 to offset 1, which grows the target from 2 to 1 + 3 = 4 bytes.
  b.copy_from(a, 1, 3, 1);
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b.data()[1], 'e');
  EXPECT_EQ(b.data()[3], 'l');
  b.copy_from(a, 10, 3, 0);  // out of range: nothing
  EXPECT_EQ(b.size(), 4u);
  a.resize(2);
  // Shrinking pulls the cursor back from 5 to the new end; a seek beyond the end stops there as
  // well.
  EXPECT_EQ(a.tell(), 2u);
  a.seek(99);
  EXPECT_EQ(a.tell(), 2u);
}
