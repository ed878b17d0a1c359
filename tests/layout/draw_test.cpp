// The draw calls one window records in its states.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "input_fixture.h"

using namespace wle;
using plat::DrawCall;

namespace {

struct DrawTest : UiTest {
  // The calls of one draw of the window alone.
  std::vector<DrawCall> draw(bool cull = true) {
    host.draw.clear_calls();
    w.wle_draw(root, 1, cull);
    return host.draw.calls();
  }
  static std::vector<DrawCall> only(const std::vector<DrawCall>& calls, const std::string& op) {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
      if (c.op == op) out.push_back(c);
    return out;
  }
  // A canvas at (100, 50)-(300, 150) with the given properties.
  void canvas(const std::string& props) {
    load("<layout><container property[overlapping=1]><canvas name[c] property[width=200, height=100, " +
         props + "]></canvas></container></layout>");
    int c = el("c");
    w.set(c, prop::x1, 100);
    w.set(c, prop::y1, 50);
    w.set(c, prop::x2, 300);
    w.set(c, prop::y2, 150);
  }
};

}  // namespace

TEST_F(DrawTest, ShadowBackgroundAndBorderOfACanvas) {
  canvas(
      "drop-shadow=2, drop-shadow-spread=10, drop-shadow-intensity=0.1, drop-shadow-color=255,"
      "background-alpha=0.5, background-1=1, background-2=2, background-3=3, background-4=4,"
      "border-size=2, border-color=65280, alpha=0.8");
  auto calls = draw();
  auto shadow = only(calls, "roundrect");
  ASSERT_EQ(shadow.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    double g = 2 * i;
    EXPECT_EQ(std::vector<double>(shadow[i].n.begin(), shadow[i].n.begin() + 4),
              (std::vector<double>{102 - g, 52 - g, 302 + g, 152 + g}));
    EXPECT_EQ(shadow[i].n[5], 255);
    EXPECT_NEAR(shadow[i].n[6], 0.08, 1e-12);
  }
  auto rects = only(calls, "rect");
  ASSERT_EQ(rects.size(), 3u);
  // Background, spanning the border, with its corners.
  EXPECT_EQ(rects[0].n, (std::vector<double>{98, 48, 302, 152, 1, 2, 3, 4, 0.4, 0}));
  // Border outlines 1 and 2 units out, at the element's alpha.
  EXPECT_EQ(rects[1].n, (std::vector<double>{99, 49, 301, 151, 65280, 65280, 65280, 65280, 0.8, 1}));
  EXPECT_EQ(rects[2].n, (std::vector<double>{98, 48, 302, 152, 65280, 65280, 65280, 65280, 0.8, 1}));
}

TEST_F(DrawTest, WhatIsLeftOut) {
  struct Case {
    const char* props;
    size_t calls;
  };
  const Case cases[] = {
      {"background-alpha=1", 1},                  // a background
      {"background-alpha=-1, border-size=1", 1},  // no background, the border shows
      {"background-alpha=0.01", 0},               // at 0.01 or below none
      {"background-alpha=1, alpha=0", 0},         // alpha 0 shows nothing of its own
      {"background-alpha=1, x-offset=1", 0},      // outside the room: culled
  };
  for (const Case& c : cases) {
    canvas(c.props);
    if (std::string(c.props).find("x-offset") != std::string::npos) {
      w.set(el("c"), prop::x1, 700);
      w.set(el("c"), prop::x2, 900);
    }
    auto calls = draw();
    EXPECT_EQ(only(calls, "rect").size(), c.calls) << c.props;
  }
  // A container draws nothing; an element of zero width hides its subtree when culling.
  load(
      "<layout><container property[background-alpha=1, border-size=2, drop-shadow=2]>"
      "<canvas name[c] property[background-alpha=1]></canvas></container></layout>");
  w.set(el("c"), prop::x2, w.num(el("c"), prop::x1) + 50);
  w.set(el("c"), prop::y2, w.num(el("c"), prop::y1) + 50);
  EXPECT_EQ(only(draw(), "rect").size(), 1u);
  w.set(root, prop::x2, w.num(root, prop::x1));
  EXPECT_TRUE(draw().empty());
  EXPECT_EQ(only(draw(false), "rect").size(), 1u);
}

TEST_F(DrawTest, LabelTextIsScaledDownOnlyWhenTooWide) {
  struct Case {
    const char* text;
    double scale;
  };
  // The box is 100 wide: 20 characters are 120 wide, 17 are 102 (2 % too wide).
  const Case cases[] = {{"abcdefghijklmnopqrst", 100.0 / 120}, {"abcdefghijklmnopq", 1}, {"abc", 1}};
  for (const Case& c : cases) {
    load(std::string(
             "<layout><container property[overlapping=1]><label name[l] property[width=100, height=20, "
             "color=255]>") +
         c.text + "</label></container></layout>");
    auto text = only(draw(), "text");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].text, c.text);
    EXPECT_NEAR(text[0].n[2], c.scale, 1e-12) << c.text;
    EXPECT_EQ(text[0].n[5], 255);
    // Centred on the box's middle (50, 10).
    double width = 6 * std::string(c.text).size() * c.scale;
    EXPECT_NEAR(text[0].n[0], 50 - width / 2, 1e-9);
  }
  // Twice as wide: half size.
  load(
      "<layout><container property[overlapping=1]><label property[width=60, height=20]>"
      "abcdefghijklmnopqrst</label></container></layout>");
  EXPECT_NEAR(only(draw(), "text")[0].n[2], 0.5, 1e-12);
}

TEST_F(DrawTest, TextBoxHintPasswordCaretAndSelection) {
  load(
      "<layout><container property[overlapping=1]><textbox name[t] property[width=200, height=30, "
      "tip-color=1234]></textbox></container></layout>");
  int t = el("t");
  w.set(t, prop::tip_text, std::string("name"));
  auto calls = draw();
  auto text = only(calls, "text");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].text, "name");
  EXPECT_EQ(text[0].n[5], 1234);
  // Focused and empty: the caret blinks in the middle, 400 ms on, 500 off.
  w.wle_focus(t);
  struct Blink {
    int64_t ms;
    size_t lines;
  };
  for (Blink b : {Blink{0, 1}, Blink{399, 1}, Blink{400, 0}, Blink{899, 0}, Blink{900, 1}}) {
    host.clock.set_micros(b.ms * 1000);
    auto lines = only(draw(), "line");
    ASSERT_EQ(lines.size(), b.lines) << b.ms;
    if (b.lines) {
      EXPECT_EQ(lines[0].n[0], 100);
    }
  }
  // A password shows stars, and the caret stands after the stars before it.
  w.set(t, prop::text, std::string("secret"));
  w.set(t, prop::password, 1);
  w.set(t, prop::select1, 3);
  w.set(t, prop::select2, 3);
  host.clock.set_micros(0);
  calls = draw();
  EXPECT_EQ(only(calls, "text")[0].text, "******");
  EXPECT_EQ(only(calls, "line")[0].n[0], 100 - 18 + 12);
  // A selection is filled at 0.3 of the alpha in the selection colour.
  w.set(t, prop::select2, 5);
  auto sel = only(draw(), "rect");
  ASSERT_EQ(sel.size(), 1u);
  EXPECT_EQ(sel[0].n, (std::vector<double>{94, 2, 106, 28, 16711680, 16711680, 16711680, 16711680, 0.3, 0}));
}

TEST_F(DrawTest, ScrollBoxShowsItsSurfaceAndBar) {
  std::string rows;
  for (int i = 0; i < 4; ++i) rows += "<button property[width=max, height=50]>r</button>";
  load(
      "<layout><canvas property[width=640, height=360]><scrollbox name[box] property[width=max, "
      "height=100]>" +
      rows + "</scrollbox></canvas></layout>");
  frame();  // the step makes and paints the surface
  int box = el("box");
  auto calls = draw();
  auto surf = only(calls, "surface");
  ASSERT_EQ(surf.size(), 1u);
  EXPECT_EQ(surf[0].n[0], w.num(box, prop::surface));
  EXPECT_EQ(std::vector<double>(surf[0].n.begin() + 1, surf[0].n.begin() + 7),
            (std::vector<double>{0, 0, 630, 100, 0, 0}));
  auto rects = only(calls, "rect");
  ASSERT_EQ(rects.size(), 2u);  // the column and the thumb over it, both at 0.1
  EXPECT_EQ(rects[0].n[8], 0.1);
  EXPECT_EQ(std::vector<double>(rects[1].n.begin(), rects[1].n.begin() + 4),
            (std::vector<double>{630, 0, 640, 50}));
  EXPECT_TRUE(only(calls, "text").empty());  // the rows only through the surface
  // The repaint drew the rows that show into the surface, shifted by the scroll.
  w.set(box, prop::scroll, 60);
  host.draw.clear_calls();
  w.wle_step(root, 0, 0);
  int in_surface = 0;
  for (const DrawCall& c : host.draw.calls())
    if (c.op == "text" && c.target == w.num(box, prop::surface)) ++in_surface;
  EXPECT_EQ(in_surface, 3);  // 50..100, 100..150 and 150..200 reach into 60..160
}

TEST_F(DrawTest, ScrollBoxRepaintDrawsItsBorderInWholeStepsBelowTheSize) {
  struct Case {
    double size;
    size_t outlines;
  };
  // Outlines for i = 0 up to border-size - 1.
  for (Case c : {Case{0.5, 0}, Case{1, 1}, Case{1.5, 1}, Case{2, 2}, Case{2.5, 2}}) {
    load(
        "<layout><canvas property[width=640, height=360]><scrollbox name[box] property[width=max, "
        "height=100, border-size=" +
        std::to_string(c.size) + ", border-color=255]><button property[width=max, height=50]>r</button>" +
        "<button property[width=max, height=50]>r</button></scrollbox></canvas></layout>");
    frame();
    const int surf = static_cast<int>(w.num(el("box"), prop::surface));
    ASSERT_NE(surf, -1);
    host.draw.clear_calls();
    w.wle_step(root, 0, 0);
    size_t outlines = 0;
    for (const DrawCall& d : only(host.draw.calls(), "rect"))
      if (d.target == surf && d.n[9] == 1 && d.n[4] == 255) ++outlines;
    EXPECT_EQ(outlines, c.outlines) << c.size;
  }
}

TEST_F(DrawTest, BackgroundSpriteFillModes) {
  const int spr = host.engine.resources().sprite_add(plat::SpriteInfo{"bg", 400, 300});
  struct Case {
    int fill;
    std::vector<double> part_and_scale;  // left, top, w, h, then x, y, xs, ys
  };
  // The rectangle is (100, 50) 200 by 100.
  const Case cases[] = {
      {0, {0, 0, 400, 300, 100, 50, 0.5, 1.0 / 3}},  // stretch
      {1, {100, 100, 200, 100, 100, 50, 1, 1}},      // crop-center
      {2, {0, 0, 200, 100, 100, 50, 1, 1}},          // crop
      {3, {0, 50, 400, 200, 100, 50, 0.5, 0.5}},     // scale: k = 0.5 covers the rectangle
  };
  for (const Case& c : cases) {
    canvas("background-alpha=0.5, background-sprite=" + std::to_string(spr) +
           ", background-sprite-fill=" + std::to_string(c.fill));
    auto sprites = only(draw(), "sprite");
    ASSERT_EQ(sprites.size(), 1u) << c.fill;
    std::vector<double> got{sprites[0].n[2], sprites[0].n[3], sprites[0].n[4],  sprites[0].n[5],
                            sprites[0].n[8], sprites[0].n[9], sprites[0].n[10], sprites[0].n[11]};
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.part_and_scale[i], 1e-12) << c.fill << " " << i;
    EXPECT_EQ(sprites[0].n[13], plat::c_white);
    EXPECT_EQ(sprites[0].n[14], 0.5);
  }
  // Only together with a background.
  canvas("background-sprite=" + std::to_string(spr));
  EXPECT_TRUE(only(draw(), "sprite").empty());
}

TEST_F(DrawTest, WrappedLabelIsFittedBelow95PercentOrWhileTweening) {
  struct Case {
    int height;
    bool tweening;
    double scale;
  };
  // "aaaa bbbb cccc" wraps at 60 into two lines, 24 high.
  const Case cases[] = {
      {30, false, 1}, {23, false, 1}, {22, false, 22.0 / 24}, {23, true, 23.0 / 24}, {30, true, 1}};
  for (const Case& c : cases) {
    load("<layout><container property[overlapping=1]><label name[l] property[width=60, height=" +
         std::to_string(c.height) + ", text-wrapping=1]>aaaa bbbb cccc</label></container></layout>");
    w.set(el("l"), prop::tween, c.tweening ? 1 : 0);
    auto text = only(draw(), "text");
    ASSERT_EQ(text.size(), 2u) << c.height;
    EXPECT_NEAR(text[0].n[2], c.scale, 1e-12) << c.height << c.tweening;
    EXPECT_NEAR(text[0].n[3], c.scale, 1e-12) << c.height << c.tweening;
  }
}

TEST_F(DrawTest, TextBoxIsFittedByFocusAndTween) {
  struct Case {
    int chars;
    bool focused, tweening;
    double xs, ys;
  };
  // The box is 200 by 30; a character is 6 wide and 12 high.
  const Case cases[] = {
      {33, true, false, 192.0 / 198, 1},             // fits, but 8 units are kept free across
      {34, true, false, 192.0 / 204, 1},             // k 0.98: taken as 1
      {34, true, true, 192.0 / 204, 200.0 / 204},    // tweening: k stays
      {40, true, false, 0.8, 200.0 / 240},           // k 0.83
      {34, false, false, 1, 1},                      // 0.98 or more: unscaled
      {35, false, false, 200.0 / 210, 200.0 / 210},  // below 0.98
  };
  for (const Case& c : cases) {
    load(
        "<layout><container property[overlapping=1]><textbox name[t] property[width=200, height=30]>"
        "</textbox></container></layout>");
    int t = el("t");
    w.set(t, prop::text, std::string(static_cast<size_t>(c.chars), 'a'));
    w.set(t, prop::tween, c.tweening ? 1 : 0);
    w.input_state().focused = c.focused ? t : -1;
    auto text = only(draw(), "text");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_NEAR(text[0].n[2], c.xs, 1e-12) << c.chars << c.focused << c.tweening;
    EXPECT_NEAR(text[0].n[3], c.ys, 1e-12) << c.chars << c.focused << c.tweening;
  }
}

TEST_F(DrawTest, SpinnerAndArrow) {
  load(
      "<layout><container property[overlapping=1]><arrow name[a] property[width=40, height=40, "
      "arrow-length=20, "
      "arrow-size=6]></arrow></container></layout>");
  auto lines = only(draw(), "line");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(std::vector<double>(lines[0].n.begin(), lines[0].n.begin() + 4),
            (std::vector<double>{20, 10, 20, 30}));
  int s = w.wle_create(type::spinner);
  w.wle_add(root, s);
  w.wle_invalidate_cache(root);
  w.set(s, prop::x2, 96);
  w.set(s, prop::y2, 48);
  w.set(s, prop::animation, 90);
  auto dots = only(draw(), "circle");
  ASSERT_EQ(dots.size(), 5u);
  EXPECT_NEAR(dots[0].n[0], 48, 1e-9);  // straight up from the middle (48, 24)
  EXPECT_NEAR(dots[0].n[1], 24 - 16, 1e-9);
  EXPECT_NEAR(dots[0].n[2], 6, 1e-9);
  EXPECT_NEAR(dots[4].n[2], 2, 1e-9);
}
