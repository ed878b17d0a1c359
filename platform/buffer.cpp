/*
 * Grows, fills and reads a byte buffer in which reads and writes share one position. Integers,
 * floats and the string terminator go through put_le, which makes room before storing and then
 * advances; raw bytes follow the same order. Reads check what is left before touching storage, and
 * only set the failure flag, so a caller can run a batch of reads and test once.
 */
#include "platform/buffer.h"

#include <algorithm>
#include <cstring>

namespace plat {

void Buffer::resize(size_t size) {
  bytes_.resize(size, 0);
  if (pos_ > size) pos_ = size;
}

void Buffer::ensure(size_t end) {
  // At least doubles, so many small writes stay cheap: 8 bytes with end 9 become 16. size() may
  // therefore count zeroed bytes past the last one written.
  if (end > bytes_.size()) bytes_.resize(std::max(end, bytes_.size() * 2), 0);
}

void Buffer::put_le(uint64_t v, int n) {
  ensure(pos_ + n);
  for (int i = 0; i < n; ++i) bytes_[pos_ + i] = static_cast<uint8_t>(v >> (8 * i));
  pos_ += n;
}

void Buffer::write_f32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  put_le(u, 4);
}

void Buffer::write_f64(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  put_le(u, 8);
}

float Buffer::read_f32() {
  uint32_t u = static_cast<uint32_t>(get_le(4));
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

double Buffer::read_f64() {
  uint64_t u = get_le(8);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

void Buffer::write_string(std::string_view s) {
  write_bytes(s.data(), s.size());
  put_le(0, 1);
}

void Buffer::write_bytes(const void* p, size_t n) {
  if (n == 0) return;
  ensure(pos_ + n);
  std::memcpy(bytes_.data() + pos_, p, n);
  pos_ += n;
}

std::string Buffer::read_string() {
  size_t end = read_end();
  // Also catches a limit below the position, where end - pos_ would wrap around.
  if (pos_ >= end) {
    failed_ = true;
    return {};
  }
  const uint8_t* start = bytes_.data() + pos_;
  const void* zero = std::memchr(start, 0, end - pos_);
  if (!zero) {
    failed_ = true;
    return {};
  }
  size_t len = static_cast<const uint8_t*>(zero) - start;
  std::string s(reinterpret_cast<const char*>(start), len);
  pos_ += len + 1;
  return s;
}

bool Buffer::read_bytes(void* out, size_t n) {
  if (remaining() < n) {
    failed_ = true;
    return false;
  }
  if (n) std::memcpy(out, bytes_.data() + pos_, n);
  pos_ += n;
  return true;
}

void Buffer::copy_from(const Buffer& src, size_t src_offset, size_t n, size_t dest_offset) {
  if (src_offset >= src.size()) return;
  n = std::min(n, src.size() - src_offset);
  if (n == 0) return;
  if (dest_offset + n > bytes_.size()) bytes_.resize(dest_offset + n, 0);
  // src may be this buffer: ranges may overlap, and src.data() is fetched after the resize.
  std::memmove(bytes_.data() + dest_offset, src.data() + src_offset, n);
}

}  // namespace plat
