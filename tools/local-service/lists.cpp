// Highscores, achievements, statistics, friends, sessions, teams, versus rounds, peer messages and
// administration.
#include "tools/local-service/service.h"

namespace kiv::local {

bool LocalService::serve_lists(Connection&, uint8_t, plat::Buffer&, size_t) { return false; }
void LocalService::lists_login(Connection&) {}
void LocalService::lists_logout(Connection&) {}

}  // namespace kiv::local
