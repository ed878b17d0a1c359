#pragma once
// Small helpers of the chat scripts and the chat box.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/draw_backend.h"

namespace kiv::chatbox {

// The text drawing layer breaks lines at a bare "#"; the box shows typed and
// received texts as they are, so every "#" becomes the escaped pair "\#".
inline std::string escape_hashes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    if (ch == '#') out += '\\';
    out += ch;
  }
  return out;
}

// A script's colour number as 32 bits, wrapping like an integer; NaN and
// values beyond any integer give 0 instead of undefined conversions.
inline uint32_t colour_word(double c) {
  if (!std::isfinite(c) || std::fabs(c) >= 9.0e18) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(c)));
}

inline plat::Colour colour(double c) { return static_cast<plat::Colour>(colour_word(c) & 0xFFFFFF); }

}  // namespace kiv::chatbox
