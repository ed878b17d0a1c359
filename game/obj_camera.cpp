#include <cmath>

#include "game/objects.h"

namespace game {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kEyeHeight = -15, kBehind = 100;
}  // namespace

void ObjCamera::on_create() {
  plat::Draw& d = engine().draw();
  d.set_3d(true);
  d.set_hidden(true);
  d.set_culling(true);
  d.set_projection({{0, kEyeHeight, 0}, {0, kEyeHeight, -1}, {0, -1, 0}, 45, 16.0 / 9.0, 1, 10});
  Camera = {0, 0, 0, -1};
}

void ObjCamera::on_step() {
  auto* p = dynamic_cast<ObjPlayer*>(engine().first(game.type.objPlayer));
  if (!p) return;
  double r = p->direction * kPi / 180;
  Camera[0] = p->Sideways + kBehind * std::cos(r);
  Camera[1] = p->Forwards - kBehind * std::sin(r);
  Camera[2] = p->Sideways;
  Camera[3] = p->Forwards;
}

void ObjCamera::on_draw() {
  // The engine leaves 3D for the GUI layer every frame; the room's drawing
  // starts here, before every other draw event.
  plat::Draw& d = engine().draw();
  d.set_3d(true);
  d.set_hidden(true);
  d.set_culling(true);
  d.set_projection({{Camera[0], kEyeHeight, Camera[1]},
                    {Camera[2], kEyeHeight, Camera[3]},
                    {0, -1, 0},
                    45,
                    16.0 / 9.0,
                    1,
                    kFar});
}

}  // namespace game
