#pragma once
// Update check, location and the resource reports.
#include <string>

#include "platform/value.h"

namespace kiv {

struct RemoteState {
  double received_update = 0;  // `__received_update`
  double update_avaiable = 0;  // `__update_avaiable`
  double update_canapply = 1;  // `__update_canapply`
  double loc_isonum = 0;       // `__loc_isonum`
  std::string loc_countrycode;
  std::string loc_countryname;
  std::string loc_languages;
  plat::Value sprite_resource = 0.0;  // `__sprite_resource`: goes on the wire in its text form
};

}  // namespace kiv
