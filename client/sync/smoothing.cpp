// Position smoothing of other players and foreign instances, eleven modes.
// Callers: see smoothing.h.
#include "client/sync/smoothing.h"

#include <algorithm>
#include <cmath>

#include "client/sync/geometry.h"

namespace kiv::sync {

namespace {

// A received position this far or farther from the shown one is shown at once.
constexpr double kSnapDistance = 100;
// Dead reckoning goes on for at most this many steps without a new position;
// after that the position is unknown and the shown one settles on the target.
constexpr double kMaxExtrapolationSteps = 15;

// The shown position. A peer may have written anything into "x" and "y": text
// counts by its parsed number and a value that is not finite by the target.
Point shown(const Mirror& n, Point target) {
  double x = n.x.number(), y = n.y.number();
  return {std::isfinite(x) ? x : target.x, std::isfinite(y) ? y : target.y};
}

Point add(Point p, Point q) { return {p.x + q.x, p.y + q.y}; }
Point scale(Point p, double k) { return {p.x * k, p.y * k}; }

}  // namespace

void set_smoothing_mode(SmoothingSettings& s, int mode) { s.mode = mode; }

void set_smoothing_window_level(SmoothingSettings& s, double level) {
  if (level == 0)
    s.window_us = 33333.333333333336;
  else if (level == 1)
    s.window_us = 66666.66666666667;
  else if (level == 2)
    s.window_us = 50000;
  else if (level == 3)
    s.window_us = 200000;
  else if (level == 4)
    s.window_us = 1000000;
}

namespace {

// XServer_updatecoords with the shown position `from` and its distance `cur`
// to the target already measured.
void start_window(SmoothState& s, Mirror n, const SmoothingSettings& settings, int64_t now_us, Point from,
                  double cur) {
  const Point target{s.x, s.y};
  const Point previous_target{s.last_xto, s.last_yto};
  const double v = s.speed, a = s.direction, w = settings.window_us;

  bool snapped = false;
  if (cur > kSnapDistance) {  // from stays the position before the snap
    n.x = target.x;
    n.y = target.y;
    n.speed = v;
    n.direction = a;
    snapped = true;
  }

  double u = 0;
  if (s.delay > 0) {
    const double act = point_distance(previous_target, target);
    const double progress = (std::fabs(cur - act) > 1 && std::fabs(act) > 1) ? 1 - cur / act : 1;
    if (progress > 0)
      u = 0;
    else if (std::fabs(v) <= 0.1 || cur / v > 30)
      u = s.speed_correction;
    else
      u = v * -progress;
    if (std::fabs(u) >= 2 * std::fabs(v)) {
      u = 0;
      from = target;
      cur = 0;
    }
  }
  if (std::fabs(v) > 0.01) s.last_speed = v;

  const double now = static_cast<double>(now_us);
  s.tick_start = now / 1000;
  s.tick_end = (now + w) / 1000;
  s.delay = 0;
  s.last_x = from.x;
  s.last_y = from.y;
  s.speed_up = u;
  // Units per millisecond that close the shown gap within the window.
  const double gap = snapped ? 0 : cur;
  s.smooth_speed = w > 0 ? gap / (w / 1000) : 0;
  s.sharp_turn = std::fabs(s.last_direction - a) > 90 ? 1 : 0;  // plain difference, as the peers use
  s.last_direction = a;
}

}  // namespace

void receive_position(SmoothState& s, Mirror n, const Position4D& pos, PositionKind kind,
                      const SmoothingSettings& settings, int64_t now_us) {
  const Point target{pos.x, pos.y};
  const Point from = shown(n, target);
  const double gap = point_distance(from, target);
  if (kind == PositionKind::kCompact4D) {
    // The catch-up speed that closes the gap over as many steps as it took to
    // arrive; a gap that snaps needs none, and it would fling the dead reckoning.
    s.speed_correction = (s.delay == 0 || gap > kSnapDistance) ? 0 : gap / s.delay;
  }
  s.last_xto = s.x;
  s.last_yto = s.y;
  s.x = pos.x;
  s.y = pos.y;
  s.speed = pos.speed;
  s.direction = pos.direction;
  start_window(s, n, settings, now_us, from, gap);
}

void XServer_updatecoords(SmoothState& s, Mirror n, const SmoothingSettings& settings, int64_t now_us) {
  const Point target{s.x, s.y};
  const Point from = shown(n, target);
  start_window(s, n, settings, now_us, from, point_distance(from, target));
}

void XServer_updateposition(SmoothState& s, Mirror n, const SmoothingSettings& settings, int64_t now_us) {
  const Point target{s.x, s.y}, last{s.last_x, s.last_y};
  Point p = shown(n, target);
  const double v = s.speed, a = s.direction, d = s.delay, sp = s.smooth_speed;
  const double window_ms = settings.window_us / 1000;
  const double span = s.tick_end - s.tick_start;
  const bool empty = !(span > 0);
  const double t = empty ? 0 : (static_cast<double>(now_us) / 1000 - s.tick_start) / span;

  switch (settings.mode) {
    case 0: {
      const double k = empty ? 2 : t;
      p = k <= 1 ? lerp(last, target, k) : target;
      break;
    }
    case 1: {
      const double gap = point_distance(p, target);
      p = (gap > 2 && gap < 64) ? blend(target, 0.35, p) : target;
      break;
    }
    case 2:
      p = target;
      break;
    case 3: {
      const double k = empty ? 1 : std::min(1.0, t);
      p = blend(target, 0.35, lerp(last, p, k));
      break;
    }
    case 4:
      break;
    case 5: {
      const double k = empty ? 1 : t;
      if (k > 1 && k < 1.5) break;
      // Past the window the blend holds at the target instead of running on.
      const Point along = lerp(last, target, std::min(k, 1.0));
      if (s.sharp_turn > 0.5)
        p = blend(p, 0.35, along);
      else if (sp > 0.15)
        p = blend(target, 0.35, p);
      else
        p = blend(p, 0.5, along);
      break;
    }
    case 6: {
      const double k = empty ? 2 : t;
      const Point goal = k <= 1 ? lerp(last, target, k) : step_from(target, sp * window_ms, a);
      p = blend(p, 0.2, goal);
      break;
    }
    case 7: {
      const double k = empty ? 2 : t;
      Point goal = target;
      if (k < 1.1) {
        const Point ahead = step_from(last, sp * k * window_ms, a);
        goal = blend(p, 0.35, add(scale(ahead, 1 - 0.3 * k), scale(target, 0.3 * k)));
      }
      p = blend(goal, 0.6, p);
      break;
    }
    case 8: {
      const double k = empty ? 1 : std::min(1.0, t);
      p = blend(p, 0.5, lerp(last, target, k));
      break;
    }
    case 9: {
      const bool reckoning = std::fabs(v) > 0.1 && d <= kMaxExtrapolationSteps;
      const Point goal = reckoning ? step_from(target, d * (v + s.speed_correction), a) : target;
      p = blend(p, 0.6, goal);
      break;
    }
    case 10: {
      const double last_speed = s.last_speed;
      if (std::fabs(v) <= 0.1 || d > kMaxExtrapolationSteps) {
        // Walks straight at the target, so it arrives wherever it started from.
        if (point_distance(p, target) > last_speed && last_speed >= 0.01)
          p = step_from(p, last_speed, point_direction(p, target));
        else
          p = target;
      } else {
        double b = point_distance(last, target) < 10 ? a : point_direction(last, target);
        double u = s.speed_up;
        if (std::fabs(angle_difference(b, point_direction(p, target))) > 30) {
          u *= 0.9;
          b = a;
        }
        p = blend(step_from(p, v + u, b), 0.99, target);
      }
      break;
    }
    default:
      break;
  }

  s.delay = d + 1;
  n.x = p.x;
  n.y = p.y;
  n.speed = 0;
  n.direction = a;
}

}  // namespace kiv::sync
