#pragma once
// A growable byte buffer with a read/write position and typed little-endian
// reads and writes. A read past the end (or past the read limit) returns 0 or
// an empty text and sets a sticky failure flag the caller can test.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Buffer {
 public:
  explicit Buffer(size_t size = 0) : bytes_(size, 0) {}

  size_t size() const { return bytes_.size(); }
  size_t tell() const { return pos_; }
  // Moves the position; a position beyond the size is clamped to the size.
  void seek(size_t pos) { pos_ = pos > bytes_.size() ? bytes_.size() : pos; }
  // Changes the size; new bytes are zero. The position and limit stay inside.
  void resize(size_t size);
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }

  // Reads may not go beyond `limit` (default: the whole buffer).
  void set_read_limit(size_t limit) { limit_ = limit; }
  void clear_read_limit() { limit_ = SIZE_MAX; }
  size_t read_end() const { return limit_ < bytes_.size() ? limit_ : bytes_.size(); }
  size_t remaining() const { return pos_ < read_end() ? read_end() - pos_ : 0; }

  bool failed() const { return failed_; }
  void clear_failed() { failed_ = false; }

  // Writes grow the buffer as needed and advance the position.
  void write_u8(uint32_t v) { put_le(v, 1); }
  void write_s8(int32_t v) { put_le(static_cast<uint64_t>(v), 1); }
  void write_u16(uint32_t v) { put_le(v, 2); }
  void write_s16(int32_t v) { put_le(static_cast<uint64_t>(v), 2); }
  void write_u32(uint32_t v) { put_le(v, 4); }
  void write_s32(int32_t v) { put_le(static_cast<uint64_t>(static_cast<uint32_t>(v)), 4); }
  void write_f32(float v);
  void write_f64(double v);
  // Writes the text's bytes and a terminating zero.
  void write_string(std::string_view s);
  // Writes raw bytes without terminator.
  void write_bytes(const void* p, size_t n);

  uint8_t read_u8() { return static_cast<uint8_t>(get_le(1)); }
  int8_t read_s8() { return static_cast<int8_t>(get_le(1)); }
  uint16_t read_u16() { return static_cast<uint16_t>(get_le(2)); }
  int16_t read_s16() { return static_cast<int16_t>(get_le(2)); }
  uint32_t read_u32() { return static_cast<uint32_t>(get_le(4)); }
  int32_t read_s32() { return static_cast<int32_t>(static_cast<uint32_t>(get_le(4))); }
  float read_f32();
  double read_f64();
  // Reads up to the next zero byte (consumed). Without a zero before the read
  // end, the read fails and gives "" with the position unchanged.
  std::string read_string();
  // Reads n raw bytes; fails without moving when fewer remain.
  bool read_bytes(void* out, size_t n);

  // Copies n bytes from src (at src_offset) into this buffer at dest_offset,
  // growing this buffer when needed. Out-of-range source bytes are not copied.
  void copy_from(const Buffer& src, size_t src_offset, size_t n, size_t dest_offset);

 private:
  void put_le(uint64_t v, int n);
  // Inline: the receive path reads every field through here.
  uint64_t get_le(int n) {
    if (remaining() < static_cast<size_t>(n)) {
      failed_ = true;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += n;
    return v;
  }
  void ensure(size_t end);

  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
  size_t limit_ = SIZE_MAX;
  bool failed_ = false;
};

}  // namespace plat
