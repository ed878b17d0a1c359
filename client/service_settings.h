#pragma once
// Settings agreed with the service: where it listens and how this game and
// this client edition introduce themselves in the ConnectionRequest. The
// defaults live here and nowhere else; environment variables read at start-up
// override them, so tests and a person trying the local service can point the
// client at any port.
#include <array>
#include <string>

#include "client/wire/framing.h"

namespace kiv {

struct ServiceSettings {
  std::string host = "127.0.0.1";
  int port = 25500;
  int fallback_port = 110;
  double game_id = wire::kDefaultGameId;
  std::array<double, 4> edition = wire::kEditionNumbers;

  // The defaults with KIVELO_HOST, KIVELO_PORT, KIVELO_FALLBACK_PORT and
  // KIVELO_GAME_ID applied. A port that does not spell a number in 1-65535 is
  // ignored.
  static ServiceSettings from_environment();
};

}  // namespace kiv
