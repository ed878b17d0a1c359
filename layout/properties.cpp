/*
 * Maps the fixed property indices to their names and default values and back. One constant table,
 * in the order of the enum in prop, feeds everything: its position is the index, so a row added or
 * moved here must be added or moved there as well. Lookup by name goes through a hash index built
 * from the table on first use, while lookup by index reads the table directly. Defaults that
 * depend on the creation type are decided in code before the table is consulted.
 */
#include "layout/properties.h"

#include <string>
#include <unordered_map>

namespace wle {

namespace {

// When is_text is set, number is ignored and property_default returns an empty string.
struct Entry {
  std::string_view name;
  double number;         // the default, unless it is a text
  bool is_text = false;  // the default is the empty text
};

// Names and defaults in index order. `children` and the kTypedDefaults
// depend on the creation type (property_default).
constexpr std::array<Entry, kPropertyCount> kTable{{
    {"children", -1},
    {"x1", 0},
    {"y1", 0},
    {"x2", 0},
    {"y2", 0},
    {"margin-left", 0},
    {"margin-right", 0},
    {"margin-top", 0},
    {"margin-bottom", 0},
    {"x-offset", 0},
    {"y-offset", 0},
    {"content-w", 0},
    {"content-h", 0},
    {"width", kSizeMin},
    {"height", kSizeMin},
    {"name", 0, true},
    {"UNUSED11", 0},
    {"UNUSED12", 0},
    {"vertical-float", 0},
    {"horizontal-float", 0},
    {"background-1", 16777215},
    {"background-2", 16777215},
    {"background-3", 16777215},
    {"background-4", 16777215},
    {"background-alpha", -1},
    {"border-size", 0},
    {"border-color", 0},
    {"drop-shadow", 0},
    {"drop-shadow-intensity", 0.03},
    {"drop-shadow-color", 0},
    {"drop-shadow-spread", 9},
    {"alpha", 1},
    {"overlapping", 0},
    {"color", 0},
    {"element-type", 0},
    {"tween-affects-position", 0},
    {"tween", 0},
    {"tween_from", -1},
    {"tween_to", -1},
    {"tween_proc", 0},
    {"content-min-w", 0},
    {"content-min-h", 0},
    {"tween-speed", 0.5},
    {"on-hover", -1},
    {"on-unhover", -1},
    {"on-open", -1},
    {"on-close", -1},
    {"on-special", -1},
    {"on-unspecial", -1},
    {"on-extrawindow", -1},
    {"on-unextrawindow", -1},
    {"on-error", -1},
    {"last-perform", -1},
    {"tag-name", 0, true},
    {"UNUSED3", 0},
    {"preferred-width", 100},
    {"preferred-height", 100},
    {"min-width", 10},
    {"min-height", 10},
    {"mouse-hover", 0},
    {"animation", 0},
    {"text-wrapping", 0},
    {"text", 0, true},
    {"font", -1},
    {"padding-left", 0},
    {"padding-right", 0},
    {"padding-top", 0},
    {"padding-bottom", 0},
    {"UNUSED6", 0},
    {"on-unerror", -1},
    {"arrow-size", 10},
    {"arrow-length", 10},
    {"center", 0},
    {"disable-events", 0},
    {"select1", 1},
    {"select2", 1},
    {"select-color", 16711680},
    {"allow-spaces", 0},
    {"password", 0},
    {"length-limit", 64},
    {"rp-left", 0},
    {"rp-right", 0},
    {"rp-backspace", 0},
    {"rp-delete", 0},
    {"rp-speed", 20},
    {"rp-speed2", 3},
    {"rp-left-count", 0},
    {"rp-right-count", 0},
    {"rp-backspace-count", 0},
    {"rp-delete-count", 0},
    {"tip-text", 0, true},
    {"tip-color", 12632256},
    {"next-tab", -1},
    {"next-enter", -1},
    {"surface", -1},
    {"scroll", 0},
    {"momentum", 0},
    {"drag-scroll", 0},
    {"drag-canvas", 0},
    {"drag-y", 0},
    {"content-changed", 1},
    {"scrollbar-height", 1},
    {"tween-type", 1},
    {"render-min-width", 0},
    {"render-max-width", 65536},
    {"render-min-height", 0},
    {"render-max-height", 65535},
    {"child-cache", -1},
    {"background-sprite", -1},
    {"background-sprite-fill", 0},
}};

// emplace keeps the first of two equal names, so a repeated name would leave the later index out
// of reach by name.
std::unordered_map<std::string, int> build_index() {
  std::unordered_map<std::string, int> m;
  for (int i = 0; i < kPropertyCount; ++i) m.emplace(std::string(kTable[i].name), i);
  return m;
}

}  // namespace

// An index outside the table gives an empty view. Other views point at string literals and stay
// valid for the whole run.
std::string_view property_name(int index) {
  return index >= 0 && index < kPropertyCount ? kTable[index].name : std::string_view{};
}

// Spelling must match the table, not the enum: "margin-left" gives 5, but "margin_left" gives -1.
int property_index(std::string_view name) {
  static const std::unordered_map<std::string, int> index = build_index();  // constant table
  auto it = index.find(std::string(name));
  return it == index.end() ? -1 : it->second;
}

// A property added here also needs its own branch in Wle::check_reference, whose last branch takes
// whatever is left for a state style map.
bool is_handle_property(int index) {
  if (index == prop::children || index == prop::child_cache || index == prop::surface) return true;
  for (int s : kStateSlots)
    if (s == index) return true;
  return false;
}

// The index must lie within 0 to kPropertyCount - 1, as the table access is unchecked. A
// multielement gets width -11 and a label -10. Wle::wle_create asks again only for kTypedDefaults,
// so a new case that depends on the type must be listed there too.
plat::Value property_default(int index, int creation_type) {
  switch (index) {
    case prop::element_type:
      return creation_type;
    case prop::width:
    case prop::height:
      return creation_type == type::multielement || creation_type == type::container ||
                     creation_type == type::canvas
                 ? kSizeMax
                 : kSizeMin;
    default:
      break;
  }
  const Entry& e = kTable[index];
  if (e.is_text) return std::string();
  return e.number;
}

}  // namespace wle
