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

const plat::Value* variable(PlayerRecord* p, const std::string& name) {
  if (!p) return nullptr;
  auto it = p->vars.find(name);
  return it == p->vars.end() ? nullptr : &it->second;
}

// A variable's number, 0 for a text or a missing one.
double real_of(const plat::Value* v) { return v && v->is_number() ? v->raw_number() : 0; }

// A variable's text, "" for a number or a missing one.
std::string text_of(const plat::Value* v) { return v && v->is_text() ? v->raw_text() : std::string(); }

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

// Every step for every mirror: its record is looked up once, not once per variable.
void Client::simple_mirror_others(double room) {
  if (options.obj_other_player < 0) return;
  for (plat::Instance* i : engine_.instances(options.obj_other_player)) {
    if (i->destroyed()) continue;
    PlayerRecord* p = find_player(i->get("player_id").number());
    auto real = [p](const std::string& name) { return real_of(variable(p, name)); };
    const double player_room = real("room");
    i->set("room_id", player_room);
    if (player_room != room) {
      i->x = kParked;
      i->y = kParked;
      i->visible = false;
      continue;
    }
    i->x = real("x");
    i->y = real("y");
    i->direction = real("direction");
    i->speed = real("speed");
    i->visible = true;
    if (plat::truth(options.sync_sprite)) {
      if (take_index_changed(p) && plat::truth(options.sync_imageindex)) i->image_index = real("image_index");
      // Only what the player sent: a value never received would read as 0
      // and blank the sprite (alpha 0, scale 0).
      for (const char* name : {"sprite_index", "image_speed", "image_xscale", "image_yscale", "image_alpha",
                               "image_angle", "image_blend"}) {
        const plat::Value* sent = variable(p, name);
        if (!sent) continue;
        double v = real_of(sent);
        if ((name == std::string_view("image_xscale") || name == std::string_view("image_yscale")) && v == 0)
          v = kMinScale;
        i->set(name, v);
      }
    }
    i->set("name", text_of(variable(p, "name")));
  }
}

}  // namespace kiv
