// Sessions, team scores, versus rounds, peer messages and administration.
//
// Sessions belong to a game: a player creates one (and is in it at once) or
// joins one, and every player of the game is sent the new list once per poll,
// however many changes came (publish_changes); a game has at most a cap of
// sessions and a tag at most a cap of bytes. Team scores
// are kept per game and echoed to all its players, the sender too. A peer
// message goes to its target only, behind the sender's PlayerIndex. A versus
// round begins when the service's owner asks (begin_versus), counts down its
// seconds and ends when they run out or a player of it ends it; the players
// then hear of each other anew, as a versus end makes every client forget the
// others. Kicks, bans and unbans are carried out only for an account that the
// service's own admin setting names; what the client claims counts for nothing.
#include <algorithm>
#include <utility>

#include "client/wire/values.h"
#include "tools/local-service/service.h"

namespace kiv::local {

namespace {

// Message ids as the client knows them.
constexpr uint8_t kTeamScore = 7, kServiceError = 16, kVersusBegin = 19, kPeerMessage = 22, kKick = 32,
                  kBan = 33, kUnban = 34, kOwnRights = 49, kPlayerRights = 51, kVersusTime = 90,
                  kVersusEnd = 91, kSession = 92, kJoinSession = 93, kSessionList = 94, kEndLogin = 255;
// The status byte of an ended login.
constexpr uint32_t kKickedStatus = 2, kBannedStatus = 3;
constexpr uint32_t kAdminRights = 1;
// Session ids travel in 16 bits; a list carries at most 255 sessions.
constexpr uint32_t kMaxSessionId = 65535;
constexpr size_t kMaxListed = 255;

bool is_admin(const ListsState& lists, const Connection& c) {
  return c.logged_in && !c.guest && lists.admins.count(c.name) > 0;
}

void send_error(LocalService& s, int to, const std::string& text) {
  plat::Buffer body;
  wire::XServer_writestring(body, text);
  s.send(to, kServiceError, body);
}

void send_session_id(LocalService& s, int to, uint32_t id) {
  plat::Buffer body;
  body.write_u16(id);
  s.send(to, kSession, body);
}

// The same for every player of the game: made once, sent to each.
plat::Buffer session_list(const ListsState& lists, double game) {
  std::vector<const GroupSession*> listed;
  for (const auto& [id, session] : lists.sessions)
    if (session.game == game && listed.size() < kMaxListed) listed.push_back(&session);
  plat::Buffer body;
  body.write_u8(static_cast<uint32_t>(listed.size()));
  for (const GroupSession* session : listed) {
    body.write_u32(session->id);
    body.write_u8(session->type);
    body.write_u8(static_cast<uint32_t>(std::min<size_t>(255, session->members.size())));
    wire::XServer_writestring(body, session->tag);
  }
  return body;
}

// Takes the player out of its session; an empty session ends. True when it was in one.
bool leave_session(LocalService& s, Connection& c) {
  ListsState& lists = s.lists;
  auto it = lists.sessions.find(c.lists.session);
  c.lists.session = 0;
  if (it == lists.sessions.end()) return false;
  std::erase(it->second.members, c.id);
  if (it->second.members.empty()) {
    s.budget.credit(Held::kSessions, entry_cost(it->second.tag.size()));
    if (--lists.sessions_per_game[it->second.game] == 0) lists.sessions_per_game.erase(it->second.game);
    lists.sessions.erase(it);
  }
  return true;
}

// The next id no session holds, from 1 to 65535 round; 0 when all are taken.
uint32_t free_session_id(ListsState& lists) {
  for (uint32_t tries = 0; tries < kMaxSessionId; ++tries) {
    const uint32_t id = lists.next_session_id;
    lists.next_session_id = id >= kMaxSessionId ? 1 : id + 1;
    if (!lists.sessions.count(id)) return id;
  }
  return 0;
}

Connection* player_by_id(LocalService& s, wire::PlayerId id) {
  for (Connection* o : s.players())
    if (o->player_id == id) return o;
  return nullptr;
}

void send_versus_time(LocalService& s, const VersusRound& round, int32_t left) {
  plat::Buffer body;
  body.write_s32(left);
  for (int id : round.players) s.send(id, kVersusTime, body);
}

void send_rights(LocalService& s, Connection& to, const Connection& admin) {
  plat::Buffer body;
  to.caches.XKiv_cache_player_write(body, to.out, admin.player_id);
  body.write_u8(kAdminRights);
  s.send(to, kPlayerRights, body);
}

}  // namespace

// Every field is read against the frame's own read limit.
bool LocalService::serve_groups(Connection& c, uint8_t id, plat::Buffer& p, size_t /*end*/) {
  const double game = c.request.game_id;
  switch (id) {
    case kTeamScore: {
      const uint32_t team = p.read_u8();
      const float score = p.read_f32();
      if (p.failed()) return true;
      auto scores = lists.team_scores.find(game);
      const size_t cost = (scores == lists.team_scores.end() ? kEntryCost : 0) +
                          (scores != lists.team_scores.end() && scores->second.count(team) ? 0 : kEntryCost);
      if (cost > 0 && !fits_budget(c, cost, "a team score")) return true;
      budget.charge(Held::kSessions, cost);
      lists.team_scores[game][team] = score;
      plat::Buffer body;
      body.write_u8(team);
      body.write_f32(score);
      for_game(game, nullptr, [&](Connection& o) { send(o, kTeamScore, body); });
      return true;
    }
    case kPeerMessage: {
      const wire::PlayerId target = c.caches.XKiv_cache_player_read(p);
      const uint32_t message = p.read_u8();
      const uint32_t count = p.read_u8();
      const size_t values = p.tell();
      for (uint32_t i = 0; i < count && !p.failed(); ++i) wire::XKiv_ve_readValue(p);
      if (p.failed()) return true;
      Connection* to = player_by_id(*this, target);
      if (!to || to->request.game_id != game) return true;
      plat::Buffer body;
      to->caches.XKiv_cache_player_write(body, to->out, c.player_id);
      body.write_u8(message);
      body.write_u8(count);
      body.write_bytes(p.data() + values, p.tell() - values);
      send(*to, kPeerMessage, body);
      return true;
    }
    case kVersusEnd: {
      auto it = lists.versus.find(game);
      if (it != lists.versus.end() && std::count(it->second.players.begin(), it->second.players.end(), c.id))
        end_versus(game);
      return true;
    }
    case kSession: {
      const uint32_t type = p.read_u8();
      const std::string tag = wire::XServer_readstring(p);
      if (p.failed()) return true;
      const std::string full = "No more sessions can be created.";
      if (tag.size() > limits.max_session_tag_bytes) {
        refuse(c, "a session",
               "its tag is " + std::to_string(tag.size()) + " bytes, the limit is " +
                   std::to_string(limits.max_session_tag_bytes),
               "The session's tag is too long.");
        return true;
      }
      // The creator leaves its session first; when it was alone there, that one ends.
      auto count = lists.sessions_per_game.find(game);
      auto own = lists.sessions.find(c.lists.session);
      const size_t ending = own != lists.sessions.end() && own->second.members.size() == 1 ? 1 : 0;
      const size_t held = count == lists.sessions_per_game.end() ? 0 : count->second - ending;
      if (held >= limits.max_sessions_per_game) {
        refuse(c, "a session",
               "its game holds " + std::to_string(held) + " sessions, the limit is " +
                   std::to_string(limits.max_sessions_per_game),
               full);
        return true;
      }
      if (!fits_budget(c, entry_cost(tag.size()), "a session", full)) return true;
      const uint32_t session = free_session_id(lists);
      if (session == 0) {
        send_error(*this, c.id, full);
        return true;
      }
      if (leave_session(*this, c)) lists.sessions_changed.insert(game);
      budget.charge(Held::kSessions, entry_cost(tag.size()));
      ++lists.sessions_per_game[game];
      lists.sessions[session] = GroupSession{session, game, type, tag, {c.id}};
      c.lists.session = session;
      send_session_id(*this, c.id, session);
      lists.sessions_changed.insert(game);
      return true;
    }
    case kJoinSession: {
      const uint32_t session = p.read_u16();
      if (p.failed()) return true;
      auto it = lists.sessions.find(session);
      if (it == lists.sessions.end() || it->second.game != game) {
        send_error(*this, c.id, "No such session.");
        return true;
      }
      if (c.lists.session != session) {
        leave_session(*this, c);
        // Leaving may have ended another session; this one still has its members.
        lists.sessions[session].members.push_back(c.id);
        c.lists.session = session;
      }
      send_session_id(*this, c.id, session);
      lists.sessions_changed.insert(game);
      return true;
    }
    case kKick:
    case kBan:
    case kUnban:
      admin_request(c, id, p);
      return true;
  }
  return false;
}

void LocalService::admin_request(Connection& c, uint8_t id, plat::Buffer& p) {
  const double game = c.request.game_id;
  wire::PlayerId target = 0;
  if (id != kUnban) target = c.caches.XKiv_cache_player_read(p);
  const std::string text = wire::XServer_readstring(p);
  const int32_t number = id == kBan ? p.read_s32() : 0;
  if (p.failed()) return;
  if (!is_admin(lists, c)) {
    send_error(*this, c.id, "You have no administrator rights.");
    return;
  }
  if (id == kUnban) {
    auto it = lists.banned.find(game);
    if (it != lists.banned.end()) it->second.erase(text);
    return;
  }
  Connection* to = player_by_id(*this, target);
  if (!to || to->request.game_id != game) {
    send_error(*this, c.id, "No such player.");
    return;
  }
  if (id == kBan) lists.banned[game][to->name] = number;
  plat::Buffer body;
  body.write_u8(id == kBan ? kBannedStatus : kKickedStatus);
  wire::XServer_writestring(body, text);
  send(*to, kEndLogin, body);
  handle_logout(*to);  // the connection stays, as after the client's own logout
}

bool LocalService::begin_versus(double game, int32_t seconds) {
  if (lists.versus.count(game)) return false;
  VersusRound round;
  for_game(game, nullptr, [&](Connection& o) { round.players.push_back(o.id); });
  if (round.players.empty()) return false;
  round.ends_ms = now_ms() + static_cast<int64_t>(std::max(0, seconds)) * 1000;
  round.announced = std::max(0, seconds);
  for (int id : round.players) send(id, kVersusBegin);
  send_versus_time(*this, round, round.announced);
  lists.versus[game] = std::move(round);
  return true;
}

void LocalService::groups_tick() {
  const int64_t now = now_ms();
  std::vector<double> over;
  for (auto& [game, round] : lists.versus) {
    const int64_t left_ms = round.ends_ms - now;
    if (left_ms <= 0) {
      over.push_back(game);
      continue;
    }
    const auto left = static_cast<int32_t>((left_ms + 999) / 1000);
    if (left < round.announced) {
      round.announced = left;
      send_versus_time(*this, round, left);
    }
  }
  for (double game : over) end_versus(game);
}

void LocalService::end_versus(double game) {
  auto it = lists.versus.find(game);
  if (it == lists.versus.end()) return;
  const VersusRound round = std::move(it->second);
  lists.versus.erase(it);
  send_versus_time(*this, round, 0);
  for (int id : round.players) send(id, kVersusEnd);
  // The end made each of them forget every other player: tell them again of their game's.
  for (int id : round.players) {
    Connection* to = connection(id);
    if (!to) continue;
    for_game(game, to, [&](Connection& o) { send_player_state(*to, o); });
  }
}

void LocalService::groups_login(Connection& c) {
  const double game = c.request.game_id;
  send(c, kSessionList, session_list(lists, game));
  auto scores = lists.team_scores.find(game);
  if (scores != lists.team_scores.end()) {
    for (const auto& [team, score] : scores->second) {
      plat::Buffer body;
      body.write_u8(team);
      body.write_f32(score);
      send(c, kTeamScore, body);
    }
  }
  for_game(game, &c, [&](Connection& o) {
    if (is_admin(lists, o)) send_rights(*this, c, o);
    if (is_admin(lists, c)) send_rights(*this, o, c);
  });
  if (is_admin(lists, c)) {
    plat::Buffer body;
    body.write_u8(kAdminRights);
    send(c, kOwnRights, body);
  }
}

void LocalService::publish_session_lists() {
  for (double game : std::exchange(lists.sessions_changed, {})) {
    const plat::Buffer body = session_list(lists, game);
    for_game(game, nullptr, [&](Connection& o) { send(o, kSessionList, body); });
  }
}

void LocalService::groups_logout(Connection& c) {
  if (leave_session(*this, c)) lists.sessions_changed.insert(c.request.game_id);
  auto it = lists.versus.find(c.request.game_id);
  if (it == lists.versus.end()) return;
  std::erase(it->second.players, c.id);
  if (it->second.players.empty()) lists.versus.erase(it);
}

}  // namespace kiv::local
