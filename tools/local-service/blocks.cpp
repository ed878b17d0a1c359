// Binary data blocks, remote commands, the update answer and the location.
#include "tools/local-service/service.h"

namespace kiv::local {

bool LocalService::serve_blocks(Connection&, uint8_t, plat::Buffer&, size_t) { return false; }
void LocalService::blocks_login(Connection&) {}
void LocalService::blocks_logout(Connection&) {}

}  // namespace kiv::local
