#pragma once
// The service's relaying of own variables and positions between players; the
// positions are read and written with the client's own codec
// (client/sync/position_codec.h), so both sides agree on every field.

#include <cstddef>

namespace kiv::local {

// Relayed numbers keep their value to this precision (finer than any sender's).
inline constexpr double kRelayPrecision = 0.000001;

// A client with this many bytes still to take is slow: positions for it are
// held back, the latest of each player only, until it has taken them (the
// limit on waiting bytes still drops a client that takes nothing at all).
inline constexpr size_t kSlowReceiverBytes = 64 * 1024;

}  // namespace kiv::local
