#pragma once
// A script's number written into an integer field of the wire: the field keeps
// the low bits of the number's whole part. NaN and numbers beyond any integer
// give 0 instead of an undefined conversion.
#include <cmath>
#include <cstdint>

namespace kiv {

inline uint32_t wire_int(double n) {
  if (!std::isfinite(n) || std::fabs(n) >= 9.0e18) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(n)));
}

}  // namespace kiv
