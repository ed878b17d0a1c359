// The element store: rows, ids, trees, and properties by name.
#include <cmath>
#include <unordered_set>
#include <utility>

#include "layout/constants.h"
#include "layout/wle.h"

namespace wle {

// Type 0 stands in for the creation type here; wle_create replaces the defaults that depend on it.
// Index 0 is skipped because the child list is made per element.
Wle::Wle(plat::Engine& engine, std::string site_host) : engine_(engine), site_host_(std::move(site_host)) {
  for (int p = 1; p < kPropertyCount; ++p) defaults_[p] = property_default(p, 0);
  wle_init();
}

// Empties the store and starts numbering again, so ids and handles kept from before must not be
// used afterwards.
void Wle::wle_init() {
  rows_.clear();
  free_.clear();
  lists_.clear();
  constant_maps_.clear();
  dictionaries_.clear();
  style_maps_.clear();
  style_registry_.clear();
  constant_registry_.clear();
  // Must follow the clearing of constant_maps_, which would otherwise remove this map again.
  global_constants_ = constant_maps_.add(builtin_constants(site_host_));
  fonts_ = {};
  font_loading_ = true;
  caches_.clear();
  cache_counter_ = 0;
  reset_ui();
}

// Does not return: Abort unwinds to the nearest handler, such as those in wle_get and wle_set.
void Wle::error(const std::string& message) {
  engine_.log().fatal(message);
  throw Abort{};
}

int Wle::wle_create(int type) {
  int id;
  // The id freed last is reused first: after 4 and then 7 are freed, the next element is 7. An old
  // id may therefore name a new element.
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<int>(rows_.size());
    rows_.emplace_back();
  }
  Row& r = rows_[id];
  // Copied from the row of defaults built once; a load creates hundreds of elements.
  for (int p = 1; p < kPropertyCount; ++p) r.v[p] = defaults_[p];
  for (int p : kTypedDefaults) r.v[p] = property_default(p, type);
  // A tween state copy gets no list, so wle_add to it does nothing.
  r.v[prop::children] = type == type::copy ? -1 : lists_.add();
  r.live = true;
  return id;
}

// The loop starts at 1, so the target keeps its own child list. Other handles are copied as plain
// numbers, and both rows then name the same style maps.
void Wle::wle_copy(int target, int source) {
  if (target < 0 || source < 0 || target >= row_count() || source >= row_count()) return;
  for (int p = 1; p < kPropertyCount; ++p) {
    // The range test relies on the enum order: whatever stands between select1 and next_enter is
    // left untouched in the target.
    if (p == prop::mouse_hover || (p >= prop::select1 && p <= prop::next_enter)) continue;
    rows_[target].v[p] = rows_[source].v[p];
  }
}

// The result is 0 whether or not the child was added. Duplicates and loops are not looked for, and
// a cached subtree row is not refreshed, so both are up to the caller.
int Wle::wle_add(int parent, int child) {
  if (parent == -1 || child == -1) return 0;
  if (ChildList* kids = children(parent)) kids->push_back(child);
  return 0;
}

ChildList* Wle::children(int e) {
  if (e < 0 || e >= row_count()) return nullptr;
  return lists_.get(int_of(e, prop::children));
}

const ChildList* Wle::children(int e) const {
  if (e < 0 || e >= row_count()) return nullptr;
  return lists_.get(int_of(e, prop::children));
}

// Returns the first match in pre-order, the element itself included, or -1. Children are pushed in
// reverse so that the first one is popped first. A name stored as a number never matches.
int Wle::wle_find(int element, std::string_view name) const {
  if (element < 0 || element >= row_count()) return -1;
  std::vector<int> stack{element};  // pre-order without recursion
  while (!stack.empty()) {
    int e = stack.back();
    stack.pop_back();
    if (e < 0 || e >= row_count()) continue;
    const Value& n = rows_[e].v[prop::name];
    if (n.is_text() && n.raw_text() == name) return e;
    if (const ChildList* kids = children(e))
      for (auto it = kids->rbegin(); it != kids->rend(); ++it) stack.push_back(*it);
  }
  return -1;
}

// An unknown name gives 0, which is also the index of children.
int Wle::wle_hashname(std::string_view property) const {
  int i = property_index(property);
  return i < 0 ? 0 : i;
}

// The name is checked first, so an unknown one is logged even for a bad element. Both cases return
// 0 and let no Abort out.
Value Wle::wle_get(int element, std::string_view property) {
  int i = property_index(property);
  if (i < 0) {
    try {
      error("Trying to access element " + std::string(property));
    } catch (const Abort&) {
      return 0;
    }
  }
  if (element < 0 || element >= row_count()) return 0;
  return rows_[element].v[i];
}

int Wle::writable_index(std::string_view property) {
  int i = property_index(property);
  if (i < 0) error("Trying to access element " + std::string(property));
  return i;
}

namespace {
// A whole number in the int range, or -2 (names nothing) for any other value.
int handle_of(const Value& v) {
  if (!v.is_number()) return -2;
  const double d = v.raw_number();
  // 7 gives 7 and -1 passes as "no reference", while 2.5, NaN and 3000000000 give -2. The range is
  // tested before the cast, which would be undefined outside it.
  return d >= -1 && d <= 2147483647.0 && d == std::floor(d) ? static_cast<int>(d) : -2;
}
}  // namespace

// Whether the elements of a child list, or their descendants, include e.
bool Wle::list_reaches(int list, int e) const {
  std::vector<int> todo{list};
  // Each list is walked once, so the search ends even if lists refer to one another in a loop.
  std::unordered_set<int> seen_lists{list};
  while (!todo.empty()) {
    const ChildList* kids = lists_.get(todo.back());
    todo.pop_back();
    if (!kids) continue;
    for (int c : *kids) {
      if (c == e) return true;
      if (c < 0 || c >= row_count()) continue;
      const int sub = int_of(c, prop::children);
      if (seen_lists.insert(sub).second) todo.push_back(sub);
    }
  }
  return false;
}

// Throws through error unless the value is -1 or a live record of the right kind. It must run
// before the value is stored.
void Wle::check_reference(int element, int index, std::string_view property, const Value& v) {
  if (!is_handle_property(index)) return;
  const int h = handle_of(v);
  if (h == -1) return;
  const char* kind = "state style";
  bool live_one = false;
  if (index == prop::children) {
    kind = "child list";
    live_one = h >= 0 && lists_.get(h);
    // Setting an element's present list again changes nothing, so the holder and loop checks are
    // passed over.
    if (live_one && live(element) && h != int_of(element, prop::children)) {
      // One holder per list, and no element below itself: a shared list, or a
      // loop, would make every walk of the tree repeat itself without end.
      const std::string refused = "Property children of element " + std::to_string(element) +
                                  " cannot take child list " + std::to_string(h);
      for (int r = 0; r < row_count(); ++r)
        if (rows_[r].live && int_of(r, prop::children) == h)
          error(refused + ": element " + std::to_string(r) + " holds it");
      if (list_reaches(h, element)) error(refused + ": the element is in it or below it");
    }
  } else if (index == prop::child_cache) {
    kind = "subtree cache row";
    live_one = h >= 0 && caches_.count(h);
  } else if (index == prop::surface) {
    kind = "surface";
    live_one = h >= 0 && engine_.draw().surface_exists(h);
  } else {
    live_one = h >= 0 && style_maps_.get(h);
  }
  if (!live_one)
    error("Property " + std::string(property) + " takes -1 or a live " + kind + ", not " + v.text());
}

// A refused write is logged and leaves the old value in place, because the throw comes before the
// assignment. An element out of range is ignored without a message.
void Wle::wle_set(int element, std::string_view property, const Value& v) {
  try {
    int i = writable_index(property);
    check_reference(element, i, property, v);
    if (element >= 0 && element < row_count()) rows_[element].v[i] = v;
  } catch (const Abort&) {
  }
}

void Wle::wle_destroy_internal(int element) {
  if (!live(element)) return;  // an id goes on the free stack once
  rows_[element].live = false;
  free_.push_back(element);
}

// Releases what one element owns, but not its children: only their list goes, so wle_destroy has
// to deal with them first.
void Wle::destroy_one(int e) {
  lists_.remove(int_of(e, prop::children));
  // The tween copies share this element's list and maps; only their ids go back.
  int from = int_of(e, prop::tween_from);
  int to = int_of(e, prop::tween_to);
  for (int s : kStateSlots) style_maps_.remove(int_of(e, s));
  caches_.erase(int_of(e, prop::child_cache));
  int surface = int_of(e, prop::surface);
  if (surface != -1 && engine_.draw().surface_exists(surface)) engine_.draw().surface_free(surface);
  wle_destroy_internal(from);
  wle_destroy_internal(to);
  wle_destroy_internal(e);
  drop_ui_state(e);
  if (auto it = constant_registry_.find(e); it != constant_registry_.end()) {
    constant_maps_.remove(it->second);
    constant_registry_.erase(it);
  }
  if (auto it = style_registry_.find(e); it != style_registry_.end()) {
    delete_style_dictionary(it->second);
    style_registry_.erase(it);
  }
}

// With keep set, the descendants go and the element stays with an empty list. The list of the
// element's own parent is not touched in either case.
void Wle::wle_destroy(int element, bool keep) {
  if (!live(element)) return;
  // Children before their parent, in list order, without recursion.
  struct Frame {
    int id;
    size_t next;
  };
  std::vector<Frame> stack{{element, 0}};
  for (;;) {
    Frame& f = stack.back();
    const ChildList* kids = children(f.id);
    if (kids && f.next < kids->size()) {
      int c = (*kids)[f.next++];
      if (live(c)) stack.push_back({c, 0});
      continue;
    }
    // The starting element stays on the stack, as keep decides its fate after the loop.
    if (stack.size() == 1) break;
    int id = f.id;
    stack.pop_back();
    if (live(id)) destroy_one(id);
  }
  if (!keep) {
    destroy_one(element);
  } else if (ChildList* kids = children(element)) {
    // The ids in this list are free by now, and wle_create may hand them to unrelated elements.
    kids->clear();
  }
}

}  // namespace wle
