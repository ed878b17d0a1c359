// The game and player key/value stores: local mirrors of the service's, each
// write that changes the mirror and each delete sent at once.
#include "client/client.h"
#include "client/wire/values.h"
#include "platform/utf8.h"

namespace kiv {

namespace {

// Reported for both stores, in spite of its wording, when a kiv_ read, write or delete gets a
// section or key that is not text.
constexpr const char* kIniTypeError = "GameINI: section & key should be string, but found one or more reals.";

// Section "hero" and key "hp" become the one map key "hero>hp", which is also the key that goes
// out on the wire.
std::string store_key(const std::string& section, const std::string& key) { return section + ">" + key; }

// The callers take raw_text() of both arguments only after this holds; the two exists calls skip
// it and use text() instead.
bool both_texts(const plat::Value& section, const plat::Value& key) {
  return section.is_text() && key.is_text();
}

// A number weighs 8; a text its characters.
double weight(const plat::Value& v) {
  return v.is_number() ? 8.0 : static_cast<double>(plat::utf8_length(v.raw_text()));
}

// The pointer leads into the map: it stays good while other entries are added, but not once its
// own entry is erased.
const plat::Value* lookup(const IniStore& map, const std::string& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// A missing key gives false just as a text does, so a caller that must tell the two apart has to
// ask for existence as well.
bool is_real(const IniStore& map, const std::string& key) {
  const plat::Value* v = lookup(map, key);
  return v && v->is_number();
}

// A missing entry, or one of the other kind, reads as 0 or "".
double real_of(const IniStore& map, const std::string& key) {
  const plat::Value* v = lookup(map, key);
  return v && v->is_number() ? v->raw_number() : 0;
}

std::string string_of(const IniStore& map, const std::string& key) {
  const plat::Value* v = lookup(map, key);
  return v && v->is_text() ? v->raw_text() : std::string();
}

}  // namespace

// Stores the value and tells whether the mirror changed: 1 for a new key, another kind or another
// value, else 0. Replacing the number 5 by the text "5" counts as a change; writing 5 again does
// not. NaN is unequal to itself, so writing it counts each time.
double Client::XKiv_ini_write(IniStore& map, const std::string& key, const plat::Value& value) {
  auto [it, added] = map.try_emplace(key, value);
  if (added) return 1;
  const plat::Value& old = it->second;
  // The kinds are compared first, so the raw getters run only when both values are of the same
  // kind.
  const bool changed =
      old.is_number() != value.is_number() ||
      (value.is_number() ? old.raw_number() != value.raw_number() : old.raw_text() != value.raw_text());
  // This has to follow the comparison, because old refers to this same value.
  it->second = value;
  return changed;
}

// The mirror is updated before anything is sent, and a repeated value ends here without a message.
// id is the message number and family goes to the variable writer: 3 and 14 for the game store, 2
// and 12 for the player store. The mirror keeps the value as given; the precision is handed to the
// writer alone.
void Client::ini_write(IniStore& map, int family, int id, const std::string& key, const plat::Value& value) {
  if (!XKiv_ini_write(map, key, value)) return;
  XServer_preparesend();
  conn.caches.XServer_writevariable(conn.b, conn.send_buffer, family, key, value, kIniPrecision);
  XServer_send(id);
}

// The delete goes out even when the mirror has no such key. key is read again after the erase, so
// it must not be a reference to the key held inside the map.
void Client::ini_delete(IniStore& map, int id, const std::string& key) {
  map.erase(key);
  XServer_preparesend();
  wire::XServer_writestring(conn.b, key);
  XServer_send(id);
}

// A missing entry reads as the text "", whereas the callers return the number 0 when they refuse a
// read.
plat::Value Client::ini_read(const IniStore& map, const std::string& key) {
  const plat::Value* v = lookup(map, key);
  return v ? *v : plat::Value("");
}

// ---- the game store

void Client::kiv_ini_game_write(const plat::Value& section, const plat::Value& key,
                                const plat::Value& value) {
  if (!XServer_require_connection()) return;
  if (!both_texts(section, key)) return XServer_error(kIniTypeError);
  const std::string k = store_key(section.raw_text(), key.raw_text());
  if (value.is_number())
    XServer_ini_game_write_real(k, value.raw_number());
  else
    XServer_ini_game_write_string(k, value.raw_text());
}

plat::Value Client::kiv_ini_game_read(const plat::Value& section, const plat::Value& key) {
  XServer_verify();
  if (!both_texts(section, key)) {
    XServer_error(kIniTypeError);
    return 0.0;
  }
  // Without a connection the answer is the number 0 even when the mirror holds the key. A wrong
  // argument type has been reported by then, connected or not.
  if (!connection_check()) return 0.0;
  return ini_read(store.ini_game, store_key(section.raw_text(), key.raw_text()));
}

void Client::kiv_ini_game_delete(const plat::Value& section, const plat::Value& key) {
  XServer_verify();
  if (!both_texts(section, key)) return XServer_error(kIniTypeError);
  if (!connection_check()) return;
  XServer_ini_game_delete(store_key(section.raw_text(), key.raw_text()));
}

double Client::kiv_ini_game_exists(const plat::Value& section, const plat::Value& key) const {
  return XServer_ini_game_exists(store_key(section.text(), key.text()));
}

double Client::kiv_ini_game_size() const { return ini_size(store.ini_game); }

void Client::XServer_ini_game_write_real(const std::string& key, double value) {
  ini_write(store.ini_game, 3, 14, key, value);
}

void Client::XServer_ini_game_write_string(const std::string& key, const std::string& value) {
  ini_write(store.ini_game, 3, 14, key, value);
}

void Client::XServer_ini_game_delete(const std::string& key) { ini_delete(store.ini_game, 18, key); }

double Client::XServer_ini_game_exists(const std::string& key) const {
  return store.ini_game.count(key) != 0;
}

double Client::XServer_ini_game_isreal(const std::string& key) const { return is_real(store.ini_game, key); }

double Client::XServer_ini_game_read_real(const std::string& key) const {
  return real_of(store.ini_game, key);
}

std::string Client::XServer_ini_game_read_string(const std::string& key) const {
  return string_of(store.ini_game, key);
}

// ---- the player store: no connection check; messages 12 and 17

void Client::kiv_ini_player_write(const plat::Value& section, const plat::Value& key,
                                  const plat::Value& value) {
  XServer_verify();
  if (!both_texts(section, key)) return XServer_error(kIniTypeError);
  const std::string k = store_key(section.raw_text(), key.raw_text());
  if (value.is_number())
    XServer_ini_player_write_real(k, value.raw_number());
  else
    XServer_ini_player_write_string(k, value.raw_text());
}

plat::Value Client::kiv_ini_player_read(const plat::Value& section, const plat::Value& key) {
  XServer_verify();
  if (!both_texts(section, key)) {
    XServer_error(kIniTypeError);
    return 0.0;
  }
  return ini_read(store.ini_player, store_key(section.raw_text(), key.raw_text()));
}

void Client::kiv_ini_player_delete(const plat::Value& section, const plat::Value& key) {
  XServer_verify();
  if (!both_texts(section, key)) return XServer_error(kIniTypeError);
  XServer_ini_player_delete(store_key(section.raw_text(), key.raw_text()));
}

double Client::kiv_ini_player_exists(const plat::Value& section, const plat::Value& key) const {
  return XServer_ini_player_exists(store_key(section.text(), key.text()));
}

double Client::kiv_ini_player_size() const { return ini_size(store.ini_player); }

void Client::XServer_ini_player_write_real(const std::string& key, double value) {
  ini_write(store.ini_player, 2, 12, key, value);
}

void Client::XServer_ini_player_write_string(const std::string& key, const std::string& value) {
  ini_write(store.ini_player, 2, 12, key, value);
}

void Client::XServer_ini_player_delete(const std::string& key) { ini_delete(store.ini_player, 17, key); }

double Client::XServer_ini_player_exists(const std::string& key) const {
  return store.ini_player.count(key) != 0;
}

double Client::XServer_ini_player_isreal(const std::string& key) const {
  return is_real(store.ini_player, key);
}

double Client::XServer_ini_player_read_real(const std::string& key) const {
  return real_of(store.ini_player, key);
}

std::string Client::XServer_ini_player_read_string(const std::string& key) const {
  return string_of(store.ini_player, key);
}

// Every entry: its store key's characters plus its value's weight.
double Client::ini_size(const IniStore& map) {
  // "hero>hp" holding a number adds 7 + 8 = 15; holding the text "abc" it adds 7 + 3 = 10. The
  // separator counts too, and an empty store gives 0.
  double n = 0;
  for (const auto& [key, value] : map) n += static_cast<double>(plat::utf8_length(key)) + weight(value);
  return n;
}

}  // namespace kiv
