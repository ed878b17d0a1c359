// The local service taking a burst of clients: n sockets connect at once and
// send their ConnectionRequest; timed from the first poll until every one has
// its answer, with the service's own wait-and-poll loop. Target: well under a
// second for 200 (a shallow listen queue made late clients wait a second for
// their connect to be retried).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "client/wire/framing.h"
#include "tools/local-service/service.h"

namespace {

void BM_AcceptBurst(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  plat::Buffer request;
  wire::send_connection_request(request, {});
  for (auto _ : state) {
    state.PauseTiming();
    kiv::local::LocalService service;
    service.ping_interval_ms = 0;
    service.log = [](const std::string&) {};
    if (!service.listen(0)) {
      state.SkipWithError("cannot listen");
      return;
    }
    std::vector<std::unique_ptr<plat::TcpSocket>> clients;
    for (size_t i = 0; i < n; ++i) {
      clients.push_back(std::make_unique<plat::TcpSocket>());
      if (clients.back()->connect("127.0.0.1", service.port(), 2000) != 0 ||
          clients.back()->send(request.data(), request.tell()) != static_cast<long>(request.tell())) {
        state.SkipWithError("a client could not connect");
        return;
      }
    }
    // The answer to a ConnectionRequest: message 1 with no payload, two bytes.
    constexpr size_t kAnswer = 2;
    std::vector<size_t> got(n, 0);
    size_t answered = 0;
    state.ResumeTiming();
    while (answered < n) {
      service.wait(10);
      service.poll();
      for (size_t i = 0; i < n; ++i) {
        if (got[i] >= kAnswer) continue;
        std::vector<uint8_t> bytes;
        if (clients[i]->recv(bytes) > 0 && (got[i] += bytes.size()) >= kAnswer) ++answered;
      }
    }
  }
  state.counters["clients"] = static_cast<double>(n);
}
BENCHMARK(BM_AcceptBurst)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
