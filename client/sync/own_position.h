#pragma once
// The own player's position as the client sends it: x, y, speed and
// direction, the values last sent, the change mask and the dead-reckoning
// skip counter. Other clients extrapolate a received position along its
// direction at its speed, so a step whose rounded position equals that
// prediction may be left out, up to max_skip steps in a row.
//
// How the client calls it:
// - The client state embeds one OwnPosition (its fields are `__self_x` ...
//   `__current_skip`); logout leaves it as it is.
// - XServer_variable_player_set_real for "x", "y", "speed" and "direction":
//   set_own_position_field(own, name, value) stores the value and marks the bit;
//   it returns false for any other name, which is then an ordinary variable.
// - kiv_optimize_set_max_skip(n): own.max_skip = n.
// - In XServer_step, while logged in, after the instance messages: start the
//   body, id = own_position_step(own, body), and when id is not 0 frame the
//   body as message id.
#include <string_view>

#include "client/sync/position_codec.h"
#include "platform/buffer.h"

namespace kiv::sync {

struct OwnPosition {
  double x = 0, y = 0, speed = 0, direction = 0;
  // The values last sent; each is updated only when its field went out.
  double prev_x = 0, prev_y = 0, prev_speed = 0, prev_direction = 0;
  int changed = kChangedAll;  // 1 x, 2 y, 4 speed, 8 direction; all set at start
  int max_skip = 3;           // steps in a row that may be left out
  int current_skip = 0;       // skips still allowed; max_skip after every send
};

// Stores a value of "x", "y", "speed" or "direction" and sets its mask bit when
// the value differs from the stored one. False (and no change) for any other name.
bool set_own_position_field(OwnPosition& own, std::string_view name, double value);

// One step of the sending rule. Returns 0 when nothing goes out (no bit set,
// or the step is predictable and a skip is left); otherwise writes the
// Compact4D fields at the body's write position, records the values sent,
// clears the mask, refills the skip counter and returns the message id.
int own_position_step(OwnPosition& own, plat::Buffer& body);

}  // namespace kiv::sync
