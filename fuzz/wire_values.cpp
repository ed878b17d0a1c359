// Arbitrary bytes as a received stream: cut into frames in chunks, definitions
// applied to fresh caches, payloads read as values. Reads must stay inside
// their frame, and every value read must survive being written and read again.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "client/wire/wire.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void round_trip(const plat::Value& v) {
  if (v.is_number() && std::isnan(v.raw_number())) return;
  plat::Buffer b;
  wire::XKiv_ve_writeValue(b, v, 0.0);  // precision 0: exact forms or f64
  b.seek(0);
  check(wire::XKiv_ve_readValue(b) == v);
  check(!b.failed() && b.remaining() == b.size() - b.tell());
}

void read_payload(wire::WireCaches& caches, plat::Buffer& b, const wire::Frame& f) {
  if (wire::is_definition(f.id)) {
    caches.apply_definition(f.id, b);
  } else {
    // Keep reading the kind of field the id picks until the frame is used up.
    while (b.remaining() > 0 && !b.failed()) {
      switch (f.id % 5) {
        case 0: {
          wire::VariableRecord r = caches.read_variable(b, f.id / 5 % 6);
          if (!b.failed()) round_trip(r.value);
          break;
        }
        case 1: {
          plat::Value v = wire::XKiv_ve_readValue(b);
          if (!b.failed()) round_trip(v);
          break;
        }
        case 2:
          round_trip(wire::XServer_readstring(b));
          break;
        case 3:
          caches.XKiv_cache_player_read(b);
          break;
        default: {
          wire::ConnectionRequest r;
          wire::read_connection_request(b, r);
          b.read_string();
        }
      }
    }
  }
  check(b.tell() <= f.end && f.end <= b.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  wire::ReceiveBuffers in;
  in.writer = (options & 1) ? wire::Writer::kClient : wire::Writer::kService;
  in.u16_next = options & 2;
  const size_t chunk = (options >> 2) + 1;
  wire::WireCaches caches;
  size_t received = 0, cut = 0;
  for (size_t at = 1; at < size; at += chunk) {
    size_t n = std::min(chunk, size - at);
    wire::receive_bytes(in, data + at, n);
    received += n;
    wire::CutResult r =
        wire::cut_frames(in, [&](plat::Buffer& b, const wire::Frame& f) { read_payload(caches, b, f); });
    check(r.left == in.rr.tell() && r.left <= received - cut);
    cut = received - r.left;
  }
  return 0;
}
