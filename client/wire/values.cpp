/*
 * Chooses a compact form for each number or text, writes it and reads it back.
 * XKiv_ve_getBestWayToSend yields a type code that holds the layout, and for small integers the
 * value too; the writer and reader both decode that code, so they have to agree on its bits. Other
 * numbers travel as a scaled magnitude of one to four bytes with the sign in the code, or as a
 * float or double when no scaled form is close enough.
 */
#include "client/wire/values.h"

#include <cmath>
#include <cstring>

namespace wire {

// s[n] is in range because the text is longer than max_bytes. For a one-byte character followed by
// a two-byte one, a limit of 2 lands on a continuation byte and steps back to 1, dropping the
// second character whole.
std::string_view utf8_cut(std::string_view s, size_t max_bytes) {
  if (s.size() <= max_bytes) return s;
  size_t n = max_bytes;
  // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

void XServer_writestring(plat::Buffer& b, std::string_view text) {
  std::string_view t = utf8_cut(text, kMaxWireStringBytes);
  b.write_u16(static_cast<uint32_t>(t.size()));
  XKiv_buffer_writechars(b, t);
}

std::string XServer_readstring(plat::Buffer& b) {
  uint16_t count = b.read_u16();
  if (b.failed()) return {};
  return XKiv_buffer_readchars(b, count);
}

void XKiv_buffer_writechars(plat::Buffer& b, std::string_view text) {
  b.write_bytes(text.data(), text.size());
}

std::string XKiv_buffer_readchars(plat::Buffer& b, long count) {
  if (count <= 0) return {};
  size_t n = static_cast<size_t>(count);
  // Checked before memchr looks at the bytes, so the search stays within the read limit.
  if (b.remaining() < n) {
    b.read_bytes(nullptr, n);  // fails and sets the flag without moving
    return {};
  }
  const char* p = reinterpret_cast<const char*>(b.data() + b.tell());
  const void* zero = std::memchr(p, 0, n);
  std::string text(p, zero ? static_cast<const char*>(zero) - p : n);
  b.seek(b.tell() + n);
  return text;
}

int XServer_is_real(const plat::Value& v) { return v.is_number() ? 1 : 0; }

double XKiv_ve_getDivideFactor(int vt) {
  static constexpr double kBase[3] = {1, 2, 5};
  static constexpr double kPow[5] = {1, 10, 100, 1000, 10000};
  if (vt < 0 || vt > 14) return 1;
  // For example vt 4 gives 2 * 10 = 20.
  return kBase[vt % 3] * kPow[vt / 3];
}

double XKiv_ve_getRepresentation(double factor, int /*n*/, double magnitude) {
  return std::floor(magnitude * factor);
}

double XKiv_ve_getOriginalValue(double factor, int /*n*/, double r) { return r / factor; }

namespace {

constexpr double kTolerance = 0.00001;

int text_send_type(size_t bytes) {
  if (bytes > 255) return kSendTextU16Count;
  if (bytes >= 4) return kSendTextByteCount;
  return kSendTextShort + static_cast<int>(bytes);
}

double two_pow_bytes(int n) { return std::ldexp(1.0, 8 * n); }

}  // namespace

// Tries the one-byte integer form, then scaled forms from one to four bytes, then falls back to a
// float or double. For -70.5 at precision 0.1, one byte with factor 1 is off by 0.5, but factor 2
// stores 141 exactly, so vt is 1 and the code is 8 plus 1 for the sign, 9.
int XKiv_ve_getBestWayToSend(const plat::Value& value, double p) {
  if (value.is_text()) return text_send_type(value.raw_text().size());
  double v = value.raw_number();
  if (v >= -64 && v <= 63 && v - std::floor(v) < p)
    return kSendSmallIntBase | (static_cast<int>(std::floor(v)) + 64);

  double a = std::fabs(v);
  bool needs_double = v < -1e38 || v > 1e38 || p < kTolerance;
  int best_size = needs_double ? 8 : 4;
  // Starting at the precision keeps out any scaled form whose error is larger than the caller
  // accepts.
  double best_error = p;
  int best_vt = -1;
  for (int n = 1; n <= 4; ++n) {
    double limit = two_pow_bytes(n);
    // Phrased as a negation so that NaN, which fails every comparison, is skipped here and ends up
    // in a floating-point form.
    if (!(a <= limit)) continue;
    for (int vt = 0; vt <= 14; ++vt) {
      double f = XKiv_ve_getDivideFactor(vt);
      // Ensures that the scaled magnitude is at most limit - 1 and so fits in n bytes.
      if (!(a <= (limit - 1) / f)) continue;
      double r = XKiv_ve_getRepresentation(f, n, a);
      double err = std::fabs(a - XKiv_ve_getOriginalValue(f, n, r));
      // A candidate wins by being clearly more accurate at no greater size, or by being no worse
      // in fewer bytes.
      if ((err + kTolerance < best_error && n <= best_size) || (err <= best_error && n < best_size)) {
        best_error = err;
        best_size = n;
        best_vt = vt;
      }
    }
    if (best_error <= kTolerance) break;
  }
  if (best_vt < 0) return needs_double ? kSendF64 : kSendF32;
  // Bits 3-6 hold vt, bits 1-2 the byte count less one and bit 0 the sign. With vt at most 14 the
  // code ends at 119, just below the text forms.
  return (best_vt << 3) | ((best_size - 1) << 1) | (v < 0 ? 1 : 0);
}

void XKiv_ve_writeValue(plat::Buffer& b, const plat::Value& v, double precision, int send_type) {
  int t = send_type;
  if (t < 0) {
    t = XKiv_ve_getBestWayToSend(v, precision);
    b.write_u8(static_cast<uint32_t>(t));
  }
  t &= 255;
  // The code already holds the whole value, so no bytes follow.
  if (t >= kSendSmallIntBase) return;
  int vt = (t >> 3) & 15;
  if (vt == 15) {
    int s = t & 7;
    if (s == 7) return b.write_f64(v.number());
    if (s == 6) return b.write_f32(static_cast<float>(v.number()));
    std::string text = v.text();
    std::string_view bytes = utf8_cut(text, s == 5   ? kMaxWireStringBytes
                                            : s == 4 ? 255
                                                     : static_cast<size_t>(s));
    if (s == 5) b.write_u16(static_cast<uint32_t>(bytes.size()));
    if (s == 4) b.write_u8(static_cast<uint32_t>(bytes.size()));
    XKiv_buffer_writechars(b, bytes);
    // The short forms have no count: pad to it (a zero ends the text on reading).
    for (size_t i = bytes.size(); s < 4 && i < static_cast<size_t>(s); ++i) b.write_u8(0);
    return;
  }
  int n = ((t >> 1) & 3) + 1;
  double r = XKiv_ve_getRepresentation(XKiv_ve_getDivideFactor(vt), n, std::fabs(v.number()));
  // The field keeps the low bits of what is written; a value that is not finite writes 0.
  r = std::isfinite(r) ? std::fmod(r, two_pow_bytes(n)) : 0;
  // The reduction above comes first because converting a double beyond the integer's range is
  // undefined. A caller that forces type 0 on 300 therefore writes 44, which is 300 modulo 256.
  uint64_t bits = static_cast<uint64_t>(r);
  for (int i = 0; i < n; ++i) b.write_u8(static_cast<uint32_t>((bits >> (8 * i)) & 255));
}

plat::Value XKiv_ve_readValue(plat::Buffer& b, int send_type) {
  int t = send_type < 0 ? b.read_u8() : send_type & 255;
  if (b.failed()) return 0.0;
  // Undoes the offset of 64: code 197 has 69 in its low bits and gives 5.
  if (t >= kSendSmallIntBase) return static_cast<double>((t & 127) - 64);
  int vt = (t >> 3) & 15;
  if (vt == 15) {
    int s = t & 7;
    if (s == 7) return b.read_f64();
    if (s == 6) return static_cast<double>(b.read_f32());
    long count = s == 5 ? b.read_u16() : s == 4 ? b.read_u8() : s;
    if (b.failed()) return std::string();
    return XKiv_buffer_readchars(b, count);
  }
  int n = ((t >> 1) & 3) + 1;
  uint8_t bytes[4];
  if (!b.read_bytes(bytes, n)) return 0.0;
  uint64_t r = 0;
  for (int i = 0; i < n; ++i) r |= uint64_t{bytes[i]} << (8 * i);
  double value = XKiv_ve_getOriginalValue(XKiv_ve_getDivideFactor(vt), n, static_cast<double>(r));
  // The field holds only a magnitude, so the sign comes back from the code: 141 under code 9 is
  // halved to 70.5 and negated.
  return (t & 1) ? -value : value;
}

plat::Value XKIv_remove_undef_ined(const std::optional<plat::Value>& v) { return v ? *v : plat::Value(0.0); }

}  // namespace wire
