// The own player: its synced variables, its position fields and the
// simple-mode copy of the PlayerObject into them. The sending itself is part
// of the network step.
#include <algorithm>
#include <cmath>
#include <limits>

#include "client/client.h"
#include "client/sync/geometry.h"

namespace kiv {

namespace {

// A name goes on the list once per change. While not logged in nothing drains
// the list, so there a name already waiting is not listed again (it goes out
// with its current value either way) and the list stays as short as the set
// of names.
void mark_changed(OwnPlayer& own, bool loggedin, const std::string& name) {
  if (!loggedin && std::find(own.changed.begin(), own.changed.end(), name) != own.changed.end()) return;
  own.changed.push_back(name);
}

// Stores an own variable; a new name, or a value that differs from the stored
// one (compared in the new value's kind), goes on the changed list.
void store_own(OwnPlayer& own, bool loggedin, const std::string& name, const plat::Value& value) {
  auto [it, added] = own.self.try_emplace(name, value);
  if (added) {
    own.prec.try_emplace(name, own.default_prec);
    mark_changed(own, loggedin, name);
    return;
  }
  const bool differs =
      value.is_number() ? it->second.number() != value.raw_number() : it->second.text() != value.raw_text();
  if (differs) mark_changed(own, loggedin, name);
  it->second = value;
}

}  // namespace

void Client::kiv_self_set(const std::string& name, const plat::Value& value) {
  XServer_verify();
  if (value.is_number())
    XServer_variable_player_set_real(name, value.raw_number());
  else
    XServer_variable_player_set_string(name, value.raw_text());
}

void Client::XServer_variable_player_set_real(const std::string& name, double value) {
  if (sync::set_own_position_field(own.position, name, value)) return;
  store_own(own, conn.loggedin, name, value);
}

void Client::XServer_variable_player_set_string(const std::string& name, const std::string& value) {
  store_own(own, conn.loggedin, name, value);
}

void Client::kiv_optimize_set_max_skip(double n) {
  // The counter is an int: out-of-range limits are clamped, not undefined.
  constexpr double kMax = std::numeric_limits<int>::max();
  own.position.max_skip = std::isnan(n) ? 0 : static_cast<int>(std::clamp(n, -kMax, kMax));
}

// Compared as ids: as numbers, ids above 2^53 that differ would be equal.
double Client::kiv_self_ismaster() const { return others.master_player == accounts.player_id; }

void Client::simple_copy_self(double room) {
  XServer_variable_player_set_real("room", room);
  if (options.obj_player < 0) return;
  const double own_id = static_cast<double>(accounts.player_id);
  for (plat::Instance* i : engine_.instances(options.obj_player)) {
    if (i->destroyed()) continue;
    i->set("player_id", own_id);
    XServer_variable_player_set_real("x", i->x);
    XServer_variable_player_set_real("y", i->y);
    const sync::StepMotion m = sync::step_motion({own.last_x, own.last_y}, {i->x, i->y}, i->speed,
                                                 i->direction, plat::truth(options.enable_speed_polyfill));
    own.last_x = i->x;
    own.last_y = i->y;
    XServer_variable_player_set_real("direction", m.direction);
    XServer_variable_player_set_real("speed", m.speed);
    if (!plat::truth(options.sync_sprite)) continue;
    if (plat::truth(options.sync_imageindex)) XServer_variable_player_set_real("image_index", i->image_index);
    for (const char* name : {"sprite_index", "image_speed", "image_xscale", "image_yscale", "image_alpha",
                             "image_angle", "image_blend"})
      kiv_self_set(name, i->get(name));
  }
}

}  // namespace kiv
