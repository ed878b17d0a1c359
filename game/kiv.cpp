#include "game/kiv_calls.h"
#include "game/objects.h"

namespace game {

void KIV::on_create() {
  // A restarted game gets a fresh client. The old one logged out in the
  // game-end event and is dropped here, closing its connection before the
  // new one connects (made first, it never takes the old one's place).
  game.windows.reset();
  game.client = std::make_unique<kiv::Client>(engine(), game.service);
  game.windows = std::make_unique<win::Windows>(engine(), *game.client);
  kiv_calls::init(game.client.get(), object_index);
  kiv_calls::settings(game.client.get(), 1, 1, game.type.objPlayer, game.type.objPlayerOther);
}

void KIV::on_step() { kiv_calls::step(game.client.get()); }

void KIV::on_draw() { kiv_calls::draw(game.client.get()); }

void KIV::on_game_end() {
  kiv_calls::logout(game.client.get());
  game.windows.reset();
}

void KIV::on_async_networking(const plat::NetEvent& e) { kiv_calls::network(game.client.get(), e); }

}  // namespace game
