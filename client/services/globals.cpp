// Server globals: the local copy, the names the game changed (sent at the
// start of the next logged-in network step) and the values the service relays.
#include <algorithm>

#include "client/client.h"

namespace kiv {

namespace {

// A value that changes kind is a change even when both spell the same text.
bool global_differs(const plat::Value& old, const plat::Value& now) {
  return old.is_number() != now.is_number() || old.text() != now.text();
}

}  // namespace

void Client::kiv_global_set(const std::string& name, const plat::Value& value) {
  XServer_verify();
  if (value.is_number())
    kiv_global_set_real(name, value.raw_number());
  else
    kiv_global_set_string(name, value.raw_text());
}

void Client::kiv_global_set_real(const std::string& name, double value) { set_global(name, value); }

void Client::kiv_global_set_string(const std::string& name, const std::string& value) {
  set_global(name, value);
}

void Client::set_global(const std::string& name, const plat::Value& value) {
  auto [it, added] = store.global.try_emplace(name, value);
  if (added) {
    store.global_prec.try_emplace(name, kDefaultGlobalPrecision);
    mark_global_changed(name);
    return;
  }
  if (global_differs(it->second, value)) mark_global_changed(name);
  it->second = value;
}

// While logged out nothing drains the list, so a name already waiting is not
// listed again: it goes out with its current value either way, and the list
// stays as short as the set of names.
void Client::mark_global_changed(const std::string& name) {
  std::vector<std::string>& list = store.global_changed;
  if (!conn.loggedin) store.globals_before_login = true;
  if (!conn.loggedin && std::find(list.begin(), list.end(), name) != list.end()) return;
  list.push_back(name);
}

// A received value is stored and never sent back. The service tells a new
// login every global it holds in the very step the login succeeds, before
// the first send: a name the game set before the login keeps the game's value
// and sends it then, instead of losing it to what the service held.
void Client::receive_global(const std::string& name, const plat::Value& value) {
  const std::vector<std::string>& list = store.global_changed;
  if (store.globals_before_login && std::find(list.begin(), list.end(), name) != list.end()) return;
  store.global[name] = value;
}

plat::Value Client::kiv_global_get(const std::string& name) {
  XServer_verify();
  if (kiv_global_isreal(name)) return kiv_global_get_real(name);
  return kiv_global_get_string(name);
}

double Client::kiv_global_exists(const std::string& name) const { return store.global.count(name) != 0; }

double Client::kiv_global_isreal(const std::string& name) const {
  auto it = store.global.find(name);
  return it == store.global.end() || it->second.is_number();
}

double Client::kiv_global_get_real(const std::string& name) const {
  auto it = store.global.find(name);
  return it != store.global.end() && it->second.is_number() ? it->second.raw_number() : 0;
}

std::string Client::kiv_global_get_string(const std::string& name) const {
  auto it = store.global.find(name);
  return it != store.global.end() && it->second.is_text() ? it->second.raw_text() : std::string();
}

void Client::send_globals() {
  for (const std::string& name : store.global_changed) {
    // A name that first came from the service has no precision of its own.
    auto p = store.global_prec.find(name);
    XServer_preparesend();
    conn.caches.XServer_writevariable(conn.b, conn.send_buffer, 1, name, store.global[name],
                                      p == store.global_prec.end() ? kDefaultGlobalPrecision : p->second);
    XServer_send(6);
  }
  store.global_changed.clear();
  store.globals_before_login = false;
}

}  // namespace kiv
