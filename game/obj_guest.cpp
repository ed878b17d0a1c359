#include "game/kiv_calls.h"
#include "game/objects.h"

namespace game {

void ObjGuest::on_step() {
  if (!clicked(game, *this)) return;
  if (Good == 1) Message = engine().dialogs().get_string("Enter Your Username", "");
  // Every click restarts the wait, so the button re-arms 60 frames after the last one.
  Good = 0;
  alarm[0] = 60;
}

void ObjGuest::on_alarm(int n) {
  if (n == 0) Good = 1;
}

void ObjGuest::on_async_dialog(const plat::DialogResult& r) {
  if (r.id != Message || !r.status) return;
  if (r.result.empty()) {
    show_message(engine(), "No name!? But you must have a name!");
    return;
  }
  kiv_calls::login_set_username(game.client.get(), r.result);
  kiv_calls::login_execute(game.client.get(), game.guest_login);
}

}  // namespace game
