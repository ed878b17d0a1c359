// The PlayerRecord's variables: the shown position as plain members, the rest
// by name, with the ones the mirroring reads every step linked once.
#include "client/players.h"

#include <algorithm>

namespace kiv {

namespace {

// The order must match MirroredVar, since an index here is cast to the enum and back:
// "image_index" at 1 is MirroredVar::image_index.
constexpr std::array<std::string_view, kMirroredVars> kMirroredNames = {
    "room",         "image_index", "sprite_index", "image_speed", "image_xscale",
    "image_yscale", "image_alpha", "image_angle",  "image_blend", "name",
};

// "*x", "*y", "*speed" or "*direction" of the record, else null.
template <class Record>
auto shown(Record& r, std::string_view name) -> decltype(&r.x) {
  // An empty name fails this test, so name[0] is read only where a character exists.
  if (name.size() == 1) {
    if (name[0] == 'x') return &r.x;
    if (name[0] == 'y') return &r.y;
  }
  if (name == "speed") return &r.speed;
  if (name == "direction") return &r.direction;
  return nullptr;
}

}  // namespace

std::optional<MirroredVar> mirrored_var(std::string_view name) {
  auto it = std::find(kMirroredNames.begin(), kMirroredNames.end(), name);
  if (it == kMirroredNames.end()) return std::nullopt;
  return static_cast<MirroredVar>(it - kMirroredNames.begin());
}

const plat::Value* PlayerRecord::variable(const std::string& name) const {
  if (const plat::Value* v = shown(*this, name)) return v;
  auto it = vars.find(name);
  return it == vars.end() ? nullptr : &it->second;
}

// Looks up the ten names in one go and leaves null for those that have not arrived; store() fills
// these in later. It is const because mirrored() calls it on first use, hence the mutable links_.
void PlayerRecord::link() const {
  for (int k = 0; k < kMirroredVars; ++k) {
    auto it = vars.find(std::string(kMirroredNames[k]));
    links_.at[k] = it == vars.end() ? nullptr : &it->second;
  }
  links_.ready = true;
}

const plat::Value* PlayerRecord::mirrored(MirroredVar v) const {
  if (!links_.ready) link();
  return links_.at[static_cast<int>(v)];
}

void PlayerRecord::store(const std::string& name, plat::Value value) {
  // The four position names end here and never get a node in vars.
  if (plat::Value* v = shown(*this, name)) {
    *v = std::move(value);
    return;
  }
  for (const Links::Stored& r : links_.recent)
    if (r.name && *r.name == name) {
      *r.value = std::move(value);
      return;
    }
  // An existing node is kept and only its value replaced, so pointers already held in links_ stay
  // valid.
  auto [it, added] = vars.try_emplace(name);
  it->second = std::move(value);
  // A ring of four: with next at 5, slot 1 is overwritten. The wrap from 255 to 0 keeps the
  // sequence, as 256 is a multiple of 4.
  links_.recent[links_.next++ % links_.recent.size()] = {&it->first, &it->second};
  // Before the first link() nothing needs doing, because link() will find the new node itself.
  if (added && links_.ready)
    if (std::optional<MirroredVar> m = mirrored_var(name)) links_.at[static_cast<int>(*m)] = &it->second;
}

bool OtherPlayers::remove(wire::PlayerId id) {
  if (!player.erase(id)) return false;
  // Makes find_recent() discard its kept pointers, which may refer to the erased record.
  ++generation;
  std::erase(idmap, id);
  return true;
}

}  // namespace kiv
