/*
 * Hides the button as soon as it is clicked and goes to the next room 60 frames later.
 */
#include "game/objects.h"

namespace game {

void ObjAccept::on_step() {
  if (!clicked(game, *this)) return;
  visible = false;
  alarm[0] = 60;
}

void ObjAccept::on_alarm(int n) {
  if (n == 0) engine().room_goto_next();
}

}  // namespace game
