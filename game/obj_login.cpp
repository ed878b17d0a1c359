/*
 * Opens the login window on the first click and waits for its result, which arrives as a user
 * event.
 */
#include "game/kiv_calls.h"
#include "game/objects.h"

namespace game {

void ObjLogin::on_step() {
  if (!clicked(game, *this) || Pressed == 1) return;
  kiv_calls::show_login(game.windows.get(), id);
  kiv_calls::show_keyboard(game.windows.get());
  kiv_calls::show_toggle_keyboard(game.windows.get(), 1);
  // With the guest buttons gone, no guest login can be started beside this one.
  for (plat::Instance* i : engine().instances(game.type.objGuest)) engine().destroy(i);
  Pressed = 1;
}

// The login window closed: 15 logged in, 14 not.
void ObjLogin::on_user(int n) {
  if (n == 15) engine().room_goto_next();
  if (n == 14) engine().game_restart();
}

}  // namespace game
