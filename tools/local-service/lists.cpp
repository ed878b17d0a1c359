// Highscores, achievements, statistics, friends, sessions, teams, versus rounds, peer messages and
// administration.
//
// A login receives its game's highscore lists with their entries, the
// achievement and statistic definitions with what this user reached and set,
// and its friends with who of them is online; its friends hear of it going
// online and offline. A changed highscore list goes out whole (cleared, then
// every entry) to every player of the game. A guest's user id, friends,
// achievements and statistics end with its logout; an account keeps its own.
#include <algorithm>

#include "client/wire/values.h"
#include "tools/local-service/service.h"

namespace kiv::local {

namespace {

// Message ids as the client knows them.
constexpr uint8_t kAchievementDefined = 40, kAchievementReached = 41, kHighscoreList = 42,
                  kHighscoreEntry = 43, kHighscoreCleared = 44, kGuestHighscore = 45, kFriend = 46,
                  kFriendOnline = 47, kFriendOffline = 48, kStatisticDefined = 54, kStatisticValue = 55,
                  kFriendRequest = 58;

// Result bytes of a guest highscore and of a friend request.
constexpr uint32_t kGuestStored = 1, kGuestRefused = 0;
constexpr uint32_t kFriendAdded = 1, kFriendUnknown = 2, kFriendAlready = 3, kFriendSelf = 4;

const ListDefinition* definition(const std::vector<ListDefinition>& list, uint32_t id) {
  for (const ListDefinition& d : list)
    if (d.id == id) return &d;
  return nullptr;
}

void send_definition(LocalService& s, int to, uint8_t message, const ListDefinition& d) {
  plat::Buffer body;
  body.write_u32(d.id);
  wire::XServer_writestring(body, d.text);
  wire::XServer_writestring(body, d.short_name);
  s.send(to, message, body);
}

void send_u32(LocalService& s, int to, uint8_t message, uint32_t value) {
  plat::Buffer body;
  body.write_u32(value);
  s.send(to, message, body);
}

void send_entries(LocalService& s, int to, uint32_t list, const HighscoreTable& t) {
  for (const ScoreEntry& e : t.entries) {
    plat::Buffer body;
    body.write_u32(list);
    wire::XServer_writestring(body, e.name);
    body.write_f64(e.score);
    s.send(to, kHighscoreEntry, body);
  }
}

void send_user(LocalService& s, int to, uint8_t message, uint32_t user, const std::string& name) {
  plat::Buffer body;
  body.write_u32(user);
  wire::XServer_writestring(body, name);
  s.send(to, message, body);
}

// Best first; an equal score goes after those already there.
void insert_entry(HighscoreTable& t, ScoreEntry e) {
  auto at = std::find_if(t.entries.begin(), t.entries.end(),
                         [&](const ScoreEntry& o) { return o.score < e.score; });
  t.entries.insert(at, std::move(e));
}

// The whole list to every player of the game.
void publish(LocalService& s, double game, uint32_t list, const HighscoreTable& t) {
  s.for_game(game, nullptr, [&](Connection& o) {
    send_u32(s, o.id, kHighscoreCleared, list);
    send_entries(s, o.id, list, t);
  });
}

uint32_t user_id_of(Friends& f, const std::string& name) {
  auto it = f.user_ids.find(name);
  if (it != f.user_ids.end()) return it->second;
  const uint32_t id = f.next_user_id++;
  f.user_ids[name] = id;
  f.names[id] = name;
  return id;
}

bool has_friend(const Friends& f, uint32_t user, uint32_t other) {
  auto it = f.lists.find(user);
  return it != f.lists.end() && std::find(it->second.begin(), it->second.end(), other) != it->second.end();
}

Connection* online(LocalService& s, uint32_t user) {
  for (Connection* o : s.players())
    if (o->lists.user_id == user) return o;
  return nullptr;
}

// Forgets a user id with everything kept under it or its name.
void forget_user(ListsState& lists, const std::string& name) {
  Friends& f = lists.friends;
  auto it = f.user_ids.find(name);
  if (it == f.user_ids.end()) return;
  const uint32_t user = it->second;
  f.user_ids.erase(it);
  f.names.erase(user);
  f.lists.erase(user);
  for (auto& [owner, list] : f.lists) std::erase(list, user);
  for (auto& [game, scores] : lists.games) {
    scores.reached.erase(name);
    scores.stat_values.erase(name);
  }
}

// Tells every other player that has c as a friend that c came or went.
void notify_friends_of(LocalService& s, const Connection& c, uint8_t message) {
  for (Connection* o : s.players())
    if (o != &c && has_friend(s.lists.friends, o->lists.user_id, c.lists.user_id))
      send_user(s, o->id, message, c.lists.user_id, c.name);
}

}  // namespace

bool LocalService::serve_lists(Connection& c, uint8_t id, plat::Buffer& p, size_t end) {
  if (serve_groups(c, id, p, end)) return true;
  const size_t length = end - p.tell();
  auto game_of = [&]() -> GameScores& { return lists.game(c.request.game_id); };
  switch (id) {
    case kAchievementReached: {
      if (length == 0) return true;  // an unknown short name sends nothing
      const uint32_t a = p.read_u32();
      GameScores& game = game_of();
      if (p.failed() || !definition(game.achievements, a)) return true;
      game.reached[c.name].insert(a);
      send_u32(*this, c.id, kAchievementReached, a);
      return true;
    }
    case kStatisticValue: {
      if (length == 0) return true;
      const uint32_t stat = p.read_u32();
      const double value = p.read_f64();
      GameScores& game = game_of();
      if (p.failed() || !definition(game.statistics, stat)) return true;
      game.stat_values[c.name][stat] = value;
      return true;
    }
    case kHighscoreEntry:
    case kGuestHighscore: {
      const uint32_t list = p.read_u32();
      const std::string name = id == kGuestHighscore ? wire::XServer_readstring(p) : c.name;
      const double score = p.read_f64();
      // A guest score never replaces: its name may be anyone's (the client sends 0 there).
      const bool replace = p.read_u8() != 0 && id == kHighscoreEntry;
      if (p.failed()) return true;
      GameScores& game = game_of();
      auto t = game.highscores.find(list);
      const bool stored = t != game.highscores.end() && !name.empty();
      if (stored) {
        if (replace) std::erase_if(t->second.entries, [&](const ScoreEntry& e) { return e.name == name; });
        insert_entry(t->second, ScoreEntry{name, score});
        publish(*this, c.request.game_id, list, t->second);
      }
      if (id == kGuestHighscore) send_u8(c, kGuestHighscore, stored ? kGuestStored : kGuestRefused);
      return true;
    }
    case kFriendRequest: {
      const std::string name = wire::XServer_readstring(p);
      if (p.failed()) return true;
      Friends& f = lists.friends;
      uint32_t result = kFriendAdded;
      auto target = f.user_ids.find(name);
      if (target == f.user_ids.end() && !accounts.count(name))
        result = kFriendUnknown;
      else if (name == c.name)
        result = kFriendSelf;
      const uint32_t other = result == kFriendAdded ? user_id_of(f, name) : 0;
      if (result == kFriendAdded && has_friend(f, c.lists.user_id, other)) result = kFriendAlready;
      if (result == kFriendAdded) {
        f.lists[c.lists.user_id].push_back(other);
        send_user(*this, c.id, kFriend, other, name);
        if (online(*this, other)) send_user(*this, c.id, kFriendOnline, other, name);
      }
      send_u8(c, kFriendRequest, result);
      return true;
    }
  }
  return false;
}

void LocalService::lists_login(Connection& c) {
  c.lists.user_id = user_id_of(lists.friends, c.name);
  const GameScores& game = lists.game(c.request.game_id);
  for (const auto& [list, t] : game.highscores) {
    plat::Buffer body;
    body.write_u32(list);
    wire::XServer_writestring(body, t.title);
    send(c, kHighscoreList, body);
    send_entries(*this, c.id, list, t);
  }
  auto reached = game.reached.find(c.name);
  for (const ListDefinition& d : game.achievements) {
    send_definition(*this, c.id, kAchievementDefined, d);
    if (reached != game.reached.end() && reached->second.count(d.id))
      send_u32(*this, c.id, kAchievementReached, d.id);
  }
  auto values = game.stat_values.find(c.name);
  for (const ListDefinition& d : game.statistics) {
    send_definition(*this, c.id, kStatisticDefined, d);
    if (values == game.stat_values.end()) continue;
    auto v = values->second.find(d.id);
    if (v == values->second.end()) continue;
    plat::Buffer body;
    body.write_u32(d.id);
    body.write_f64(v->second);
    send(c, kStatisticValue, body);
  }
  Friends& f = lists.friends;
  for (uint32_t other : f.lists[c.lists.user_id]) {
    send_user(*this, c.id, kFriend, other, f.names[other]);
    if (online(*this, other)) send_user(*this, c.id, kFriendOnline, other, f.names[other]);
  }
  notify_friends_of(*this, c, kFriendOnline);
  groups_login(c);
}

void LocalService::lists_logout(Connection& c) {
  notify_friends_of(*this, c, kFriendOffline);
  c.lists.user_id = 0;
  groups_logout(c);
  if (c.guest) forget_user(lists, c.name);
}

}  // namespace kiv::local
