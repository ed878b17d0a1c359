/*
 * Checks the element store: defaults by type, properties by name and by index, child lists,
 * lookup, copying and release. wle_hashname turns a name into an index; wle_get and wle_set take
 * names and report unknown names or unusable references as fatal messages, which fatal_of returns
 * as text, empty when there was none. w.get and w.set take the index directly, and tests use them
 * to plant values and read them back. Elements are plain ids that go to a free list when destroyed
 * and are handed out again, so several tests compare that list and its order.
 */
#include <gtest/gtest.h>

#include "layout_fixture.h"

using namespace wle;
using plat::Value;

using StoreTest = LayoutTest;

TEST_F(StoreTest, DefaultsByNameFollowTheTable) {
  struct Case {
    int type;
    const char* name;
    Value value;
  };
  // The creation type decides some of these: width is -10 for a copy or scroll box but -11 for a
  // canvas or row, and only a copy is listed with children at -1. The two render maxima differ by
  // one, 65536 for width and 65535 for height, so neither can stand in for the other.
  const Case cases[] = {
      {type::copy, "children", -1},
      {type::copy, "width", -10},
      {type::copy, "height", -10},
      {type::copy, "element-type", -1},
      {type::canvas, "width", -11},
      {type::container, "height", -11},
      {type::multielement, "width", -11},
      {type::scrollbox, "width", -10},
      {type::textbox, "height", -10},
      {type::textbox, "length-limit", 64},
      {type::textbox, "next-tab", -1},
      {type::textbox, "next-enter", -1},
      {type::textbox, "select1", 1},
      {type::textbox, "select2", 1},
      {type::label, "background-alpha", -1},
      {type::label, "background-3", 16777215},
      {type::label, "render-max-width", 65536},
      {type::label, "render-max-height", 65535},
      {type::label, "drop-shadow-intensity", 0.03},
      {type::label, "drop-shadow-spread", 9},
      {type::label, "tween_from", -1},
      {type::label, "tween_proc", 0},
      {type::label, "tween-speed", 0.5},
      {type::label, "tween-type", 1},
      {type::label, "on-unerror", -1},
      {type::label, "last-perform", -1},
      {type::label, "name", ""},
      {type::label, "tag-name", ""},
      {type::label, "tip-text", ""},
      {type::label, "tip-color", 12632256},
      {type::label, "select-color", 16711680},
      {type::label, "rp-speed", 20},
      {type::label, "rp-speed2", 3},
      {type::label, "content-changed", 1},
      {type::label, "scrollbar-height", 1},
      {type::label, "preferred-width", 100},
      {type::label, "min-height", 10},
      {type::label, "arrow-length", 10},
      {type::label, "font", -1},
      {type::label, "child-cache", -1},
      {type::label, "background-sprite", -1},
      {type::label, "UNUSED11", 0},
      {type::label, "UNUSED6", 0},
  };
  for (const Case& c : cases) {
    int e = w.wle_create(c.type);
    EXPECT_EQ(w.wle_get(e, c.name), c.value) << c.type << " " << c.name;
  }
}

// Result 0 is ambiguous: it is the index of children and also the answer for an unknown name. A
// caller that needs to tell them apart has to look at the name as well.
TEST_F(StoreTest, PropertyNamesMatchExactly) {
  struct Case {
    const char* name;
    int index;
  };
  const Case cases[] = {
      {"children", 0},
      {"x1", 1},
      {"margin-left", 5},
      {"name", 15},
      {"UNUSED11", 16},
      {"tween_from", 37},
      {"tween_to", 38},
      {"tween_proc", 39},
      {"tween-speed", 42},
      {"on-unerror", 69},
      {"rp-delete-count", 89},
      {"background-sprite-fill", 109},
      // Case, hyphens and underscores count; unknown names give 0.
      {"Children", 0},
      {"tween-from", 0},
      {"margin_left", 0},
      {"unused11", 0},
      {"", 0},
      {"nope", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(w.wle_hashname(c.name), c.index) << c.name;
  // The round trip over the whole table also shows that no two properties share a name, since one
  // of the pair would come back with the other's index.
  for (int i = 0; i < kPropertyCount; ++i) EXPECT_EQ(w.wle_hashname(property_name(i)), i);
}

// Covers both outcomes of a fatal report: fatal_of collects the message, and a handler that simply
// returns lets the call finish without effect.
TEST_F(StoreTest, UnknownNamesAreReported) {
  int e = w.wle_create(type::scrollbox);
  EXPECT_EQ(fatal_of([&] { w.wle_get(e, "colour"); }), "Trying to access element colour");
  EXPECT_EQ(fatal_of([&] { w.wle_set(e, "Alpha", 1); }), "Trying to access element Alpha");
  // children has index 0, the same number an unknown name yields, and must still be accepted.
  EXPECT_EQ(fatal_of([&] { w.wle_get(e, "children"); }), "");
  w.wle_set(e, "alpha", 0.5);
  EXPECT_EQ(w.wle_get(e, "alpha"), Value(0.5));

  // A handler that returns: the operation is skipped, nothing is written.
  host.engine.log().on_fatal([](const std::string&) {});
  int list = static_cast<int>(w.num(e, prop::children));
  w.wle_set(e, "children", 99);
  // 99 is no live child list, so the write is dropped and the element keeps the list it was
  // created with.
  EXPECT_EQ(w.num(e, prop::children), list);
  // With a returning handler, reading an unknown name yields 0, which looks the same as a property
  // that holds 0.
  EXPECT_EQ(w.wle_get(e, "nope"), Value(0));
}

// Every name can be written; a reference takes -1 or a live record of its kind.
TEST_F(StoreTest, ReferencesByNameTakeMinusOneOrALiveRecord) {
  int e = w.wle_create(type::scrollbox);
  int other = w.wle_create(type::canvas);
  const int kid = w.wle_create(type::label);
  w.wle_add(other, kid);
  const Value list = w.get(other, prop::children);
  const int map = w.new_style_map();
  // Made for other but lent to e below: the check asks whether the row is live, not whose subtree
  // it describes.
  const int row = w.wle_build_cache(other);
  const int surface = host.engine.draw().surface_create(10, 10);
  struct Good {
    const char* name;
    Value value;
  };
  // The order matters: child-cache and surface first take a live record and then go back to -1,
  // and e gives up its own child list. The refusals below therefore start from an element without
  // children.
  const Good good[] = {{"on-hover", map}, {"on-unerror", map}, {"child-cache", row}, {"surface", surface},
                       {"children", -1},  {"on-special", -1},  {"child-cache", -1},  {"surface", -1}};
  for (const Good& g : good) {
    EXPECT_EQ(fatal_of([&] { w.wle_set(e, g.name, g.value); }), "") << g.name;
    EXPECT_EQ(w.wle_get(e, g.name), g.value) << g.name;
  }

  struct Bad {
    const char* name;
    Value value;
    std::string message;
  };
  // One past the only row and the only surface made here gives numbers that are not live. Numbers
  // in messages are written with two decimals when they are not whole, so 0.5 reads 0.50. The last
  // case is a live list, refused only because other still holds it: a child list has one holder at
  // a time.
  const Bad bad[] = {
      {"children", 99, "Property children takes -1 or a live child list, not 99"},
      {"children", -2, "Property children takes -1 or a live child list, not -2"},
      {"on-hover", 0.5, "Property on-hover takes -1 or a live state style, not 0.50"},
      {"on-unerror", std::string("x"), "Property on-unerror takes -1 or a live state style, not x"},
      {"child-cache", row + 1,
       "Property child-cache takes -1 or a live subtree cache row, not " + std::to_string(row + 1)},
      {"surface", surface + 1,
       "Property surface takes -1 or a live surface, not " + std::to_string(surface + 1)},
      {"children", list,
       "Property children of element " + std::to_string(e) + " cannot take child list " + list.text() +
           ": element " + std::to_string(other) + " holds it"},
  };
  for (const Bad& b : bad) EXPECT_EQ(fatal_of([&] { w.wle_set(e, b.name, b.value); }), b.message) << b.name;
  // Liveness is judged when the property is written: the same number that on-hover accepted above
  // is refused once the map is deleted.
  w.delete_style_map(map);
  EXPECT_EQ(fatal_of([&] { w.wle_set(e, "on-open", map); }),
            "Property on-open takes -1 or a live state style, not " + std::to_string(map));

  // A list its holder let go of can move to another element.
  w.wle_set(other, "children", -1);
  EXPECT_EQ(fatal_of([&] { w.wle_set(e, "children", list); }), "");
  EXPECT_EQ(*w.children(e), ChildList{kid});
  // An element whose children property is -1 has no list at all, so the lookup gives a null
  // pointer and not an empty list.
  EXPECT_EQ(w.children(other), nullptr);
}

// A child list that holds the element, or an ancestor of it, would make the
// tree endless for every walk.
TEST_F(StoreTest, ChildrenByNameCannotPutAnElementBelowItself) {
  int top = w.wle_create(type::canvas), mid = w.wle_create(type::container), low = w.wle_create(type::label);
  w.wle_add(top, mid);
  w.wle_add(mid, low);
  // top_list holds mid and mid_list holds low, so top_list reaches low only through mid.
  const Value top_list = w.get(top, prop::children), mid_list = w.get(mid, prop::children);
  w.wle_set(top, "children", -1);  // let go of, so only the loop can refuse it
  auto refused = [&](int e, const Value& l) {
    return "Property children of element " + std::to_string(e) + " cannot take child list " + l.text() +
           ": the element is in it or below it";
  };
  // The check has to go down the tree: low is not in top_list itself but below mid, which is. For
  // mid, the next case, looking at the list's own entries is enough.
  EXPECT_EQ(fatal_of([&] { w.wle_set(low, "children", top_list); }), refused(low, top_list));
  EXPECT_EQ(fatal_of([&] { w.wle_set(mid, "children", top_list); }), refused(mid, top_list));
  // Setting an element's own list again changes nothing and is no loop.
  w.wle_set(top, "children", top_list);
  EXPECT_EQ(fatal_of([&] { w.wle_set(top, "children", top_list); }), "");
  EXPECT_EQ(fatal_of([&] { w.wle_set(mid, "children", mid_list); }), "");
  // Destroying top reaches low again, which shows that the refused writes left the chain from top
  // through mid to low intact.
  w.wle_destroy(top, false);
  EXPECT_FALSE(w.live(low));
}

// The free list is a stack: 1 and 2 are freed in that order, so 2 is handed out first, then 1, and
// only then the new id 3.
TEST_F(StoreTest, IdsAreReusedLastFreedFirstAndNeverTwice) {
  EXPECT_EQ(w.wle_create(type::container), 0);
  int a = w.wle_create(type::label), b = w.wle_create(type::label);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  w.wle_set(b, "text", "old");
  w.wle_destroy(a, false);
  w.wle_destroy(b, false);
  // An id entered twice in the free list would later be given to two elements at once, so a
  // repeated destroy through either call must leave the list at 1, 2.
  w.wle_destroy(b, false);  // already free: nothing more
  w.wle_destroy_internal(b);
  EXPECT_EQ(w.free_ids(), (std::vector<int>{1, 2}));
  EXPECT_EQ(w.wle_create(type::label), 2);
  EXPECT_EQ(w.wle_get(2, "text"), Value(""));  // reset to the defaults
  EXPECT_EQ(w.wle_create(type::label), 1);
  EXPECT_EQ(w.wle_create(type::label), 3);
}

TEST_F(StoreTest, AddFindAndCopy) {
  int root = w.wle_create(type::container), a = w.wle_create(type::container), b = w.wle_create(type::label),
      c = w.wle_create(type::label);
  w.wle_add(root, a);
  w.wle_add(a, b);
  w.wle_add(root, c);
  // An add with -1 as parent or as child is ignored, as the list of just a and c confirms.
  w.wle_add(-1, c);
  w.wle_add(root, -1);
  EXPECT_EQ(*w.children(root), (ChildList{a, c}));
  w.set(root, prop::name, "x");
  w.set(b, prop::name, "twin");
  w.set(c, prop::name, "twin");
  EXPECT_EQ(w.wle_find(root, "x"), root);
  // b lies deeper than c but comes first, because the subtree of a is walked before the next child
  // of root.
  EXPECT_EQ(w.wle_find(root, "twin"), b);  // first in pre-order
  EXPECT_EQ(w.wle_find(root, "none"), -1);
  EXPECT_EQ(w.wle_find(-1, "x"), -1);

  // Copy: everything but the child list, mouse-hover and the text box group.
  int t = w.wle_create(type::textbox);
  int s = w.wle_create(type::label);
  w.set(s, prop::alpha, 0.25);
  // 42 is not a state style made in this test; w.set stores it unchecked, where wle_set would
  // demand -1 or a live record. It serves only as a number to recognise after the copy.
  w.set(s, prop::on_hover, 42);
  w.set(s, prop::mouse_hover, 1);
  w.set(s, prop::select1, 3);
  w.set(s, prop::next_enter, 9);
  int t_list = static_cast<int>(w.num(t, prop::children));
  w.wle_copy(t, s);
  EXPECT_EQ(w.num(t, prop::alpha), 0.25);
  EXPECT_EQ(w.num(t, prop::on_hover), 42);
  // The type is copied too, so the former text box now counts as a label, while it keeps its own
  // child list and its own text box values.
  EXPECT_EQ(w.num(t, prop::element_type), type::label);
  // Taking over the source's list would leave two elements holding the same children.
  EXPECT_EQ(w.num(t, prop::children), t_list);
  EXPECT_EQ(w.num(t, prop::mouse_hover), 0);
  EXPECT_EQ(w.num(t, prop::select1), 1);
  EXPECT_EQ(w.num(t, prop::next_enter), -1);
}

// Four elements are loaded: root, box and two labels. The first destroy, with keep, frees three of
// them and the second frees the root, which is why the free list grows to 3 and then 4.
TEST_F(StoreTest, DestroyReleasesWhatTheElementOwnsAndNothingElse) {
  int root = w.wle_load(
      "<styles>s:{alpha:1;}</styles><layout><container name[root]><scrollbox name[box]>"
      "<label hover[s] property[height=max]>x</label></scrollbox><label "
      "hover[s]>y</label></container></layout>");
  ASSERT_GE(root, 0);
  int box = w.wle_find(root, "box");
  int surface = host.engine.draw().surface_create(50, 50);
  // Storing the surface in the property hands it to box: the test never frees it, and it has to be
  // gone once box is destroyed.
  w.set(box, prop::surface, surface);
  w.wle_build_cache(box);
  // Counted after box got its own row, so the drop by one below is that row alone.
  const size_t caches = w.cache_rows();
  int dictionary = w.wle_get_styledata(root);
  int constants = w.wle_get_constantdata(root);
  // Both must exist at this point, or the later checks that they are gone would prove nothing.
  ASSERT_NE(dictionary, -1);
  ASSERT_NE(constants, -1);

  // Keep: the children go, the root keeps its maps and registrations.
  w.wle_destroy(root, true);
  // With keep, the root still has a list, now empty, so the pointer can be followed.
  EXPECT_TRUE(w.children(root)->empty());
  EXPECT_TRUE(w.live(root));
  EXPECT_FALSE(w.live(box));
  EXPECT_EQ(host.draw.live_surfaces(), 0);
  EXPECT_EQ(w.cache_rows(), caches - 1);
  EXPECT_EQ(w.free_ids().size(), 3u);
  EXPECT_EQ(w.wle_get_styledata(root), dictionary);

  // Without keep: the window's dictionary, constants and cache go too.
  w.wle_destroy(root, false);
  EXPECT_EQ(w.wle_get_styledata(root), -1);
  EXPECT_EQ(w.wle_get_constantdata(root), -1);
  EXPECT_EQ(w.style_dictionary(dictionary), nullptr);
  EXPECT_EQ(w.constant_map(constants), nullptr);
  EXPECT_EQ(w.cache_rows(), 0u);
  EXPECT_EQ(w.free_ids().size(), 4u);
}

// The copies carry the same child list and hover style numbers as e, but only e owns what they
// refer to. Destroying e returns the copies' ids, and the shared child and style are released just
// once.
TEST_F(StoreTest, DestroyReturnsTweenCopiesButNotWhatTheyShare) {
  int e = w.wle_create(type::canvas);
  int kid = w.wle_create(type::label);
  w.wle_add(e, kid);
  int slot = w.new_style_map();
  w.set(e, prop::on_hover, slot);
  int from = w.wle_create(type::copy), to = w.wle_create(type::copy);
  for (int c : {from, to}) {
    w.wle_copy(c, e);
    w.set(c, prop::children, w.get(e, prop::children));
  }
  w.set(e, prop::tween_from, from);
  w.set(e, prop::tween_to, to);
  w.wle_destroy(e, false);
  // kid is listed once although three elements name its list. The order counts as well, since ids
  // are reused from the end: the next element created would get the id of e.
  EXPECT_EQ(w.free_ids(), (std::vector<int>{kid, from, to, e}));
  // The hover style made for e goes with it, so a copied slot number must not be used after this.
  EXPECT_EQ(w.style_map(slot), nullptr);
}

// Every property of a new label by name, in index order (children, width,
// height and element-type depend on the creation type and are covered above).
TEST_F(StoreTest, EveryDefaultOfANewElement) {
  struct Case {
    const char* name;
    Value value;
  };
  const Case cases[] = {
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
      {"name", ""},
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
      {"tag-name", ""},
      {"UNUSED3", 0},
      {"preferred-width", 100},
      {"preferred-height", 100},
      {"min-width", 10},
      {"min-height", 10},
      {"mouse-hover", 0},
      {"animation", 0},
      {"text-wrapping", 0},
      {"text", ""},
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
      {"tip-text", ""},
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
  };
  // The four left out are children, width, height and element-type. A property added to the table
  // stops the build here until it gets a row.
  static_assert(std::size(cases) == kPropertyCount - 4);
  int e = w.wle_create(type::label);
  int last = 0;
  for (const Case& c : cases) {
    int i = w.wle_hashname(c.name);
    // Starting from 0, an unknown name fails here, because it also gives index 0. Strictly rising
    // indices together with the count above mean that no property is listed twice.
    EXPECT_GT(i, last) << c.name;  // the table's order
    last = i;
    EXPECT_EQ(w.wle_get(e, c.name), c.value) << c.name;
  }
}

TEST_F(StoreTest, ANewElementOfAnyTypeHoldsThatTypesDefaults) {
  // The bare numbers 0 and 99 go through the same check as the named types: creation must give
  // them the defaults that property_default reports for that number.
  for (int t : {type::copy, 0, type::label, type::textbox, type::text, type::spinner, type::arrow,
                type::multielement, type::container, type::canvas, type::scrollbox, 99}) {
    int e = w.wle_create(t);
    // Starts at 1 because index 0, children, can hold a list number that belongs to the one
    // element and not a fixed default.
    for (int p = 1; p < kPropertyCount; ++p) EXPECT_EQ(w.get(e, p), property_default(p, t)) << t << " " << p;
  }
}
