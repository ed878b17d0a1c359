/*
 * Packs an instance's object index, position, motion and value count into a short block, and reads
 * such a block back. The leading flag byte tells how wide the later fields are, and the reader
 * goes by it alone. Both sides must therefore keep the same bits and the same order: flags,
 * object, coordinates, motion, and a count byte only for three values or more.
 */
#include "client/sync/instance_block.h"

#include <cmath>

#include "client/sync/position_codec.h"
#include "platform/value.h"

namespace kiv::sync {

namespace {

// The flag byte from the top: two bits for the form of x, two for the form of y, these two single
// bits, then two bits for the count.
constexpr int kWideObject = 8;
constexpr int kMotion12Flag = 4;

bool odd(int32_t v) { return (v & 1) != 0; }

// A whole speed from -8 to 7 and a direction on the 22.5-degree grid (to the
// nearest half degree) fit the one-byte form without loss.
bool fits_nibble(double direction, double speed) {
  // 67.6 doubles to 135.2, rounds to 135 and is a multiple of 45, so it passes; 30 gives 60 and
  // does not. A NaN speed fails the range test.
  const double twice = std::round(direction * 2.0);
  return std::isfinite(twice) && std::fmod(twice, 45.0) == 0.0 && speed >= -8 && speed <= 7 &&
         speed == std::floor(speed);
}

}  // namespace

int write_instance_block(plat::Buffer& body, double object_index, double x, double y, double direction,
                         double speed, int count) {
  const int32_t xi = whole_coordinate(x), yi = whole_coordinate(y);
  int flags = 0;
  enum class Form { kZero, kSame, kPacked, kWide, kSplit } form;
  // Zero is tested before the equal case, which it would also match. The four whole-position forms
  // set both x bits, a code the split form leaves unused, and tell themselves apart by the y bits.
  if (xi == 0 && yi == 0) {
    form = Form::kZero;
    flags = 192;
  } else if (xi == yi && xi >= 0 && xi <= 65535) {
    form = Form::kSame;
    flags = 208;
  } else if (xi >= 255 && xi <= 4095 && yi >= 255 && yi <= 4095 && (odd(xi) || xi > 510) &&
             (odd(yi) || yi > 510)) {
    // Both values fit 12 bits, so the pair takes three bytes. Even values up to 510 are left to
    // the split form, where their half fits one byte.
    form = Form::kPacked;
    flags = 224;
  } else if (xi > 65535 || xi < 0) {
    // The split form has no 32-bit code for x, only for y, so an x outside 0 to 65535 makes both
    // coordinates wide.
    form = Form::kWide;
    flags = 240;
  } else {
    form = Form::kSplit;
    // x = 300 is even and sets 64, going out as the byte 150; x = 301 sets 128 and takes two
    // bytes.
    flags |= xi <= 255 ? 0 : (!odd(xi) && xi <= 510) ? 64 : 128;
    flags |= (yi >= 0 && yi <= 255)               ? 0
             : (yi >= 0 && !odd(yi) && yi <= 510) ? 16
             : yi >= 0 && yi <= 65535             ? 32
                                                  : 48;
  }
  const int object = plat::to_int(object_index, -1);
  if (object > 255) flags |= kWideObject;
  const bool nibble = fits_nibble(direction, speed);
  if (!nibble) flags |= kMotion12Flag;
  // Here 3 means that a count byte ends the block. count must not be negative, or its sign bits
  // would overwrite the other flags.
  flags |= count < 3 ? count : 3;

  body.write_u8(static_cast<uint32_t>(flags));
  if (flags & kWideObject)
    body.write_s32(object);
  else
    body.write_u8(static_cast<uint32_t>(object));
  switch (form) {
    case Form::kZero:
      break;
    case Form::kSame:
      body.write_u16(static_cast<uint32_t>(xi));
      break;
    case Form::kPacked:
      // x = 1000 and y = 700 give 1000 + 700 * 4096 = 2868200; the reader gets 1000 back as the
      // remainder by 4096 and 700 by the shift.
      write_u24(body, static_cast<uint32_t>(xi) + static_cast<uint32_t>(yi) * 4096);
      break;
    case Form::kWide:
      body.write_s32(xi);
      body.write_s32(yi);
      break;
    case Form::kSplit: {
      const int xf = (flags >> 6) & 3, yf = (flags >> 4) & 3;
      if (xf == 0)
        body.write_u8(static_cast<uint32_t>(xi));
      else if (xf == 1)
        body.write_u8(static_cast<uint32_t>(xi / 2));
      else
        body.write_u16(static_cast<uint32_t>(xi));
      if (yf == 0)
        body.write_u8(static_cast<uint32_t>(yi));
      else if (yf == 1)
        body.write_u8(static_cast<uint32_t>(yi / 2));
      else if (yf == 2)
        body.write_u16(static_cast<uint32_t>(yi));
      else
        body.write_s32(yi);
      break;
    }
  }
  // The direction is rounded as in the test that chose this form, so 44.9 is packed as 45.
  if (nibble)
    body.write_u8(motion_nibble_pack(std::round(direction * 2.0) / 2.0, speed));
  else
    write_motion12(body, direction, speed);
  if (count >= 3) body.write_u8(static_cast<uint32_t>(count));
  return flags;
}

InstanceBlockHeader read_instance_block(plat::Buffer& b) {
  InstanceBlockHeader s;
  s.flags = b.read_u8();
  // The wide form is written only for indexes above 255, so reading the signed field as unsigned
  // gives the same number.
  s.object_index = (s.flags & kWideObject) ? static_cast<double>(b.read_u32()) : b.read_u8();
  const int xf = (s.flags >> 6) & 3, yf = (s.flags >> 4) & 3;
  if (xf == 3) {
    switch (yf) {
      case 0:
        break;
      case 1:
        s.x = s.y = b.read_u16();
        break;
      case 2: {
        const uint32_t p = read_u24(b);
        s.x = p % 4096;
        s.y = (p >> 12) % 4096;
        break;
      }
      default:
        s.x = b.read_s32();
        s.y = b.read_s32();
    }
  } else {
    s.x = xf == 0 ? b.read_u8() : xf == 1 ? b.read_u8() * 2.0 : b.read_u16();
    s.y = yf == 0 ? b.read_u8() : yf == 1 ? b.read_u8() * 2.0 : yf == 2 ? b.read_u16() : b.read_s32();
  }
  const Motion m = (s.flags & kMotion12Flag) ? read_motion12(b) : motion_nibble_unpack(b.read_u8());
  s.direction = m.direction;
  s.speed = m.speed;
  s.count = (s.flags & 3) == 3 ? b.read_u8() : (s.flags & 3);
  return s;
}

}  // namespace kiv::sync
