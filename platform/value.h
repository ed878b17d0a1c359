#pragma once
// A dynamic value: a number (double) or a text. The truth and text-form rules
// of the whole system live here and nowhere else.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace plat {

class Value {
 public:
  Value() : v_(0.0) {}
  Value(double n) : v_(n) {}
  Value(int n) : v_(static_cast<double>(n)) {}
  Value(long n) : v_(static_cast<double>(n)) {}
  Value(long long n) : v_(static_cast<double>(n)) {}
  Value(unsigned n) : v_(static_cast<double>(n)) {}
  Value(unsigned long n) : v_(static_cast<double>(n)) {}
  Value(unsigned long long n) : v_(static_cast<double>(n)) {}
  Value(bool b) : v_(b ? 1.0 : 0.0) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}

  bool is_number() const { return v_.index() == 0; }
  bool is_text() const { return v_.index() == 1; }

  // The number itself; a text gives its parsed number (see parse_number).
  double number() const;
  // The text itself; a number gives its text form (see number_text).
  std::string text() const;
  // Raw access without conversion; only valid for the matching kind.
  double raw_number() const { return std::get<0>(v_); }
  const std::string& raw_text() const { return std::get<1>(v_); }

  // A number is true when it is greater than 0.5; a text by its parsed number.
  bool truth() const { return number() > 0.5; }

  bool operator==(const Value& o) const { return v_ == o.v_; }

 private:
  std::variant<double, std::string> v_;
};

// Text form of a number: a whole number without decimals, any other with two.
std::string number_text(double n);
// A number as an int (truncated toward zero), or `fallback` when it is not
// finite or lies outside the int range: numbers from peers and callers are
// never converted with undefined behaviour.
inline int to_int(double n, int fallback = -1) {
  return n > -2147483649.0 && n < 2147483648.0 ? static_cast<int>(n) : fallback;
}
// Truth of a number.
inline bool truth(double n) { return n > 0.5; }
// The platform's number parsing of a text: leading and trailing blanks are
// ignored; a text that does not spell a number gives 0, never an error.
double parse_number(std::string_view s);
// Whether a text spells a number completely (after trimming blanks).
bool spells_number(std::string_view s);

// Inline: every smoothing step and mirror reads numbers.
inline double Value::number() const { return is_number() ? raw_number() : parse_number(raw_text()); }

}  // namespace plat
