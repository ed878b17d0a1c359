// kivelo-local-service: the loopback service for trying the game without the
// online service. Usage: kivelo-local-service [--port N] [--admin NAME]...
// [lists] [limits]: port 25500 by default; each --admin names an account
// whose kicks, bans and unbans are carried out (nobody by default); the lists
// every game starts with are --highscore-list ID:TITLE, --achievement
// ID:SHORT:TEXT and --statistic ID:SHORT:TEXT, each repeatable (none by
// default); the limits are --max-frame-bytes N, --max-pending-bytes N,
// --max-connections N, --handshake-timeout-ms N and
// --max-relay-bytes-per-second N, then the memory budget and the caps within
// it (the bytes held for a login and the connections' buffers among them),
// --memory-budget-bytes N and the --max-... flags of kCaps (see ServiceLimits
// for their defaults). Unsound limits (a login that could receive more than a
// quarter of the pending limit, among others) are refused at start-up with
// one line saying so.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "tools/local-service/service.h"

namespace {

using kiv::local::ServiceLimits;

// The memory budget and the caps within it, each a flag of its own.
struct Cap {
  const char* flag;
  size_t ServiceLimits::*field;
  unsigned long long min;
};
constexpr Cap kCaps[] = {
    {"--memory-budget-bytes", &ServiceLimits::memory_budget_bytes, 1},
    {"--max-buffered-bytes", &ServiceLimits::max_buffered_bytes, 1},
    {"--max-value-bytes", &ServiceLimits::max_value_bytes, 1},
    {"--max-key-bytes", &ServiceLimits::max_key_bytes, 1},
    {"--max-store-values", &ServiceLimits::max_store_values, 0},
    {"--max-store-bytes", &ServiceLimits::max_store_bytes, 0},
    {"--max-game-values", &ServiceLimits::max_game_values, 0},
    {"--max-game-bytes", &ServiceLimits::max_game_bytes, 0},
    {"--max-player-variables", &ServiceLimits::max_player_variables, 0},
    {"--max-player-variable-bytes", &ServiceLimits::max_player_variable_bytes, 0},
    {"--max-name-bytes", &ServiceLimits::max_name_bytes, 1},
    {"--max-sessions-per-game", &ServiceLimits::max_sessions_per_game, 0},
    {"--max-session-tag-bytes", &ServiceLimits::max_session_tag_bytes, 0},
    {"--max-highscore-entries", &ServiceLimits::max_highscore_entries, 0},
    {"--max-friends", &ServiceLimits::max_friends, 0},
    {"--max-name-cache-bytes", &ServiceLimits::max_name_cache_bytes, 0},
    {"--max-registrations", &ServiceLimits::max_registrations, 0},
    {"--max-block-bytes", &ServiceLimits::max_block_bytes, 0},
    {"--max-blocks-per-game", &ServiceLimits::max_blocks_per_game, 0},
    {"--max-game-block-bytes", &ServiceLimits::max_game_block_bytes, 0},
    {"--max-blocks", &ServiceLimits::max_blocks, 0},
    {"--max-all-block-bytes", &ServiceLimits::max_all_block_bytes, 0},
    {"--max-early-store-bytes", &ServiceLimits::max_early_store_bytes, 0},
};

// A whole number from min up, or false.
template <class T>
bool parse_count(const char* text, unsigned long long min, T& out) {
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || v < min ||
      v > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
    return false;
  out = static_cast<T>(v);
  return true;
}

// "ID:REST" with a whole-number id: the id and the rest, or false.
bool parse_id(const std::string& text, uint32_t& id, std::string& rest) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  rest = text.substr(colon + 1);
  return parse_count(text.substr(0, colon).c_str(), 0, id);
}

// "ID:SHORT:TEXT": an achievement or statistic definition, or false.
bool parse_definition(const std::string& text, kiv::local::ListDefinition& out) {
  std::string rest;
  if (!parse_id(text, out.id, rest)) return false;
  const size_t colon = rest.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  out.short_name = rest.substr(0, colon);
  out.text = rest.substr(colon + 1);
  return true;
}

int usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--port N] [--admin NAME]... [--highscore-list ID:TITLE]... "
               "[--achievement ID:SHORT:TEXT]... [--statistic ID:SHORT:TEXT]... [--max-frame-bytes N] "
               "[--max-pending-bytes N] [--max-connections N] [--handshake-timeout-ms N] "
               "[--max-relay-bytes-per-second N]",
               program);
  for (const Cap& cap : kCaps) std::fprintf(stderr, " [%s N]", cap.flag);
  std::fprintf(stderr, "\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 25500;
  std::vector<std::string> admins;
  kiv::local::ServiceLimits limits;
  kiv::local::GameScores lists;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return usage(argv[0]);
    const char* v = argv[++i];
    bool ok = false;
    if (a == "--port") {
      ok = parse_count(v, 0, port) && port <= 65535;
    } else if (a == "--admin") {
      admins.push_back(v);
      ok = true;
    } else if (a == "--highscore-list") {
      uint32_t id = 0;
      std::string title;
      ok = parse_id(v, id, title);
      if (ok) lists.highscores[id].title = title;
    } else if (a == "--achievement" || a == "--statistic") {
      kiv::local::ListDefinition d;
      ok = parse_definition(v, d);
      if (ok) (a == "--achievement" ? lists.achievements : lists.statistics).push_back(d);
    } else if (a == "--max-frame-bytes") {
      ok = parse_count(v, 1, limits.max_frame_bytes);
    } else if (a == "--max-pending-bytes") {
      ok = parse_count(v, 1, limits.max_pending_bytes);
    } else if (a == "--max-connections") {
      ok = parse_count(v, 1, limits.max_connections);
    } else if (a == "--handshake-timeout-ms") {
      ok = parse_count(v, 1, limits.handshake_timeout_ms);
    } else if (a == "--max-relay-bytes-per-second") {
      ok = parse_count(v, 1, limits.max_relay_bytes_per_second);
    } else {
      for (const Cap& cap : kCaps)
        if (a == cap.flag) ok = parse_count(v, cap.min, limits.*cap.field);
    }
    if (!ok) return usage(argv[0]);
  }
  kiv::local::LocalService service;
  service.limits = limits;
  service.lists.admins.insert(admins.begin(), admins.end());
  service.lists.defaults = lists;
  if (const std::string unsound = service.unsound_limits(); !unsound.empty()) {
    std::fprintf(stderr, "%s\n", unsound.c_str());
    return 2;
  }
  if (!service.listen(port)) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("listening on 127.0.0.1:%d\n", service.port());
  std::fflush(stdout);
  // Waits on the sockets, so a burst of work is served at once (and gathered
  // while busy, see LocalService::gather_ms); the short time-out keeps pings
  // and the handshake time-out on time.
  for (;;) {
    service.wait(10);
    service.poll();
  }
}
