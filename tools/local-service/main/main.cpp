// kivelo-local-service: the loopback service for trying the game without the
// online service. Usage: kivelo-local-service [--port N] [--admin NAME]...
// [lists] [limits]: port 25500 by default; each --admin names an account
// whose kicks, bans and unbans are carried out (nobody by default); the lists
// every game starts with are --highscore-list ID:TITLE, --achievement
// ID:SHORT:TEXT and --statistic ID:SHORT:TEXT, each repeatable (none by
// default); the limits are --max-frame-bytes N, --max-pending-bytes N,
// --max-connections N, --handshake-timeout-ms N and
// --max-relay-bytes-per-second N (see ServiceLimits for their defaults).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "tools/local-service/service.h"

namespace {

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
               "[--max-relay-bytes-per-second N]\n",
               program);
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
    }
    if (!ok) return usage(argv[0]);
  }
  kiv::local::LocalService service;
  service.limits = limits;
  service.lists.admins.insert(admins.begin(), admins.end());
  service.lists.defaults = lists;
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
