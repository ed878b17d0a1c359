#include "game/game.h"

namespace game {

void guest_login(Game& g, double code) {
  if (code == 0) {
    // A late result (the room was already left, by this login or the account
    // window) must not move the game on a second time.
    if (g.engine.room() == g.room.login) g.engine.room_goto(g.room.character);
    return;
  }
  const char* text = "Something went wrong!";
  if (code == 1) text = "This username is taken. You must choose something else.";
  if (code == 4) text = "Sorry! Server is full. Try again later.";
  if (code == 5)
    text = "Someone is already using this username in this game right now. You must choose something else.";
  show_message(g.engine, text);
}

}  // namespace game
