#pragma once
// Server globals, the game and player stores, and synchronised instances: what the service keeps for the game
// and for each connection.

namespace kiv::local {

struct SharedState {};

struct SharedConn {};

}  // namespace kiv::local
