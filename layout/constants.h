#pragma once
// The built-in global constants: colours, window font codes and texts.
#include <string_view>

#include "layout/wle.h"

namespace wle {

ConstantMap builtin_constants(std::string_view site_host);

}  // namespace wle
