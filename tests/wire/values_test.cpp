/*
 * Checks how numbers and texts are packed into the shortest suitable form and read back. A
 * SendType code names the form, and its bytes follow; writing with a given SendType leaves the
 * code out, as the receiver must then know it already. The table drives choice, writing and
 * reading through the same cases, and the later tests cover forced forms, input that ends early,
 * and texts at the u16 limit.
 */
#include "client/wire/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "wire_bytes.h"

namespace {

using plat::Value;
using wire_test::Bytes;
using wire_test::written;

Bytes f64_bytes(double v) {
  Bytes out(8);
  std::memcpy(out.data(), &v, 8);
  return out;
}

// One value with its expected SendType, the bytes behind the code and the value read back.
// SendTypes below 120 are 8 * scale index + form, where even forms are positive, odd ones
// negative, and each pair takes 1 to 4 bytes. 12.34 at precision 0.01 gives 42 = 5 * 8 + 2: scale
// 50, a positive u16, 617 = 0x0269. Codes from 128 are 192 plus an integer from -64 to 63. Codes
// 120 to 125 are texts, 126 an f32 and 127 an f64.
struct ValueCase {
  Value value;
  double precision;
  int send_type;
  Bytes after_code;
  Value read_back;
};

const std::string k256(256, 'x');

// The documented worked examples, plus the boundaries around each form.
const ValueCase kValues[] = {
    {-7.0, 0.01, 185, {}, -7.0},
    {5.0, 0.01, 197, {}, 5.0},
    {6.0, 0.01, 198, {}, 6.0},
    {63.0, 0.01, 255, {}, 63.0},
    {-64.0, 0.01, 128, {}, -64.0},
    {2.005, 0.01, 194, {}, 2.0},
    {-2.995, 0.01, 189, {}, -3.0},
    {0.5, 0.01, 8, {0x01}, 0.5},
    {0.3, 0.01, 24, {0x03}, 0.3},
    {1.0 / 3, 0.01, 64, {0xA6}, 0.332},
    {3.14159, 0.01, 40, {0x9D}, 3.14},
    {12.34, 0.01, 42, {0x69, 0x02}, 12.34},
    {1000.25, 0.01, 34, {0x25, 0x4E}, 1000.25},
    {-123.45, 0.01, 35, {0xA5, 0x09}, -123.45},
    {64.0, 0.01, 0, {0x40}, 64.0},
    {-65.0, 0.01, 1, {0x41}, -65.0},
    {255.0, 0.01, 0, {0xFF}, 255.0},
    {256.0, 0.01, 2, {0x00, 0x01}, 256.0},
    {65536.0, 0.01, 4, {0x00, 0x00, 0x01}, 65536.0},
    {51.2, 0.01, 18, {0x00, 0x01}, 51.2},
    {70000.0, 0.01, 4, {0x70, 0x11, 0x01}, 70000.0},
    {16777215.0, 0.01, 4, {0xFF, 0xFF, 0xFF}, 16777215.0},
    {16777216.0, 0.01, 6, {0x00, 0x00, 0x00, 0x01}, 16777216.0},
    {-4294967295.0, 0.01, 7, {0xFF, 0xFF, 0xFF, 0xFF}, -4294967295.0},
    {4294967296.0, 0.01, 126, {0x00, 0x00, 0x80, 0x4F}, 4294967296.0},
    {123456.789, 0.01, 44, {0xA7, 0x30, 0x5E}, 123456.78},
    {5000000000.0, 0.01, 126, {0xF9, 0x02, 0x95, 0x4F}, 5000000000.0},
    {1e39, 0.01, 127, f64_bytes(1e39), 1e39},
    {3.14159, 0.00001, 126, {0xD0, 0x0F, 0x49, 0x40}, static_cast<double>(3.14159f)},
    {3.14159, 0.0, 127, f64_bytes(3.14159), 3.14159},
    {100.0, 0.0, 0, {0x64}, 100.0},
    {5.0, 0.0, 0, {0x05}, 5.0},  // a precision of 0 never takes the small-integer form
    {1000.0, 0.00001, 2, {0xE8, 0x03}, 1000.0},
    {300.5, 0.00001, 10, {0x59, 0x02}, 300.5},
    {255.5, 0.00001, 126, {0x00, 0x80, 0x7F, 0x43}, 255.5},
    {"", 0.01, 120, {}, ""},
    {"abc", 0.01, 123, {0x61, 0x62, 0x63}, "abc"},
    {"abcd", 0.01, 124, {0x04, 0x61, 0x62, 0x63, 0x64}, "abcd"},
    {"\xC3\xA9", 0.01, 122, {0xC3, 0xA9}, "\xC3\xA9"},
};

TEST(ValueEncoding, WorkedExamples) {
  for (const ValueCase& c : kValues) {
    SCOPED_TRACE(c.value.text() + " p=" + std::to_string(c.precision));
    EXPECT_EQ(wire::XKiv_ve_getBestWayToSend(c.value, c.precision), c.send_type);
    plat::Buffer b;
    wire::XKiv_ve_writeValue(b, c.value, c.precision);
    Bytes expected = {static_cast<uint8_t>(c.send_type)};
    expected.insert(expected.end(), c.after_code.begin(), c.after_code.end());
    EXPECT_EQ(written(b), expected);

    b.seek(0);
    Value got = wire::XKiv_ve_readValue(b);
    EXPECT_FALSE(b.failed());
    EXPECT_EQ(b.tell(), expected.size());
    // Stops here on a wrong kind, because the raw accessors below differ for text and number.
    ASSERT_EQ(got.is_text(), c.read_back.is_text());
    if (got.is_text()) {
      EXPECT_EQ(got.raw_text(), c.read_back.raw_text());
    } else {
      // The number comes back as an integer divided by its scale, so a relative tolerance absorbs
      // the rounding of that division.
      EXPECT_NEAR(got.raw_number(), c.read_back.raw_number(), std::fabs(c.read_back.raw_number()) * 1e-12);
    }
  }
}

TEST(ValueEncoding, LongTextsTakeAU16Count) {
  plat::Buffer b;
  // 256 is the first length that a one-byte count cannot hold. 255 still goes out as SendType 124,
  // as checked at the end.
  wire::XKiv_ve_writeValue(b, Value(k256), 0.01);
  ASSERT_EQ(b.tell(), 3u + 256);
  EXPECT_EQ(Bytes(b.data(), b.data() + 3), (Bytes{125, 0x00, 0x01}));
  b.seek(0);
  EXPECT_EQ(wire::XKiv_ve_readValue(b).raw_text(), k256);
  EXPECT_EQ(wire::XKiv_ve_getBestWayToSend(Value(std::string(255, 'x')), 0.01), 124);
}

TEST(ValueEncoding, DivideFactors) {
  // The index is the SendType divided by 8, so these 15 scales cover codes 0 to 119 and end just
  // below the text codes.
  const double expected[15] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
  for (int vt = 0; vt < 15; ++vt) EXPECT_EQ(wire::XKiv_ve_getDivideFactor(vt), expected[vt]);
}

TEST(ValueEncoding, GivenSendTypeWritesNoCodeAndKeepsTheFormsLength) {
  struct Case {
    Value value;
    int send_type;
    Bytes bytes;
  };
  const Case cases[] = {
      {Value(300.0), 0, {0x2C}},                   // a u8 field keeps the low bits
      {Value(NAN), 2, {0x00, 0x00}},               // not finite: 0
      {Value("abcdef"), 122, {0x61, 0x62}},        // cut to the form's count
      {Value("a"), 123, {0x61, 0x00, 0x00}},       // padded to it
      {Value(std::string(300, 'y')), 124, {255}},  // count byte of the cut text
      {Value(7.0), 200, {}},                       // small integer: no bytes
      {Value("2.5"), 127, f64_bytes(2.5)},         // a text in a number form
  };
  for (const Case& c : cases) {
    plat::Buffer b;
    // The given SendType overrides the best choice and fixes the number of bytes, because the
    // receiver will read exactly that form. 300 in a u8 field leaves 300 - 256 = 44 = 0x2C.
    wire::XKiv_ve_writeValue(b, c.value, 0.01, c.send_type);
    Bytes got = written(b);
    // Only the count byte is compared here: the 300 letters are cut to 255, the most a u8 can
    // count.
    if (c.send_type == 124) got.resize(1);
    EXPECT_EQ(got, c.bytes) << c.value.text().substr(0, 10);
  }
}

TEST(ValueEncoding, ShortInputFailsWithoutReadingPastTheLimit) {
  struct Case {
    Bytes bytes;
    Value result;
  };
  const Case cases[] = {
      {{}, 0.0},           // no code byte
      {{42, 0x69}, 0.0},   // fixed point, one of two bytes
      {{126, 0, 0}, 0.0},  // f32, three of four bytes
      {{127, 1, 2, 3, 4, 5, 6, 7}, 0.0},
      {{123, 0x61, 0x62}, ""},  // three-byte text, two bytes there
      {{124}, ""},              // count missing
      {{124, 5, 0x61}, ""},     // count past the end
      {{125, 0x10}, ""},        // half a u16 count
      {{125, 0xFF, 0xFF, 0x61}, ""},
  };
  for (const Case& c : cases) {
    Bytes bytes = c.bytes;
    // Without the limit this byte would complete the short u16 in {42, 0x69}, and the reader would
    // take data that belongs to the next frame.
    bytes.push_back(0x77);  // a byte of the next frame, behind the read limit
    plat::Buffer b = wire_test::reader(bytes);
    b.set_read_limit(c.bytes.size());
    Value v = wire::XKiv_ve_readValue(b);
    EXPECT_TRUE(b.failed());
    // A failed read still gives a value of the form's kind: 0 for number forms and an empty text
    // for text forms.
    EXPECT_EQ(v, c.result);
    EXPECT_LE(b.tell(), c.bytes.size());
  }
}

TEST(WireString, RoundTripAndShortInput) {
  plat::Buffer b;
  wire::XServer_writestring(b, "h\xC3\xA9");
  // The count is 3 and not 2, as it counts UTF-8 bytes and the accented letter takes two.
  EXPECT_EQ(written(b), (Bytes{0x03, 0x00, 0x68, 0xC3, 0xA9}));
  b.seek(0);
  EXPECT_EQ(wire::XServer_readstring(b), "h\xC3\xA9");
  EXPECT_FALSE(b.failed());

  plat::Buffer s = wire_test::reader({0x05, 0x00, 0x61});
  EXPECT_EQ(wire::XServer_readstring(s), "");
  EXPECT_TRUE(s.failed());
}

TEST(WireString, OverlongTextIsCutAtACharacterBoundary) {
  // 65534 bytes of ASCII then a two-byte character: the character would straddle the limit.
  std::string text(65534, 'a');
  text += "\xC3\xA9";
  plat::Buffer b;
  wire::XServer_writestring(b, text);
  // The text has 65536 bytes. A cut at 65535 would keep half of the last character, so it is
  // dropped whole and the count becomes 65534 = 0xFFFE.
  ASSERT_EQ(b.tell(), 2u + 65534);
  EXPECT_EQ(b.data()[0], 0xFE);
  EXPECT_EQ(b.data()[1], 0xFF);
  b.seek(0);
  EXPECT_EQ(wire::XServer_readstring(b), std::string(65534, 'a'));

  // The same through a value of SendType 125.
  plat::Buffer v;
  wire::XKiv_ve_writeValue(v, Value(text), 0.01);
  v.seek(0);
  EXPECT_EQ(wire::XKiv_ve_readValue(v).raw_text(), std::string(65534, 'a'));
  // One code byte and two count bytes stand ahead of the text.
  EXPECT_EQ(v.tell(), 3u + 65534);
}

TEST(ReadChars, ZeroEndsTheTextButAllCountedBytesAreRead) {
  plat::Buffer b = wire_test::reader({0x61, 0x00, 0x62, 0x63, 0x64});
  EXPECT_EQ(wire::XKiv_buffer_readchars(b, 4), "a");
  // The position moves past all four counted bytes although the text ended at the zero, so the
  // next field is read from its right place.
  EXPECT_EQ(b.tell(), 4u);
  // Counts of zero or less give an empty text, move nothing and do not mark the buffer as failed.
  EXPECT_EQ(wire::XKiv_buffer_readchars(b, 0), "");
  EXPECT_EQ(wire::XKiv_buffer_readchars(b, -3), "");
  EXPECT_EQ(b.tell(), 4u);
  EXPECT_FALSE(b.failed());
  // One byte is left and two are asked for, so the read fails and takes nothing.
  EXPECT_EQ(wire::XKiv_buffer_readchars(b, 2), "");
  EXPECT_TRUE(b.failed());
  EXPECT_EQ(b.tell(), 4u);
}

}  // namespace
