// The own position's sending rule with dead reckoning. Callers: see own_position.h.
#include "client/sync/own_position.h"

#include <cmath>

#include "client/sync/geometry.h"

namespace kiv::sync {

bool set_own_position_field(OwnPosition& own, std::string_view name, double value) {
  double* field = nullptr;
  int bit = 0;
  if (name == "x")
    field = &own.x, bit = kChangedX;
  else if (name == "y")
    field = &own.y, bit = kChangedY;
  else if (name == "speed")
    field = &own.speed, bit = kChangedSpeed;
  else if (name == "direction")
    field = &own.direction, bit = kChangedDirection;
  else
    return false;
  // Compares with the stored value, not the one last sent, so x going 5, 6, 5 between sends still
  // leaves its bit set.
  if (value != *field) own.changed |= bit;
  *field = value;
  return true;
}

int own_position_step(OwnPosition& own, plat::Buffer& body) {
  if (own.changed == 0) return 0;
  // With max_skip 3 this is 1 right after a send, then 2 and 3 as skips are used, and 4 once
  // current_skip is 0 and the position must go out.
  const int steps = own.max_skip - own.current_skip + 1;  // steps since the last send
  const Point predicted = step_from({own.prev_x, own.prev_y}, own.prev_speed * steps, own.prev_direction);
  const bool predictable =
      std::round(predicted.x) == std::round(own.x) && std::round(predicted.y) == std::round(own.y);
  // A speed of 0 is never held back, so a stop goes out in the step that finds it.
  if (predictable && own.current_skip > 0 && own.speed != 0) {
    --own.current_skip;  // the mask bits gather until the next send
    return 0;
  }
  const int m = XServer_write4d(body, own.changed, own.x, own.y, own.speed, own.direction);
  // The mask decides which prev_ values move on, so it may be cleared only after these four tests.
  if (own.changed & kChangedX) own.prev_x = own.x;
  if (own.changed & kChangedY) own.prev_y = own.y;
  if (own.changed & kChangedSpeed) own.prev_speed = own.speed;
  if (own.changed & kChangedDirection) own.prev_direction = own.direction;
  own.changed = 0;
  own.current_skip = own.max_skip;
  return kCompact4DBase + m;
}

}  // namespace kiv::sync
