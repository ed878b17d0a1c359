#pragma once
// Small UTF-8 helpers: texts are UTF-8 everywhere; "characters" are code points.
#include <string>
#include <string_view>

namespace plat {

// Decodes the code point at s[i] and advances i; a malformed byte gives U+FFFD.
char32_t utf8_next(std::string_view s, size_t& i);
size_t utf8_length(std::string_view s);
// The first n characters (code points) of s.
std::string utf8_prefix(std::string_view s, size_t n);
// Byte offset of character index n (clamped to the end).
size_t utf8_offset(std::string_view s, size_t n);
void utf8_append(std::string& out, char32_t cp);
// The engine's lower case of a text: A-Z become a-z, every other byte stays.
std::string string_lower(std::string_view s);

}  // namespace plat
