// Load on the local service: the service binary runs as its own process on
// loopback, and N guest players (raw sockets in this process) each send
// `rate` position updates a second, which the service relays to all the
// others. Printed per run: deliveries a second that reached the players
// beside the number owed (N x (N - 1) x rate), and the service's CPU time as
// a share of one core. Target: N = 200 at 60 a second each, all delivered,
// under half a core; at twice that rate the service degrades (a slow
// receiver gets the latest position of each player) instead of collapsing.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/sync/position_codec.h"
#include "client/wire/framing.h"
#include "client/wire/values.h"
#include "platform/socket.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The service binary as a child process, with its port read from its first line.
struct ServiceProcess {
  pid_t pid = -1;
  int port = 0;

  bool start() {
    int out[2];
    if (pipe(out) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execl(KIV_LOCAL_SERVICE, KIV_LOCAL_SERVICE, "--port", "0", static_cast<char*>(nullptr));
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
  // Seconds of CPU the process has used so far.
  double cpu_seconds() const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    f >> ns;
    return ns / 1e9;
  }
  // Its resident memory in megabytes: a backlog that keeps growing shows here.
  double rss_mb() const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (f >> key)
      if (key == "VmRSS:") {
        double kb = 0;
        f >> kb;
        return kb / 1024;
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
  int joins = 0;
  uint64_t deliveries = 0;
};

void frame(Player& p, uint8_t id, const plat::Buffer& body) {
  wire::send_frame(p.out, id, body, wire::Writer::kClient);
}

void send_waiting(Player& p) {
  const size_t n = p.out.tell();
  if (n == 0) return;
  const long sent = p.socket.send(p.out.data(), n);
  if (sent <= 0) return;
  const size_t s = static_cast<size_t>(sent);
  if (s < n) std::memmove(p.out.data(), p.out.data() + s, n - s);
  p.out.seek(n - s);
}

void take_received(Player& p) {
  p.bytes.clear();
  while (p.socket.recv(p.bytes) > 0) {
  }
  if (p.bytes.empty()) return;
  wire::receive_bytes(p.in, p.bytes.data(), p.bytes.size());
  wire::cut_frames(p.in, [&p](plat::Buffer& b, const wire::Frame& f) {
    if (f.id >= 190 && f.id <= 253) {
      ++p.deliveries;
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

// Runs the players until `until` returns true or `seconds` have passed,
// sending each player's position `rate` times a second.
template <class Until>
void run(std::vector<std::unique_ptr<Player>>& players, double rate, double seconds, Until until,
         uint64_t& tick) {
  const auto start = Clock::now();
  const auto period = std::chrono::duration<double>(1.0 / rate);
  auto next = Clock::now();
  std::vector<pollfd> fds(players.size());
  while (seconds_since(start) < seconds && !until()) {
    if (Clock::now() >= next) {
      ++tick;
      for (size_t k = 0; k < players.size(); ++k) {
        Player& p = *players[k];
        if (!p.logged_in) continue;
        const double a = (static_cast<double>(tick) + k) * 0.05;
        plat::Buffer body;
        const int m = kiv::sync::XServer_write4d(body, kiv::sync::kChangedAll, 500 + 300 * std::cos(a),
                                                 -2000 + 300 * std::sin(a), 4, std::fmod(a * 57.3, 360));
        frame(p, static_cast<uint8_t>(kiv::sync::kCompact4DBase + m), body);
      }
      next += std::chrono::duration_cast<Clock::duration>(period);
    }
    for (size_t k = 0; k < players.size(); ++k) {
      send_waiting(*players[k]);
      fds[k] = pollfd{players[k]->socket.fd(), POLLIN, 0};
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    ::poll(fds.data(), fds.size(), static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(wait, 5))));
    for (size_t k = 0; k < players.size(); ++k)
      if (fds[k].revents & POLLIN) take_received(*players[k]);
  }
}

void BM_LocalServiceRelay(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double rate = static_cast<double>(state.range(1));
  ServiceProcess service;
  if (!service.start()) {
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
    wire::send_connection_request(request, wire::ConnectionRequest{});
    p->out.write_bytes(request.data(), request.tell());
    plat::Buffer login;
    login.write_u8(0);
    wire::XServer_writestring(login, "Load" + std::to_string(k));
    frame(*p, 2, login);
    players.push_back(std::move(p));
  }
  uint64_t tick = 0;
  // Everyone logged in and told of everyone else, then a second to settle.
  run(
      players, rate, 30,
      [&] {
        for (const auto& p : players)
          if (!p->logged_in || p->joins < n - 1) return false;
        return true;
      },
      tick);
  run(
      players, rate, 1, [] { return false; }, tick);

  for (auto _ : state) {
    uint64_t before = 0;
    for (const auto& p : players) before += p->deliveries;
    const double cpu_before = service.cpu_seconds();
    const auto start = Clock::now();
    run(
        players, rate, 3, [] { return false; }, tick);
    const double wall = seconds_since(start);
    uint64_t after = 0;
    for (const auto& p : players) after += p->deliveries;
    state.counters["deliveries_per_s"] = static_cast<double>(after - before) / wall;
    state.counters["owed_per_s"] = n * (n - 1) * rate;
    state.counters["service_cpu_share"] = (service.cpu_seconds() - cpu_before) / wall;
    state.counters["service_rss_mb"] = service.rss_mb();
  }
}
BENCHMARK(BM_LocalServiceRelay)
    ->ArgNames({"players", "rate"})
    ->Args({50, 60})
    ->Args({200, 60})
    ->Args({200, 120})  // past saturation: the deliveries must level off, not collapse
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
