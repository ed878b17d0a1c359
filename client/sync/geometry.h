#pragma once
// Plane geometry of the room: directions are degrees counterclockwise from the
// positive x axis with y growing downward, so a step of length d in direction
// a moves by (d cos a, -d sin a). The position codec, the own-player sending
// rule and the smoothing all measure with these helpers, so sender and
// receivers predict alike.
#include <cmath>
#include <numbers>

namespace kiv::sync {

struct Point {
  double x = 0;
  double y = 0;
};

inline double degrees_to_radians(double a) { return a * std::numbers::pi / 180.0; }

// |q - p|. Within the room's range the plain square root (at most one unit in
// the last place from hypot) is several times faster; hypot guards only the
// squares that overflow or underflow.
inline double point_distance(Point p, Point q) {
  const double dx = q.x - p.x, dy = q.y - p.y, d2 = dx * dx + dy * dy;
  return d2 < 1e300 && (d2 > 1e-300 || d2 == 0) ? std::sqrt(d2) : std::hypot(dx, dy);
}

// The direction from p to q, from 0 up to (not including) 360; 0 when p == q.
inline double point_direction(Point p, Point q) {
  double a = std::atan2(-(q.y - p.y), q.x - p.x) * 180.0 / std::numbers::pi;
  if (a < 0) a += 360.0;
  return a >= 360.0 ? 0.0 : a;
}

// p moved by a step of length d in direction a.
inline Point step_from(Point p, double d, double a) {
  double r = degrees_to_radians(a);
  return {p.x + d * std::cos(r), p.y - d * std::sin(r)};
}

// a - b brought into -180 to 180.
inline double angle_difference(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

inline Point lerp(Point p, Point q, double k) { return {p.x * (1 - k) + q.x * k, p.y * (1 - k) + q.y * k}; }

// w p + (1 - w) q.
inline Point blend(Point p, double w, Point q) { return {p.x * w + q.x * (1 - w), p.y * w + q.y * (1 - w)}; }

// What an instance shows of its motion after going from last to now in one
// step: its own speed and direction, unless filling in is on and it has no
// speed yet moved (less than a jump), when the step itself gives them.
inline constexpr double kPolyfillMaxStep = 100;
struct StepMotion {
  double speed = 0;
  double direction = 0;
};
inline StepMotion step_motion(Point last, Point now, double speed, double direction, bool fill) {
  if (fill && speed == 0) {
    const double d = point_distance(last, now);
    if (d > 0 && d < kPolyfillMaxStep) return {d, point_direction(last, now)};
  }
  return {speed, direction};
}

}  // namespace kiv::sync
