#pragma once
// Binary data blocks, remote commands, the update answer and the location: what the service keeps for the
// game and for each connection.

namespace kiv::local {

struct BlocksState {};

struct BlocksConn {};

}  // namespace kiv::local
