// Binary data blocks: opening (with or without a lock), typed reads and
// writes at a block's cursor, the changed range the writes leave and the
// close that sends only that range back (or just releases the lock).
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "client/client.h"
#include "client/wire/values.h"

namespace kiv {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string id_text(double id) { return plat::number_text(id); }

// Bytes of a value of the type; 0 for text, whose length depends on the text.
size_t type_size(BdbType t) {
  switch (t) {
    case BdbType::kU8:
    case BdbType::kS8:
      return 1;
    case BdbType::kU16:
    case BdbType::kS16:
      return 2;
    case BdbType::kU32:
    case BdbType::kS32:
    case BdbType::kF32:
      return 4;
    case BdbType::kF64:
      return 8;
    default:
      return 0;
  }
}

// The whole part of a number with its low bits kept, as integer fields take it.
uint64_t low_bits(double v) {
  if (!(v > -9.0e18 && v < 9.0e18)) return 0;
  return static_cast<uint64_t>(static_cast<int64_t>(v));
}

// The bytes a value of the type takes in a block; a text is zero-terminated.
std::vector<uint8_t> encode(BdbType t, const plat::Value& value) {
  std::vector<uint8_t> out;
  if (t == BdbType::kText) {
    const std::string s = value.text();
    out.assign(s.begin(), s.end());
    out.push_back(0);
    return out;
  }
  const double v = value.number();
  out.resize(type_size(t));
  if (t == BdbType::kF32) {
    // Beyond the float range a number becomes an infinity, never undefined.
    const float f =
        std::fabs(v) > FLT_MAX && std::isfinite(v) ? (v < 0 ? -INFINITY : INFINITY) : static_cast<float>(v);
    std::memcpy(out.data(), &f, 4);
  } else if (t == BdbType::kF64) {
    std::memcpy(out.data(), &v, 8);
  } else {
    const uint64_t bits = low_bits(v);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
  }
  return out;
}

// The number of a fixed-size type at p.
double decode(BdbType t, const uint8_t* p) {
  uint64_t u = 0;
  for (size_t i = 0; i < type_size(t); ++i) u |= static_cast<uint64_t>(p[i]) << (8 * i);
  switch (t) {
    case BdbType::kS8:
      return static_cast<int8_t>(u);
    case BdbType::kS16:
      return static_cast<int16_t>(u);
    case BdbType::kS32:
      return static_cast<int32_t>(u);
    case BdbType::kF32: {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    case BdbType::kF64: {
      double d;
      std::memcpy(&d, p, 8);
      return d;
    }
    default:
      return static_cast<double>(u);
  }
}

// A WireString as a block holds it.
std::vector<uint8_t> encode_wire_string(const std::string& text) {
  const std::string_view t = wire::utf8_cut(text, wire::kMaxWireStringBytes);
  std::vector<uint8_t> out{static_cast<uint8_t>(t.size()), static_cast<uint8_t>(t.size() >> 8)};
  out.insert(out.end(), t.begin(), t.end());
  return out;
}

// Writes the bytes at the cursor, growing the block when they run past its
// end; bytes that already held the same widen no changed range.
void put(DataBlock& d, const std::vector<uint8_t>& value) {
  const size_t at = d.cursor, end = at + value.size();
  const bool same = end <= d.bytes.size() && std::equal(value.begin(), value.end(), d.bytes.begin() + at);
  if (end > d.bytes.size()) d.bytes.resize(end);
  std::copy(value.begin(), value.end(), d.bytes.begin() + at);
  d.cursor = end;
  if (same) return;
  d.change_min = std::min(d.change_min, static_cast<int64_t>(at));
  d.change_max = std::max(d.change_max, static_cast<int64_t>(end));
}

// A hexadecimal digit's value; anything else counts as 0.
int hex_value(char c) {
  const char* p = c ? std::strchr(kHexDigits, c) : nullptr;
  return p ? static_cast<int>(p - kHexDigits) : 0;
}

}  // namespace

BdbType Client::XKiv_bdb_translate_type(double code) {
  static constexpr BdbType kTypes[] = {BdbType::kU8,   BdbType::kU16, BdbType::kU32,
                                       BdbType::kS8,   BdbType::kS16, BdbType::kS32,
                                       BdbType::kText, BdbType::kF32, BdbType::kF64};
  for (int i = 0; i < 9; ++i)
    if (code == kBdbU8 + i) return kTypes[i];
  engine_.log().fatal("kiv_bdb_*: Unknown value type. The value type must be one of the bdb_* constants");
  return BdbType::kNone;
}

DataBlock* Client::xKiv_bdb_get(double block) {
  auto it = blocks.blocks.find(s32_field(block));
  DataBlock* d = it == blocks.blocks.end() ? nullptr : &it->second;
  // Shown whether errors are hidden or not.
  if (!d || !d->open) engine_.log().message("Binary Data Block: Trying to access a closed block.");
  return d;
}

// A block may not grow past what one close message can carry.
bool Client::bdb_fits(size_t end, const char* script) {
  if (end <= kMaxBlockBytes) return true;
  XServer_error(std::string(script) + ": a data block holds at most " +
                id_text(static_cast<double>(kMaxBlockBytes)) + " bytes");
  return false;
}

void Client::kiv_bdb_open(double block, const plat::Value& lock, const plat::Value& script) {
  const plat::ScriptHandle h = script.is_number() ? plat::to_int(script.raw_number(), -1) : -1;
  if (!script_ok(h) || script.raw_number() != h) {
    engine_.log().fatal("kiv_bdb_open: third argument must be a valid script");
    return;
  }
  xKiv_bdb_open(block, lock.truth(), h);
}

void Client::xKiv_bdb_open(double block, bool lock, plat::ScriptHandle script) {
  const int32_t id = s32_field(block);
  auto [it, made] = blocks.blocks.try_emplace(id);
  DataBlock& d = it->second;
  if (!made && d.open) {
    engine_.log().fatal("kiv_bdb_open: Binary Data Block already opened");
    return;
  }
  d.open_callback = script;
  d.change_min = kNoChangeMin;
  d.change_max = kNoChangeMax;
  XServer_preparesend();
  conn.b.write_s32(id);
  XServer_send(lock ? 76 : 75);
}

void Client::kiv_bdb_close(double block) {
  DataBlock* d = xKiv_bdb_get(block);
  if (!d) return;
  const int32_t id = s32_field(block);
  // The range never reaches past the block's end (its bytes are what goes out).
  const int64_t end = std::min(d->change_max, static_cast<int64_t>(d->bytes.size()));
  if (d->change_min < end) {
    const size_t offset = static_cast<size_t>(d->change_min);
    const size_t length = static_cast<size_t>(end - d->change_min);
    XServer_preparesend();
    if (conn.b.size() < 12 + length) {
      debug_log("Resizing send buffer to fit " + id_text(static_cast<double>(length)) + " more bytes");
      conn.b.resize(12 + length);
    }
    conn.b.write_s32(id);
    conn.b.write_s32(static_cast<int32_t>(offset));
    conn.b.write_s32(static_cast<int32_t>(length));
    conn.b.write_bytes(d->bytes.data() + offset, length);
    debug_log("Sending bytes: " + id_text(static_cast<double>(conn.b.tell())));
    XServer_send(77);
    // Sent once: a second close has nothing new to send.
    d->change_min = kNoChangeMin;
    d->change_max = kNoChangeMax;
  } else if (d->locked != 0) {
    XServer_preparesend();
    conn.b.write_s32(id);
    conn.b.write_s32(-1);
    XServer_send(77);
  }
  // Either message gives the lock back.
  d->locked = 0;
  d->open = false;
  debug_log("Closing BDB " + id_text(id));
}

void Client::kiv_bdb_seek(double block, double position) {
  DataBlock* d = xKiv_bdb_get(block);
  if (!d) return;
  if (!(position >= 0)) {
    XServer_error("kiv_bdb_seek: the position must not be negative");
    return;
  }
  if (!bdb_fits(
          position > static_cast<double>(kMaxBlockBytes) ? kMaxBlockBytes + 1 : static_cast<size_t>(position),
          "kiv_bdb_seek"))
    return;
  d->cursor = static_cast<size_t>(position);
}

double Client::kiv_bdb_tell(double block) {
  const DataBlock* d = xKiv_bdb_get(block);
  return d ? static_cast<double>(d->cursor) : 0;
}

double Client::kiv_bdb_size(double block) {
  const DataBlock* d = xKiv_bdb_get(block);
  return d ? static_cast<double>(d->bytes.size()) : 0;
}

plat::Value Client::kiv_bdb_read(double block, double type) {
  if (type == kBdbText) return kiv_bdb_read_string(block);
  return kiv_bdb_read_real(block, type);
}

void Client::kiv_bdb_write(double block, double type, const plat::Value& value) {
  if (type == kBdbText) return kiv_bdb_write_string(block, value.text());
  kiv_bdb_write_real(block, type, value);
}

plat::Value Client::kiv_bdb_read_real(double block, double type) {
  const BdbType t = XKiv_bdb_translate_type(type);
  if (t == BdbType::kNone) return 0.0;
  DataBlock* d = xKiv_bdb_get(block);
  if (!d || d->cursor >= d->bytes.size()) return 0.0;
  const uint8_t* at = d->bytes.data() + d->cursor;
  const size_t left = d->bytes.size() - d->cursor;
  if (t == BdbType::kText) {
    // A text counts its terminator; one without a terminator in the block reads as 0.
    const void* zero = std::memchr(at, 0, left);
    if (!zero) return 0.0;
    const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(zero) - at) + 1;
    if (n >= left) return 0.0;
    d->cursor += n;
    return plat::Value(std::string(reinterpret_cast<const char*>(at), n - 1));
  }
  const size_t n = type_size(t);
  if (n >= left) return 0.0;
  d->cursor += n;
  return decode(t, at);
}

std::string Client::kiv_bdb_read_string(double block) {
  DataBlock* d = xKiv_bdb_get(block);
  if (!d || d->cursor >= d->bytes.size() || d->bytes.size() - d->cursor < 2) return {};
  const uint8_t* at = d->bytes.data() + d->cursor;
  const size_t count = at[0] | static_cast<size_t>(at[1]) << 8;
  if (d->bytes.size() - d->cursor - 2 < count) return {};
  d->cursor += 2 + count;
  // The text ends at its first zero byte, as on the wire.
  const char* text = reinterpret_cast<const char*>(at + 2);
  return std::string(text, strnlen(text, count));
}

void Client::kiv_bdb_write_real(double block, double type, const plat::Value& value) {
  const BdbType t = XKiv_bdb_translate_type(type);
  if (t == BdbType::kNone) return;
  DataBlock* d = xKiv_bdb_get(block);
  if (!d) return;
  const std::vector<uint8_t> bytes = encode(t, value);
  if (bdb_fits(d->cursor + bytes.size(), "kiv_bdb_write")) put(*d, bytes);
}

void Client::kiv_bdb_write_string(double block, const std::string& text) {
  DataBlock* d = xKiv_bdb_get(block);
  if (!d) return;
  const std::vector<uint8_t> bytes = encode_wire_string(text);
  if (bdb_fits(d->cursor + bytes.size(), "kiv_bdb_write_string")) put(*d, bytes);
}

std::string Client::kiv_bdb_read_hex(double block, double n) {
  if (!(n > 0)) return {};
  if (!bdb_fits(n > static_cast<double>(kMaxBlockBytes) ? kMaxBlockBytes + 1 : static_cast<size_t>(n),
                "kiv_bdb_read_hex"))
    return {};
  std::string out;
  for (size_t i = 0, count = static_cast<size_t>(n); i < count; ++i) {
    const int b = static_cast<int>(kiv_bdb_read_real(block, kBdbU8).number());
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 15];
  }
  return out;
}

void Client::kiv_bdb_write_hex(double block, const std::string& text) {
  std::string up = text;
  std::transform(up.begin(), up.end(), up.begin(), [](unsigned char c) { return std::toupper(c); });
  for (size_t k = 0; 2 * k + 1 <= up.size(); ++k) {
    const int high = hex_value(up[2 * k]);
    const int low = 2 * k + 1 < up.size() ? hex_value(up[2 * k + 1]) : 0;
    kiv_bdb_write_real(block, kBdbU8, high * 16 + low);
  }
}

}  // namespace kiv
