#pragma once
// The memory budget: every byte a client makes the service keep (values and
// their keys, a player's kept variables, instance owners, highscore entries,
// achievements reached and statistics set, users and friends, sessions and
// their tags, accounts and tokens, data blocks, the names of a connection's
// name caches, resource reports) is charged here when it is kept and credited
// when it goes, so one total stays under one limit. A cost is the bytes of the
// texts and blocks plus a fixed share per entry for its container, so that a
// flood of empty entries costs too. This is the budget's stored share; the
// connections' buffers have a share of their own, kept by a running count
// (budget.cpp).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/value.h"

namespace kiv::local {

class LocalService;
struct Connection;
struct ServiceLimits;
struct GameScores;
struct ReportedResource;

enum class Held : uint8_t {
  kValues,           // globals, game and player stores, writes held for a login, keys' last writers
  kPlayerVariables,  // what each player's own variables keep for later logins
  kInstances,        // owners of synchronised instances
  kScores,           // a game's lists, highscore entries, achievements reached, statistics set
  kUsers,            // user ids, login counts, friend lists
  kSessions,         // sessions and their tags, team scores
  kAccounts,         // registered accounts and the tokens handed to them
  kBlocks,           // data blocks
  kNameCaches,       // names a connection defined in its name caches
  kReports,          // resource reports
  kCount
};

// The share of one kept entry beyond its own bytes: a map node, a text's header.
inline constexpr size_t kEntryCost = 64;
// A game's record (its stores, its lists) beyond what it holds.
inline constexpr size_t kGameCost = 512;

constexpr size_t entry_cost(size_t bytes) { return kEntryCost + bytes; }
// A key and its value as the value caps count them: a number is 8 bytes.
inline size_t value_bytes(const std::string& key, const plat::Value& v) {
  return key.size() + (v.is_number() ? 8 : v.raw_text().size());
}

struct HeldBytes {
  std::array<size_t, static_cast<size_t>(Held::kCount)> by_kind{};

  size_t& operator[](Held k) { return by_kind[static_cast<size_t>(k)]; }
  size_t operator[](Held k) const { return by_kind[static_cast<size_t>(k)]; }
  size_t total() const;
  bool operator==(const HeldBytes&) const = default;
};

// What the service stores for its clients; the limit is the service's
// `limits.stored_budget_bytes()`, read at every check so it can be set at any time.
struct MemoryBudget {
  HeldBytes held;

  // Whether n more bytes stay within the limit.
  bool fits(size_t n, size_t limit) const { return held.total() <= limit && n <= limit - held.total(); }
  void charge(Held k, size_t n) { held[k] += n; }
  void credit(Held k, size_t n) { held[k] -= n < held[k] ? n : held[k]; }
};

// What the stores really hold, walked entry by entry with the costs above: a
// cross-check of the charges and credits (tests), and of no use per request.
HeldBytes measure_held(const LocalService& s);

// What a connection's buffers hold: the buffers of the bytes coming in and
// waiting to go out by their sizes, and its send caches at the most an entry
// can take (its node and a name of max_key_bytes, or a player's id).
size_t connection_buffers(const Connection& c, const ServiceLimits& limits);
// The same for every live (not dropped) connection: a cross-check of the
// service's running count (tests).
size_t measure_buffers(const LocalService& s);

// What a game's record of lists holds from the service's own settings (titles, definitions).
size_t owner_lists_bytes(const GameScores& g);
size_t report_cost(const ReportedResource& r);

const char* held_name(Held k);

}  // namespace kiv::local
