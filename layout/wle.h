#pragma once
// The window layout engine: one object holds the whole engine state (the
// element store, the maps of constants and styles, the cache rows, the window
// fonts) and offers the engine's scripts as methods with their own names.
//
// References between records are plain numbers, -1 meaning none: a child
// list, a StateSlot's StyleMap, a StyleDictionary, a ConstantMap and a cache
// row are each a handle into a pool of this object. Handles are never handed
// out twice, so a stale handle finds nothing instead of someone else's data.
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "layout/properties.h"
#include "layout/ui.h"
#include "platform/engine.h"
#include "platform/value.h"

namespace wle {

using plat::Value;

using ChildList = std::vector<int>;
using StyleMap = std::map<int, Value>;                         // property index -> value already read
using StyleDictionary = std::unordered_map<std::string, int>;  // dotted name -> StyleMap handle
using ConstantMap = std::unordered_map<std::string, Value>;

// A pool of records addressed by handles that are never reused.
template <class T>
class Pool {
 public:
  int add(T item = {}) {
    items_.emplace(next_, std::move(item));
    return next_++;
  }
  T* get(int h) {
    auto it = items_.find(h);
    return it == items_.end() ? nullptr : &it->second;
  }
  const T* get(int h) const {
    auto it = items_.find(h);
    return it == items_.end() ? nullptr : &it->second;
  }
  void remove(int h) { items_.erase(h); }
  size_t size() const { return items_.size(); }
  void clear() {
    items_.clear();
    next_ = 0;
  }

 private:
  std::unordered_map<int, T> items_;
  int next_ = 0;
};

// The flat pre-order list of a subtree. Positions are 0-based here: ids[0] is
// the element itself, skip[p] the position just after the subtree at p, and
// ids.size() the end.
struct CacheRow {
  std::vector<int> ids;
  std::vector<int> skip;

  // Visits the ids in order; when visit(id) returns false, the rest of that
  // element's subtree is passed over.
  template <class Visit>
  void walk(Visit visit) const {
    const size_t n = ids.size();
    for (size_t p = 0; p < n;) p = visit(ids[p]) ? p + 1 : static_cast<size_t>(skip[p]);
  }
};

// The three window fonts behind the font codes -2, -3 and -4.
struct WindowFonts {
  int title = -1, text = -1, small = -1;
};

// Width and height of a scroll box's off-screen surface (0 by 0: none).
struct SurfaceSize {
  int w = 0, h = 0;
};

// The host name of the service's web site, named in "@txt_tos".
inline constexpr std::string_view kDefaultSiteHost = "www.kivelo.net";

class Wle {
 public:
  explicit Wle(plat::Engine& engine, std::string site_host = std::string(kDefaultSiteHost));
  Wle(const Wle&) = delete;
  Wle& operator=(const Wle&) = delete;

  plat::Engine& engine() { return engine_; }

  // Starts (or restarts) the engine with an empty store and the built-in constants.
  void wle_init();

  // ---- Element store --------------------------------------------------------
  int wle_create(int type);
  void wle_copy(int target, int source);
  int wle_add(int parent, int child);
  int wle_find(int element, std::string_view name) const;
  Value wle_get(int element, std::string_view property);
  void wle_set(int element, std::string_view property, const Value& v);
  int wle_hashname(std::string_view property) const;
  void wle_destroy(int element, bool keep);
  void wle_destroy_internal(int element);

  // By index, for the engine's own walks. The element must be a row of the store.
  const Value& get(int e, int p) const { return rows_[e].v[p]; }
  double num(int e, int p) const {
    const Value& v = rows_[e].v[p];
    return v.is_number() ? v.raw_number() : v.number();  // the walks read numbers: keep that inline
  }
  // A property that holds an id, handle, type or code, as an int: a value
  // that is not finite or lies beyond the int range reads as -1 (none).
  int int_of(int e, int p) const { return plat::to_int(num(e, p)); }
  void set(int e, int p, Value v) { rows_[e].v[p] = std::move(v); }
  bool live(int e) const { return e >= 0 && e < static_cast<int>(rows_.size()) && rows_[e].live; }
  // The child list of an element, or null when it has none.
  ChildList* children(int e);
  const ChildList* children(int e) const;
  ChildList* child_list(int handle) { return lists_.get(handle); }
  int row_count() const { return static_cast<int>(rows_.size()); }
  const std::vector<int>& free_ids() const { return free_; }

  // ---- Values, constants and styles ----------------------------------------
  Value wle_parse_value(std::string_view token, int constant_map);
  int wle_parse_valuelist(std::string_view text, int constant_map);
  void wle_parse_styles(std::string_view text, int dictionary, int constant_map);
  int wle_find_style(int dictionary, std::string_view name);
  void wle_set_constant(const Value& name, const Value& value);
  int wle_get_styledata(int root) const;
  int wle_get_constantdata(int root) const;

  int global_constants() const { return global_constants_; }
  int new_constant_map() { return constant_maps_.add(); }
  ConstantMap* constant_map(int h) { return constant_maps_.get(h); }
  void delete_constant_map(int h) { constant_maps_.remove(h); }
  int new_style_dictionary() { return dictionaries_.add(); }
  StyleDictionary* style_dictionary(int h) { return dictionaries_.get(h); }
  void delete_style_dictionary(int h);  // with every StyleMap in it
  int new_style_map() { return style_maps_.add(); }
  StyleMap* style_map(int h) { return style_maps_.get(h); }
  const StyleMap* style_map(int h) const { return style_maps_.get(h); }
  int copy_style_map(int h);
  void delete_style_map(int h) { style_maps_.remove(h); }
  // Writes every entry of a StyleMap into an element.
  void apply_style(int element, int style_map);

  // ---- Markup and windows ---------------------------------------------------
  int wle_load(std::string_view document);
  int wle_parse_layout(std::string_view markup, int dictionary, int constant_map, int parent);
  void wle_replace_children(int root, int parent, std::string_view fragment);

  WindowFonts& window_fonts() { return fonts_; }
  bool font_loading_allowed() const { return font_loading_; }
  // The font a `font` value measures and draws with (window fonts resolved).
  int resolve_font(double font) const;
  void select_font(double font) { engine_.draw().set_font(resolve_font(font)); }

  // ---- Sizing, placement and the subtree cache -----------------------------
  void wle_position(int root, double x1, double y1, double x2, double y2);
  void wle_set_renderwh(int e, double w, double h, double content_w, double content_h);
  int wle_element_position(int c, double bx1, double by1, double bx2, double by2, double w, double h,
                           int pass);
  int wle_build_cache(int e);
  void wle_invalidate_cache(int e);
  int wle_grab_element(int list, int index, int pass);
  // The element's cache row, built when it has none.
  const CacheRow& cache(int e);
  size_t cache_rows() const { return caches_.size(); }
  // The surface a scroll box shows its content through: as wide as the content
  // column and no higher than the visible box, whatever the content's height
  // (a child of height max makes that 65535). So the surface holds the visible
  // part of the content only: a repaint draws the children shifted up by
  // `scroll`, and the box shows the surface from its top.
  SurfaceSize scroll_surface_size(int e) const;

  // ---- State styles and tweens ---------------------------------------------
  int wle_tween(int e);
  void wle_perform(int e, int slot, bool recursive);
  void wle_show(int root);
  void wle_close(int root);
  const EaseTable& ease_table() const { return ease_; }
  double tween_factor() const { return tween_factor_; }

  // ---- Input step and UI events --------------------------------------------
  void wle_tick(int root, double x1, double y1, double x2, double y2);
  // The same tick with the mouse taken to be at (mx, my).
  void wle_tick(int root, double x1, double y1, double x2, double y2, double mx, double my);
  int wle_step(int root, double mx, double my);
  void wle_focus(int e);
  void wle_textbox_select_all(int e);
  void wle_register_event(int e, std::string_view name);
  void wle_register_handler(int script) { input_.filter = script; }
  bool wle_event_empty() const { return events_.empty(); }
  int wle_event_element() const { return events_.empty() ? -1 : events_.front().element; }
  std::string wle_event_name() const { return events_.empty() ? std::string() : events_.front().name; }
  void wle_event_dequeue() {
    if (!events_.empty()) events_.pop_front();
  }
  const UiEventQueue& ui_events() const { return events_; }
  InputState& input_state() { return input_; }
  // Forgets the focus and the queued events of an element that is destroyed.
  void drop_ui_state(int e);

  // ---- Drawing -------------------------------------------------------------
  void wle_draw(int root, double alpha, bool cull);

 private:
  friend class MarkupParser;
  // Every error of documents, style sheets and property names goes through
  // here: the fatal message, and when its handler returns, the operation stops
  // (Abort is caught by the script that was called).
  [[noreturn]] void error(const std::string& message);
  struct Row {
    std::array<Value, kPropertyCount> v;
    bool live = false;
  };
  struct Abort {};  // unwinds an operation after its error was reported

  // The workers behind the scripts; they throw Abort after an error, and the
  // scripts catch it at the edge.
  int writable_index(std::string_view property);
  // A write by name of a property that holds a reference: -1 or a live record
  // of its kind, and never a child list that would put the element below itself.
  void check_reference(int element, int index, std::string_view property, const Value& v);
  bool list_reaches(int list, int e) const;
  Value value_of(std::string_view token, int cmap);
  int read_constants(std::string_view text, int cmap);
  void read_styles(std::string_view text, int dictionary, int cmap);
  void store_style_property(int style_map, const std::string& name, const std::string& token, int cmap);
  int style_of(int dictionary, std::string_view name);
  int load(std::string_view document);
  int parse_markup(std::string_view markup, int dictionary, int cmap, int parent);
  void make_window_fonts();
  void destroy_one(int e);
  void measure(int e);
  void place_children(int c, int pass);
  int placed_for_pass(int child, int pass) const;

  plat::Engine& engine_;
  std::string site_host_;

  std::array<Value, kPropertyCount> defaults_;  // of creation type 0 (kTypedDefaults differ by type)
  std::vector<Row> rows_;                       // the ElementStore; row n is ElementId n
  std::vector<int> free_;                       // the free-id stack, top at the back
  Pool<ChildList> lists_;

  int global_constants_ = -1;
  Pool<ConstantMap> constant_maps_;
  Pool<StyleDictionary> dictionaries_;
  Pool<StyleMap> style_maps_;
  std::unordered_map<int, int> style_registry_;     // window root -> StyleDictionary
  std::unordered_map<int, int> constant_registry_;  // window root -> ConstantMap

  WindowFonts fonts_;
  bool font_loading_ = true;

  std::unordered_map<int, CacheRow> caches_;  // row number -> row; numbers only grow
  int cache_counter_ = 0;

  // Input, events and tweens (tween.cpp, input.cpp, events.cpp, draw.cpp).
  struct Clip {  // the region a walk treats as on screen
    double x1, y1, x2, y2;
  };
  void reset_ui();
  void tween_update(int e, bool& need);
  void end_tween(int e);
  int step_walk(int root, double mx, double my, const Clip& clip, bool mouse_ok, bool window_root);
  void step_textbox(int e, double mx, double my, bool inside);
  void step_scrollbox(int e, double mx, double my, bool inside, bool mouse_ok, double alpha_before);
  void draw_walk(int root, bool cull, double dy);
  void draw_own(int e, double x1, double y1, double x2, double y2, double a);
  void draw_type(int e, int t, double x1, double y1, double x2, double y2, double a);
  EaseTable ease_{};
  double tween_factor_ = 1;
  InputState input_;
  UiEventQueue events_;
};

}  // namespace wle
