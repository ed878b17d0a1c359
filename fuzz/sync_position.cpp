// Arbitrary bytes through the position codec readers. The first byte is the
// frame end (it may lie beyond the bytes); the rest is read as Compact4D
// records (a flags byte, then its fields) up to that end, and again as Motion12
// fields and single nibble, speed and direction bytes. No read may pass the
// end, a record too short leaves the position and the read position alone,
// and every decoded value is finite and inside its field's range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "client/sync/position_codec.h"

namespace {

using kiv::sync::Motion;
using kiv::sync::Position4D;

void check(bool ok) {
  if (!ok) std::abort();
}

bool finite(const Position4D& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.speed) && std::isfinite(p.direction);
}

bool same(const Position4D& a, const Position4D& b) {
  return a.x == b.x && a.y == b.y && a.speed == b.speed && a.direction == b.direction;
}

void check_motion(const Motion& m, double max_direction, double min_speed, double max_speed) {
  check(std::isfinite(m.direction) && std::isfinite(m.speed));
  check(m.direction >= 0 && m.direction <= max_direction && m.speed >= min_speed && m.speed <= max_speed);
}

plat::Buffer buffer_of(const uint8_t* data, size_t size) {
  plat::Buffer b;
  if (size) b.write_bytes(data, size);
  b.seek(0);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t frame_end = data[0];
  const uint8_t* body = data + 1;
  const size_t n = size - 1;
  const size_t end = frame_end < n ? frame_end : n;

  // Compact4D: every record reads its flags byte, so the loop always moves on.
  plat::Buffer b = buffer_of(body, n);
  Position4D pos{1.5, -2.5, 3, 90};
  while (b.tell() < end) {
    const int m = b.read_u8() & 63;
    const size_t at = b.tell();
    const Position4D before = pos;
    if (kiv::sync::read_compact4d(b, frame_end, m, pos)) {
      check(finite(pos));
    } else {
      check(b.tell() == at && same(pos, before));
    }
    check(b.tell() <= end && !b.failed());
  }

  // Motion12 up to the same end, set as the buffer's read limit; the last
  // read is short and fails at the end.
  const Motion top = kiv::sync::motion12_unpack(0xFFFFFF);  // the largest field values
  auto motion12 = [&](const Motion& m) {
    check_motion(m, top.direction, kiv::sync::kMotion12MinSpeed, top.speed);
  };
  plat::Buffer c = buffer_of(body, n);
  c.set_read_limit(frame_end);
  while (c.remaining() >= 3) {
    motion12(kiv::sync::read_motion12(c));
    check(!c.failed());
  }
  motion12(kiv::sync::read_motion12(c));
  check(c.failed() && c.tell() == end);

  for (size_t i = 0; i < end; ++i) {
    check_motion(kiv::sync::motion_nibble_unpack(body[i]), 337.5, -8, 7);
    const double speed = kiv::sync::speed_byte_unpack(body[i]);
    const double direction = kiv::sync::direction_byte_unpack(body[i]);
    check(std::isfinite(speed) && speed >= -16 && speed < 16);
    check(std::isfinite(direction) && direction >= 0 && direction < 360);
  }
  return 0;
}
