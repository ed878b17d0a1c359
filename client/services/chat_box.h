#pragma once
// Small helpers of the chat scripts and the chat box.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/draw_backend.h"

namespace kiv::chatbox {

// A script's colour number as 32 bits, wrapping like an integer; NaN and
// values beyond any integer give 0 instead of undefined conversions.
inline uint32_t colour_word(double c) {
  if (!std::isfinite(c) || std::fabs(c) >= 9.0e18) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(c)));
}

inline plat::Colour colour(double c) { return static_cast<plat::Colour>(colour_word(c) & 0xFFFFFF); }

}  // namespace kiv::chatbox
