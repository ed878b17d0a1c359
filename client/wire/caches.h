#pragma once
// The per-connection caches of the wire protocol: one NameCache per
// VariableFamily, which turns a (name, SendType) key into a one-byte slot, and
// the PlayerIdCache, which turns a 64-bit PlayerId into a one-byte PlayerIndex.
// The send side defines slots with DefinitionFrames appended to the outgoing
// stream; the receive side is filled from the peer's DefinitionFrames. A client
// and the service's per-connection record each embed one WireCaches.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/buffer.h"
#include "platform/value.h"

namespace wire {

using PlayerId = uint64_t;

inline constexpr int kFamilies = 6;  // 0 players, 1 globals, 2 player kv, 3 game kv, 4 creation, 5 instance
inline constexpr uint8_t kNameDefinitionBase = 133;  // 133 + family
inline constexpr uint8_t kPlayerDefinition = 140;
inline constexpr int kFirstCachedSlot = 2;  // slots 0 and 1 are the uncached text and number forms

bool is_definition(uint8_t id);

// One named value as read from a VariableRecord.
struct VariableRecord {
  int slot = 0;  // the byte k: 0 text, 1 number, 2-255 a cached slot
  std::string name;
  plat::Value value;
};

struct VariableKey {
  std::string name;
  int send_type = 0;
  bool operator==(const VariableKey& o) const = default;
};
struct VariableKeyHash {
  size_t operator()(const VariableKey& k) const;
};

// One entry per slot, all empty until the first write, which allocates the
// table: a cache that is never written to costs nothing to make, move or
// drop, and most connections define few names in few families.
template <class T>
class SlotTable {
 public:
  SlotTable() = default;
  SlotTable(const SlotTable& o) : t_(o.t_ ? std::make_unique<std::array<T, 256>>(*o.t_) : nullptr) {}
  SlotTable& operator=(const SlotTable& o) {
    if (this != &o) t_ = o.t_ ? std::make_unique<std::array<T, 256>>(*o.t_) : nullptr;
    return *this;
  }
  SlotTable(SlotTable&&) noexcept = default;
  SlotTable& operator=(SlotTable&&) noexcept = default;

  const T& operator[](uint8_t slot) const { return t_ ? (*t_)[slot] : empty(); }
  T& write(uint8_t slot) {
    if (!t_) t_ = std::make_unique<std::array<T, 256>>();
    return (*t_)[slot];
  }

 private:
  static const T& empty() {
    static const T kEmpty{};
    return kEmpty;
  }
  std::unique_ptr<std::array<T, 256>> t_;
};

// Slots 2-255 in least-recently-used order (least recent at the front): a
// ring of links through the slot numbers, with slot 0 (never cached) as its
// head, laid out at its first use.
struct SlotLru {
  int take_oldest();     // the front slot, moved to the back
  void touch(int slot);  // moves a slot to the back; slots 0 and 1 are no members

 private:
  struct Link {
    uint8_t next = 0, prev = 0;
  };
  Link& at(int slot) { return links_.write(static_cast<uint8_t>(slot)); }
  void lay_out();
  bool ready_ = false;
  SlotTable<Link> links_;
};

struct NameCache {
  // Send side.
  std::unordered_map<VariableKey, int, VariableKeyHash> send;  // `__variable_send_cache`
  SlotTable<std::optional<VariableKey>> isend;                 // `__variable_isend_cache`
  SlotLru llist;                                               // `__variable_send_llist`
  std::unordered_set<VariableKey, VariableKeyHash> seen;       // `__variable_send_queue`
  // Receive side: slot 0 reads as a u16-counted text, slot 1 as an f64.
  SlotTable<std::string> receive_name;      // `__variable_receive_cache_name`
  std::array<uint8_t, 256> receive_type{};  // `__variable_receive_cache_type`

  NameCache();
};

struct PlayerIdCache {
  std::unordered_map<PlayerId, int> send;    // `__player_send_cache`
  SlotTable<std::optional<PlayerId>> isend;  // `__player_isend_cache`
  SlotLru llist;                             // `__player_send_llist`
  SlotTable<PlayerId> receive;               // `__player_receive_cache`
};

struct WireCaches {
  std::array<NameCache, kFamilies> names;
  PlayerIdCache players;

  // Back to the start state, for a new connection.
  void reset();

  // Send side. `body` is the message being built, `stream` the outgoing stream
  // that DefinitionFrames go to (ahead of the message's own frame).

  // Writes the slot byte and returns 1 when the key has or now gets a slot (a
  // definition is appended to the stream first when it gets one); returns 0 and
  // writes nothing at the key's first use. An unknown family is never cached.
  int XKiv_cache_variable_write(plat::Buffer& body, plat::Buffer& stream, int family, std::string_view name,
                                int send_type);
  // Writes a VariableRecord: the cached form when the key has a slot, else the
  // uncached form (1 + name + f64, or 0 + name + WireString).
  void XServer_writevariable(plat::Buffer& body, plat::Buffer& stream, int family, std::string_view name,
                             const plat::Value& v, double precision);
  // Writes the PlayerIndex of the id, defining a slot in the stream first when needed.
  void XKiv_cache_player_write(plat::Buffer& body, plat::Buffer& stream, PlayerId id);

  // Receive side.

  // For k 0 or 1 reads a WireString; else the received name of slot k, reading nothing.
  std::string XServer_readvariablename(plat::Buffer& b, int family, int k);
  // Reads a whole VariableRecord of the family; check b.failed() before use.
  VariableRecord read_variable(plat::Buffer& b, int family);
  // Reads a PlayerIndex; a slot never defined gives 0.
  PlayerId XKiv_cache_player_read(plat::Buffer& b);

  // Applies a received DefinitionFrame (ids 133-138, 140) whose payload starts
  // at b's position. Returns false and changes nothing when the id is not a
  // definition, the payload is short, or a name definition names slot 0 or 1.
  bool apply_definition(uint8_t id, plat::Buffer& b);
};

}  // namespace wire
