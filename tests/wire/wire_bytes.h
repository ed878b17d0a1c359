#pragma once
// Small helpers for comparing buffers with expected bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/buffer.h"

namespace wire_test {

using Bytes = std::vector<uint8_t>;

// The written part of a buffer: [0, tell()).
inline Bytes written(const plat::Buffer& b) { return Bytes(b.data(), b.data() + b.tell()); }

// A buffer holding the bytes, positioned at 0, ready to read.
inline plat::Buffer reader(const Bytes& bytes) {
  plat::Buffer b;
  b.write_bytes(bytes.data(), bytes.size());
  b.seek(0);
  return b;
}

inline Bytes f64(double v) {
  plat::Buffer b;
  b.write_f64(v);
  return written(b);
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace wire_test
