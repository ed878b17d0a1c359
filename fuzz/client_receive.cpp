// Arbitrary service bytes through a set-up client: frame cutting, the receive
// dispatch and the action loop, with the bytes split over a few receives.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/client.h"
#include "offline_client.h"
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
  set_up_offline(engine, c, controller, player, other);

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
