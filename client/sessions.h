#pragma once
// Sessions, teams, versus matches and the peer message being built.
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/value.h"

namespace kiv {

struct SessionRecord {
  double id = 0;
  double type = 0;
  double players = 0;
  std::string tag;
};

struct Sessions {
  std::unordered_map<double, SessionRecord> session;  // `__session`
  std::vector<double> session_list;                   // `__sessionList`
  double session_id = 0;                              // `__session_id`
  double team = 0;                                    // `__team`
  double maxteam = 2;                                 // `__maxteam`
  std::array<double, 10> team_score{};                // `__team_score`
  bool vs_ready = false;                              // `__vs_ready`
  double vs_time = 0;                                 // `__vs_time`
  std::array<plat::Value, 16> p2p_argument{};         // `__p2p_argument`
  int p2p_argument_count = 0;                         // `__p2p_argument_count`
};

}  // namespace kiv
