#include <cmath>

#include "game/kiv_calls.h"
#include "game/objects.h"

namespace game {

namespace {
// A value another player sent, as a number that is safe to draw with.
double finite(const plat::Value& v) {
  double n = v.number();
  return std::isfinite(n) ? n : 0;
}
}  // namespace

void ObjPlayerOther::on_step() {
  kiv::Client* c = game.client.get();
  double pid = get("player_id").number();
  auto read = [&](const char* name) { return finite(kiv_calls::other_get(c, pid, name)); };
  Sideways = read("Sideways");
  Forwards = read("Forwards");
  WalkDown = read("WalkDown");
  WalkLeft = read("WalkLeft");
  WalkRight = read("WalkRight");
  WalkUp = read("WalkUp");
  Direction = read("Direction");
}

void ObjPlayerOther::on_draw() {
  // Sprite numbers come from the network: anything but a walk sprite draws
  // the default character, never some other resource.
  WalkSet def = character_set(0);
  WalkSet w{walk_sprite_or(WalkDown, def.down), walk_sprite_or(WalkLeft, def.left),
            walk_sprite_or(WalkRight, def.right), walk_sprite_or(WalkUp, def.up)};
  double v = view_rotation(camera_of(game), Sideways, Forwards);
  int sprite = static_cast<int>(other_sprite(Direction, v, w));
  draw_avatar(engine(), sprite, image_index, Sideways, Forwards, v, get("name").text(), true);
}

}  // namespace game
