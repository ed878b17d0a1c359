/*
 * Builds the service settings by starting from the struct's defaults and replacing each value
 * whose environment variable is usable.
 */
#include "client/service_settings.h"

#include <cstdlib>
#include <string_view>

#include "platform/value.h"

namespace kiv {

namespace {

const char* env(const char* name) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset.
  return v && *v ? v : nullptr;
}

void read_port(const char* name, int& port) {
  const char* v = env(name);
  if (!v || !plat::spells_number(v)) return;
  double n = plat::parse_number(v);
  // The range test comes first so that the cast cannot overflow; 25500.5 then fails the comparison
  // with 25500 and the old port stays.
  if (n >= 1 && n <= 65535 && n == static_cast<int>(n)) port = static_cast<int>(n);
}

}  // namespace

ServiceSettings ServiceSettings::from_environment() {
  ServiceSettings s;
  if (const char* host = env("KIVELO_HOST")) s.host = host;
  read_port("KIVELO_PORT", s.port);
  read_port("KIVELO_FALLBACK_PORT", s.fallback_port);
  if (const char* id = env("KIVELO_GAME_ID"); id && plat::spells_number(id))
    s.game_id = plat::parse_number(id);
  return s;
}

}  // namespace kiv
