// The other players: reading their received variables, the join order, the
// smoothing settings and the simple-mode mirroring of every PlayerRecord onto
// its OtherPlayerObject instance.
#include <algorithm>
#include <cmath>

#include "client/client.h"
#include "platform/utf8.h"

namespace kiv {

namespace {

// Where the mirror of a player in another room waits, out of sight.
constexpr double kParked = -1000;
// An image scale of 0 would make the sprite vanish for good; this stays drawable.
constexpr double kMinScale = 0.0001;
// From here on a double no longer tells neighbouring integers apart.
constexpr double kExactLimit = 9007199254740992.0;   // 2^53
constexpr double kIdLimit = 18446744073709551616.0;  // 2^64

const plat::Value* variable(const PlayerRecord* p, const std::string& name) {
  return p ? p->variable(name) : nullptr;
}

// A variable's number, 0 for a text or a missing one.
double real_of(const plat::Value* v) { return v && v->is_number() ? v->raw_number() : 0; }

// A variable's text, "" for a number or a missing one.
std::string text_of(const plat::Value* v) { return v && v->is_text() ? v->raw_text() : std::string(); }

const plat::Value* mirrored(const PlayerRecord* p, MirroredVar v) { return p ? p->mirrored(v) : nullptr; }

// An instance variable that is kept for the next steps, made when missing.
plat::Value& slot(plat::Instance& i, plat::Value*& at, const char* name) {
  if (!at) at = &i.vars[name];
  return *at;
}

// Sets a variable only when it changes: an equal value is left alone.
void set_number(plat::Value& to, double v) {
  if (!(to.is_number() && to.raw_number() == v)) to = v;
}
void set_text(plat::Value& to, const plat::Value* v) {
  if (v && v->is_text()) {
    if (!(to.is_text() && to.raw_text() == v->raw_text())) to = *v;
  } else if (!(to.is_text() && to.raw_text().empty())) {
    to = plat::Value("");
  }
}

// An int field from a peer's number; one outside the int range leaves it.
void set_int(int& field, double v) { field = plat::to_int(v, field); }

// Whether image_index arrived since the last question; asking clears it.
bool take_index_changed(PlayerRecord* p) {
  if (!p) return false;
  const bool changed = p->image_index_changed;
  p->image_index_changed = false;
  return changed;
}

}  // namespace

// The records are keyed by the exact 64-bit id; the engine hands ids around as
// numbers, which above 2^53 are rounded, so there the id whose number it is counts.
PlayerRecord* Client::find_player(double player) {
  if (!(player >= 0 && player < kIdLimit)) return nullptr;
  const auto id = static_cast<wire::PlayerId>(player);
  if (static_cast<double>(id) == player)
    if (PlayerRecord* p = others.find(id)) return p;
  if (player < kExactLimit) return nullptr;
  for (wire::PlayerId known : others.idmap)
    if (static_cast<double>(known) == player) return others.find(known);
  return nullptr;
}

plat::Value Client::kiv_other_get(double player, const std::string& name) {
  XServer_verify();
  if (kiv_other_isreal(player, name)) return kiv_other_get_real(player, name);
  return kiv_other_get_string(player, name);
}

double Client::kiv_other_get_real(double player, const std::string& name) {
  return real_of(variable(find_player(player), name));
}

std::string Client::kiv_other_get_string(double player, const std::string& name) {
  return text_of(variable(find_player(player), name));
}

double Client::kiv_other_isreal(double player, const std::string& name) {
  const plat::Value* v = variable(find_player(player), name);
  return !(v && v->is_text());
}

double Client::kiv_other_exists(double player, const std::string& name) {
  return variable(find_player(player), name) != nullptr;
}

double Client::kiv_other_admin_rights(double player) {
  PlayerRecord* p = find_player(player);
  return p ? p->admininfo : 0;
}

double Client::kiv_other_has_changed(double player) {
  PlayerRecord* p = find_player(player);
  return p ? p->has_changed : 0;
}

double Client::kiv_other_find(double n) const {
  if (!(n >= 0 && n < static_cast<double>(others.idmap.size()))) return 0;
  return static_cast<double>(others.idmap[static_cast<size_t>(n)]);
}

double Client::kiv_other_find_by_name(const std::string& name) {
  const std::string wanted = plat::string_lower(name);
  for (wire::PlayerId id : others.idmap) {
    const double player = static_cast<double>(id);
    if (plat::string_lower(kiv_other_get_string(player, "name")) == wanted) return player;
  }
  return -1;
}

void Client::kiv_optimize_set_spc(double mode) {
  // Modes outside 0 to 10 leave the shown position alone; keep such a mode
  // out of the int's range trouble instead of converting it blindly.
  const bool known = mode >= 0 && mode <= 10 && mode == std::floor(mode);
  sync::set_smoothing_mode(others.smoothing, known ? static_cast<int>(mode) : -1);
}

double Client::XServer_other_index_changed(double player) { return take_index_changed(find_player(player)); }

// Every step for every mirror. What each needs (its variables, its record)
// is found once and kept while the instance and the player table stay the
// same; values are written only where they change.
void Client::simple_mirror_others(double room) {
  if (options.obj_other_player < 0) return;
  const std::vector<plat::Instance*> list = engine_.instances(options.obj_other_player);
  std::vector<InstanceMirror>& mirrors = others.mirrors;
  mirrors.resize(list.size());
  const bool sprite = plat::truth(options.sync_sprite), index = plat::truth(options.sync_imageindex);
  for (size_t k = 0; k < list.size(); ++k) {
    plat::Instance* i = list[k];
    if (i->destroyed()) continue;
    InstanceMirror& m = mirrors[k];
    if (m.instance != i->id) m = InstanceMirror{i->id};
    if (!m.player_id) {
      auto it = i->vars.find("player_id");
      if (it != i->vars.end()) m.player_id = &it->second;
    }
    const double player = m.player_id ? m.player_id->number() : 0;
    if (player != m.player || m.generation != others.generation) {
      m.record = find_player(player);
      m.player = player;
      m.generation = others.generation;
    }
    PlayerRecord* p = m.record;

    const double player_room = real_of(mirrored(p, MirroredVar::room));
    set_number(slot(*i, m.room_id, "room_id"), player_room);
    if (player_room != room) {
      i->x = kParked;
      i->y = kParked;
      i->visible = false;
      continue;
    }
    i->x = p ? real_of(&p->x) : 0;
    i->y = p ? real_of(&p->y) : 0;
    i->direction = p ? real_of(&p->direction) : 0;
    i->speed = p ? real_of(&p->speed) : 0;
    i->visible = true;
    if (sprite) {
      if (take_index_changed(p) && index) i->image_index = real_of(mirrored(p, MirroredVar::image_index));
      // Only what the player sent: a value never received would read as 0
      // and blank the sprite (alpha 0, scale 0).
      auto sent = [p](MirroredVar v, auto apply) {
        if (const plat::Value* s = mirrored(p, v)) apply(real_of(s));
      };
      auto scale = [](double v) { return v == 0 ? kMinScale : v; };
      sent(MirroredVar::sprite_index, [i](double v) { set_int(i->sprite_index, v); });
      sent(MirroredVar::image_speed, [i](double v) { i->image_speed = v; });
      sent(MirroredVar::image_xscale, [&](double v) { i->image_xscale = scale(v); });
      sent(MirroredVar::image_yscale, [&](double v) { i->image_yscale = scale(v); });
      sent(MirroredVar::image_alpha, [i](double v) { i->image_alpha = v; });
      sent(MirroredVar::image_angle, [i](double v) { i->image_angle = v; });
      sent(MirroredVar::image_blend, [i](double v) { set_int(i->image_blend, v); });
    }
    set_text(slot(*i, m.name, "name"), mirrored(p, MirroredVar::name));
  }
}

}  // namespace kiv
