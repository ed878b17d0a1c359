// Value tokens, the constants section and the styles section.
#include <array>
#include <cctype>
#include <string>

#include "layout/wle.h"

namespace wle {

namespace {

// Turns style and constant text into stored values. value_of reads one token, and the constants
// and styles readers both rely on it, so a token means the same in either section. The readers
// fill maps held in the engine's pools and pass around integer handles, with -1 for none. Errors
// unwind as Abort through the workers, and the wle_ parsing and lookup entry points catch it and
// return a fallback. Constants have to be read before the styles that name them, because a name is
// replaced by its value while parsing.
struct Keyword {
  std::string_view word;
  double value;
};
// Whole tokens are compared, so "crop" can't match "crop-center" whatever the order. The numbers
// for sin, ease and shake are the ones tween_update tests in tween_type.
constexpr std::array<Keyword, 14> kKeywords{{
    {"true", 1},
    {"false", 0},
    {"max", kSizeMax},
    {"min", kSizeMin},
    {"preferred", kSizePreferred},
    {"top", 0},
    {"bottom", 1},
    {"stretch", 0},
    {"crop-center", 1},
    {"crop", 2},
    {"scale", 3},
    {"sin", 1},
    {"ease", 2},
    {"shake", 3},
}};

constexpr std::array<int, 4> kBackgrounds{prop::background_1, prop::background_2, prop::background_3,
                                          prop::background_4};
constexpr std::array<int, 4> kMargins{prop::margin_left, prop::margin_right, prop::margin_top,
                                      prop::margin_bottom};
constexpr std::array<int, 4> kPaddings{prop::padding_left, prop::padding_right, prop::padding_top,
                                       prop::padding_bottom};

// A character that isn't a hex digit counts as 0 but still takes a place: "$1g" reads as 1 * 16 +
// 0 = 16.
double hex_digit(char c) {
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

bool is_blank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

}  // namespace

// The first character picks the kind of token: "$ff" gives 15 * 16 + 15 = 255, and "'ab'" gives
// the text ab. An empty token is the number 0.
Value Wle::value_of(std::string_view token, int cmap) {
  if (token.empty()) return 0.0;
  char first = token[0];
  if (first == '$') {
    double v = 0;  // Horner's rule: a long token overflows to infinity, never to NaN
    for (char c : token.substr(1)) v = v * 16 + hex_digit(c);
    return v;
  }
  if (first == '\'' || first == '"')
    return std::string(token.substr(1, token.size() >= 2 ? token.size() - 2 : 0));
  // The lookup keeps the '@', so map keys must carry it too. An unknown handle ends in the same
  // error as a missing name.
  if (first == '@') {
    if (cmap == -1) error("Cannot use constants here: " + std::string(token));
    const ConstantMap* m = constant_map(cmap);
    if (m) {
      if (auto it = m->find(std::string(token)); it != m->end()) return it->second;
    }
    error("Constant does not exist: " + std::string(token));
  }
  for (const Keyword& k : kKeywords)
    if (token == k.word) return k.value;
  return plat::parse_number(token);
}

Value Wle::wle_parse_value(std::string_view token, int constant_map) {
  try {
    return value_of(token, constant_map);
  } catch (const Abort&) {
    return 0;
  }
}

// References resolve against cmap while entries go into a new map, so an entry can't refer to
// another one from the same text. The caller owns the returned handle.
int Wle::read_constants(std::string_view text, int cmap) {
  int out = constant_maps_.add();
  try {
    enum { kName, kValue, kQuoted } place = kName;
    std::string name, value;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      // Inside quotes ':' and ';' are plain text, and so is the other kind of quote.
      if (place == kQuoted && c != quote) {
        value += c;
        continue;
      }
      // Spaces are not dropped here, so they become part of a name or value.
      if (c == '\n' || c == '\r' || c == '\t') continue;
      if (c == ':') {
        if (place != kName) error("KVWML: Unexpected token ':' near " + std::string(text.substr(i, 100)));
        place = kValue;
      } else if (c == ';') {
        Value v = value_of(value, cmap);
        constant_map(out)->emplace(name, std::move(v));  // the first entry of a name wins
        name.clear();
        value.clear();
        place = kName;
      } else if (c == '\'' || c == '"') {
        if (place == kName)
          error("KVWML: Unexpected token '" + std::string(1, c) + "' near " +
                std::string(text.substr(i, 100)));
        // Both quotes stay in the value, since value_of recognises a string by its opening quote.
        value += c;
        if (place == kValue) {
          quote = c;
          place = kQuoted;
        } else {
          place = kValue;
        }
      } else {
        (place == kName ? name : value) += c;
      }
    }
  } catch (...) {
    // The caller never learns the handle after a failure, so the half-filled map is freed here.
    constant_maps_.remove(out);
    throw;
  }
  return out;
}

int Wle::wle_parse_valuelist(std::string_view text, int constant_map) {
  try {
    return read_constants(text, constant_map);
  } catch (const Abort&) {
    // Pool handles start at 0, so -1 can't be mistaken for a map.
    return -1;
  }
}

void Wle::store_style_property(int style_map, const std::string& name, const std::string& token, int cmap) {
  StyleMap& m = *style_maps_.get(style_map);
  bool background = name == "background" || name == "background-1" || name == "background-2" ||
                    name == "background-3" || name == "background-4";
  // Setting a background makes it opaque unless the block already gave an alpha. A later explicit
  // alpha still replaces this 1.
  if (background && !m.count(prop::background_alpha)) m[prop::background_alpha] = 1;
  const std::array<int, 4>* four = name == "background" ? &kBackgrounds
                                   : name == "margin"   ? &kMargins
                                   : name == "padding"  ? &kPaddings
                                                        : nullptr;
  if (four) {
    Value v = value_of(token, cmap);
    for (int i : *four) m.emplace(i, v);  // a shorthand never replaces a value of the block
    return;
  }
  int i = property_index(name);
  if (i < 0 || i == prop::children) error("Unknown parameter: " + name);
  Value v = value_of(token, cmap);
  check_reference(-1, i, name, v);
  // Assignment lets the last single property win, even over a shorthand: "margin" followed by
  // "margin-left" keeps the latter for the left side.
  m[i] = std::move(v);
}

// "menu:{margin:4;item:{padding:2;}}" yields two maps, "menu" and "menu.item". The stack holds the
// enclosing block's map and name, restored at each '}'.
void Wle::read_styles(std::string_view text, int dictionary, int cmap) {
  std::string s;
  for (char c : text)
    if (!is_blank(c)) s += c;
  const size_t n = s.size();
  struct Open {
    int map;
    std::string name;
  };
  std::vector<Open> stack;
  std::vector<int> orphans;  // maps of repeated block names: in no dictionary
  int current = -1;
  std::string block;
  size_t p = 0;
  try {
    while (p < n) {
      // An entry without a colon has an empty name; its text is the value.
      const size_t colon = s.find(':', p);
      const size_t after = colon == std::string::npos ? p : colon + 1;
      std::string entry = colon == std::string::npos ? std::string() : s.substr(p, colon - p);
      if (after < n && s[after] == '{') {
        stack.push_back({current, block});
        block = current == -1 ? entry : block + "." + entry;
        current = style_maps_.add();
        StyleDictionary* d = style_dictionary(dictionary);
        // The first block of a name wins. A repeated one is still parsed, so its errors are
        // reported, and blocks nested in it are kept if their dotted names are new.
        if (d && d->emplace(block, current).second) {
        } else {
          orphans.push_back(current);
        }
        p = after + 1;
      } else {
        // Properties need an open block; -1 means the parser is at the top level.
        if (current == -1)
          error("Error while parsing styles: property '" + entry + "' out of bounds: '" + std::string(text) +
                "'");
        size_t semi = s.find(';', after);
        if (semi == std::string::npos)
          error("Error while parsing styles: missing ';' after property '" + entry + "'");
        store_style_property(current, entry, s.substr(after, semi - after), cmap);
        p = semi + 1;
      }
      // A loop, because several blocks may close in a row and an empty block closes right after
      // its '{'.
      while (p < n && s[p] == '}') {
        if (stack.empty())
          error("Error while parsing styles: too many } at pos " + std::to_string(p + 1) + " in code " + s);
        current = stack.back().map;
        block = std::move(stack.back().name);
        stack.pop_back();
        ++p;
      }
    }
  } catch (...) {
    // Maps already entered in the dictionary stay there after an error and are freed with it.
    for (int m : orphans) style_maps_.remove(m);
    throw;
  }
  for (int m : orphans) style_maps_.remove(m);
}

void Wle::wle_parse_styles(std::string_view text, int dictionary, int constant_map) {
  try {
    read_styles(text, dictionary, constant_map);
  } catch (const Abort&) {
  }
}

int Wle::style_of(int dictionary, std::string_view name) {
  if (const StyleDictionary* d = style_dictionary(dictionary)) {
    if (auto it = d->find(std::string(name)); it != d->end()) return it->second;
  }
  error("Undefined style name '" + std::string(name) + "'");
}

int Wle::wle_find_style(int dictionary, std::string_view name) {
  try {
    return style_of(dictionary, name);
  } catch (const Abort&) {
    return -1;
  }
}

// Replaces an existing constant, unlike the constants section, where the first entry wins. The
// global map must already exist.
void Wle::wle_set_constant(const Value& name, const Value& value) {
  std::string key = "@";
  key += name.text();
  (*constant_map(global_constants_))[key] = value;
}

int Wle::wle_get_styledata(int root) const {
  auto it = style_registry_.find(root);
  return it == style_registry_.end() ? -1 : it->second;
}

int Wle::wle_get_constantdata(int root) const {
  auto it = constant_registry_.find(root);
  return it == constant_registry_.end() ? -1 : it->second;
}

// The dictionary holds only handles, so its maps are removed first, while they can still be
// listed.
void Wle::delete_style_dictionary(int h) {
  if (const StyleDictionary* d = style_dictionary(h))
    for (const auto& [name, map] : *d) style_maps_.remove(map);
  dictionaries_.remove(h);
}

// Always returns a fresh handle that the caller owns; an unknown source gives an empty map.
int Wle::copy_style_map(int h) {
  const StyleMap* m = style_map(h);
  return style_maps_.add(m ? *m : StyleMap{});
}

// Properties absent from the map keep their values, and an unknown map changes nothing. The
// element must be a valid row, as it isn't checked here.
void Wle::apply_style(int element, int map) {
  if (const StyleMap* m = style_map(map))
    for (const auto& [index, value] : *m) rows_[element].v[index] = value;
}

}  // namespace wle
