#include "game/objects.h"

namespace game {

// KIV's own events always find a client: its create event makes one and
// nothing drops it afterwards.
void KIV::on_create() {
  // A restarted game gets a fresh client. The old one logged out in the
  // game-end event and is dropped here, closing its connection before the
  // new one connects (made first, it never takes the old one's place).
  game.windows.reset();
  game.client = std::make_unique<kiv::Client>(engine(), game.service);
  game.windows = std::make_unique<win::Windows>(engine(), *game.client);
  game.client->kiv_init(object_index);
  game.client->kiv_settings(1, 1, game.type.objPlayer, game.type.objPlayerOther);
}

void KIV::on_step() { game.client->kiv_step(); }

void KIV::on_draw() { game.client->kiv_draw(); }

void KIV::on_game_end() {
  game.client->kiv_logout();
  game.windows.reset();
}

void KIV::on_async_networking(const plat::NetEvent& e) { game.client->kiv_network(e); }

}  // namespace game
