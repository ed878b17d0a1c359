#pragma once
// What a connection may do before its login: the service acts on the messages
// of its further services (stores, instances, lists, groups, blocks, remote
// commands) only for a logged-in player. Of what a client sends before its
// login, the player-store writes and deletes and the version question are
// held for the login; everything else is dropped with a log line.
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "platform/value.h"

namespace kiv::local {

struct RightsConn {
  // The last write (a value) or delete (none) of each player-store key made
  // before the login: applying only the last of each key gives what applying
  // all of them in order would.
  std::map<std::string, std::optional<plat::Value>> early_store;
  size_t early_store_bytes = 0;         // counted as ServiceLimits::max_early_store_bytes counts them
  std::optional<double> early_version;  // the game version asked before the login
};

// What a held write or delete counts against max_early_store_bytes and the
// memory budget: its key, its value (8 bytes for a number) and 128 for the entry.
size_t early_entry_bytes(const std::string& key, const std::optional<plat::Value>& value);

}  // namespace kiv::local
