#pragma once
// Highscores, achievements, statistics, friends, sessions, teams, versus rounds, peer messages and
// administration: what the service keeps for the game and for each connection.

namespace kiv::local {

struct ListsState {};

struct ListsConn {};

}  // namespace kiv::local
