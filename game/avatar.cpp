// Billboard and name label drawing shared by the own and the other avatars.
#include <cmath>

#include "game/objects.h"

namespace game {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Direction of (dx, dy) on the y-down plane, in [0, 360).
double direction_of(double dx, double dy) {
  double d = std::atan2(-dy, dx) * 180 / kPi;
  return d < 0 ? d + 360 : d;
}
}  // namespace

double view_rotation(const std::array<double, 4>& camera, double sideways, double forwards) {
  // The plane has Forwards as first and Sideways as second coordinate.
  double v = angle_wrap(direction_of(forwards - camera[1], sideways - camera[0]) - 180);
  if (v > 74 && v < 92) v = 92;
  if (v > 252 && v < 272) v = 272;
  return v;
}

double other_sprite(double d, double v, const WalkSet& w) {
  auto pick = [v](int a, int b, int c, int e) -> double {
    // a: V around 90, b: around 180, c: around 270, e: around 0.
    if (v > 45 && v < 135) return a;
    if (v >= 135 && v <= 225) return b;
    if (v > 225 && v < 315) return c;
    return e;
  };
  // Bounds as the direction table gives them; each row covers every V.
  if (d >= 225 && d <= 315) return pick(w.left, w.down, w.right, w.up);
  if (d > 315 || d < 45) {
    if (v >= 45 && v <= 135) return w.down;
    if (v > 135 && v < 225) return w.right;
    if (v >= 225 && v <= 315) return w.up;
    return w.left;
  }
  auto row = [v](int a, int b, int c, int e) -> double {
    if (v >= 45 && v <= 135) return a;
    if (v > 135 && v < 225) return b;
    if (v >= 225 && v <= 315) return c;
    return e;
  };
  if (d >= 45 && d <= 135) return row(w.right, w.up, w.left, w.down);
  return row(w.up, w.left, w.down, w.right);  // 135 < D < 225 (and a D that is not a number)
}

int walk_sprite_or(double n, int fallback) {
  if (!(n >= spr::FirstWalk && n <= spr::LastWalk) || n != std::floor(n)) return fallback;
  return static_cast<int>(n);
}

const std::array<double, 4>& camera_of(const Game& g) {
  static const std::array<double, 4> kStart{0, 0, 0, -1};
  if (auto* c = dynamic_cast<const ObjCamera*>(g.engine.first(g.type.objCamera))) return c->Camera;
  return kStart;
}

void draw_avatar(plat::Engine& e, int sprite, double frame, double sideways, double forwards, double view_rot,
                 const std::string& name, bool alpha_test) {
  plat::Draw& d = e.draw();
  d.transform_identity();
  // With the platform's sense of rotation this turns the sprite's plane to
  // face the camera (the world tests check the plane's normal).
  d.transform_add_rotation_y(view_rot);
  d.transform_add_translation(sideways, 0, forwards);
  if (alpha_test) d.set_alpha_test(true, 200);
  d.sprite(sprite, frame, 0, 0);
  // The test is for the sprite's cut-out edges; on anti-aliased text it would
  // leave only the letters' cores, so the label is drawn without it.
  if (alpha_test) d.set_alpha_test(false, 200);
  const plat::SpriteInfo* s = e.resources().sprite(sprite);
  double h = s ? s->height : 0;
  d.set_font(fnt::Names);
  d.set_halign(plat::fa_center);
  d.set_valign(plat::fa_middle);
  d.text_ext_colour(0, -1.3 * h, name_label(name), 10, 200, name_colour(name), 1);
  d.set_halign(plat::fa_left);
  d.set_valign(plat::fa_top);
  d.transform_identity();
}

}  // namespace game
