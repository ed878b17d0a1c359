// Teams: the own team travels as the own variable "team", every other
// player's team is its "team" variable, and the ten team scores are what the
// service announced last (message 7).
#include "client/client.h"
#include "client/services/wire_int.h"

namespace kiv {

namespace {

constexpr uint8_t kTeamScore = 7;

}  // namespace

void Client::kiv_team_set_max(double n) {
  XServer_verify();
  sessions.maxteam = n >= 1 ? n : 1;
}

void Client::kiv_team_join(double team) {
  XServer_verify();
  double t = team >= 0 ? team : 0;  // a negative team or no number at all is no team
  if (t > sessions.maxteam) t = sessions.maxteam;
  sessions.team = t;
  XServer_variable_player_set_real("team", t);
}

// The lightest team wins: few players, then a low score. Past team 9 there is
// no score, so once a team beyond it stands empty (weight 0) no later team can
// win; the search stops there instead of walking up to any maximum.
void Client::kiv_team_auto_join() {
  XServer_verify();
  const double last_slot = static_cast<double>(sessions.team_score.size()) - 1;
  double best = 1, best_weight = 0;
  for (double t = 1; t <= sessions.maxteam; ++t) {
    const double n = kiv_team_player_count(t);
    const double weight = kiv_team_score_get(t) / (n + 1) + n * 100;
    if (t == 1 || weight < best_weight || best_weight == -1) {
      best = t;
      best_weight = weight;
    }
    if (t > last_slot && n == 0) break;
  }
  kiv_team_join(best);
}

double Client::kiv_team_get_current() {
  XServer_verify();
  return sessions.team;
}

plat::Value Client::kiv_team_find_player(double player) { return kiv_other_get(player, "team"); }

double Client::kiv_team_player_is_friend(double player) {
  XServer_verify();
  return sessions.team == kiv_other_get(player, "team").number();
}

double Client::kiv_team_player_count(double team) {
  double n = 0;
  for (wire::PlayerId id : others.idmap) {
    const double player = static_cast<double>(id);
    // A missing variable reads as the number 0: no team.
    if (kiv_other_isreal(player, "team") && kiv_other_get_real(player, "team") == team) ++n;
  }
  return n;
}

double Client::kiv_team_player_get(double team, double n) {
  double found = 0;
  for (wire::PlayerId id : others.idmap) {
    const double player = static_cast<double>(id);
    if (!kiv_other_isreal(player, "team") || kiv_other_get_real(player, "team") != team) continue;
    if (found == n) return player;
    ++found;
  }
  return found;
}

double Client::kiv_team_score_get(double team) const { return sessions.team_score_of(team); }

// Only a team with a score slot has a score: any other number would go out
// as the byte of another team.
bool Client::team_has_score(double team, const char* script) {
  if (sessions.has_team_slot(team)) return true;
  XServer_error(std::string(script) + ": the team must be a number from 0 to 9");
  return false;
}

// The own table changes when the service answers with the new score.
void Client::kiv_team_score_set(double team, double score) {
  if (!team_has_score(team, "kiv_team_score_set")) return;
  XServer_preparesend();
  conn.b.write_u8(wire_int(team));
  conn.b.write_f32(static_cast<float>(score));
  XServer_send(kTeamScore);
}

void Client::kiv_team_score_add(const plat::Value& team, const plat::Value& amount) {
  XServer_verify();
  if (!team.is_number() || !amount.is_number()) {
    XServer_error("server_team_score_add: Got one or more string arguments, but expected two reals.");
    return;
  }
  if (!team_has_score(team.raw_number(), "kiv_team_score_add")) return;
  kiv_team_score_set(team.raw_number(), kiv_team_score_get(team.raw_number()) + amount.raw_number());
}

}  // namespace kiv
