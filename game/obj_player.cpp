/*
 * Moves the player's own avatar from the keys and publishes its state through the multiplayer
 * client. Creation sends the position, direction and walk sprites; each step then sends only
 * position and direction, which ObjPlayerOther reads under the same names for other players.
 */
#include <algorithm>
#include <cmath>

#include "game/kiv_calls.h"
#include "game/objects.h"

namespace game {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kWalk = 4, kTurn = 2, kAnimation = 1.0 / 12;

// The platform keeps directions in [0, 360).
double keep_direction(double d) {
  // fmod keeps the sign, so turning right from 0 gives -2, which becomes 358.
  d = std::fmod(d, 360.0);
  if (d < 0) d += 360;
  // A tiny negative value plus 360 can round to exactly 360, which is outside the range.
  return d >= 360 ? 0 : d;
}
}  // namespace

void ObjPlayer::on_create() {
  direction = 270;
  Forwards = -100;
  Sideways = 0;
  image_speed = 0;
  WalkDown = game.GlobalWalkDown;
  WalkLeft = game.GlobalWalkLeft;
  WalkRight = game.GlobalWalkRight;
  WalkUp = game.GlobalWalkUp;
  // Falls back to character 0 if the stored number is not a walk sprite.
  sprite_index = walk_sprite_or(WalkUp, character_set(0).up);
  kiv::Client* c = game.client.get();
  kiv_calls::self_set(c, "Sideways", Sideways);
  kiv_calls::self_set(c, "Forwards", Forwards);
  kiv_calls::self_set(c, "WalkDown", WalkDown);
  kiv_calls::self_set(c, "WalkLeft", WalkLeft);
  kiv_calls::self_set(c, "WalkRight", WalkRight);
  kiv_calls::self_set(c, "WalkUp", WalkUp);
  kiv_calls::self_set(c, "Direction", direction);
}

void ObjPlayer::on_step() {
  const plat::Input& in = engine().input();
  if (in.key_down(plat::vk_left)) direction = keep_direction(direction + kTurn);
  if (in.key_down(plat::vk_right)) direction = keep_direction(direction - kTurn);
  double r = direction * kPi / 180;
  // This step points towards the camera, so up subtracts it and down adds it. At the starting
  // direction of 270, first is about 0 and second is 4: up takes Forwards from -100 to -104,
  // deeper into the level.
  double first = kWalk * std::cos(r), second = -kWalk * std::sin(r);
  if (in.key_down(plat::vk_up)) {
    Forwards -= second;
    Sideways -= first;
    image_speed = kAnimation;
  }
  if (in.key_down(plat::vk_down)) {
    Forwards += second;
    Sideways += first;
    image_speed = kAnimation;
  }
  if (in.no_key()) {
    image_speed = 0;
    image_index = 0;
  }
  // The limits follow the level's extent, and come before the sends so that others never receive a
  // position outside it.
  Sideways = std::clamp(Sideways, 0.0, 1000.0);
  Forwards = std::clamp(Forwards, -4000.0, 0.0);
  kiv::Client* c = game.client.get();
  kiv_calls::self_set(c, "Sideways", Sideways);
  kiv_calls::self_set(c, "Forwards", Forwards);
  kiv_calls::self_set(c, "Direction", direction);
}

void ObjPlayer::on_draw() {
  double v = view_rotation(camera_of(game), Sideways, Forwards);
  // The camera is behind the own avatar: always its back.
  draw_avatar(engine(), sprite_index, image_index, Sideways, Forwards, v,
              kiv_calls::self_name(game.client.get()), false);
}

}  // namespace game
