#pragma once
// The compact position forms of the wire protocol.
//
// - Motion12: three bytes, direction in steps of 1/11 degree and speed in steps
//   of 1/80 (-25.6 to 25.5875); used by messages 4 and 62 and instance sync.
// - MotionNibble: one byte, a direction that is a multiple of 22.5 with a whole
//   speed from -8 to 7.
// - Compact4D: the message family 190-253 whose id carries six flag bits m that
//   say which of x, y, direction and speed follow and in which width.
//
// How the client calls it:
// - Sending the own position: start the body, m = XServer_write4d(body, mask, x,
//   y, speed, direction), frame the body as message kCompact4DBase + m (the
//   own_position.h step does all of this).
// - Receiving ids 190-253: after reading the PlayerIndex and finding the
//   record, fill a Position4D with the record's "#x", "#y", "#speed" and
//   "#direction" and call read_compact4d(buffer, frame_end, id - 190, pos);
//   when it returns true hand pos to receive_position (smoothing.h).
// - Messages 4 and 62 read s32 x, s32 y and then read_motion12(buffer);
//   XServer_send_instance4d frames write_instance4d's body as message 62.
//
// Every writer brings its values into the field's range first (coordinates
// rounded to whole numbers and held within s32, directions taken modulo 360,
// speeds held within the field's range), so no field spills into another.
#include <cstddef>
#include <cstdint>

#include "platform/buffer.h"

namespace kiv::sync {

inline constexpr int kCompact4DBase = 190;  // ids 190 + m, m = 0 to 63

// Bits of the change mask handed to XServer_write4d.
inline constexpr int kChangedX = 1;
inline constexpr int kChangedY = 2;
inline constexpr int kChangedSpeed = 4;
inline constexpr int kChangedDirection = 8;
inline constexpr int kChangedAll = 15;

// Motion12 ranges: the direction field holds 0 to 372.27, the speed field
// -25.6 to 25.5875.
inline constexpr double kMotion12MinSpeed = -25.6;
inline constexpr double kMotion12MaxSpeed = 25.5875;
// The one-byte direction of Compact4D form 0: 256 steps around the circle,
// the same scale for writer and reader.
inline constexpr double kDirectionByteStep = 360.0 / 256.0;

struct Motion {
  double direction = 0;
  double speed = 0;
};

struct Position4D {
  double x = 0;
  double y = 0;
  double speed = 0;
  double direction = 0;
};

// A direction taken into 0 up to (not including) 360; not-a-number gives 0.
double normalize_direction(double direction);
// Whether direction x 2 is a multiple of 45 (negative multiples and 360 count).
bool is_multiple_of_22_5(double direction);
// Nearest whole number, halves away from zero, held within the s32 range;
// not-a-number gives 0.
int32_t whole_coordinate(double v);

// A 24-bit number in three bytes, high byte first (Motion12 and the packed
// pair of 12-bit coordinates).
void write_u24(plat::Buffer& b, uint32_t v);
uint32_t read_u24(plat::Buffer& b);

// The 24-bit Motion12 number: speed number in the high 12 bits, direction
// number in the low 12.
uint32_t motion12_pack(double direction, double speed);
Motion motion12_unpack(uint32_t p);
void write_motion12(plat::Buffer& b, double direction, double speed);
Motion read_motion12(plat::Buffer& b);

uint8_t motion_nibble_pack(double direction, double speed);
Motion motion_nibble_unpack(uint8_t byte);

// The speed byte of Compact4D form 1: speed = (byte - 128) / 8, that is
// -16 to 15.875. fits_speed_byte tells whether the speed has a byte.
bool fits_speed_byte(double speed);
uint8_t speed_byte_pack(double speed);
double speed_byte_unpack(uint8_t byte);

uint8_t direction_byte_pack(double direction);
double direction_byte_unpack(uint8_t byte);

// Writes the Compact4D fields at the body's write position and returns m.
int XServer_write4d(plat::Buffer& body, int mask, double x, double y, double speed, double direction);

// Reads the Compact4D fields of flags m (the PlayerIndex already read) up to
// frame_end, starting from the values in pos; fields not sent keep them. A
// direction and speed field is read only when bytes are left in the frame.
// A frame too short for its fields gives false, leaves pos unchanged and
// the read position where it was.
bool read_compact4d(plat::Buffer& b, size_t frame_end, int m, Position4D& pos);

// The body of message 62 at the body's write position: u16 SyncId - 1000000,
// s32 x, s32 y, Motion12.
void write_instance4d(plat::Buffer& body, int sync_offset, double x, double y, double speed,
                      double direction);

}  // namespace kiv::sync
