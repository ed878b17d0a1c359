/*
 * Plays the logo sound and goes to the next room after 150 frames.
 */
#include "game/objects.h"

namespace game {

void ObjLogo::on_create() {
  play_sound(engine(), snd::Logo, 3, false);
  alarm[0] = 150;
}

void ObjLogo::on_alarm(int n) {
  if (n == 0) engine().room_goto_next();
}

}  // namespace game
