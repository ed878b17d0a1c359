// Position codec: Compact4D, Motion12, MotionNibble and the small speed and
// direction bytes. Callers: see position_codec.h.
#include "client/sync/position_codec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kiv::sync {

namespace {

// Flag values of m.
constexpr int kXU16 = 16, kXS32 = 32;  // x field 48: the x and y combined forms below
constexpr int kYU16 = 4, kYS32 = 8, kYHalf = 12;
// Bits 5-4 are both set in all four, so bits 3-2 no longer mean a y width but pick the combined
// form: 52 is 48 + 4, 56 is 48 + 8.
constexpr int kCombinedPack3 = 48, kCombinedBytes = 52, kCombinedHalves = 56, kCombinedZero = 60;
constexpr int kDirectionByte = 0, kSpeedByte = 1, kNibble = 2, kMotion12 = 3;

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

bool in_range(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// A whole speed that the nibble carries exactly; a fractional one would lose
// up to half a unit per step, so it goes in a finer field instead.
bool fits_nibble(double direction, double speed) {
  return is_multiple_of_22_5(direction) && speed >= -8 && speed <= 7 && speed == std::floor(speed);
}

size_t x_field_size(int x) { return x == 1 ? 2 : x == 2 ? 4 : 0; }
size_t y_field_size(int y) { return y == 1 ? 2 : y == 2 ? 4 : y == 3 ? 1 : 0; }
// Must match what XServer_write4d writes for each form: three bytes packed, two for bytes or
// halves, none for zero.
size_t combined_field_size(int c) { return c == 0 ? 3 : c == 3 ? 0 : 2; }

}  // namespace

double normalize_direction(double direction) {
  if (!std::isfinite(direction)) return 0.0;
  // fmod keeps the sign of its input, so -450 gives -90 here and 270 after the next line.
  double d = std::fmod(direction, 360.0);
  if (d < 0) d += 360.0;
  return d >= 360.0 ? 0.0 : d;  // a tiny negative plus 360 may round up to 360
}

bool is_multiple_of_22_5(double direction) {
  // Doubling turns the test into one on whole numbers: 67.5 becomes 135, three times 45, with
  // remainder 0.
  return std::isfinite(direction) && std::fmod(direction * 2.0, 45.0) == 0.0;
}

int32_t whole_coordinate(double v) {
  if (std::isnan(v)) return 0;
  double r = std::round(v);
  // The limits are tested while r is still a double, because casting a value outside the int32_t
  // range is undefined. Infinities end here too.
  if (r <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (r >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

uint32_t motion12_pack(double direction, double speed) {
  // The normalized direction stays below 360, so the number is at most 3960 and fits 12 bits; 90
  // degrees gives 990.
  auto direction_number = static_cast<uint32_t>(std::lround(normalize_direction(direction) * 11.0));
  double s = std::clamp(finite_or_zero(speed), kMotion12MinSpeed, kMotion12MaxSpeed);
  // Shifting by the minimum keeps the number unsigned: speed 4 gives (4 + 25.6) * 80 = 2368, and
  // the top speed 25.5875 gives 4095.
  auto speed_number = static_cast<uint32_t>(std::lround((s - kMotion12MinSpeed) * 80.0));
  return (std::min<uint32_t>(speed_number, 4095) << 12) | std::min<uint32_t>(direction_number, 4095);
}

Motion motion12_unpack(uint32_t p) {
  return {static_cast<double>(p & 4095) / 11.0, static_cast<double>((p >> 12) & 4095) / 80.0 - 25.6};
}

void write_u24(plat::Buffer& b, uint32_t v) {
  b.write_u8(v >> 16);
  b.write_u8((v >> 8) & 255);
  b.write_u8(v & 255);
}

uint32_t read_u24(plat::Buffer& b) {
  // Separate statements fix the order of the reads; operands of a single | expression could be
  // evaluated in either order.
  uint32_t v = static_cast<uint32_t>(b.read_u8()) << 16;
  v |= static_cast<uint32_t>(b.read_u8()) << 8;
  v |= b.read_u8();
  return v;
}

void write_motion12(plat::Buffer& b, double direction, double speed) {
  write_u24(b, motion12_pack(direction, speed));
}

Motion read_motion12(plat::Buffer& b) { return motion12_unpack(read_u24(b)); }

uint8_t motion_nibble_pack(double direction, double speed) {
  // The mask wraps the circle: 355 / 22.5 rounds to 16, which becomes 0.
  long d = std::lround(normalize_direction(direction) / 22.5) & 15;
  long s = std::lround(std::clamp(finite_or_zero(speed), -8.0, 7.0) + 8.0) & 15;
  return static_cast<uint8_t>((d << 4) | s);
}

Motion motion_nibble_unpack(uint8_t byte) { return {(byte >> 4) * 22.5, (byte & 15) - 8.0}; }

bool fits_speed_byte(double speed) {
  // Rounds as speed_byte_pack does, so speeds between the steps of 1/8 also fit: 0.3 gives 130,
  // which reads back as 0.25.
  return std::isfinite(speed) && speed >= -16 && std::lround((speed + 16) * 8) <= 255;
}

uint8_t speed_byte_pack(double speed) {
  return static_cast<uint8_t>(std::clamp<long>(std::lround((finite_or_zero(speed) + 16) * 8), 0, 255));
}

double speed_byte_unpack(uint8_t byte) { return (byte - 128) / 8.0; }

uint8_t direction_byte_pack(double direction) {
  // Directions just below 360 round to 256, and the mask brings them back to 0.
  return static_cast<uint8_t>(std::lround(normalize_direction(direction) / kDirectionByteStep) & 255);
}

double direction_byte_unpack(uint8_t byte) { return byte * kDirectionByteStep; }

int XServer_write4d(plat::Buffer& body, int mask, double x_in, double y_in, double speed, double direction) {
  int m = 0;
  const int64_t x = whole_coordinate(x_in), y = whole_coordinate(y_in);
  const bool x_changed = mask & kChangedX, y_changed = mask & kChangedY;

  // Tested before the mask, so a position that rounds to the origin sends form 60 even when
  // neither coordinate changed. It takes no bytes, and the reader sets both to 0.
  if (x == 0 && y == 0) {
    m |= kCombinedZero;
  } else if (x_changed && y_changed) {
    // The forms are tried from the shortest to the longest, 2, 2, 3, 4 and 8 bytes. For example
    // 300, 200 misses the first but fits the halves as 150, 100, while 300, 201 has an odd y and
    // is packed as 300 + 201 * 4096 = 823596.
    if (in_range(x, 0, 255) && in_range(y, 0, 255)) {
      m |= kCombinedBytes;
      body.write_u8(x);
      body.write_u8(y);
    } else if (in_range(x, 0, 510) && in_range(y, 0, 510) && x % 2 == 0 && y % 2 == 0) {
      m |= kCombinedHalves;
      body.write_u8(x / 2);
      body.write_u8(y / 2);
    } else if (in_range(x, 0, 4095) && in_range(y, 0, 4095)) {
      m |= kCombinedPack3;
      write_u24(body, static_cast<uint32_t>(x + y * 4096));
    } else if (in_range(x, 0, 65535) && in_range(y, 0, 65535)) {
      m |= kXU16 | kYU16;
      body.write_u16(x);
      body.write_u16(y);
    } else {
      m |= kXS32 | kYS32;
      body.write_s32(x);
      body.write_s32(y);
    }
  } else if (x_changed) {
    if (in_range(x, 0, 65535)) {
      m |= kXU16;
      body.write_u16(x);
    } else {
      m |= kXS32;
      body.write_s32(x);
    }
  } else if (y_changed) {
    // The one-byte form exists only for y, whose form 3 is free; in the x bits 3 marks the
    // combined forms. So y = 300 goes as 150, but 301 needs two bytes.
    if (y % 2 == 0 && y >= 0 && y < 510) {
      m |= kYHalf;
      body.write_u8(y / 2);
    } else if (in_range(y, 0, 65535)) {
      m |= kYU16;
      body.write_u16(y);
    } else {
      m |= kYS32;
      body.write_s32(y);
    }
  }

  const bool direction_changed = mask & kChangedDirection, speed_changed = mask & kChangedSpeed;
  // A direction on a 22.5 step takes this branch even when the speed is unchanged, since the
  // nibble carries both in one byte. With a speed such as 2.5 it costs a three-byte Motion12
  // instead.
  if (direction_changed && (speed_changed || is_multiple_of_22_5(direction))) {
    if (fits_nibble(direction, speed)) {
      m |= kNibble;
      body.write_u8(motion_nibble_pack(direction, speed));
    } else {
      m |= kMotion12;
      write_motion12(body, direction, speed);
    }
  } else if (direction_changed) {
    // This form is 0, the same as no motion at all. The reader tells them apart by whether a byte
    // is left after the coordinates.
    m |= kDirectionByte;
    body.write_u8(direction_byte_pack(direction));
  } else if (speed_changed) {
    if (fits_speed_byte(speed)) {
      m |= kSpeedByte;
      body.write_u8(speed_byte_pack(speed));
    } else {
      // Motion12 reaches further than the speed byte but also carries the direction, so the
      // current one goes along. Speeds beyond its range are clamped.
      m |= kMotion12;
      write_motion12(body, direction, speed);
    }
  }
  return m;
}

bool read_compact4d(plat::Buffer& b, size_t frame_end, int m, Position4D& pos) {
  const size_t start = b.tell();
  const size_t end = std::min(frame_end, b.read_end());
  // Both offsets are unsigned, so a start past the end would wrap to a huge size without this
  // test.
  const size_t available = end > start ? end - start : 0;
  const int x_form = (m >> 4) & 3, y_form = (m >> 2) & 3, motion_form = m & 3;
  const size_t xy_size =
      x_form == 3 ? combined_field_size(y_form) : x_field_size(x_form) + y_field_size(y_form);
  if (xy_size > available) return false;
  // No bytes left means no motion was sent, whatever the form says.
  const size_t motion_size = available == xy_size ? 0 : motion_form == kMotion12 ? 3 : 1;
  // All sizes are checked before the first read, which is what keeps the read position in place on
  // failure. Only Motion12 can fail here, with one or two bytes left.
  if (xy_size + motion_size > available) return false;

  Position4D p = pos;
  if (x_form == 3) {
    switch (y_form) {
      case 0: {
        const uint32_t v = read_u24(b);
        // Undoes x + y * 4096: 823596 gives back 300 and 201.
        p.x = v % 4096;
        p.y = (v >> 12) % 4096;
        break;
      }
      case 1:
        p.x = b.read_u8();
        p.y = b.read_u8();
        break;
      case 2:
        p.x = b.read_u8() * 2.0;
        p.y = b.read_u8() * 2.0;
        break;
      default:
        p.x = 0;
        p.y = 0;
    }
  } else {
    if (x_form == 1) p.x = b.read_u16();
    if (x_form == 2) p.x = b.read_s32();
    if (y_form == 1) p.y = b.read_u16();
    if (y_form == 2) p.y = b.read_s32();
    if (y_form == 3) p.y = b.read_u8() * 2.0;
  }
  if (motion_size > 0) {
    // Starts from the known motion, so the direction byte leaves the speed alone and the speed
    // byte the direction.
    Motion mo{p.direction, p.speed};
    switch (motion_form) {
      case kDirectionByte:
        mo.direction = direction_byte_unpack(b.read_u8());
        break;
      case kSpeedByte:
        mo.speed = speed_byte_unpack(b.read_u8());
        break;
      case kNibble:
        mo = motion_nibble_unpack(b.read_u8());
        break;
      default:
        mo = read_motion12(b);
    }
    p.direction = mo.direction;
    p.speed = mo.speed;
  }
  pos = p;
  return true;
}

void write_instance4d(plat::Buffer& body, int sync_offset, double x, double y, double speed,
                      double direction) {
  // Keeps the low 16 bits, so an offset of 65537 is written as 1.
  body.write_u16(static_cast<uint32_t>(sync_offset) & 0xFFFF);
  body.write_s32(whole_coordinate(x));
  body.write_s32(whole_coordinate(y));
  write_motion12(body, direction, speed);
}

}  // namespace kiv::sync
