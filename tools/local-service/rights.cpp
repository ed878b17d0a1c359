// The one check of the login in front of the further services, and what it
// holds for the login. A client writes its player store, and asks the game's
// version, as soon as it is connected, often before the player has logged in;
// those are kept (the store writes within a setting's bytes and the memory
// budget, which they are charged to) and applied to the player who logs in on
// the connection, through the store's own caps. A guest highscore and a friend
// request get their refusal's answer, a result byte 0; anything else is
// dropped, each with a log line.
#include <utility>

#include "client/wire/values.h"
#include "tools/local-service/service.h"

namespace kiv::local {

namespace {

constexpr uint8_t kPlayerStoreWrite = 12, kServiceError = 16, kPlayerStoreDelete = 17, kGuestHighscore = 45,
                  kFriendRequest = 58, kVersion = 65;
constexpr uint32_t kRefused = 0;
// What an entry costs beyond its key's and value's bytes (its node, key and value records).
constexpr size_t kEntryBytes = 128;

}  // namespace

size_t early_entry_bytes(const std::string& key, const std::optional<plat::Value>& value) {
  size_t n = kEntryBytes + key.size();
  if (value) n += value->is_text() ? value->raw_text().size() : sizeof(double);
  return n;
}

bool LocalService::admitted(Connection& c, uint8_t id, plat::Buffer& p) {
  if (c.logged_in) return true;
  const std::string from = " from connection " + std::to_string(c.id);
  switch (id) {
    case kPlayerStoreWrite:
    case kPlayerStoreDelete: {
      std::string key;
      std::optional<plat::Value> value;
      if (id == kPlayerStoreWrite) {
        wire::VariableRecord v = c.caches.read_variable(p, 2);
        key = std::move(v.name);
        value = std::move(v.value);
      } else {
        key = wire::XServer_readstring(p);
      }
      if (p.failed()) return false;
      RightsConn& r = c.rights;
      auto it = r.early_store.find(key);
      const size_t old = it == r.early_store.end() ? 0 : early_entry_bytes(key, it->second);
      const size_t bytes = r.early_store_bytes - old + early_entry_bytes(key, value);
      const std::string what = std::string("a player-store ") + (value ? "write" : "delete");
      // A write that makes the held bytes no larger is taken whatever the limits.
      if (bytes > r.early_store_bytes) {
        if (bytes > limits.max_early_store_bytes) {
          log("refused " + what + from + " before its login, past its " +
              std::to_string(limits.max_early_store_bytes) + " bytes");
          plat::Buffer body;
          wire::XServer_writestring(body, "A value was not kept: too much was written before the login.");
          send(c, kServiceError, body);
          return false;
        }
        if (!fits_budget(c, bytes - r.early_store_bytes, what + " before its login",
                         "A value was not kept: the service is full."))
          return false;
        budget.charge(Held::kValues, bytes - r.early_store_bytes);
      } else {
        budget.credit(Held::kValues, r.early_store_bytes - bytes);
      }
      r.early_store_bytes = bytes;
      r.early_store[key] = std::move(value);
      return false;
    }
    case kVersion: {
      const double version = p.read_f64();
      if (!p.failed()) c.rights.early_version = version;
      return false;
    }
    case kGuestHighscore:
    case kFriendRequest:
      send_u8(c, id, kRefused);
      break;
  }
  log("dropped message " + std::to_string(id) + from + ": it came before its login");
  return false;
}

void LocalService::apply_early_store(Connection& c) {
  RightsConn& r = c.rights;
  if (r.early_store.empty()) return;
  // What they held moves to the store, which charges what it keeps. Each key
  // has one last write or delete; the deletes go first, so that the store's
  // caps refuse no write that the order they came in would have taken.
  auto early = std::exchange(r.early_store, {});
  forget_early_store(c);
  if (auto own = shared.players.find(c.name); own != shared.players.end())
    for (const auto& [key, value] : early)
      if (!value) erase_value(own->second, key);
  for (const auto& [key, value] : early)
    if (value)
      if (ValueStore* mine = player_store(c))
        keep_value(c, *mine, nullptr, "a player-store write made before the login", key, *value);
}

void LocalService::forget_early_store(Connection& c) {
  RightsConn& r = c.rights;
  budget.credit(Held::kValues, r.early_store_bytes);
  r.early_store.clear();
  r.early_store_bytes = 0;
}

void LocalService::rights_login(Connection& c) {
  RightsConn& r = c.rights;
  if (r.early_version) {
    plat::Buffer version;
    version.write_f64(*r.early_version);
    const size_t end = version.tell();
    version.seek(0);
    serve_blocks(c, kVersion, version, end);
  }
  r = RightsConn{};
}

}  // namespace kiv::local
