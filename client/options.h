#pragma once
// Set-up flags, options and the package's status fields of the client state.
#include <cstdint>

namespace kiv {

inline constexpr int kNoObject = -100000;  // an object type field that names none

struct SetupOptions {
  bool set = false;                  // `__set`: kiv_settings has run
  int obj = -1;                      // `__obj`: the ControllerObject type
  bool simple_mode = true;           // `__simple_mode`
  double version_num = 0;            // `__version_num`
  int obj_player = kNoObject;        // `__obj_player`
  int obj_other_player = kNoObject;  // `__obj_other_player`
  bool show_errors = true;           // `__show_errors`
  bool debugging = false;            // `__debugging`
  bool draw_enabled = true;          // `__draw_enabled`
  double message_reporting = 255;    // `__message_reporting`: MessageReportingFlags
  double sync_sprite = 1;            // `__sync_sprite`
  double sync_imageindex = 0;        // `__sync_imageindex`
  double enable_speed_polyfill = 1;  // `__enable_speed_polyfill`
};

// Bits of MessageReportingFlags.
inline constexpr int kReportJoined = 1;
inline constexpr int kReportFriendOnline = 2;
inline constexpr int kReportLeft = 16;
inline constexpr int kReportFriendOffline = 32;

struct PackageStatus {
  double kiv_version = 2.13;  // `__kiv_version`
  double statuscode = 1;      // `__statuscode`
  double num_logins = 0;      // `__num_logins`
  double socket_ping = 0;     // `__socket_ping`
  double subtract_time = 0;   // `__subtract_time`, seconds
};

}  // namespace kiv
