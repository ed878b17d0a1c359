/*
 * Switches the looping background music on a click; the button's frame follows Music.
 */
#include "game/objects.h"

namespace game {

void ObjMusic::on_create() {
  image_speed = 0;
  image_index = Music;
}

void ObjMusic::on_step() {
  if (!clicked(game, *this)) return;
  Music = Music == 1 ? 0 : 1;
  image_index = Music;
  // Stops all sounds either way, so switching on cannot layer a second track.
  engine().audio().stop_all();
  if (Music == 1) {
    play_sound(engine(), snd::BGM, 3, true);
    show_message(engine(), "Halvern Shopkeep - Maro Feld");
  }
}

}  // namespace game
