/*
 * Resets sound, random seed, the 640 by 360 display and the walk globals at game start, then goes
 * to the next room; F2 restarts the game.
 */
#include <random>

#include "game/objects.h"

namespace game {

void ObjBackbone::on_game_start() {
  plat::Engine& e = engine();
  e.audio().stop_all();
  e.random().seed(std::random_device{}());
  e.display_reset(0, true);
  e.gui_width = 640;
  e.gui_height = 360;
  e.set_window_size(640, 360);
  e.draw().set_colour(plat::c_white);
  set_globals(game, character_set(0));
  e.room_goto_next();
}

void ObjBackbone::on_key_press(int key) {
  if (key == plat::vk_f2) engine().game_restart();
}

}  // namespace game
