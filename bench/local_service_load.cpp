// Load on the local service: the service binary runs as its own process on
// loopback, and N guest players (raw sockets in this process, served by a few
// threads) each send `rate` position updates a second, which the service
// relays to all the others. Two schedules:
// - lockstep (BM_LocalServiceRelay): every player's update leaves at the same
//   instant, once a period;
// - open loop (BM_LocalServiceOpenLoop): each player keeps its own schedule,
//   its phase spread over the period (to the millisecond), as real players on
//   their own frames do; rate 0 keeps the players logged in and idle (they
//   answer the pings only).
// Printed per run: deliveries a second that reached the players beside the
// number owed (N x (N - 1) x rate) and their share, how late they came (the
// median and the 99th percentile, in ms: each update carries its send time as
// its x), the players still connected, the service's CPU time (user and
// system, from /proc/<pid>/stat) as a share of one core, and its resident
// memory beside its memory budget (and the pending limit it ran with). The
// service runs with its default limits, but room for N connections.
// Targets, open loop: N = 200 at 60 a second, every delivery made, under half
// a core; 200 idle players under 2% of a core; 1000 at 5 a second all served.
// Lockstep at twice that rate: the service degrades (a slow receiver gets the
// latest position of each player) instead of collapsing.
//
// KIV_LOCAL_SERVICE_BINARY in the environment runs another build of the
// service instead of this tree's, to compare two builds under one load.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/sync/position_codec.h"
#include "client/wire/framing.h"
#include "client/wire/values.h"
#include "platform/socket.h"
#include "tools/local-service/service.h"

namespace {

using Clock = std::chrono::steady_clock;
using kiv::local::ServiceLimits;

// The service's limits for n players: its defaults, with room for n
// connections, and a pending limit raised in steps of its default until a
// login's burst (which grows with the connections) fits a quarter of it, as
// the service demands at its start.
ServiceLimits limits_for(int n) {
  kiv::local::LocalService probe;
  const ServiceLimits defaults;
  probe.limits.max_connections = std::max<size_t>(defaults.max_connections, static_cast<size_t>(n) + 16);
  for (int step = 0; step < 64 && !probe.unsound_limits().empty(); ++step)
    probe.limits.max_pending_bytes += defaults.max_pending_bytes;
  return probe.limits;
}

// A game holds the SyncId ranges of 65 players: the players are spread over
// games of this many (joins and positions reach every player whatever its game).
constexpr int kPlayersPerGame = 64;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The clock that updates carry, in whole milliseconds.
const Clock::time_point kEpoch = Clock::now();
int64_t epoch_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - kEpoch).count();
}

// How late deliveries came: a count per millisecond, the last for anything later.
using Lateness = std::vector<uint64_t>;
constexpr size_t kLatenessBuckets = 2000;

double percentile(const Lateness& l, double share) {
  uint64_t total = 0;
  for (uint64_t n : l) total += n;
  uint64_t seen = 0;
  for (size_t ms = 0; ms < l.size(); ++ms)
    if ((seen += l[ms]) > 0 && static_cast<double>(seen) >= share * static_cast<double>(total))
      return static_cast<double>(ms);
  return 0;
}

// The service binary as a child process, with its port read from its first line.
struct ServiceProcess {
  pid_t pid = -1;
  int port = 0;

  bool start(const ServiceLimits& limits) {
    const char* other = std::getenv("KIV_LOCAL_SERVICE_BINARY");
    const std::string binary = other && *other ? other : KIV_LOCAL_SERVICE;
    const std::string connections = std::to_string(limits.max_connections);
    const std::string pending = std::to_string(limits.max_pending_bytes);
    int out[2];
    if (pipe(out) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execl(binary.c_str(), binary.c_str(), "--port", "0", "--max-connections", connections.c_str(),
            "--max-pending-bytes", pending.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char ch;
    while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
    close(out[0]);
    const size_t colon = line.rfind(':');
    port = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    return port > 0;
  }
  // Seconds of CPU (user and system) the process has used so far.
  double cpu_seconds() const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(all.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; fields >> field && i <= 15; ++i) {  // fields 14 and 15, from field 3 on
      if (i == 14) utime = std::atof(field.c_str());
      if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  // Its resident memory in bytes: a backlog that keeps growing shows here.
  double rss_bytes() const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (f >> key)
      if (key == "VmRSS:") {
        double kb = 0;
        f >> kb;
        return kb * 1024;
      }
    return 0;
  }
  ~ServiceProcess() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

struct Player {
  plat::TcpSocket socket;
  plat::Buffer out = plat::Buffer(256);  // bytes [0, out.tell()) still to send
  wire::ReceiveBuffers in;
  std::vector<uint8_t> bytes;
  bool logged_in = false;
  bool closed = false;
  int joins = 0;
  uint64_t deliveries = 0;
  Lateness late = Lateness(kLatenessBuckets, 0);
  Clock::time_point next;  // its next update
  uint64_t step = 0;
};

void frame(Player& p, uint8_t id, const plat::Buffer& body) {
  wire::send_frame(p.out, id, body, wire::Writer::kClient);
}

void send_waiting(Player& p) {
  const size_t n = p.out.tell();
  if (n == 0 || p.closed) return;
  const long sent = p.socket.send(p.out.data(), n);
  if (sent < 0) p.closed = true;
  if (sent <= 0) return;
  const size_t s = static_cast<size_t>(sent);
  if (s < n) std::memmove(p.out.data(), p.out.data() + s, n - s);
  p.out.seek(n - s);
}

void take_received(Player& p) {
  p.bytes.clear();
  long r;
  while ((r = p.socket.recv(p.bytes)) > 0) {
  }
  if (r < 0) p.closed = true;
  if (p.bytes.empty()) return;
  wire::receive_bytes(p.in, p.bytes.data(), p.bytes.size());
  wire::cut_frames(p.in, [&p](plat::Buffer& b, const wire::Frame& f) {
    if (f.id >= 190 && f.id <= 253) {
      ++p.deliveries;
      b.read_u8();  // the sender's PlayerIndex
      kiv::sync::Position4D pos;
      if (kiv::sync::read_compact4d(b, f.end, f.id - kiv::sync::kCompact4DBase, pos)) {
        const int64_t ms = std::max<int64_t>(0, epoch_ms() - static_cast<int64_t>(pos.x));
        ++p.late[std::min<size_t>(static_cast<size_t>(ms), kLatenessBuckets - 1)];
      }
    } else if (f.id == 2) {
      p.logged_in = b.read_u8() == 1;
    } else if (f.id == 5) {
      const int kind = b.read_u8();
      if (kind == 0 || kind == 2) ++p.joins;
    } else if (f.id == 100 || f.id == 101) {
      frame(p, 100, plat::Buffer());
    }
  });
}

// The update's x is its send time; y, speed and direction change as a walk would.
void send_position(Player& p, size_t k) {
  const double a = (static_cast<double>(p.step++) + static_cast<double>(k)) * 0.05;
  plat::Buffer body;
  const int m = kiv::sync::XServer_write4d(body, kiv::sync::kChangedAll, static_cast<double>(epoch_ms()),
                                           -2000 + 300 * std::sin(a), 4, std::fmod(a * 57.3, 360));
  frame(p, static_cast<uint8_t>(kiv::sync::kCompact4DBase + m), body);
}

// The players of one thread, for `seconds`: each logged-in player sends its
// update when its time comes, every 1/rate seconds (never with rate 0); the
// loop wakes at least once a millisecond, and whenever the service sends.
void run_slice(std::vector<std::unique_ptr<Player>>& players, size_t from, size_t to, double rate,
               double seconds) {
  const auto start = Clock::now();
  const auto period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(rate > 0 ? 1.0 / rate : 1.0));
  std::vector<pollfd> fds(to - from);
  while (seconds_since(start) < seconds) {
    const auto now = Clock::now();
    for (size_t k = from; k < to; ++k) {
      Player& p = *players[k];
      if (rate > 0 && p.logged_in && p.next <= now) {
        send_position(p, k);
        p.next += period;
      }
      send_waiting(p);
      fds[k - from] = pollfd{p.socket.fd(), POLLIN, 0};
    }
    ::poll(fds.data(), fds.size(), 1);
    for (size_t k = from; k < to; ++k)
      if (fds[k - from].revents & (POLLIN | POLLHUP | POLLERR)) take_received(*players[k]);
  }
}

// All players for `seconds`, a slice of them per thread.
void run(std::vector<std::unique_ptr<Player>>& players, double rate, double seconds) {
  const size_t threads = std::clamp<size_t>(players.size() / 100, 1, 8);
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      run_slice(players, players.size() * t / threads, players.size() * (t + 1) / threads, rate, seconds);
    });
  for (std::thread& t : pool) t.join();
}

enum class Schedule { kLockstep, kOpenLoop };

void relay_load(benchmark::State& state, Schedule schedule) {
  const int n = static_cast<int>(state.range(0));
  const double rate = static_cast<double>(state.range(1));
  const ServiceLimits limits = limits_for(n);
  ServiceProcess service;
  if (!service.start(limits)) {
    state.SkipWithError("the local service did not start");
    return;
  }
  std::vector<std::unique_ptr<Player>> players;
  for (int k = 0; k < n; ++k) {
    auto p = std::make_unique<Player>();
    if (p->socket.connect("127.0.0.1", service.port, 2000) != 0) {
      state.SkipWithError("a player could not connect");
      return;
    }
    plat::Buffer request;
    wire::ConnectionRequest to_game;
    to_game.game_id = wire::kDefaultGameId + k / kPlayersPerGame;
    wire::send_connection_request(request, to_game);
    p->out.write_bytes(request.data(), request.tell());
    plat::Buffer login;
    login.write_u8(0);
    wire::XServer_writestring(login, "Load" + std::to_string(k));
    frame(*p, 2, login);
    players.push_back(std::move(p));
  }
  // Everyone logged in and told of everyone else, then the schedules begin
  // and run for two seconds to settle.
  const auto login_start = Clock::now();
  for (bool all = false; !all && seconds_since(login_start) < 60;) {
    run(players, 0, 0.1);
    all = true;
    for (const auto& p : players) all = all && p->logged_in && p->joins >= n - 1;
  }
  const auto begin = Clock::now();
  for (int k = 0; k < n; ++k) {
    const double phase = schedule == Schedule::kOpenLoop ? (k + 0.5) / n : 0;
    players[k]->next = begin + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(rate > 0 ? phase / rate : 0));
  }
  run(players, rate, 2);

  for (auto _ : state) {
    uint64_t before = 0;
    for (const auto& p : players) {
      before += p->deliveries;
      std::fill(p->late.begin(), p->late.end(), 0);
    }
    const double cpu_before = service.cpu_seconds();
    const auto start = Clock::now();
    run(players, rate, 5);
    const double wall = seconds_since(start);
    uint64_t after = 0;
    int connected = 0;
    Lateness late(kLatenessBuckets, 0);
    for (const auto& p : players) {
      after += p->deliveries;
      connected += !p->closed;
      for (size_t ms = 0; ms < kLatenessBuckets; ++ms) late[ms] += p->late[ms];
    }
    const double owed = n * (n - 1) * rate;
    const double delivered = static_cast<double>(after - before) / wall;
    state.counters["deliveries_per_s"] = delivered;
    state.counters["owed_per_s"] = owed;
    state.counters["delivered_share"] = owed > 0 ? delivered / owed : 1;
    state.counters["late_ms_p50"] = percentile(late, 0.5);
    state.counters["late_ms_p99"] = percentile(late, 0.99);
    state.counters["players_connected"] = connected;
    state.counters["service_cpu_share"] = (service.cpu_seconds() - cpu_before) / wall;
    state.counters["service_rss_mib"] = service.rss_bytes() / (1024 * 1024);
    state.counters["memory_budget_mib"] = static_cast<double>(limits.memory_budget_bytes) / (1024 * 1024);
    state.counters["pending_limit_mib"] = static_cast<double>(limits.max_pending_bytes) / (1024 * 1024);
  }
}

void BM_LocalServiceRelay(benchmark::State& state) { relay_load(state, Schedule::kLockstep); }
BENCHMARK(BM_LocalServiceRelay)
    ->ArgNames({"players", "rate"})
    ->Args({50, 60})
    ->Args({200, 60})
    ->Args({200, 120})  // past saturation: the deliveries must level off, not collapse
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

void BM_LocalServiceOpenLoop(benchmark::State& state) { relay_load(state, Schedule::kOpenLoop); }
BENCHMARK(BM_LocalServiceOpenLoop)
    ->ArgNames({"players", "rate"})
    ->Args({200, 60})
    ->Args({200, 0})  // logged in and idle
    ->Args({1000, 5})
    ->Args({200, 5})
    ->Args({200, 120})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
