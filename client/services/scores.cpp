// Achievements, statistics, highscore lists and friends: the readers answer
// from the copies the service sent (client/client_receive_features.cpp); the
// senders queue their request at once, connected or not, and its result comes
// back as a message.
#include "client/client.h"
#include "client/wire/values.h"
#include "platform/utf8.h"

namespace kiv {

namespace {

// The entry at a script's position, or null outside 0 .. size - 1 (a
// fractional position counts by its whole part).
template <class T>
const T* at(const std::vector<T>& list, double position) {
  // Written as a negated comparison so that NaN is refused too, and tested before the cast, which
  // is undefined for a negative or oversized double. With 3 entries, 2.9 gives entry 2, while 3
  // and -0.5 give null.
  if (!(position >= 0) || position >= static_cast<double>(list.size())) return nullptr;
  return &list[static_cast<size_t>(position)];
}

// Looks a key up without inserting it, as operator[] would. The pointer leads into the map's own
// element, so use it before that element can be erased.
template <class Map>
const typename Map::mapped_type* find(const Map& map, const typename Map::key_type& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

std::string Client::kiv_achievement_find(double position) const {
  const std::string* name = at(scores.achievement_idmap, position);
  return name ? *name : std::string();
}

std::string Client::kiv_achievement_description(const std::string& short_name) const {
  const AchievementRecord* a = find(scores.achievement, short_name);
  return a ? a->text : std::string();
}

double Client::kiv_achievement_isreached(const std::string& short_name) const {
  const AchievementRecord* a = find(scores.achievement, short_name);
  // The null test comes first, so an unknown name reads as 0, the same as an achievement not yet
  // reached.
  return a && a->reached;
}

// Marked at once; the service's confirmation sets the same value later.
void Client::kiv_achievement_reach(const std::string& short_name) {
  XServer_preparesend();
  // The map's own find is used because the helper above returns a const pointer, and the record is
  // changed here.
  auto it = scores.achievement.find(short_name);
  if (it != scores.achievement.end()) {
    it->second.reached = true;
    conn.b.write_u32(static_cast<uint32_t>(it->second.id));
  }
  XServer_send(41);
}

std::string Client::kiv_statistic_find(double position) const {
  const std::string* name = at(scores.stat_idmap, position);
  return name ? *name : std::string();
}

std::string Client::kiv_statistic_description(const std::string& short_name) const {
  const StatisticRecord* s = find(scores.stat, short_name);
  return s ? s->text : std::string();
}

double Client::kiv_statistic_get(const std::string& short_name) const {
  const StatisticRecord* s = find(scores.stat, short_name);
  return s ? s->value : 0;
}

void Client::kiv_statistic_set(const std::string& short_name, const plat::Value& value) {
  XServer_preparesend();
  auto it = scores.stat.find(short_name);
  // The held copy changes only for a known statistic and a numeric value. kiv_statistic_get then
  // returns the new number right after this call, without waiting for the service.
  if (it != scores.stat.end() && value.is_number()) {
    it->second.value = value.raw_number();
    conn.b.write_u32(static_cast<uint32_t>(it->second.id));
    conn.b.write_f64(value.raw_number());
  }
  XServer_send(55);
}

// Shared by the highscore readers and the check before sending; null means the client holds no
// such list.
const HighscoreList* Client::highscore_list(double list) const { return find(scores.highscore, list); }

double Client::kiv_highscore_list_id(double position) const {
  const double* id = at(scores.highscore_ids, position);
  return id ? *id : 0;
}

std::string Client::kiv_highscore_list_title(double list) const {
  const HighscoreList* l = highscore_list(list);
  return l ? l->title : std::string();
}

double Client::kiv_highscore_count(double list) const {
  const HighscoreList* l = highscore_list(list);
  return l ? static_cast<double>(l->entries.size()) : 0;
}

std::string Client::kiv_highscore_name(double list, double n) const {
  const HighscoreList* l = highscore_list(list);
  // Tests the list before touching its entries, so a missing list and a position outside it both
  // end as null. Positions start at 0.
  const HighscoreEntry* e = l ? at(l->entries, n) : nullptr;
  return e ? e->name : std::string();
}

plat::Value Client::kiv_highscore_score(double list, double n) const {
  const HighscoreList* l = highscore_list(list);
  const HighscoreEntry* e = l ? at(l->entries, n) : nullptr;
  // A missing entry gives an empty text instead of 0, so a script can tell it from a real score of
  // 0.
  return e ? plat::Value(e->score) : plat::Value("");
}

// Returns the zero-based position of the first entry whose name matches exactly, case included. A
// name not in the list gives -1, a list not held gives 0.
double Client::kiv_highscore_find_pos(double list, const std::string& name) const {
  const HighscoreList* l = highscore_list(list);
  if (!l) return 0;
  for (size_t i = 0; i < l->entries.size(); ++i)
    if (l->entries[i].name == name) return static_cast<double>(i);
  return -1;
}

double Client::kiv_highscore_self_score(double list) const {
  const HighscoreList* l = highscore_list(list);
  if (!l) return 0;
  // Both names are lowered, so case does not matter here, unlike in kiv_highscore_find_pos. The
  // first match in list order supplies the score.
  const std::string self = plat::string_lower(kiv_self_name());
  for (const HighscoreEntry& e : l->entries)
    if (plat::string_lower(e.name) == self) return e.score;
  return 0;
}

// A request for a list the client does not hold is not sent; its message box
// shows even while errors are hidden.
bool Client::highscore_list_for_send(double list) {
  if (highscore_list(list)) return true;
  engine_.log().message("Highscore list does not exist.");
  return false;
}

void Client::XServer_highscore_send(double list, double score, int replace) {
  // Checked before XServer_preparesend, so a refused request has written nothing to the buffer.
  if (!highscore_list_for_send(list)) return;
  XServer_preparesend();
  conn.b.write_u32(static_cast<uint32_t>(list));  // the list's s32 bits
  conn.b.write_f64(score);
  conn.b.write_u8(static_cast<uint32_t>(replace));
  XServer_send(43);
}

void Client::kiv_highscore_add_guest(double list, const std::string& name, double score,
                                     const plat::Value& handle) {
  // The type is checked first because raw_number is read below; a wrong type leaves the stored
  // callback as it was and sends nothing.
  if (!handle.is_number()) {
    XServer_error(
        "server_highscore_add_guest: Expected a real as the fourth argument. Keep in mind a callback script "
        "should be provided as a resource, not as a script. There shouldn't be quotes around the script "
        "name.");
    return;
  }
  // One field holds the callback, so a later call replaces the earlier handle. A number outside
  // the int range is stored as -1.
  act.callbacks.guest_highscore = plat::to_int(handle.raw_number(), -1);
  XKiv_highscore_add_guest(list, name, score);
}

// The fields go out in the order list, name, score and a zero byte. Unlike XServer_highscore_send,
// this message carries the name the score belongs to.
void Client::XKiv_highscore_add_guest(double list, const std::string& name, double score) {
  if (!highscore_list_for_send(list)) return;
  XServer_preparesend();
  conn.b.write_u32(static_cast<uint32_t>(list));
  wire::XServer_writestring(conn.b, name);
  conn.b.write_f64(score);
  conn.b.write_u8(0);
  XServer_send(45);
}

double Client::kiv_friend_get(double position) const {
  const double* id = at(scores.friend_idmap, position);
  return id ? *id : 0;
}

double Client::kiv_friend_isonline(double user) const {
  const FriendRecord* f = find(scores.friends, user);
  return f && f->online;
}

std::string Client::kiv_friend_name(double user) const {
  const FriendRecord* f = find(scores.friends, user);
  return f ? f->name : std::string();
}

void Client::kiv_friend_send_request(const plat::Value& name, const plat::Value& handle) {
  // Both arguments must have the right type before either is used, so one wrong argument neither
  // replaces the callback nor sends a request.
  if (!name.is_text() || !handle.is_number()) {
    XServer_error(
        "server_friend_send_request: Expected a string as the first arument and a real as the second "
        "argument. "
        "Keep in mind a callback script should be provided as a resource, not as a script. There shouldn't "
        "be quotes around the script name.");
    return;
  }
  // Stored before the request is queued, so the handle is already in place when an answer arrives.
  act.callbacks.friendrequest = plat::to_int(handle.raw_number(), -1);
  XServer_friend_send_request(name.raw_text());
}

// Only the name travels; the callback handle stays in the client.
void Client::XServer_friend_send_request(const std::string& name) {
  XServer_preparesend();
  wire::XServer_writestring(conn.b, name);
  XServer_send(58);
}

}  // namespace kiv
