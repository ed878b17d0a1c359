#pragma once
// Highscores, achievements, statistics, friends, sessions, teams, versus rounds, peer messages and
// administration: what the service keeps for the game and for each connection.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kiv::local {

struct ScoreEntry {
  std::string name;
  double score = 0;
};

// A highscore list: its entries best first (equal scores in the order they came).
struct HighscoreTable {
  std::string title;
  std::vector<ScoreEntry> entries;
};

// An achievement or a statistic as the game defines it.
struct ListDefinition {
  uint32_t id = 0;
  std::string short_name;
  std::string text;
};

// One game's lists and what each user (by name) reached and set in it. Tests
// and the service's owner fill the lists and definitions; the players fill
// the entries and values.
struct GameScores {
  std::map<uint32_t, HighscoreTable> highscores;  // by list id, sent in id order
  std::vector<ListDefinition> achievements;       // in definition order
  std::vector<ListDefinition> statistics;
  std::map<std::string, std::set<uint32_t>> reached;              // achievement ids
  std::map<std::string, std::map<uint32_t, double>> stat_values;  // statistic id to value
};

// Every name that logged in (guest or account) or registered has a user id;
// a friend list belongs to a user id, whatever game it plays. A friend
// request adds the named user to the asker's list only.
struct Friends {
  std::map<std::string, uint32_t> user_ids;
  std::map<uint32_t, std::string> names;
  std::map<uint32_t, std::vector<uint32_t>> lists;  // in the order they were added
  uint32_t next_user_id = 1;
};

// A session: a group of players of one game, kept while anyone is in it. Its
// id fits the 16 bits of the join.
struct GroupSession {
  uint32_t id = 0;
  double game = 0;
  uint32_t type = 0;
  std::string tag;
  std::vector<int> members;  // connection ids, in the order they joined
};

// A versus round of the players of one game that were logged in when it began.
struct VersusRound {
  std::vector<int> players;  // connection ids
  int64_t ends_ms = 0;
  int32_t announced = 0;  // the seconds left that were sent last
};

struct ListsState {
  std::map<double, GameScores> games;  // by the game identifier of the ConnectionRequest
  // What every game's lists start with: a setting of the service (the program
  // takes it from its command line); empty by default.
  GameScores defaults;
  Friends friends;
  // Account names (never guests) whose kicks, bans and unbans are carried out.
  // A setting of the service; nobody is an administrator by default.
  std::set<std::string> admins;
  std::map<uint32_t, GroupSession> sessions;   // by id
  std::map<double, size_t> sessions_per_game;  // games with sessions, and how many
  uint32_t next_session_id = 1;
  std::map<double, std::map<uint32_t, float>> team_scores;  // by game, then team
  std::map<double, VersusRound> versus;                     // by game
  std::map<double, std::map<std::string, int32_t>> banned;  // by game: name to the ban's number
  // What changed since the last publish_changes: each goes out once per poll.
  std::set<double> sessions_changed;                         // games whose session list changed
  std::set<std::pair<double, uint32_t>> highscores_changed;  // a game and one of its lists

  // A game's lists as they stand: the defaults until something is kept in
  // them, which makes the game's own record from the defaults (lists.cpp).
  const GameScores& view(double id) const {
    auto it = games.find(id);
    return it == games.end() ? defaults : it->second;
  }

  bool is_banned(double game, const std::string& name) const {
    auto it = banned.find(game);
    return it != banned.end() && it->second.count(name);
  }
};

struct ListsConn {
  uint32_t user_id = 0;  // of the login; 0 while logged out
  uint32_t session = 0;  // the session joined; 0 none
};

}  // namespace kiv::local
