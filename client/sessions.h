#pragma once
// Sessions, teams, versus matches and the peer message being built.
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/value.h"

namespace kiv {

inline constexpr int kP2pSlots = 16;  // values of one peer message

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
  std::array<plat::Value, kP2pSlots> p2p_argument{};  // `__p2p_argument`
  int p2p_argument_count = 0;                         // `__p2p_argument_count`

  // Teams 0 to 9 have a score slot (a fraction counts by its whole part); any
  // other number, negative or not a number, has none and scores 0.
  bool has_team_slot(double t) const { return t >= 0 && t < static_cast<double>(team_score.size()); }
  double* team_slot(double t) { return has_team_slot(t) ? &team_score[static_cast<size_t>(t)] : nullptr; }
  double team_score_of(double t) const { return has_team_slot(t) ? team_score[static_cast<size_t>(t)] : 0; }
};

}  // namespace kiv
