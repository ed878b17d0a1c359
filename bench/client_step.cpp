// The client's receive path and its simple-mode mirroring, each beside an
// anchor measured in the same process.
//
// - BM_ClientStep1000Frames: one network step that cuts and dispatches 1000
//   typical frames (other players' variables with cached names, and
//   positions). Target: 50 us. Anchor: BM_CopyStepBytes, a memcpy of the
//   same bytes.
// - BM_MirrorStep1000Players: kiv_step with 1000 other players in simple
//   mode, every one moving every frame and its position arriving (each behind
//   a PlayerIndex definition, as a service with more than 254 players sends
//   them). Target: 250 us with mirroring (simple:1). Anchor: the same step
//   with the mirroring off (simple:0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "client/client.h"
#include "client/sync/position_codec.h"
#include "platform/headless/host.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes frame(uint8_t id, const Bytes& payload) {
  plat::Buffer body;
  body.write_bytes(payload.data(), payload.size());
  plat::Buffer out;
  wire::send_frame(out, id, body, wire::Writer::kService);
  return Bytes(out.data(), out.data() + out.tell());
}

void append(Bytes& a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); }

Bytes u64(uint64_t v) {
  Bytes b;
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return b;
}

Bytes wire_string(const std::string& s) {
  Bytes b{static_cast<uint8_t>(s.size()), static_cast<uint8_t>(s.size() >> 8)};
  for (char ch : s) b.push_back(static_cast<uint8_t>(ch));
  return b;
}

// An uncached number variable: k = 1, the name, an f64.
Bytes number_variable(uint8_t pidx, const std::string& name, double v) {
  Bytes p{pidx, 1};
  append(p, wire_string(name));
  Bytes f(8);
  std::memcpy(f.data(), &v, 8);
  append(p, f);
  return frame(3, p);
}

void receive(kiv::Client& c, plat::Buffer& b, const Bytes& bytes) {
  b.resize(bytes.size());
  std::memcpy(b.data(), bytes.data(), bytes.size());
  c.kiv_network(plat::NetEvent{plat::network_type_data, c.conn.socket, &b, bytes.size()});
}

// A client whose sockets take every byte and lead nowhere.
void fake_sockets(kiv::Client& c) {
  c.io.create = [] { return 1; };
  c.io.destroy = [](int) {};
  c.io.set_timeout = [](int) {};
  c.io.resolve = [](const std::string& h) { return h; };
  c.io.connect = [](int, const std::string&, int) { return 0; };
  c.io.send = [](int, const uint8_t*, size_t n) { return static_cast<long>(n); };
}

// 500 variables and 500 positions of ten players.
Bytes dispatch_step_bytes() {
  Bytes step;
  for (int i = 0; i < 500; ++i) {
    const uint8_t p = static_cast<uint8_t>(2 + i % 10);
    append(step, frame(3, {p, 2, static_cast<uint8_t>(i)}));            // hp = i / 2
    append(step, frame(244, {p, static_cast<uint8_t>(i), 200, 0x4C}));  // x, y, nibble
  }
  return step;
}

void BM_ClientStep1000Frames(benchmark::State& state) {
  plat::HeadlessHost host;
  const int controller = host.engine.add_object<plat::Instance>("objController", true);
  host.engine.add_room(plat::RoomInfo{});
  kiv::Client c(host.engine, kiv::ServiceSettings{});
  fake_sockets(c);
  c.kiv_init(controller);
  c.kiv_settings(1, 1, -1, -1);

  // Ten players in PlayerIndex 2-11, each with a cached variable name.
  plat::Buffer in;
  Bytes setup = frame(1, {});
  for (uint8_t p = 2; p < 12; ++p) {
    append(setup, frame(140, {p, p, 0, 0, 0, 0, 0, 0, 0}));
    append(setup, frame(5, {0, p, 1, 0, static_cast<uint8_t>('a' + p)}));
  }
  append(setup, frame(133, {2, 2, 0, 'h', 'p', 8}));
  receive(c, in, setup);
  c.XServer_step(0);

  const Bytes step = dispatch_step_bytes();
  for (auto _ : state) {
    receive(c, in, step);
    c.XServer_step(0);
  }
  state.counters["frames"] = 1000;
  state.counters["target_us"] = 50;
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ClientStep1000Frames)->Unit(benchmark::kMicrosecond);

// The anchor: the same bytes copied once.
void BM_CopyStepBytes(benchmark::State& state) {
  const Bytes step = dispatch_step_bytes();
  Bytes to(step.size());
  for (auto _ : state) {
    std::memcpy(to.data(), step.data(), step.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = static_cast<double>(step.size());
}
BENCHMARK(BM_CopyStepBytes)->Unit(benchmark::kMicrosecond);

constexpr int kPlayers = 1000;
constexpr int kSteps = 60;  // the players walk a loop of this many steps

uint8_t slot_of(int player) { return static_cast<uint8_t>(2 + player % 254); }
uint64_t id_of(int player) { return 5000 + static_cast<uint64_t>(player); }

// Every player: its PlayerIndex defined, then its position of step s.
Bytes mirror_step_bytes(int s) {
  Bytes step;
  for (int k = 0; k < kPlayers; ++k) {
    Bytes def{slot_of(k)};
    append(def, u64(id_of(k)));
    append(step, frame(140, def));
    const double a = (s + k) * 6.0;
    plat::Buffer body;
    body.write_u8(slot_of(k));
    const int m = kiv::sync::XServer_write4d(body, kiv::sync::kChangedAll, 300 + 100 * std::cos(a / 57.3),
                                             200 + 100 * std::sin(a / 57.3), 4, std::fmod(a + 90, 360));
    append(step, frame(static_cast<uint8_t>(kiv::sync::kCompact4DBase + m),
                       Bytes(body.data() + 0, body.data() + body.tell())));
  }
  return step;
}

void BM_MirrorStep1000Players(benchmark::State& state) {
  const bool simple = state.range(0) != 0;
  plat::HeadlessHost host;
  plat::Engine& e = host.engine;
  const int controller = e.add_object<plat::Instance>("objController", true);
  const int player = e.add_object<plat::Instance>("objPlayer");
  const int other = e.add_object<plat::Instance>("objPlayerOther");
  e.add_room(plat::RoomInfo{});
  kiv::Client c(e, kiv::ServiceSettings{});
  fake_sockets(c);
  c.kiv_init(controller);
  c.kiv_settings(simple ? 1 : 0, 1, player, other);

  // Logged in; every player joins silently and sends what a simple-mode
  // game sends once: its room and sprite values.
  plat::Buffer in;
  Bytes setup = frame(1, {});
  append(setup, frame(2, {1}));
  for (int k = 0; k < kPlayers; ++k) {
    Bytes def{slot_of(k)};
    append(def, u64(id_of(k)));
    append(setup, frame(140, def));
    Bytes join{2, slot_of(k)};
    append(join, wire_string("Guest_" + std::to_string(k)));
    append(setup, frame(5, join));
    append(setup, number_variable(slot_of(k), "room", 0));
    append(setup, number_variable(slot_of(k), "sprite_index", 3 + k % 40));
    append(setup, number_variable(slot_of(k), "image_speed", 0.25));
    append(setup, number_variable(slot_of(k), "image_xscale", 1));
    append(setup, number_variable(slot_of(k), "image_yscale", 1));
    append(setup, number_variable(slot_of(k), "image_alpha", 1));
    append(setup, number_variable(slot_of(k), "image_angle", 0));
    append(setup, number_variable(slot_of(k), "image_blend", 16777215));
  }
  receive(c, in, setup);
  c.kiv_step();
  if (e.count(other) != kPlayers) {
    state.SkipWithError("the players did not arrive");
    return;
  }

  std::vector<Bytes> steps;
  for (int s = 0; s < kSteps; ++s) steps.push_back(mirror_step_bytes(s));
  int s = 0;
  for (auto _ : state) {
    receive(c, in, steps[s]);
    s = (s + 1) % kSteps;
    c.kiv_step();
    host.clock.advance_micros(16667);
  }
  state.counters["players"] = kPlayers;
  state.counters["target_us"] = 250;
}
BENCHMARK(BM_MirrorStep1000Players)->ArgName("simple")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
