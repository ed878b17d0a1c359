// Arbitrary service bytes through a set-up client: frame cutting, the receive
// dispatch and the action loop, with the bytes split over a few receives.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/client.h"
#include "platform/headless/host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::HeadlessHost host;
  plat::Engine& engine = host.engine;
  engine.debug_mode = size > 0 && (data[0] & 1);
  engine.log().on_fatal([](const std::string&) {});  // observe, go on
  const int controller = engine.add_object<plat::Instance>("objController", true);
  const int player = engine.add_object<plat::Instance>("objPlayer");
  const int other = engine.add_object<plat::Instance>("objPlayerOther");
  engine.add_room(plat::RoomInfo{});
  kiv::Client c(engine, kiv::ServiceSettings{});
  c.io.create = [n = 1]() mutable { return n++; };
  c.io.destroy = [](int) {};
  c.io.set_timeout = [](int) {};
  c.io.resolve = [](const std::string& h) { return h; };
  c.io.connect = [](int, const std::string&, int) { return 0; };
  c.io.send = [](int, const uint8_t*, size_t n) { return static_cast<long>(n); };
  c.kiv_init(controller);
  c.kiv_settings(1, 1, player, other);
  engine.add_script("cb", [](plat::Instance*, const std::vector<plat::Value>&) { return plat::Value(0.0); });
  for (plat::ScriptHandle* h : {&c.act.callbacks.chat_recv, &c.act.callbacks.kick, &c.act.callbacks.login,
                                &c.act.callbacks.logout, &c.act.callbacks.p2p})
    *h = 0;

  const size_t pieces = size > 1 ? 1 + data[1] % 4 : 1;
  const size_t skip = size > 1 ? 2 : size;
  const size_t body = size - skip;
  plat::Buffer b;
  for (size_t i = 0, at = skip; i < pieces; ++i) {
    const size_t n = i + 1 == pieces ? size - at : body / pieces;
    b.resize(n);
    b.seek(0);
    if (n) b.write_bytes(data + at, n);
    at += n;
    c.kiv_network(plat::NetEvent{plat::network_type_data, c.conn.socket, &b, n});
    c.kiv_step();
  }
  c.kiv_step();
  return 0;
}
