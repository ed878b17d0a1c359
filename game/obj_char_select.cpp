/*
 * Shows a large animated preview of one character and steps to the next on every click, storing
 * the choice in the game's walk globals, which ObjPlayer copies when it is created.
 */
#include "game/objects.h"

namespace game {

namespace {
constexpr double kPreviewScale = 4;  // the walk sprites are small; the preview shows them large
}

void ObjCharSelect::on_create() {
  image_speed = 1.0 / 12;
  image_xscale = image_yscale = kPreviewScale;
  sprite_index = character_set(Char).down;
}

void ObjCharSelect::on_step() {
  if (!clicked(game, *this)) return;
  Char += 1;
  // Keeps Char in 0 to 9: a click on 9 goes back to 0.
  if (Char > 9) Char = 0;
  WalkSet w = character_set(Char);
  set_globals(game, w);
  sprite_index = w.down;
}

void ObjCharSelect::on_draw() {
  plat::Draw& d = engine().draw();
  d.sprite(spr::CharHint, 0, 320, 40);
  d.sprite_ext(sprite_index, image_index, x, y, image_xscale, image_yscale, 0, plat::c_white, 1);
}

}  // namespace game
