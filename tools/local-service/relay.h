#pragma once
// The service's relaying of own variables and positions between players; the
// positions are read and written with the client's own codec
// (client/sync/position_codec.h), so both sides agree on every field.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kiv::local {

// Relayed numbers keep their value to this precision (finer than any sender's).
inline constexpr double kRelayPrecision = 0.000001;

// The bytes queued for other connections on behalf of one sender: a bucket
// that fills with them and drains at the service's cap a second; while it
// holds a second's worth, the sender's messages are dropped.
struct RelayMeter {
  double level = 0;        // bytes
  int64_t drained_ms = 0;  // when the level was last drained
  int64_t logged_ms = -1;  // when a dropped message was last logged; -1 never
};

// Positions received and not yet relayed, each with the bytes of its fields.
struct Connection;
struct PositionBatch {
  struct Item {
    Connection* from;
    uint64_t player;  // the sender's login when it sent it
    uint8_t id;       // the Compact4D message
    size_t at, n;     // its fields in `bytes`
  };
  std::vector<Item> items;
  std::vector<uint8_t> bytes;
};

// A client with this many bytes still to take is slow: positions for it are
// held back, the latest of each player only, until it has taken them (the
// limit on waiting bytes still drops a client that takes nothing at all).
inline constexpr size_t kSlowReceiverBytes = 64 * 1024;

}  // namespace kiv::local
