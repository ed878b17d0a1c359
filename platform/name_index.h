#pragma once
// Finding a name in a fixed table made at compile time, without comparing it
// against each entry in turn: the name's length and three of its characters
// pick a slot of an open-addressed index, and one comparison confirms the
// entry there (a collision moves on to the next slot).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plat {

constexpr uint64_t name_index_hash(std::string_view s) {
  const size_t n = s.size();
  if (n == 0) return 0;
  uint64_t h = n * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint8_t>(s[0]) * 0xC2B2AE3D27D4EB4Full;
  h ^= static_cast<uint8_t>(s[n / 2]) * 0x165667B19E3779F9ull;
  h ^= static_cast<uint8_t>(s[n - 1]) * 0x27D4EB2F165667C5ull;
  h ^= h >> 29;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 32);
}

// Slot k holds the index of an entry + 1, or 0 when empty. Slots is a power
// of two above the number of entries, so every search ends.
template <size_t Slots>
struct NameIndex {
  static_assert((Slots & (Slots - 1)) == 0, "a power of two");
  std::array<uint16_t, Slots> slots{};

  // names: any array; name_of(entry) gives its name.
  template <class Entries, class NameOf>
  constexpr NameIndex(const Entries& entries, NameOf name_of) {
    static_assert(std::tuple_size_v<Entries> < Slots, "room for every entry and one empty slot");
    for (size_t e = 0; e < entries.size(); ++e) {
      size_t k = name_index_hash(name_of(entries[e])) & (Slots - 1);
      while (slots[k] != 0) k = (k + 1) & (Slots - 1);
      slots[k] = static_cast<uint16_t>(e + 1);
    }
  }

  // The index of the entry named s, or -1.
  template <class Entries, class NameOf>
  constexpr int find(const Entries& entries, NameOf name_of, std::string_view s) const {
    for (size_t k = name_index_hash(s) & (Slots - 1); slots[k] != 0; k = (k + 1) & (Slots - 1))
      if (name_of(entries[slots[k] - 1]) == s) return slots[k] - 1;
    return -1;
  }
};

}  // namespace plat
