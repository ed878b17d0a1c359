// SHA-512 through libcrypto's EVP interface, base64 and the password digests.
// Callers: see crypto.h.
#include "client/services/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "platform/utf8.h"

namespace kiv {

namespace {

// The text one byte per character: each character's code AND 255.
void append_char_bytes(std::string& out, std::string_view text) {
  // The decoder moves i past each character, so the loop has no step of its own. Codes above 255
  // keep just their low byte: U+0141 gives 0x41, the same byte as "A".
  for (size_t i = 0; i < text.size();) out.push_back(static_cast<char>(plat::utf8_next(text, i) & 255));
}

size_t char_count(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++n) plat::utf8_next(text, i);
  return n;
}

std::string sha512_hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int md_len = 0;
  // EVP_Digest returns 1 on success; on failure the result is an empty string instead of 128
  // digits.
  if (EVP_Digest(bytes.data(), bytes.size(), md, &md_len, EVP_sha512(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(md_len * 2);
  for (unsigned int i = 0; i < md_len; ++i) {
    hex.push_back(kHex[md[i] >> 4]);
    hex.push_back(kHex[md[i] & 15]);
  }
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
  // A plain memset of memory that is not read again may be optimised away; OPENSSL_cleanse is not.
  if (data && size) OPENSSL_cleanse(data, size);
}

void wipe_secret(std::string& s) {
  // Overwriting comes before clear(), which would set the size that bounds the overwrite to 0.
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
  // Padding may be left out, but if present it must complete a group of four: "QQ==" passes (2 +
  // 2), "QQ=" is refused (2 + 1).
  if (padding > 0 && (text.size() + padding) % 4 != 0) return std::nullopt;
  // One left-over digit carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int d = base64_digit(c);
    if (d < 0) return std::nullopt;
    // For "QUI=" the digits are 16, 20, 8: after two, 1044 >> 4 gives 65 ("A"); after three, the
    // low byte of 66824 >> 2 is 66 ("B"), and the last 2 bits are dropped.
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
  // wipe() left the scratch string empty, so the second digest starts afresh.
  append_char_bytes(bytes, password);
  append_char_bytes(bytes, username);
  append_char_bytes(bytes, salts.salt2);
  d.h2 = sha512_hex(bytes);
  wipe(bytes);
  d.length = static_cast<uint8_t>(char_count(password) & 255);
  return d;
}

}  // namespace kiv
