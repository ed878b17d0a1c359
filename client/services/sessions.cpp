// Sessions and the end of a versus match: the readers answer from the list the
// service sent last (client/client_receive_features.cpp); creating, joining and
// ending are requests whose results come back as messages.
#include <cmath>

#include "client/client.h"
#include "client/services/wire_int.h"
#include "client/wire/values.h"

namespace kiv {

namespace {

constexpr uint8_t kCreateSession = 92, kJoinSession = 93, kEndVersus = 91;

// The id at a position of the list (a fraction counts by its whole part).
const double* at(const std::vector<double>& list, double position) {
  if (!(position >= 0) || position >= static_cast<double>(list.size())) return nullptr;
  return &list[static_cast<size_t>(position)];
}

}  // namespace

// An id wins over a position: x names the session with id x when there is one.
const SessionRecord* Client::xKiv_session_find(double x) const {
  auto it = sessions.session.find(x);
  if (it != sessions.session.end()) return &it->second;
  const double* id = at(sessions.session_list, x);
  if (!id) return nullptr;
  it = sessions.session.find(*id);
  return it == sessions.session.end() ? nullptr : &it->second;
}

double Client::kiv_session_id(double position) const {
  const double* id = at(sessions.session_list, position);
  return id ? *id : -1;
}

double Client::kiv_session_exists(double id) const {
  for (double listed : sessions.session_list)
    if (listed == id) return 1;
  return 0;
}

double Client::kiv_session_player_count(double x) const {
  const SessionRecord* s = xKiv_session_find(x);
  return s ? s->players : -1;
}

double Client::kiv_session_type(double x) const {
  const SessionRecord* s = xKiv_session_find(x);
  return s ? s->type : -1;
}

std::string Client::kiv_session_tag(double x) const {
  const SessionRecord* s = xKiv_session_find(x);
  return s ? s->tag : std::string();
}

void Client::kiv_session_create_ext(double type, const std::string& tag) {
  XServer_preparesend();
  conn.b.write_u8(wire_int(type));
  wire::XServer_writestring(conn.b, tag);
  XServer_send(kCreateSession);
}

// The join carries the id in 16 bits: an id that does not fit would join
// another session, so it is refused.
void Client::kiv_session_join(double id) {
  if (!(id >= 0 && id <= 65535 && id == std::floor(id))) {
    XServer_error("kiv_session_join: The session id must be a whole number from 0 to 65535.");
    return;
  }
  XServer_preparesend();
  conn.b.write_u16(static_cast<uint32_t>(id));
  XServer_send(kJoinSession);
}

void Client::kiv_vs_end() {
  XServer_preparesend();
  XServer_send(kEndVersus);
}

void Client::action_vs_end() {
  // The versus end forgot every other player at once; their mirrors would
  // stand on as avatars of nobody. Players announced after it get new ones.
  if (options.simple_mode && options.obj_other_player >= 0)
    for (plat::Instance* i : engine_.instances(options.obj_other_player)) engine_.destroy(i);
  run_script(act.callbacks.vs_end, {});
}

}  // namespace kiv
