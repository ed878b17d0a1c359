#pragma once
// The service's relaying of own variables and positions between players.
#include <cstdint>

#include "platform/buffer.h"

namespace kiv::local {

// Relayed numbers keep their value to this precision (finer than any sender's).
inline constexpr double kRelayPrecision = 0.000001;

struct RelayedPosition {
  double x = 0, y = 0, speed = 0, direction = 0;
};

// The three-byte direction and speed pack of message 4.
void write_motion12(plat::Buffer& b, double direction, double speed);

// Applies the fields of a client's Compact4D body (message 190 + m, read from
// b's position to end) to pos. False when the body is short.
bool read_compact4d(plat::Buffer& b, size_t end, int m, RelayedPosition& pos);

}  // namespace kiv::local
