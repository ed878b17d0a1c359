/*
 * Checks the geometry the layout engine gives a tree of elements: the size ranges it measures from
 * markup and the boxes it places from them. Each test loads markup with wle_load, which returns
 * the root element of a tree already measured and placed in a 640 by 360 room. Elements are then
 * found by name or child index, and a Box holds left, top, right and bottom edges. Some tests go
 * on to change properties or the root box and call wle_position again, to see what a second pass
 * does. The last test covers the flattened subtree cache.
 */
#include <gtest/gtest.h>

#include "layout_fixture.h"

using namespace wle;
using plat::Value;

// Headless metrics: a character advances half the font size, a line is the
// font size high (default font 12: 6 by 12; the title font 24: 12 by 24).
using PositionTest = LayoutTest;
using Box = std::vector<double>;

// The title is 24 high, so the window measures 24 + 2 * 10 = 44, and its width is 300 + 2 * 10 =
// 320. Half of the free space, (640 - 320) / 2 and (360 - 44) / 2, gives the corner 160, 158. The
// title then lies 10 inside that box on every side.
TEST_F(PositionTest, TitledWindowIsCentredInTheRoom) {
  int root = w.wle_load(R"(
<styles>
  window: { width: 300; height: min; padding: 10; background: $FFFFFF; center: true; }
  title: { font: @f_title; width: max; color: @c_text; }
</styles>
<layout>
  <container name[screen]>
    <canvas name[window] style[window]>
      <label name[title] style[title]>@txt_login</label>
    </canvas>
  </container>
</layout>)");
  ASSERT_GE(root, 0);
  int window = w.wle_find(root, "window"), title = w.wle_find(root, "title");
  EXPECT_EQ(w.get(title, prop::text), Value("Login"));
  EXPECT_EQ(box(root), (Box{0, 0, 640, 360}));
  EXPECT_EQ(w.num(window, prop::render_min_width), 320);  // a fixed size grows by the paddings
  EXPECT_EQ(w.num(window, prop::render_min_height), 44);
  EXPECT_EQ(box(window), (Box{160, 158, 480, 202}));
  EXPECT_EQ(box(title), (Box{170, 168, 470, 192}));
  // The text's own width, five characters of 12, and not the 300 that width: max stretched the
  // label to.
  EXPECT_EQ(w.num(title, prop::content_w), 60);
  EXPECT_EQ(w.num(window, prop::background_alpha), 1);
}

// Flowing children keep both neighbours' margins between them: ok ends at 115, then 5 + 5, so
// cancel starts at 125. help and mid come before last in the markup, yet last starts at 285, just
// 10 after cancel's right edge.
TEST_F(PositionTest, RowOfButtons) {
  int root = w.wle_load(R"(
<styles>bar:{padding:10;}btn:{margin:5;}</styles>
<layout>
<multielement name[bar] style[bar]>
  <button name[ok] style[btn] property[width=100]>OK</button>
  <button name[cancel] style[btn] property[width=150]>Cancel</button>
  <button name[help] style[btn] property[width=50, horizontal-float=true]>?</button>
  <label name[mid] property[center=1, width=30]>c</label>
  <button name[last] style[btn] property[width=20]>L</button>
</multielement>
</layout>)");
  ASSERT_GE(root, 0);
  struct Case {
    const char* name;
    Box box;
  };
  // The slot of mid runs from 280, cancel's edge plus its margin, to the inner edge 630; help does
  // not shorten it. The middle is 455, so a width of 30 gives 440 to 470.
  const Case cases[] = {
      {"ok", {15, 15, 115, 27}},     {"cancel", {125, 15, 275, 27}},
      {"help", {575, 15, 625, 27}},   // against the inner right edge, takes no room
      {"mid", {440, 174, 470, 186}},  // centred in its slot, takes no room
      {"last", {285, 15, 305, 27}},
  };
  for (const Case& c : cases) EXPECT_EQ(box(w.wle_find(root, c.name)), c.box) << c.name;
}

// Children of a scroll box are placed from the origin of its content: a starts at 0, 0 although
// the box starts at y 30. The left padding narrows them to 626 but does not show in their x1.
TEST_F(PositionTest, ColumnWithAScrollBox) {
  int root = w.wle_load(R"(
<layout>
<container name[col]>
  <label name[head] property[width=max, height=30]>List</label>
  <scrollbox name[box] property[width=max, height=200, padding-left=4]>
    <label name[a] property[width=max, height=50]>a</label>
    <label name[b] property[width=max, height=50, margin-top=5]>b</label>
    <label name[c] property[width=max, height=50]>c</label>
  </scrollbox>
  <label name[foot] property[width=max]>end</label>
</container>
</layout>)");
  ASSERT_GE(root, 0);
  struct Case {
    const char* name;
    Box box;
  };
  const Case cases[] = {
      {"head", {0, 0, 640, 30}},
      {"box", {0, 30, 640, 230}},
      {"foot", {0, 230, 640, 242}},
      // In content coordinates: 640 less the 4 padding and the 10 bar column.
      {"a", {0, 0, 626, 50}},
      {"b", {0, 55, 626, 105}},
      {"c", {0, 105, 626, 155}},
  };
  for (const Case& c : cases) EXPECT_EQ(box(w.wle_find(root, c.name)), c.box) << c.name;
  int sb = w.wle_find(root, "box");
  // 50 + 5 + 50 + 50: the top margin of b counts as content.
  EXPECT_EQ(w.num(sb, prop::content_h), 155);
  SurfaceSize s = w.scroll_surface_size(sb);
  // The surface leaves out the bar but keeps the padding, 626 + 4 = 630.
  EXPECT_EQ(s.w, 630);
  EXPECT_EQ(s.h, 155);
}

// The surface is as high as the smaller of content and box: 65535 against 100 gives 100 here,
// while 155 against 200 gave 155 in the column test. Without the bound, one child with height=max
// would ask for a surface 65535 high.
TEST_F(PositionTest, ScrollBoxSurfaceNeverExceedsTheBox) {
  int root = w.wle_load(
      "<layout><container><scrollbox name[box] property[width=max, height=100]>"
      "<label property[height=max]>tall</label></scrollbox></container></layout>");
  int sb = w.wle_find(root, "box");
  EXPECT_EQ(w.num(sb, prop::content_h), 65535);  // the scroll range is that large
  SurfaceSize s = w.scroll_surface_size(sb);
  EXPECT_EQ(s.w, 630);
  EXPECT_EQ(s.h, 100);
  // No layout pass follows, so the surface size has to come from the stored content height at the
  // time of the call.
  w.set(sb, prop::content_h, 0);
  EXPECT_EQ(w.scroll_surface_size(sb).h, 0);  // no content, no surface
}

TEST_F(PositionTest, SizeModesAndRanges) {
  struct Case {
    const char* markup;
    double min_w, max_w, min_h, max_h;
  };
  // Paddings widen a preferred range at both ends, 200 + 5 to 640 + 5. A scroll box adds its
  // child's margin to an open maximum, so 65535 + 3 passes 65535. A row adds up widths, 12 + 2 of
  // margins + 6 = 20, and takes the tallest child, 20 against 12 + 2. An overlapping container
  // takes the largest child both ways, 18 and 30.
  const Case cases[] = {
      {"<label>abcd</label>", 24, 24, 12, 12},
      {"<label property[width=max, height=max]>abcd</label>", 24, 65535, 12, 65535},
      {"<label property[width=40, padding-left=3, padding-right=2]>abcd</label>", 45, 45, 12, 12},
      {"<canvas property[width=preferred, min-width=200, preferred-width=640, padding-left=5]>"
       "<label>x</label></canvas>",
       205, 645, 12, 65535},
      {"<scrollbox property[width=min]><label property[width=max, margin-left=3]>x</label></scrollbox>",
       65538, 65538, 64, 64},
      {"<multielement property[width=min, height=min]><label property[margin-left=1, margin-right=1, "
       "margin-top=1, margin-bottom=1]>ab</label>"
       "<label property[height=20]>c</label></multielement>",
       20, 20, 20, 20},
      {"<container property[overlapping=1, width=min, height=min]><label>abc</label>"
       "<label property[height=30]>a</label></container>",
       18, 18, 30, 30},
      {"<arrow />", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int e = w.wle_load(std::string("<layout>") + c.markup + "</layout>");
    ASSERT_GE(e, 0) << c.markup;
    EXPECT_EQ((Box{w.num(e, prop::render_min_width), w.num(e, prop::render_max_width),
                   w.num(e, prop::render_min_height), w.num(e, prop::render_max_height)}),
              (Box{c.min_w, c.max_w, c.min_h, c.max_h}))
        << c.markup;
  }
}

TEST_F(PositionTest, RowSharesAndOverlappingStacks) {
  // Two children of 10..110: the share is (inner - 20) / content-w = 180 / 220.
  int row = w.wle_load(
      "<layout><multielement><label property[width=preferred, preferred-width=110, min-width=10]>a</label>"
      "<label property[width=preferred, preferred-width=110, "
      "min-width=10]>b</label></multielement></layout>");
  w.wle_position(row, 0, 0, 200, 50);
  int a = w.children(row)->at(0), b = w.children(row)->at(1);
  // About 91.8. The divisor 220 is the sum of the maximum widths, not of the two spans of 100, so
  // the pair does not fill all 200.
  double wa = 10 + 100 * 180.0 / 220;
  EXPECT_DOUBLE_EQ(w.num(a, prop::x2), wa);
  EXPECT_DOUBLE_EQ(w.num(b, prop::x1), wa);
  // Narrower than the sum of the minimum widths: below the minimum.
  w.wle_position(row, 0, 0, 10, 50);
  // The share turns negative, (10 - 20) / 220, which takes about 4.5 off the minimum of 10.
  EXPECT_LT(w.num(a, prop::x2) - w.num(a, prop::x1), 10);

  int stack = w.wle_load(
      "<layout><canvas property[overlapping=1, padding-left=4, padding-right=4, padding-top=4, "
      "padding-bottom=4]><label property[margin-left=2, x-offset=0.5]>a</label>"
      "<label property[width=max, height=max, y-offset=0.25]>b</label></canvas></layout>");
  int s0 = w.children(stack)->at(0), s1 = w.children(stack)->at(1);
  // Offsets are fractions of the full 640 by 360, not of the area inside the paddings: 0.5 gives
  // 320. The left margin moves only the left edge, so the box is 4 wide although the text measures
  // 6.
  EXPECT_EQ(box(s0), (Box{4 + 320 + 2, 4, 4 + 320 + 6, 4 + 12}));
  // An offset shifts the box without shrinking it: the height stays 360 - 8 = 352 and the bottom
  // edge, 446, lies beyond the stack.
  EXPECT_EQ(box(s1), (Box{4, 4 + 90, 636, 4 + 90 + 352}));
}

TEST_F(PositionTest, WrappedTextIsMeasuredAtThePreviousWidth) {
  int root = w.wle_load(
      "<layout><container><label name[t] property[text-wrapping=1, width=max]>one two three</label>"
      "</container></layout>");
  int t = w.wle_find(root, "t");
  EXPECT_EQ(w.num(t, prop::content_w), 30);  // the widest word
  EXPECT_EQ(w.num(t, prop::content_h), 36);  // wrapped at width 0 on the first measure
  // The load has since placed the label 640 wide, but its height is still the 36 from the first
  // measure. With the flag set, the next pass measures the text again.
  w.set(t, prop::content_changed, 1);
  w.wle_position(root, 0, 0, 640, 360);
  EXPECT_EQ(w.num(t, prop::content_h), 12);  // now at the box width of 640
}

// While a tweens, the pass places its two copies, one at each end of the change, and leaves the
// box of a alone. Its siblings follow the ranges of a, so b starts at 25 and not at 20 or 40.
TEST_F(PositionTest, TweeningChildrenArePlacedAsTheirCopies) {
  int root = w.wle_load(
      "<layout><container><label name[a] property[width=max, height=20]>a</label>"
      "<label name[b] property[width=max]>b</label>"
      "</container></layout>");
  int a = w.wle_find(root, "a"), b = w.wle_find(root, "b");
  int from = w.wle_create(type::copy), to = w.wle_create(type::copy);
  for (int c : {from, to}) {
    w.wle_copy(c, a);
    // wle_copy leaves the child list out, so the copies are given the list of a by hand and share
    // it.
    w.set(c, prop::children, w.get(a, prop::children));
  }
  w.set(to, prop::height, 40);
  w.set(to, prop::content_changed, 1);
  w.set(a, prop::tween, 1);
  w.set(a, prop::tween_from, from);
  w.set(a, prop::tween_to, to);
  w.set(a, prop::y2, 25);  // an interpolated box, kept as it is
  w.set(a, prop::render_max_height, 25);
  w.set(a, prop::render_min_height, 25);
  w.wle_position(root, 0, 0, 640, 360);
  EXPECT_EQ(box(from), (Box{0, 0, 640, 20}));
  EXPECT_EQ(box(to), (Box{0, 0, 640, 40}));
  EXPECT_EQ(box(a), (Box{0, 0, 640, 25}));
  EXPECT_EQ(box(b), (Box{0, 25, 640, 37}));  // pass 0 follows the element's own ranges
}

// A skip entry is the index just past that element's subtree. inner, at index 1, has skip 4, which
// jumps over its two labels to c; a leaf just points to the next index. A walk can leave out a
// whole branch this way.
TEST_F(PositionTest, CacheIsAPreOrderWithSkips) {
  int root = w.wle_load(
      "<layout><canvas><container><label>a</label><label>b</label></container><label>c</label></canvas>"
      "</layout>");
  int inner = w.children(root)->at(0);
  // A reference into the cache, so it is read before the row is abandoned below.
  const CacheRow& row = w.cache(root);
  EXPECT_EQ(row.ids, (std::vector<int>{root, inner, w.children(inner)->at(0), w.children(inner)->at(1),
                                       w.children(root)->at(1)}));
  EXPECT_EQ(row.skip, (std::vector<int>{5, 4, 3, 4, 5}));
  int number = static_cast<int>(w.num(root, prop::child_cache));
  w.wle_invalidate_cache(root);
  EXPECT_EQ(w.num(root, prop::child_cache), -1);
  EXPECT_GT(w.wle_build_cache(root), number);  // a rebuilt cache takes a new row
  EXPECT_EQ(w.cache_rows(), 1u);               // the abandoned one is freed
}
