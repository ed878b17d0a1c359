// One network step that cuts and dispatches 1000 typical frames: other
// players' variables (cached names) and positions. Target: 167 us per step
// (a hundredth of a 60 Hz frame).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/client.h"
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

void receive(kiv::Client& c, plat::Buffer& b, const Bytes& bytes) {
  b.resize(bytes.size());
  std::memcpy(b.data(), bytes.data(), bytes.size());
  c.kiv_network(plat::NetEvent{plat::network_type_data, c.conn.socket, &b, bytes.size()});
}

void BM_ClientStep1000Frames(benchmark::State& state) {
  plat::HeadlessHost host;
  const int controller = host.engine.add_object<plat::Instance>("objController", true);
  host.engine.add_room(plat::RoomInfo{});
  kiv::Client c(host.engine, kiv::ServiceSettings{});
  c.io.create = [] { return 1; };
  c.io.destroy = [](int) {};
  c.io.set_timeout = [](int) {};
  c.io.resolve = [](const std::string& h) { return h; };
  c.io.connect = [](int, const std::string&, int) { return 0; };
  c.io.send = [](int, const uint8_t*, size_t n) { return static_cast<long>(n); };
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

  Bytes step;
  for (int i = 0; i < 500; ++i) {
    const uint8_t p = static_cast<uint8_t>(2 + i % 10);
    append(step, frame(3, {p, 2, static_cast<uint8_t>(i)}));            // hp = i / 2
    append(step, frame(244, {p, static_cast<uint8_t>(i), 200, 0x4C}));  // x, y, nibble
  }
  for (auto _ : state) {
    receive(c, in, step);
    c.XServer_step(0);
  }
  state.counters["frames"] = 1000;
  state.counters["target_us"] = 167;
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ClientStep1000Frames)->Unit(benchmark::kMicrosecond);

}  // namespace
