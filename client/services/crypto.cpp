// SHA-512 (FIPS 180-4, written here: the client needs no library beyond the
// standard one), base64 and the password digests. Callers: see crypto.h.
#include "client/services/crypto.h"

#include <array>

#include "platform/utf8.h"

namespace kiv {

namespace {

// The text one byte per character: each character's code AND 255.
void append_char_bytes(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size();) out.push_back(static_cast<char>(plat::utf8_next(text, i) & 255));
}

size_t char_count(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++n) plat::utf8_next(text, i);
  return n;
}

constexpr std::array<uint64_t, 80> kRound = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

uint64_t rotr(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

// One 128-byte block into the state h.
void compress(std::array<uint64_t, 8>& h, const unsigned char* block) {
  std::array<uint64_t, 80> w{};
  for (int t = 0; t < 16; ++t)
    for (int k = 0; k < 8; ++k) w[t] = w[t] << 8 | block[t * 8 + k];
  for (int t = 16; t < 80; ++t) {
    const uint64_t s0 = rotr(w[t - 15], 1) ^ rotr(w[t - 15], 8) ^ (w[t - 15] >> 7);
    const uint64_t s1 = rotr(w[t - 2], 19) ^ rotr(w[t - 2], 61) ^ (w[t - 2] >> 6);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  std::array<uint64_t, 8> v = h;
  for (int t = 0; t < 80; ++t) {
    const uint64_t s1 = rotr(v[4], 14) ^ rotr(v[4], 18) ^ rotr(v[4], 41);
    const uint64_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
    const uint64_t t1 = v[7] + s1 + ch + kRound[t] + w[t];
    const uint64_t s0 = rotr(v[0], 28) ^ rotr(v[0], 34) ^ rotr(v[0], 39);
    const uint64_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
    for (int k = 7; k > 0; --k) v[k] = v[k - 1];
    v[4] += t1;
    v[0] = t1 + s0 + maj;
  }
  for (int k = 0; k < 8; ++k) h[k] += v[k];
  wipe_secret(w.data(), sizeof w);  // the schedule holds password bytes
  wipe_secret(v.data(), sizeof v);
}

std::string sha512_hex(std::string_view bytes) {
  std::array<uint64_t, 8> h = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                               0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                               0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t full = bytes.size() / 128 * 128;
  for (size_t at = 0; at < full; at += 128) compress(h, data + at);
  // The tail, the 0x80 marker and the 128-bit length in bits, in one or two blocks.
  std::array<unsigned char, 256> tail{};
  const size_t rest = bytes.size() - full;
  for (size_t i = 0; i < rest; ++i) tail[i] = data[full + i];
  tail[rest] = 0x80;
  const size_t tail_size = rest < 112 ? 128 : 256;
  const uint64_t size = bytes.size();
  const uint64_t bits_low = size << 3, bits_high = size >> 61;
  for (int i = 0; i < 8; ++i) {
    tail[tail_size - 1 - i] = static_cast<unsigned char>(bits_low >> (8 * i));
    tail[tail_size - 9 - i] = static_cast<unsigned char>(bits_high >> (8 * i));
  }
  for (size_t at = 0; at < tail_size; at += 128) compress(h, tail.data() + at);
  wipe_secret(tail.data(), tail.size());

  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(128);
  for (uint64_t word : h)
    for (int shift = 60; shift >= 0; shift -= 4) hex.push_back(kHex[(word >> shift) & 15]);
  return hex;
}

// Password material is wiped from the scratch strings once hashed.
void wipe(std::string& s) { wipe_secret(s); }

int base64_digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

void wipe_secret(void* data, size_t size) {
  // Stores through a volatile pointer are not left out as dead stores.
  auto* p = static_cast<volatile unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}

void wipe_secret(std::string& s) {
  if (!s.empty()) wipe_secret(s.data(), s.size());
  s.clear();
}

std::string kiv_sha512(std::string_view text) {
  std::string bytes;
  append_char_bytes(bytes, text);
  std::string hex = sha512_hex(bytes);
  wipe(bytes);
  return hex;
}

std::optional<std::string> base64_decode(std::string_view text) {
  size_t padding = 0;
  while (padding < 2 && !text.empty() && text.back() == '=') text.remove_suffix(1), ++padding;
  if (padding > 0 && (text.size() + padding) % 4 != 0) return std::nullopt;
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int d = base64_digit(c);
    if (d < 0) return std::nullopt;
    acc = (acc << 6) | static_cast<uint32_t>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 255));
    }
  }
  return out;
}

std::optional<PasswordDigests> password_digests(std::string_view username, std::string_view password,
                                                const PasswordSalts& salts) {
  std::optional<std::string> salt1 = base64_decode(salts.salt1);
  if (!salt1) return std::nullopt;
  PasswordDigests d;
  std::string bytes;
  append_char_bytes(bytes, password);
  bytes += *salt1;  // each decoded byte is one character
  d.h1 = sha512_hex(bytes);
  wipe(bytes);
  append_char_bytes(bytes, password);
  append_char_bytes(bytes, username);
  append_char_bytes(bytes, salts.salt2);
  d.h2 = sha512_hex(bytes);
  wipe(bytes);
  d.length = static_cast<uint8_t>(char_count(password) & 255);
  return d;
}

}  // namespace kiv
