#include <cmath>

#include "game/game.h"

namespace game {

// Truncating remainder, lifted by a turn when negative: -360 gives 360.
double angle_wrap(double a) {
  double r = std::fmod(a, 360.0);
  return a < 0 ? r + 360 : r;
}

}  // namespace game
