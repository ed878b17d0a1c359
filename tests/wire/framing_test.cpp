/*
 * Checks the frame format in both directions: the variable-length prefix, ordinary frames, frames
 * with a u16 length and the connection request. A prefix carries L, the size of id and payload
 * together, in groups of 7 bits with the lowest first; each group is shifted left by one and a set
 * low bit announces another byte. The client and service forms part ways at the fourth byte, so
 * writing and reading must name the same writer. Frames are appended at the stream's position,
 * behind what is already queued.
 */
#include "client/wire/framing.h"

#include <gtest/gtest.h>

#include <cstring>

#include "wire_bytes.h"

namespace {

using wire::Writer;
using wire_test::Bytes;
using wire_test::written;

struct LengthCase {
  size_t length;
  Bytes bytes;
};

// The documented client-written examples; below 2^21 the service form is the same.
const LengthCase kLengths[] = {
    {5, {0x0A}},
    {127, {0xFE}},
    {128, {0x01, 0x02}},
    {200, {0x91, 0x02}},
    {16383, {0xFF, 0xFE}},
    {16384, {0x01, 0x01, 0x02}},
    {20000, {0x41, 0x39, 0x02}},
    {20001, {0x43, 0x39, 0x02}},
    {2097151, {0xFF, 0xFF, 0xFE}},
    {2097152, {0x01, 0x01, 0x01, 0x02}},
};

TEST(FrameLength, WorkedExamplesBothWays) {
  for (const LengthCase& c : kLengths) {
    for (Writer w : {Writer::kClient, Writer::kService}) {
      // From 2^21 on a fourth byte is needed, and the service would write 0x01 there where the
      // table holds the client's 0x02.
      if (w == Writer::kService && c.length >= 2097152) continue;
      plat::Buffer b;
      ASSERT_TRUE(wire::write_frame_length(b, c.length, w));
      EXPECT_EQ(written(b), c.bytes) << "L=" << c.length;
      wire::FrameHeader h;
      ASSERT_TRUE(wire::read_frame_length(c.bytes.data(), c.bytes.size(), w, h));
      EXPECT_EQ(h.length, c.length);
      EXPECT_EQ(h.prefix, c.bytes.size());
      EXPECT_EQ(wire::frame_length_size(c.length), c.bytes.size());
    }
  }
}

TEST(FrameLength, ServiceFourthByteIsTakenWhole) {
  const Bytes bytes = {0x81, 0x1B, 0x6F, 0x01};
  wire::FrameHeader h;
  ASSERT_TRUE(wire::read_frame_length(bytes.data(), bytes.size(), Writer::kService, h));
  // The three low groups of 3000000 are 64, 13 and 55, sent as 0x81, 0x1B and 0x6F. What remains
  // above 21 bits is 1, which the service sends unshifted.
  EXPECT_EQ(h.length, 3000000u);
  EXPECT_EQ(h.prefix, 4u);

  plat::Buffer b;
  ASSERT_TRUE(wire::write_frame_length(b, 3000000, Writer::kService));
  EXPECT_EQ(written(b), bytes);
  // The client form of the same length differs only in the fourth byte.
  plat::Buffer c;
  ASSERT_TRUE(wire::write_frame_length(c, 3000000, Writer::kClient));
  EXPECT_EQ(written(c), (Bytes{0x81, 0x1B, 0x6F, 0x02}));
  ASSERT_TRUE(wire::read_frame_length(c.data(), 4, Writer::kClient, h));
  EXPECT_EQ(h.length, 3000000u);
}

TEST(FrameLength, TooLongForTheFormIsRefused) {
  plat::Buffer b;
  // The client has four groups of 7 bits, so 2^28 - 1 is its longest length. The service's whole
  // fourth byte gives 21 + 8 = 29 bits.
  EXPECT_FALSE(wire::write_frame_length(b, size_t{1} << 28, Writer::kClient));
  // A refused length writes nothing, so the stream ahead of it stays usable.
  EXPECT_EQ(b.tell(), 0u);
  EXPECT_TRUE(wire::write_frame_length(b, (size_t{1} << 28) - 1, Writer::kClient));
  EXPECT_TRUE(wire::write_frame_length(b, (size_t{1} << 29) - 1, Writer::kService));
  EXPECT_FALSE(wire::write_frame_length(b, size_t{1} << 29, Writer::kService));
}

TEST(FrameLength, IncompletePrefixIsReported) {
  // The first three bytes are odd, so each asks for another and the length is known only with the
  // fourth.
  const Bytes bytes = {0x01, 0x01, 0x01, 0x02};
  wire::FrameHeader h;
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_FALSE(wire::read_frame_length(bytes.data(), n, Writer::kService, h)) << n;
}

plat::Buffer body_of(size_t n) {
  plat::Buffer body(512);
  // Byte i holds the low 8 bits of i. The position ends at n, which is what marks the body's size
  // for sending.
  for (size_t i = 0; i < n; ++i) body.write_u8(static_cast<uint32_t>(i));
  return body;
}

TEST(SendFrame, PrefixIdAndBodyAppendAtThePosition) {
  struct Case {
    size_t payload;
    Bytes prefix;
  };
  for (const Case& c :
       {Case{0, {0x02}}, Case{2, {0x06}}, Case{19999, {0x41, 0x39, 0x02}}, Case{20000, {0x43, 0x39, 0x02}}}) {
    plat::Buffer stream(16384);
    stream.write_u8(0xAA);  // a frame already queued
    plat::Buffer body = body_of(c.payload);
    ASSERT_TRUE(wire::send_frame(stream, 7, body));
    // One queued byte, the prefix, the id and the payload. L counts the id, so a payload of 19999
    // gets the prefix of 20000.
    ASSERT_EQ(stream.tell(), 1 + c.prefix.size() + 1 + c.payload);
    EXPECT_EQ(stream.data()[0], 0xAA);
    EXPECT_EQ(Bytes(stream.data() + 1, stream.data() + 1 + c.prefix.size()), c.prefix);
    EXPECT_EQ(stream.data()[1 + c.prefix.size()], 7);
    EXPECT_EQ(0, std::memcmp(stream.data() + 2 + c.prefix.size(), body.data(), c.payload));
    EXPECT_GT(stream.size(), stream.tell());  // a spare byte behind the stream, by the doubling rule
  }
}

TEST(SendFrame, StreamDoublesInSize) {
  plat::Buffer stream(16384);
  plat::Buffer body = body_of(20000);
  // Three prefix bytes, the id and 20000 payload bytes make 20004, so 16384 doubles once. Two such
  // frames are 40008 bytes and need 65536.
  wire::send_frame(stream, 3, body);
  EXPECT_EQ(stream.size(), 32768u);
  wire::send_frame(stream, 3, body);
  EXPECT_EQ(stream.size(), 65536u);
}

TEST(SendFrame, SpecialFrameHasU16Length) {
  plat::Buffer stream(16);
  plat::Buffer body = body_of(3);
  ASSERT_TRUE(wire::send_special_frame(stream, 9, body));
  // The u16 length 4 counts the id and three payload bytes, low byte first.
  EXPECT_EQ(written(stream), (Bytes{0x04, 0x00, 0x09, 0x00, 0x01, 0x02}));
  // With its id this payload makes L = 65536, one more than a u16 holds. The refusal must leave
  // the position at 6.
  plat::Buffer big = body_of(65535);
  EXPECT_FALSE(wire::send_special_frame(stream, 9, big));
  EXPECT_EQ(stream.tell(), 6u);
}

void put_f64(Bytes& out, double v) {
  uint8_t raw[8];
  // Copies the host's own byte order, so the expected bytes match the wire's little-endian doubles
  // on a little-endian host.
  std::memcpy(raw, &v, 8);
  out.insert(out.end(), raw, raw + 8);
}

TEST(ConnectionRequest, FiftyTwoBytes) {
  wire::ConnectionRequest r;
  r.game_id = 77;
  r.edition = {1, 2, 3, 4};
  plat::Buffer stream(16384);
  wire::send_connection_request(stream, r);

  // The length is 50 because it leaves out its own two bytes: 1 for the id, 8 + 1 + 8 for the
  // fields up to the game id and 4 * 8 for the edition.
  Bytes expected = {50, 0, 1};
  put_f64(expected, 2.13);
  expected.push_back(1);
  put_f64(expected, 77);
  for (double e : {1.0, 2.0, 3.0, 4.0}) put_f64(expected, e);
  ASSERT_EQ(expected.size(), 52u);
  EXPECT_EQ(written(stream), expected);

  // The service side reads it back, and a short one fails.
  plat::Buffer in = wire_test::reader(Bytes(expected.begin() + 3, expected.end()));
  wire::ConnectionRequest got;
  ASSERT_TRUE(wire::read_connection_request(in, got));
  EXPECT_EQ(got.version, 2.13);
  EXPECT_EQ(got.game_id, 77);
  EXPECT_EQ(got.edition, r.edition);
  plat::Buffer short_in = wire_test::reader(Bytes(expected.begin() + 3, expected.end() - 1));
  EXPECT_FALSE(wire::read_connection_request(short_in, got));
  EXPECT_TRUE(short_in.failed());
}

}  // namespace
