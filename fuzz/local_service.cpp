// Arbitrary client frames through the local service's message handling: up to
// three connections, each opened with its ConnectionRequest, take the input in
// pieces (logins, chat, variables, positions, definitions, whatever the bytes
// say); the service answers, relays and drops, never crashes.
//
// Input: byte 0 picks the number of connections (1 to 3); then pieces of a
// selector byte (the connection), a length byte and that many bytes; what
// is left at the end goes to the first connection.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/wire/framing.h"
#include "tools/local-service/service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kiv::local::LocalService service;
  int64_t now = 0;
  service.now_ms = [&now] { return now; };
  service.log = [](const std::string&) {};
  service.limits.max_frame_bytes = 4096;

  const size_t count = size > 0 ? 1 + data[0] % 3 : 1;
  std::vector<int> ids;
  plat::Buffer request;
  wire::send_connection_request(request, {});
  for (size_t i = 0; i < count; ++i) {
    ids.push_back(service.attach());
    service.feed(ids.back(), request.data(), request.tell());
  }
  size_t at = size > 0 ? 1 : 0;
  while (at + 2 <= size) {
    const int id = ids[data[at] % count];
    const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
    service.feed(id, data + at + 2, n);
    at += 2 + n;
    now += 50;
    // What the service sent is not read back; keep its buffers small.
    for (int c : service.connections())
      if (kiv::local::Connection* conn = service.connection(c)) conn->out.seek(0);
  }
  if (at < size) service.feed(ids[0], data + at, size - at);
  return 0;
}
