#pragma once
// Smoothing of another player's (or a foreign synchronised instance's)
// position. Positions arrive less often than frames are drawn, and the sender
// leaves out predictable steps, so every step the shown position N is moved
// towards the last received target T by one of eleven modes.
//
// How the client calls it:
// - The client state embeds one SmoothingSettings (`__spc`, `__timer_threshold`);
//   at start-up window_us = 1000000 / the engine's frame rate. The public
//   scripts kiv_optimize_set_spc and kiv_optimize_set_sendspeed forward to
//   set_smoothing_mode and set_smoothing_window_level. Logout leaves it.
// - Every PlayerRecord and InstanceRecord embeds one SmoothState (its "#"
//   keys). The shown position is the record's "*x", "*y", "*speed" and
//   "*direction" variables, which a peer may also overwrite with a variable of
//   the same name (message 3), so they stay dynamic values: pass references to
//   them as a Mirror, e.g. Mirror{vars["x"], vars["y"], vars["speed"],
//   vars["direction"]} (a missing key counts as 0).
// - Message 190-253 (after read_compact4d) and message 4 for a known player:
//   receive_position(state, mirror, pos, kind, settings, now_us); message 62
//   for an instance record the same with kind kInstance.
// - At the end of XServer_step, before the flush, for every PlayerRecord in
//   join order (and, while logged in, every foreign full-sync InstanceRecord):
//   XServer_updateposition(state, mirror, settings, now_us).
// The clock is the engine's microsecond timer.
#include <cstdint>

#include "client/sync/position_codec.h"
#include "platform/value.h"

namespace kiv::sync {

inline constexpr int kDefaultSmoothingMode = 9;

struct SmoothingSettings {
  int mode = kDefaultSmoothingMode;   // `__spc`, 0 to 10; other modes leave N alone
  double window_us = 1000000.0 / 60;  // `__timer_threshold`
};

// `__spc` = mode, unchecked.
void set_smoothing_mode(SmoothingSettings& s, int mode);
// Levels 0-4 give windows of 1/30 s, 1/15 s, 1/20 s, 1/5 s and 1 s; any other
// level leaves the window unchanged. Nothing about how often data is sent.
void set_smoothing_window_level(SmoothingSettings& s, double level);

// The "#" keys of a record.
struct SmoothState {
  double x = 0, y = 0, speed = 0, direction = 0;  // last received position and movement
  double last_xto = 0, last_yto = 0;              // the received position before that
  double last_x = 0, last_y = 0;                  // the shown position when it arrived
  double last_speed = 0;                          // last received speed above 0.01 in magnitude
  double last_direction = 0;
  double speed_up = 0;
  double speed_correction = 0;
  double smooth_speed = 0;              // units per millisecond
  double sharp_turn = 0;                // 1 after a turn of more than 90 degrees
  double tick_start = 0, tick_end = 0;  // the smoothing window in milliseconds
  double delay = 0;                     // steps since the last received position
};

// The record's shown position ("*x", "*y", "*speed", "*direction").
struct Mirror {
  plat::Value& x;
  plat::Value& y;
  plat::Value& speed;
  plat::Value& direction;
};

enum class PositionKind {
  kCompact4D,  // messages 190-253: also measures the speed correction
  kFull,       // message 4
  kInstance,   // message 62
};

// A received position of a known record: the speed correction (Compact4D
// only), the new target, then XServer_updatecoords.
void receive_position(SmoothState& s, Mirror n, const Position4D& pos, PositionKind kind,
                      const SmoothingSettings& settings, int64_t now_us);

// Starts a smoothing window at the target just stored in s.
void XServer_updatecoords(SmoothState& s, Mirror n, const SmoothingSettings& settings, int64_t now_us);

// One step of smoothing by settings.mode.
void XServer_updateposition(SmoothState& s, Mirror n, const SmoothingSettings& settings, int64_t now_us);

}  // namespace kiv::sync
