/*
 * Converts between the two kinds a Value can hold. Numbers become text through number_text();
 * texts become numbers through one trim and one grammar check, which parse_number() and
 * spells_number() share. A 0 from parse_number() can therefore be a real zero or a refused text,
 * and spells_number() tells the two apart.
 */
#include "platform/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace plat {

std::string Value::text() const {
  if (is_text()) return raw_text();
  return number_text(raw_number());
}

std::string number_text(double n) {
  if (std::isnan(n)) return "NaN";
  if (std::isinf(n)) return n > 0 ? "inf" : "-inf";
  // Wide enough for the largest double, which "%.0f" writes with 309 digits.
  char buf[400];
  if (n == std::floor(n)) {
    if (n == 0) return "0";  // also for -0
    std::snprintf(buf, sizeof buf, "%.0f", n);
  } else {
    std::snprintf(buf, sizeof buf, "%.2f", n);
    // A small negative such as -0.001 rounds to "-0.00" and loses its sign here.
    if (std::string_view(buf) == "-0.00") return "0.00";
  }
  return buf;
}

static std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Accepts [sign] digits [. digits] [e [sign] digits]; no hex, no inf/nan words.
static bool parse_plain(std::string_view s, double& out) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Counts digits on both sides of the point, so "5." and ".5" pass but "." does not.
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t ed = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++ed;
    // Without a digit after the e, i stays on it and the end check refuses the text: "1e5" passes,
    // "1e" does not.
    if (ed > 0) i = j;
  }
  if (i != s.size()) return false;
  out = std::strtod(std::string(s).c_str(), nullptr);
  return true;
}

double parse_number(std::string_view s) {
  double out = 0;
  return parse_plain(trim(s), out) ? out : 0.0;
}

bool spells_number(std::string_view s) {
  double out = 0;
  return parse_plain(trim(s), out);
}

}  // namespace plat
