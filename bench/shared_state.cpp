// kiv_step of a logged-in client in simple mode with 500 fully synchronised
// instances that move every frame and 20 globals changed per frame. Target:
// 333 us per step (2% of a 60 Hz frame). The counters also give what one
// moving synchronised instance costs on the wire per second, against the same
// state (SyncId, x, y, speed, direction) sent as plain f64 fields.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/client.h"
#include "platform/headless/host.h"

namespace {

struct Rig {
  plat::HeadlessHost host;
  int thing = host.engine.add_object<plat::Instance>("objThing");
  std::unique_ptr<kiv::Client> c;
  size_t sent = 0;
  plat::Buffer in;
  std::vector<plat::Instance*> things;

  explicit Rig(int instances) {
    const int controller = host.engine.add_object<plat::Instance>("objController", true);
    host.engine.add_room(plat::RoomInfo{});
    host.engine.start();
    c = std::make_unique<kiv::Client>(host.engine, kiv::ServiceSettings{});
    c->io.create = [] { return 1; };
    c->io.destroy = [](int) {};
    c->io.set_timeout = [](int) {};
    c->io.resolve = [](const std::string& h) { return h; };
    c->io.connect = [](int, const std::string&, int) { return 0; };
    c->io.send = [this](int, const uint8_t*, size_t n) {
      sent += n;
      return static_cast<long>(n);
    };
    c->kiv_init(controller);
    c->kiv_settings(1, 1, -1, -1);
    // Accepted and logged in: message 1, then message 2 with status 1.
    plat::Buffer stream, none, ok;
    ok.write_u8(1);
    wire::send_frame(stream, 1, none, wire::Writer::kService);
    wire::send_frame(stream, 2, ok, wire::Writer::kService);
    receive(stream.data(), stream.tell());
    c->kiv_step();
    for (int i = 0; i < instances; ++i) {
      plat::Instance* t = host.engine.create(thing, 10 + i, 20 + i);
      c->kiv_instance_sync(t->id, 7);
      things.push_back(t);
    }
    c->kiv_step();
  }
  void receive(const uint8_t* bytes, size_t n) {
    if (n > in.size()) in.resize(n);
    std::memcpy(in.data(), bytes, n);
    c->kiv_network(plat::NetEvent{plat::network_type_data, c->conn.socket, &in, n});
  }
  void move(int step) {
    for (plat::Instance* t : things) t->x += (step & 1) ? 1.0 : -1.0;
  }
};

void BM_StepWithSyncedInstancesAndGlobals(benchmark::State& state) {
  Rig rig(500);
  std::vector<std::string> names;
  for (int g = 0; g < 20; ++g) names.push_back("global" + std::to_string(g));
  int step = 0;
  for (auto _ : state) {
    ++step;
    rig.move(step);
    for (const std::string& n : names) rig.c->kiv_global_set(n, static_cast<double>(step));
    rig.c->kiv_step();
  }

  // One moving instance against one that stands still, over a second.
  Rig one(1);
  auto bytes_per_second = [&](bool moving) {
    one.sent = 0;
    for (int s = 0; s < 60; ++s) {
      if (moving) one.move(s);
      one.c->kiv_step();
    }
    return static_cast<double>(one.sent);
  };
  const double still = bytes_per_second(false);
  const double moving = bytes_per_second(true) - still;
  // Frame length, MessageId, u16 SyncId, then x, y, speed and direction as f64.
  const double plain = 60.0 * (1 + 1 + 2 + 4 * 8);
  state.counters["instance_B_per_s"] = moving;
  state.counters["plain_f64_B_per_s"] = plain;
  state.counters["target_us"] = 333;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepWithSyncedInstancesAndGlobals)->Unit(benchmark::kMicrosecond);

}  // namespace
