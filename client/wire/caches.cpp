/*
 * Replaces repeated names and player ids with one-byte slots when sending, and turns slots back
 * into names and ids when receiving. On a miss the sender takes the least recently used slot,
 * forgets its old key and appends a definition to the stream, while the slot byte goes into the
 * body. The body has to be framed into that same stream afterwards, so that the peer applies the
 * definition before it meets the slot. Send and receive tables are separate, so one slot number
 * can mean different things in each direction.
 */
#include "client/wire/caches.h"

#include <functional>

#include "client/wire/framing.h"
#include "client/wire/values.h"

namespace wire {

bool is_definition(uint8_t id) {
  return (id >= kNameDefinitionBase && id < kNameDefinitionBase + kFamilies) || id == kPlayerDefinition;
}

size_t VariableKeyHash::operator()(const VariableKey& k) const {
  return std::hash<std::string>()(k.name) * 31 + static_cast<size_t>(k.send_type);
}

// Links 0 to 2, 2 to 3 and so on up to 255 and back to 0, leaving slot 1 out, so a fresh cache
// hands out slot 2 first.
void SlotLru::lay_out() {
  ready_ = true;
  int last = 0;
  for (int s = kFirstCachedSlot; s < 256; ++s) {
    at(last).next = static_cast<uint8_t>(s);
    at(s).prev = static_cast<uint8_t>(last);
    last = s;
  }
  at(last).next = 0;
  at(0).prev = static_cast<uint8_t>(last);
}

int SlotLru::take_oldest() {
  if (!ready_) lay_out();
  const int s = at(0).next;
  touch(s);
  return s;
}

void SlotLru::touch(int slot) {
  if (slot < kFirstCachedSlot || slot > 255) return;
  if (!ready_) lay_out();
  Link& l = at(slot);
  at(l.prev).next = l.next;
  at(l.next).prev = l.prev;
  // Read after the unlinking above: if the slot was already last, the head's prev now names its
  // predecessor, so the slot is not linked to itself.
  const uint8_t last = at(0).prev;
  at(last).next = static_cast<uint8_t>(slot);
  l.prev = last;
  l.next = 0;
  at(0).prev = static_cast<uint8_t>(slot);
}

NameCache::NameCache() {
  receive_type[0] = 125;  // k = 0: a u16-counted text
  receive_type[1] = 127;  // k = 1: an f64
}

void WireCaches::reset() { *this = WireCaches(); }

namespace {

bool valid_family(int family) { return family >= 0 && family < kFamilies; }

}  // namespace

int WireCaches::XKiv_cache_variable_write(plat::Buffer& body, plat::Buffer& stream, int family,
                                          std::string_view name, int send_type) {
  if (!valid_family(family)) return 0;
  NameCache& c = names[family];
  // Cut the same way as XServer_writestring cuts, so that the frame length computed from the key's
  // size matches the bytes written.
  VariableKey key{std::string(utf8_cut(name, kMaxWireStringBytes)), send_type};
  if (auto it = c.send.find(key); it != c.send.end()) {
    c.llist.touch(it->second);
    body.write_u8(static_cast<uint32_t>(it->second));
    return 1;
  }
  // The first use only notes the key and the second takes a slot. A key stays in seen after losing
  // its slot, so its next use defines a new one at once.
  if (!c.seen.count(key)) {
    c.seen.insert(std::move(key));
    return 0;
  }
  int s = c.llist.take_oldest();
  // The old key must leave send, or a later write of it would find a slot that now stands for
  // another name.
  if (const auto& old = c.isend[static_cast<uint8_t>(s)]) c.send.erase(*old);
  c.send[key] = s;
  // The definition goes to the stream, ahead of the frame of the message being built.
  write_frame_length(stream, 5 + key.name.size());
  stream.write_u8(kNameDefinitionBase + family);
  stream.write_u8(static_cast<uint32_t>(s));
  XServer_writestring(stream, key.name);
  stream.write_u8(static_cast<uint32_t>(send_type));
  c.isend.write(static_cast<uint8_t>(s)) = std::move(key);
  body.write_u8(static_cast<uint32_t>(s));
  return 1;
}

void WireCaches::XServer_writevariable(plat::Buffer& body, plat::Buffer& stream, int family,
                                       std::string_view name, const plat::Value& v, double precision) {
  // The send type is part of the key, so one name can hold several slots. A small whole number
  // travels in the type itself: 5 at precision 0.01 gives 197, and once cached its record is the
  // slot byte alone.
  int t = XKiv_ve_getBestWayToSend(v, precision);
  if (XKiv_cache_variable_write(body, stream, family, name, t) == 1) {
    XKiv_ve_writeValue(body, v, precision, t);
    return;
  }
  body.write_u8(v.is_number() ? 1 : 0);
  XServer_writestring(body, name);
  if (v.is_number()) {
    body.write_f64(v.raw_number());
  } else {
    XServer_writestring(body, v.raw_text());
  }
}

void WireCaches::XKiv_cache_player_write(plat::Buffer& body, plat::Buffer& stream, PlayerId id) {
  PlayerIdCache& c = players;
  int s;
  if (auto it = c.send.find(id); it != c.send.end()) {
    s = it->second;
    c.llist.touch(s);
  } else {
    // Ids take a slot at their first use, without the waiting step that names go through.
    s = c.llist.take_oldest();
    if (const auto& old = c.isend[static_cast<uint8_t>(s)]) c.send.erase(*old);
    c.send[id] = s;
    c.isend.write(static_cast<uint8_t>(s)) = id;
    write_frame_length(stream, 10);
    stream.write_u8(kPlayerDefinition);
    stream.write_u8(static_cast<uint32_t>(s));
    stream.write_u32(static_cast<uint32_t>(id));
    stream.write_u32(static_cast<uint32_t>(id >> 32));
  }
  body.write_u8(static_cast<uint32_t>(s));
}

std::string WireCaches::XServer_readvariablename(plat::Buffer& b, int family, int k) {
  if (k == 0 || k == 1) return XServer_readstring(b);
  if (!valid_family(family) || k < 0 || k > 255) return {};
  return names[family].receive_name[static_cast<uint8_t>(k)];
}

VariableRecord WireCaches::read_variable(plat::Buffer& b, int family) {
  VariableRecord r;
  r.slot = b.read_u8();
  if (b.failed() || !valid_family(family)) return r;
  r.name = XServer_readvariablename(b, family, r.slot);
  if (b.failed()) return r;
  // Slots 0 and 1 come through here too, using the types set by the NameCache constructor.
  r.value = XKiv_ve_readValue(b, names[family].receive_type[r.slot]);
  return r;
}

PlayerId WireCaches::XKiv_cache_player_read(plat::Buffer& b) {
  uint8_t idx = b.read_u8();
  return b.failed() ? 0 : players.receive[idx];
}

bool WireCaches::apply_definition(uint8_t id, plat::Buffer& b) {
  if (id == kPlayerDefinition) {
    uint8_t slot = b.read_u8();
    uint64_t low = b.read_u32();
    uint64_t high = b.read_u32();
    if (b.failed()) return false;
    // Player slots 0 and 1 are not reserved on this side, so they are stored like the others.
    players.receive.write(slot) = low | high << 32;
    return true;
  }
  if (id < kNameDefinitionBase || id >= kNameDefinitionBase + kFamilies) return false;
  uint8_t slot = b.read_u8();
  std::string name = XServer_readstring(b);
  uint8_t type = b.read_u8();
  // Slots 0 and 1 are the uncached text and number forms; redefining them
  // would make every later uncached record read wrongly.
  if (b.failed() || slot < kFirstCachedSlot) return false;
  NameCache& c = names[id - kNameDefinitionBase];
  c.receive_name.write(slot) = std::move(name);
  c.receive_type[slot] = type;
  return true;
}

}  // namespace wire
