// Highscores, achievements, statistics, friends, sessions, teams, versus rounds, peer messages and
// administration.
//
// A login receives its game's highscore lists with their entries, the
// achievement and statistic definitions with what this user reached and set,
// and its friends with who of them is online; its friends hear of it going
// online and offline. A highscore list keeps its best entries up to its cap: a
// worse entry past it is dropped, a better one pushes the worst out. A changed
// list goes out whole (cleared, then every entry) to every player of the game,
// once per poll however many entries came (publish_changes). A friend list
// has a cap too, and everything kept is charged to the memory budget. A
// guest's user id, friends, achievements and statistics end with its logout;
// an account keeps its own.
#include <algorithm>
#include <utility>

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
constexpr uint32_t kFriendAdded = 1, kFriendUnknown = 2, kFriendAlready = 3, kFriendSelf = 4,
                   kFriendRefused = 5;  // the friend list, or the service, is full

const ListDefinition* definition(const std::vector<ListDefinition>& list, uint32_t id) {
  for (const ListDefinition& d : list)
    if (d.id == id) return &d;
  return nullptr;
}

void send_definition(LocalService& s, Connection& to, uint8_t message, const ListDefinition& d) {
  plat::Buffer body;
  body.write_u32(d.id);
  wire::XServer_writestring(body, d.text);
  wire::XServer_writestring(body, d.short_name);
  s.send(to, message, body);
}

void send_u32(LocalService& s, Connection& to, uint8_t message, uint32_t value) {
  plat::Buffer body;
  body.write_u32(value);
  s.send(to, message, body);
}

// A list's entries as message bodies, the same for every receiver.
std::vector<plat::Buffer> entry_bodies(uint32_t list, const HighscoreTable& t) {
  std::vector<plat::Buffer> bodies(t.entries.size());
  for (size_t i = 0; i < t.entries.size(); ++i) {
    bodies[i].write_u32(list);
    wire::XServer_writestring(bodies[i], t.entries[i].name);
    bodies[i].write_f64(t.entries[i].score);
  }
  return bodies;
}

void send_entries(LocalService& s, Connection& to, const std::vector<plat::Buffer>& bodies) {
  for (const plat::Buffer& body : bodies) s.send(to, kHighscoreEntry, body);
}

void send_user(LocalService& s, Connection& to, uint8_t message, uint32_t user, const std::string& name) {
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

// The game's own record of lists, made from the defaults at its first use;
// none when the budget cannot hold it.
GameScores* record_of(LocalService& s, Connection& c, const std::string& what) {
  const double id = c.request.game_id;
  auto it = s.lists.games.find(id);
  if (it != s.lists.games.end()) return &it->second;
  const size_t cost = kGameCost + owner_lists_bytes(s.lists.defaults);
  if (!s.fits_budget(c, cost, what)) return nullptr;
  s.budget.charge(Held::kScores, cost);
  return &s.lists.games.emplace(id, s.lists.defaults).first->second;
}

// What a user's record costs: its name in both directions.
size_t user_cost(const std::string& name) { return entry_cost(2 * name.size()); }

// The user id of a name, made at its first login (or friend request); the
// caller made sure the record fits the budget.
uint32_t user_id_of(LocalService& s, const std::string& name) {
  Friends& f = s.lists.friends;
  auto it = f.user_ids.find(name);
  if (it != f.user_ids.end()) return it->second;
  const uint32_t id = f.next_user_id++;
  f.user_ids[name] = id;
  f.names[id] = name;
  s.budget.charge(Held::kUsers, user_cost(name));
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

// Forgets a user id with everything kept under it or its name, and credits what it held.
void forget_user(LocalService& s, const std::string& name) {
  Friends& f = s.lists.friends;
  auto it = f.user_ids.find(name);
  if (it == f.user_ids.end()) return;
  const uint32_t user = it->second;
  size_t users = user_cost(name), scores = 0;
  f.user_ids.erase(it);
  f.names.erase(user);
  if (auto own = f.lists.find(user); own != f.lists.end()) {
    users += kEntryCost + own->second.size() * kEntryCost;
    f.lists.erase(own);
  }
  for (auto& [owner, list] : f.lists) users += std::erase(list, user) * kEntryCost;
  for (auto& [game, g] : s.lists.games) {
    if (auto r = g.reached.find(name); r != g.reached.end()) {
      scores += entry_cost(name.size()) + r->second.size() * kEntryCost;
      g.reached.erase(r);
    }
    if (auto v = g.stat_values.find(name); v != g.stat_values.end()) {
      scores += entry_cost(name.size()) + v->second.size() * kEntryCost;
      g.stat_values.erase(v);
    }
  }
  s.budget.credit(Held::kUsers, users);
  s.budget.credit(Held::kScores, scores);
}

// Tells every other player that has c as a friend that c came or went.
void notify_friends_of(LocalService& s, const Connection& c, uint8_t message) {
  for (Connection* o : s.players())
    if (o != &c && has_friend(s.lists.friends, o->lists.user_id, c.lists.user_id))
      send_user(s, *o, message, c.lists.user_id, c.name);
}

}  // namespace

size_t LocalService::login_cost(const std::string& name, double game) const {
  return (lists.friends.user_ids.count(name) ? 0 : user_cost(name)) +
         (shared.logins.count(name) ? 0 : entry_cost(name.size())) +
         (shared.games.count(game) ? 0 : kGameCost);
}

bool LocalService::keep_highscore(Connection& c, uint32_t list, const std::string& name, double score,
                                  bool replace) {
  const std::string what = "a highscore for list " + std::to_string(list);
  if (name.size() > limits.max_name_bytes) {
    refuse(c, what,
           "its name is " + std::to_string(name.size()) + " bytes, the limit is " +
               std::to_string(limits.max_name_bytes));
    return false;
  }
  GameScores* game = record_of(*this, c, what);
  if (!game || !fits_budget(c, entry_cost(name.size()), what)) return false;
  HighscoreTable& t = game->highscores[list];
  const size_t before = t.entries.size();
  if (replace) std::erase_if(t.entries, [&](const ScoreEntry& e) { return e.name == name; });
  budget.credit(Held::kScores, (before - t.entries.size()) * entry_cost(name.size()));
  if (before != t.entries.size()) lists.highscores_changed.insert({c.request.game_id, list});
  const size_t cap = limits.max_highscore_entries;
  if (t.entries.size() >= cap && (cap == 0 || !(score > t.entries.back().score))) {
    refuse(c, what, "it is not among the best " + std::to_string(cap) + " of the list");
    return false;
  }
  budget.charge(Held::kScores, entry_cost(name.size()));
  insert_entry(t, ScoreEntry{name, score});
  if (t.entries.size() > cap) {
    budget.credit(Held::kScores, entry_cost(t.entries.back().name.size()));
    t.entries.pop_back();
  }
  lists.highscores_changed.insert({c.request.game_id, list});
  return true;
}

void LocalService::publish_changes() {
  publish_session_lists();
  for (const auto& [game, list] : std::exchange(lists.highscores_changed, {})) {
    const GameScores& scores = lists.view(game);
    auto t = scores.highscores.find(list);
    if (t == scores.highscores.end()) continue;
    const std::vector<plat::Buffer> entries = entry_bodies(list, t->second);
    for_game(game, nullptr, [&](Connection& o) {
      send_u32(*this, o, kHighscoreCleared, list);
      send_entries(*this, o, entries);
    });
  }
}

bool LocalService::serve_lists(Connection& c, uint8_t id, plat::Buffer& p, size_t end) {
  if (serve_groups(c, id, p, end)) return true;
  const size_t length = end - p.tell();
  // A user's entry in a map by name, and one more item in it: what they cost when new.
  auto item_cost = [&](const auto& by_name, auto item) {
    auto user = by_name.find(c.name);
    if (user == by_name.end()) return entry_cost(c.name.size()) + kEntryCost;
    return user->second.count(item) ? size_t{0} : kEntryCost;
  };
  switch (id) {
    case kAchievementReached: {
      if (length == 0) return true;  // an unknown short name sends nothing
      const uint32_t a = p.read_u32();
      if (p.failed() || !definition(lists.view(c.request.game_id).achievements, a)) return true;
      GameScores* game = record_of(*this, c, "an achievement");
      if (!game) return true;
      const size_t cost = item_cost(game->reached, a);
      if (cost > 0 && !fits_budget(c, cost, "an achievement")) return true;
      budget.charge(Held::kScores, cost);
      game->reached[c.name].insert(a);
      send_u32(*this, c, kAchievementReached, a);
      return true;
    }
    case kStatisticValue: {
      if (length == 0) return true;
      const uint32_t stat = p.read_u32();
      const double value = p.read_f64();
      if (p.failed() || !definition(lists.view(c.request.game_id).statistics, stat)) return true;
      GameScores* game = record_of(*this, c, "a statistic");
      if (!game) return true;
      const size_t cost = item_cost(game->stat_values, stat);
      if (cost > 0 && !fits_budget(c, cost, "a statistic")) return true;
      budget.charge(Held::kScores, cost);
      game->stat_values[c.name][stat] = value;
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
      const bool stored = lists.view(c.request.game_id).highscores.count(list) && !name.empty() &&
                          keep_highscore(c, list, name, score, replace);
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
      const bool known = target != f.user_ids.end();
      if (result == kFriendAdded && known && has_friend(f, c.lists.user_id, target->second))
        result = kFriendAlready;
      auto list = f.lists.find(c.lists.user_id);
      const std::string what = "a friend request";
      if (result == kFriendAdded && list != f.lists.end() && list->second.size() >= limits.max_friends) {
        refuse(c, what, "the friend list is full at " + std::to_string(limits.max_friends) + " friends");
        result = kFriendRefused;
      }
      // The friend's own record when it has none yet, the list's when new, and the entry.
      const size_t cost =
          (known ? 0 : user_cost(name)) + (list == f.lists.end() ? kEntryCost : 0) + kEntryCost;
      if (result == kFriendAdded && !fits_budget(c, cost, what)) result = kFriendRefused;
      if (result == kFriendAdded) {
        const uint32_t other = user_id_of(*this, name);
        if (list == f.lists.end()) {
          budget.charge(Held::kUsers, kEntryCost);
          list = f.lists.emplace(c.lists.user_id, std::vector<uint32_t>{}).first;
        }
        budget.charge(Held::kUsers, kEntryCost);
        list->second.push_back(other);
        send_user(*this, c, kFriend, other, name);
        if (online(*this, other)) send_user(*this, c, kFriendOnline, other, name);
      }
      send_u8(c, kFriendRequest, result);
      return true;
    }
  }
  return false;
}

void LocalService::lists_login(Connection& c) {
  c.lists.user_id = user_id_of(*this, c.name);
  const GameScores& game = lists.view(c.request.game_id);
  for (const auto& [list, t] : game.highscores) {
    plat::Buffer body;
    body.write_u32(list);
    wire::XServer_writestring(body, t.title);
    send(c, kHighscoreList, body);
    send_entries(*this, c, entry_bodies(list, t));
  }
  auto reached = game.reached.find(c.name);
  for (const ListDefinition& d : game.achievements) {
    send_definition(*this, c, kAchievementDefined, d);
    if (reached != game.reached.end() && reached->second.count(d.id))
      send_u32(*this, c, kAchievementReached, d.id);
  }
  auto values = game.stat_values.find(c.name);
  for (const ListDefinition& d : game.statistics) {
    send_definition(*this, c, kStatisticDefined, d);
    if (values == game.stat_values.end()) continue;
    auto v = values->second.find(d.id);
    if (v == values->second.end()) continue;
    plat::Buffer body;
    body.write_u32(d.id);
    body.write_f64(v->second);
    send(c, kStatisticValue, body);
  }
  Friends& f = lists.friends;
  if (auto list = f.lists.find(c.lists.user_id); list != f.lists.end())
    for (uint32_t other : list->second) {
      send_user(*this, c, kFriend, other, f.names[other]);
      if (online(*this, other)) send_user(*this, c, kFriendOnline, other, f.names[other]);
    }
  notify_friends_of(*this, c, kFriendOnline);
  groups_login(c);
}

void LocalService::lists_logout(Connection& c) {
  notify_friends_of(*this, c, kFriendOffline);
  c.lists.user_id = 0;
  groups_logout(c);
  if (c.guest) forget_user(*this, c.name);
}

}  // namespace kiv::local
