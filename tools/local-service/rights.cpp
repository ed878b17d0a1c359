// The one check of the login in front of the further services, and what it
// holds for the login. A client writes its player store, and asks the game's
// version, as soon as it is connected, often before the player has logged in;
// those are kept (the store writes within a setting's bytes) and applied to
// the player who logs in on the connection. A guest highscore and a friend
// request get their refusal's answer, a result byte 0; anything else is
// dropped, each with a log line.
#include "client/wire/values.h"
#include "tools/local-service/service.h"

namespace kiv::local {

namespace {

constexpr uint8_t kPlayerStoreWrite = 12, kPlayerStoreDelete = 17, kGuestHighscore = 45, kFriendRequest = 58,
                  kVersion = 65;
constexpr uint32_t kRefused = 0;
// What an entry costs beyond its key's and value's bytes (its node, key and value records).
constexpr size_t kEntryBytes = 128;

size_t entry_bytes(const std::string& key, const std::optional<plat::Value>& value) {
  size_t n = kEntryBytes + key.size();
  if (value) n += value->is_text() ? value->raw_text().size() : sizeof(double);
  return n;
}

}  // namespace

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
      const size_t old = it == r.early_store.end() ? 0 : entry_bytes(key, it->second);
      const size_t bytes = r.early_store_bytes - old + entry_bytes(key, value);
      // A write that makes the held bytes no larger is taken whatever the limit.
      if (bytes > r.early_store_bytes && bytes > limits.max_early_store_bytes) {
        log(std::string("refused a player-store ") + (value ? "write" : "delete") + from +
            " before its login, past its " + std::to_string(limits.max_early_store_bytes) + " bytes");
        return false;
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
