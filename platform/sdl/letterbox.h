#pragma once
// Where the 640 by 360 picture sits in a window of any size: scaled by the
// largest factor that fits, centred, with bars on the two other sides.
#include <algorithm>

namespace plat::sdl {

struct Letterbox {
  double x = 0, y = 0, w = 0, h = 0;  // the picture's rectangle in window pixels
};

inline Letterbox fit_letterbox(double win_w, double win_h, double pic_w, double pic_h) {
  if (win_w <= 0 || win_h <= 0 || pic_w <= 0 || pic_h <= 0)
    return {0, 0, std::max(0.0, win_w), std::max(0.0, win_h)};
  double k = std::min(win_w / pic_w, win_h / pic_h);
  double w = pic_w * k, h = pic_h * k;
  return {(win_w - w) / 2, (win_h - h) / 2, w, h};
}

// A window position in picture units (GUI units); positions on the bars are
// clamped to the picture's edge.
struct GuiPoint {
  double x = 0, y = 0;
};
inline GuiPoint window_to_gui(const Letterbox& lb, double wx, double wy, double pic_w, double pic_h) {
  if (lb.w <= 0 || lb.h <= 0) return {0, 0};
  double x = (wx - lb.x) * pic_w / lb.w, y = (wy - lb.y) * pic_h / lb.h;
  return {std::clamp(x, 0.0, pic_w), std::clamp(y, 0.0, pic_h)};
}

}  // namespace plat::sdl
