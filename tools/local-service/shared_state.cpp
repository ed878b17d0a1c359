// Server globals, the game and player stores, and synchronised instances.
#include "tools/local-service/service.h"

namespace kiv::local {

bool LocalService::serve_shared(Connection&, uint8_t, plat::Buffer&, size_t) { return false; }
void LocalService::shared_login(Connection&) {}
void LocalService::shared_logout(Connection&) {}

}  // namespace kiv::local
