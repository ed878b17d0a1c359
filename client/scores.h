#pragma once
// Highscores, achievements, statistics and friends as the service sends them.
#include <string>
#include <unordered_map>
#include <vector>

namespace kiv {

struct AchievementRecord {
  double id = 0;
  std::string text;
  std::string short_name;
  bool reached = false;
  // Every id the service defined this short name with since the last logout
  // (a repeated definition adds its id to the first record). The id table
  // outlives logout; a "reached" message counts only for an id listed here,
  // so an id from an earlier login never reaches a record defined anew.
  std::vector<double> ids;
};

struct StatisticRecord {
  double id = 0;
  std::string text;
  std::string short_name;
  double value = 0;
};

struct HighscoreEntry {
  std::string name;
  double score = 0;
};

struct HighscoreList {
  double id = 0;
  std::string title;
  std::vector<HighscoreEntry> entries;
};

struct FriendRecord {
  double user_id = 0;
  std::string name;
  bool online = false;
};

struct Scores {
  std::unordered_map<std::string, AchievementRecord> achievement;  // `__achievement`
  std::vector<std::string> achievement_idmap;                      // definition order
  std::unordered_map<double, std::string> achievement_idmap2;      // id to short name
  std::unordered_map<std::string, StatisticRecord> stat;           // `__stat`
  std::vector<std::string> stat_idmap;
  std::unordered_map<double, HighscoreList> highscore;  // `__highscore`
  std::vector<double> highscore_ids;
  std::unordered_map<double, FriendRecord> friends;  // `__friend`
  std::vector<double> friend_idmap;
  double friend_request_result = 0;  // `_friend_request_result`
};

}  // namespace kiv
