// The memory budget's refusals, the walk that measures what the stores hold,
// and the check that the caps keep every login's burst far below the pending
// limit.
#include "tools/local-service/budget.h"

#include <algorithm>

#include "client/wire/values.h"
#include "tools/local-service/service.h"

namespace kiv::local {

namespace {

// The most a frame adds to its body: a FrameLength of four bytes and the MessageId.
constexpr size_t kFrame = 5;
// A PlayerIndex, defined just before (a frame of ten bytes) at worst.
constexpr size_t kPlayerIndex = 1 + kFrame + 10;
// A VariableRecord beyond its name and value: its name defined just before
// (slot, length and type around the name) and then the cached record (slot,
// a text's length), at worst.
constexpr size_t kVariable = kFrame + 4 + 3;
constexpr size_t kText = 2;  // a WireString's length

size_t text_of(const std::string& s) { return kText + s.size(); }

size_t definitions_bytes(const std::vector<ListDefinition>& list) {
  size_t n = 0;
  for (const ListDefinition& d : list) n += d.text.size() + d.short_name.size();
  return n;
}

}  // namespace

size_t HeldBytes::total() const {
  size_t n = 0;
  for (size_t b : by_kind) n += b;
  return n;
}

const char* held_name(Held k) {
  switch (k) {
    case Held::kValues:
      return "values";
    case Held::kPlayerVariables:
      return "player variables";
    case Held::kInstances:
      return "instances";
    case Held::kScores:
      return "scores";
    case Held::kUsers:
      return "users";
    case Held::kSessions:
      return "sessions";
    case Held::kAccounts:
      return "accounts";
    case Held::kBlocks:
      return "blocks";
    case Held::kNameCaches:
      return "name caches";
    case Held::kReports:
      return "reports";
    case Held::kCount:
      break;
  }
  return "?";
}

size_t owner_lists_bytes(const GameScores& g) {
  size_t n = definitions_bytes(g.achievements) + definitions_bytes(g.statistics);
  for (const auto& [id, t] : g.highscores) n += t.title.size();
  return n;
}

void LocalService::refuse(Connection& c, const std::string& what, const std::string& why,
                          const std::string& answer) {
  log("refused " + what + " from connection " + std::to_string(c.id) + ": " + why);
  if (answer.empty()) return;
  plat::Buffer body;
  wire::XServer_writestring(body, answer);
  send(c, 16, body);
}

bool LocalService::fits_budget(Connection& c, size_t n, const std::string& what, const std::string& answer) {
  if (budget.fits(n, limits.stored_budget_bytes())) return true;
  refuse(c, what,
         "the service holds " + std::to_string(held_bytes()) + " bytes, " + std::to_string(n) +
             " more pass the memory budget of " + std::to_string(limits.stored_budget_bytes()) +
             " for what is stored",
         answer);
  return false;
}

void LocalService::end_connection(Connection& c) {
  handle_logout(c);
  forget_early_store(c);
  budget.credit(Held::kNameCaches, c.name_cache_bytes);
  c.name_cache_bytes = 0;
  budget.credit(Held::kReports, c.blocks.reported_bytes);
  c.blocks.reported_bytes = 0;
  c.blocks.resources.clear();
}

// A name definition changes what one slot holds: its old name goes, the new
// one comes. Past the connection's cap (or the budget) the connection is
// dropped: without the definition its later records would read as another
// name.
bool LocalService::take_definition(Connection& c, uint8_t id, plat::Buffer& p) {
  if (id == wire::kPlayerDefinition || p.remaining() < 3) return c.caches.apply_definition(id, p);
  const uint8_t* at = p.data() + p.tell();
  const uint8_t slot = at[0];
  const size_t length = static_cast<size_t>(at[1]) | static_cast<size_t>(at[2]) << 8;
  wire::NameCache& cache = c.caches.names[id - wire::kNameDefinitionBase];
  const size_t old = cache.receive_name[slot].size();
  if (slot >= wire::kFirstCachedSlot) {
    std::string why;
    const size_t after = c.name_cache_bytes - old + length;
    if (after > limits.max_name_cache_bytes)
      why = "its name caches would hold " + std::to_string(after) + " bytes, the limit is " +
            std::to_string(limits.max_name_cache_bytes);
    else if (length > old && !budget.fits(length - old, limits.stored_budget_bytes()))
      why = "the service holds " + std::to_string(held_bytes()) +
            " bytes, the memory budget for what is stored is " + std::to_string(limits.stored_budget_bytes());
    if (!why.empty()) {
      drop(c, why);
      return false;
    }
  }
  if (!c.caches.apply_definition(id, p)) return false;
  const size_t now = cache.receive_name[slot].size();
  c.name_cache_bytes = c.name_cache_bytes - old + now;
  if (now > old) budget.charge(Held::kNameCaches, now - old);
  if (old > now) budget.credit(Held::kNameCaches, old - now);
  return true;
}

bool LocalService::key_fits(Connection& c, const std::string& name, const std::string& what) {
  if (name.size() <= limits.max_key_bytes) return true;
  refuse(c, what,
         "its name is " + std::to_string(name.size()) + " bytes, the limit is " +
             std::to_string(limits.max_key_bytes));
  return false;
}

// What a connection's send caches hold is bounded by max_key_bytes: 254
// slots per family, and the names seen once, kept to kMaxSeen. Forgetting
// them costs a name sent once more in full.
void LocalService::trim_send_caches() {
  constexpr size_t kMaxSeen = 256;
  for (auto& [id, c] : conns_) {
    for (wire::NameCache& cache : c.caches.names)
      if (cache.seen.size() > kMaxSeen) cache.seen.clear();
    count_buffers(c);
  }
}

size_t connection_buffers(const Connection& c, const ServiceLimits& limits) {
  // An entry's hash node and its key beyond the name; a player's id and slot.
  constexpr size_t kNameEntry = 80, kPlayerEntry = 48;
  size_t names = 0;
  for (const wire::NameCache& cache : c.caches.names) names += cache.send.size() + cache.seen.size();
  return c.in.rr.size() + c.in.rb.size() + c.out.size() + names * (kNameEntry + limits.max_key_bytes) +
         c.caches.players.send.size() * kPlayerEntry;
}

size_t measure_buffers(const LocalService& s) {
  size_t n = 0;
  for (const auto& [id, c] : s.conns_)
    if (!c.dropped) n += connection_buffers(c, s.limits);
  return n;
}

// A dropped connection is out of the count: drop() lets go of its buffers.
void LocalService::count_buffers(Connection& c) {
  if (c.dropped) return;
  const size_t now = connection_buffers(c, limits);
  buffered_ = buffered_ - c.buffered + now;
  c.buffered = now;
  if (buffered_ > limits.max_buffered_bytes) fit_buffers(c, 0);
}

// The one holding the most is the slowest reader or the sender of the
// largest frame in progress; a scan, but only when past the share.
void LocalService::fit_buffers(Connection& c, size_t more) {
  while (buffered_ + (c.dropped ? 0 : more) > limits.max_buffered_bytes) {
    Connection* most = nullptr;
    size_t most_bytes = 0;
    for (auto& [id, o] : conns_) {
      const size_t bytes = o.buffered + (&o == &c ? more : 0);
      if (!o.dropped && bytes > most_bytes) {
        most = &o;
        most_bytes = bytes;
      }
    }
    if (!most) return;
    drop(*most, "it holds the most buffered bytes (" + std::to_string(most_bytes) +
                    "), and the connections' buffers would pass their share of the memory budget (" +
                    std::to_string(limits.max_buffered_bytes) + ")");
  }
}

// Grown at once to its new size (twice the old, within `most`), so that the
// buffer reserves no more than its size, which is what is counted.
bool LocalService::grow_buffer(Connection& c, plat::Buffer& b, size_t more, size_t most) {
  const size_t needed = b.tell() + more;
  if (needed <= b.size()) return true;
  const size_t size = std::max(needed, std::min(2 * b.size(), most));
  fit_buffers(c, size - b.size());
  if (c.dropped) return false;
  plat::Buffer grown(size);
  std::copy(b.data(), b.data() + b.tell(), grown.data());
  grown.seek(b.tell());
  b = std::move(grown);
  return true;
}

HeldBytes measure_held(const LocalService& s) {
  HeldBytes h;
  auto values = [](const ValueStore& store) {
    size_t n = 0;
    for (const auto& [key, v] : store.values) n += entry_cost(value_bytes(key, v));
    return n;
  };
  for (const auto& [id, g] : s.shared.games) {
    h[Held::kValues] += kGameCost + values(g.globals) + values(g.store) +
                        (g.global_writes.size() + g.store_writes.size()) * kEntryCost;
    h[Held::kInstances] += g.instance_owner.size() * kEntryCost;
  }
  for (const auto& [name, store] : s.shared.players)
    h[Held::kValues] += entry_cost(name.size()) + values(store);
  for (const auto& [name, n] : s.shared.logins) h[Held::kUsers] += entry_cost(name.size());

  for (const auto& [id, g] : s.lists.games) {
    size_t& n = h[Held::kScores];
    n += kGameCost + owner_lists_bytes(g);
    for (const auto& [list, t] : g.highscores)
      for (const ScoreEntry& e : t.entries) n += entry_cost(e.name.size());
    for (const auto& [name, ids] : g.reached) n += entry_cost(name.size()) + ids.size() * kEntryCost;
    for (const auto& [name, stats] : g.stat_values) n += entry_cost(name.size()) + stats.size() * kEntryCost;
  }
  const Friends& f = s.lists.friends;
  for (const auto& [name, id] : f.user_ids) h[Held::kUsers] += entry_cost(2 * name.size());
  for (const auto& [user, list] : f.lists) h[Held::kUsers] += kEntryCost + list.size() * kEntryCost;
  for (const auto& [id, session] : s.lists.sessions) h[Held::kSessions] += entry_cost(session.tag.size());
  for (const auto& [game, teams] : s.lists.team_scores)
    h[Held::kSessions] += kEntryCost + teams.size() * kEntryCost;

  for (const auto& [name, a] : s.accounts)
    h[Held::kAccounts] += entry_cost(name.size() + a.h1.size() + a.h2.size() + a.mail.size());
  for (const auto& [name, token] : s.blocks.issued_tokens)
    h[Held::kAccounts] += entry_cost(2 * (name.size() + token.size()));
  for (const auto& [key, b] : s.blocks.blocks) h[Held::kBlocks] += entry_cost(b.bytes.size());

  for (const auto& [id, c] : s.conns_) {
    for (const wire::NameCache& cache : c.caches.names)
      for (int slot = wire::kFirstCachedSlot; slot < 256; ++slot)
        h[Held::kNameCaches] += cache.receive_name[static_cast<uint8_t>(slot)].size();
    for (const auto& [name, v] : c.vars) h[Held::kPlayerVariables] += entry_cost(value_bytes(name, v));
    for (const ReportedResource& r : c.blocks.resources) h[Held::kReports] += report_cost(r);
    for (const auto& [key, value] : c.rights.early_store) h[Held::kValues] += early_entry_bytes(key, value);
  }
  return h;
}

size_t report_cost(const ReportedResource& r) { return entry_cost(r.name.size() + 4 * r.metrics.size()); }

size_t LocalService::login_burst_bound() const {
  const ServiceLimits& l = limits;
  const size_t name = kText + l.max_name_bytes;
  const GameScores& lists_of = lists.defaults;
  size_t n = 0;
  // The login's own answers: id, name, guest flag, result, range, store
  // limits, master, location and token.
  n += 9 * kFrame + 8 + name + 1 + 1 + 4 + 12 + kPlayerIndex + 4 + text_of(blocks.loc_countrycode) +
       text_of(blocks.loc_countryname) + text_of(blocks.loc_languages) + kText + 32;
  // Every other player: its silent join, its kept variables, its position and its rights.
  const size_t variables = l.max_player_variable_bytes + l.max_player_variables * (kFrame + 1 + kVariable);
  const size_t others = l.max_connections > 0 ? l.max_connections - 1 : 0;
  n += others * (kFrame + 1 + kPlayerIndex + name + variables + kFrame + 1 + 11 + kFrame + 2);
  // The game's globals and store, and the player's own store.
  n += l.max_game_bytes + l.max_game_values * (kFrame + kVariable);
  n += l.max_store_bytes + l.max_store_values * (kFrame + kVariable);
  // The highscore lists, full; the achievements and statistics with what the user reached and set.
  for (const auto& [id, t] : lists_of.highscores)
    n += kFrame + 4 + text_of(t.title) + l.max_highscore_entries * (kFrame + 4 + name + 8);
  n += definitions_bytes(lists_of.achievements) + definitions_bytes(lists_of.statistics) +
       (lists_of.achievements.size() + lists_of.statistics.size()) * (2 * kFrame + 4 + 2 * kText + 12);
  // The friends, each with its online notice; the session list; the team scores.
  n += l.max_friends * 2 * (kFrame + 4 + name);
  n += kFrame + 1 + std::min<size_t>(255, l.max_sessions_per_game) * (6 + kText + l.max_session_tag_bytes);
  n += 256 * (kFrame + 5);
  return n;
}

std::string LocalService::unsound_limits() const {
  const size_t quarter = limits.max_pending_bytes / 4;
  const size_t burst = login_burst_bound();
  if (burst > quarter)
    return "unsound limits: a login may receive " + std::to_string(burst) +
           " bytes under the caps, more than a quarter of --max-pending-bytes (" +
           std::to_string(limits.max_pending_bytes) + "); lower the caps or raise the pending limit";
  // A block goes out whole at an open and comes in whole at a close.
  const size_t block = limits.max_block_bytes + kFrame + 8;
  if (block > quarter || limits.max_block_bytes + 13 > limits.max_frame_bytes)
    return "unsound limits: a data block of --max-block-bytes (" + std::to_string(limits.max_block_bytes) +
           ") must stay under a quarter of --max-pending-bytes (" + std::to_string(limits.max_pending_bytes) +
           ") and under --max-frame-bytes (" + std::to_string(limits.max_frame_bytes) + ")";
  // Room for one connection with a whole frame coming in and all its pending
  // bytes, and for what is stored.
  if (limits.max_buffered_bytes < limits.max_frame_bytes + limits.max_pending_bytes ||
      limits.max_buffered_bytes >= limits.memory_budget_bytes)
    return "unsound limits: --max-buffered-bytes (" + std::to_string(limits.max_buffered_bytes) +
           ") must hold --max-frame-bytes and --max-pending-bytes together (" +
           std::to_string(limits.max_frame_bytes + limits.max_pending_bytes) +
           ") and stay under --memory-budget-bytes (" + std::to_string(limits.memory_budget_bytes) + ")";
  return {};
}

}  // namespace kiv::local
