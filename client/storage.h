#pragma once
// Server globals and the key/value stores.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/value.h"

namespace kiv {

struct GlobalsAndStorage {
  std::unordered_map<std::string, plat::Value> global;      // `__global`
  std::unordered_map<std::string, double> global_prec;      // `__global_prec`
  std::vector<std::string> global_changed;                  // `__global_changed`
  std::unordered_map<std::string, plat::Value> ini_game;    // `__ini_game`
  std::unordered_map<std::string, plat::Value> ini_player;  // `__ini_player`
  double ini_game_limit = 0;                                // `__ini_game_limit`
  double ini_player_limit = 0;                              // `__ini_player_limit`
};

}  // namespace kiv
