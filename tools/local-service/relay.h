#pragma once
// The service's relaying of own variables and positions between players; the
// positions are read and written with the client's own codec
// (client/sync/position_codec.h), so both sides agree on every field.

namespace kiv::local {

// Relayed numbers keep their value to this precision (finer than any sender's).
inline constexpr double kRelayPrecision = 0.000001;

}  // namespace kiv::local
