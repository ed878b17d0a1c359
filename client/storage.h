#pragma once
// Server globals and the key/value stores.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/value.h"

namespace kiv {

// The precision of a global the game created, and of every key/value write.
inline constexpr double kDefaultGlobalPrecision = 0.01;
inline constexpr double kIniPrecision = 0.01;

// Store key (section + ">" + key) to value.
using IniStore = std::unordered_map<std::string, plat::Value>;

struct GlobalsAndStorage {
  std::unordered_map<std::string, plat::Value> global;  // `__global`
  std::unordered_map<std::string, double> global_prec;  // `__global_prec`
  std::vector<std::string> global_changed;              // `__global_changed`
  // The changed list holds names the game set before the login, not sent yet.
  bool globals_before_login = false;
  IniStore ini_game;            // `__ini_game`
  IniStore ini_player;          // `__ini_player`
  double ini_game_limit = 0;    // `__ini_game_limit`
  double ini_player_limit = 0;  // `__ini_player_limit`
};

}  // namespace kiv
