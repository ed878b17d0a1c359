#pragma once
// The own player's synced variables and position.
#include <string>
#include <unordered_map>
#include <vector>

#include "client/sync/own_position.h"
#include "platform/value.h"

namespace kiv {

struct OwnPlayer {
  std::unordered_map<std::string, plat::Value> self;  // `__self`
  std::unordered_map<std::string, double> prec;       // `__self_prec`
  std::vector<std::string> changed;                   // `__self_changed`
  double default_prec = 0.01;                         // `__default_prec`
  sync::OwnPosition position;                         // `__self_x` ... `__current_skip`
  double last_x = 0, last_y = 0;                      // `__self_last_x`, `__self_last_y`
};

}  // namespace kiv
