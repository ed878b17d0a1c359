/*
 * Walks and builds UTF-8 text by code point. Length, offset and prefix all step through
 * utf8_next(), so they agree on what one character is even in malformed text, where each rejected
 * byte counts as one.
 */
#include "platform/utf8.h"

namespace plat {

// The caller must make sure that i is below s.size(), as s[i] is read unchecked.
char32_t utf8_next(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // The lead byte's top bits give the number of bytes that follow: 0xC3 >> 5 is 6, so one.
  int n = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (n < 0 || i + n >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload bits. For C3 A9 it is 0x1F, giving 3; the loop then
  // makes (3 << 6) | 0x29 = 0xE9.
  char32_t cp = c & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d >> 6) != 2) {
      // Moves past the lead byte only, so the byte that broke the sequence is decoded afresh.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  i += n + 1;
  return cp;
}

size_t utf8_length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) utf8_next(s, i), ++n;
  return n;
}

size_t utf8_offset(std::string_view s, size_t n) {
  size_t i = 0;
  while (n > 0 && i < s.size()) utf8_next(s, i), --n;
  return i;
}

std::string utf8_prefix(std::string_view s, size_t n) { return std::string(s.substr(0, utf8_offset(s, n))); }

// The size of cp chooses the form: 0x20AC is below 0x10000 and becomes E2 82 AC.
void utf8_append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string string_lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

}  // namespace plat
