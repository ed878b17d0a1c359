// Font metrics come from the real font and match what is drawn.
#include <algorithm>
#include <string>

#include "platform/draw.h"
#include "platform/sdl/fonts.h"
#include "sdl/sdl_fixture.h"

using namespace sdltest;
using plat::FontInfo;

TEST_F(SdlTest, GlyphMetricsArePositiveAndGrowWithTheText) {
  plat::Resources res;
  plat::Draw d(draw(), res);
  int regular = res.font_add({"regular", "DejaVu Sans", 16});
  int bold = res.font_add({"bold", "DejaVu Sans", 16, true});
  int big = res.font_add({"big", "DejaVu Sans", 32});
  int path = res.font_add({"path", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16});
  int unknown = res.font_add({"unknown", "No Such Family Anywhere", 16});
  // The fonts cover a family name, a bold face, a larger size, a file path and a name that can't
  // be found, and each has to give usable metrics.
  for (int f : {regular, bold, big, path, unknown}) {
    d.set_font(f);
    double prev = 0;
    // Each string extends the one before it, so its width must be strictly greater. A glyph or
    // space measured as zero at the end of a step would show up here.
    for (const char* s : {"a", "ab", "abc", "abcW", "abcW Xy"}) {
      double w = d.string_width(s);
      EXPECT_GT(w, prev) << "font " << f << " text " << s;
      prev = w;
    }
    EXPECT_GT(d.line_height(), 0);
  }
  d.set_font(regular);
  double w16 = d.string_width("Hello"), h16 = d.line_height();
  d.set_font(big);
  // The size doubles from 16 to 32. Asking for 1.5 times leaves room for metrics that are rounded
  // to whole pixels.
  EXPECT_GT(d.string_width("Hello"), 1.5 * w16);
  EXPECT_GT(d.line_height(), 1.5 * h16);
  d.set_font(bold);
  EXPECT_GT(d.string_width("Hello"), w16);
  d.set_font(path);
  EXPECT_DOUBLE_EQ(d.string_width("Hello"), w16) << "a path to the same file measures the same";
  d.set_font(unknown);
  EXPECT_GT(d.string_width("Hello"), 0) << "an unknown family falls back to the default";
}

TEST_F(SdlTest, DrawnTextIsAsWideAsItsMeasure) {
  plat::Resources res;
  plat::Draw d(draw(), res);
  d.set_font(res.font_add({"f", "DejaVu Sans", 20}));
  const char* text = "Measured width";
  double w = d.string_width(text);
  draw().begin_frame(kBlack);
  d.set_colour(kWhite);
  d.text(100, 100, text);
  d.text_transformed(100, 200, text, 2, 1, 0);  // twice as wide
  auto shot = finish();
  // Gives the width in columns of what is lit between two rows. Pixels within 60 of black don't
  // count, which leaves out the faintest smoothed edges. If nothing is lit the result is -1 - 640
  // + 1 = -640, so missing text fails the width check.
  auto extent = [&](int y0, int y1) {
    int lo = 640, hi = -1;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 640; ++x)
        if (!near(shot->at(x, y), kBlack, 60)) lo = std::min(lo, x), hi = std::max(hi, x);
    return hi - lo + 1;
  };
  EXPECT_NEAR(extent(100, 130), w, 4);
  EXPECT_NEAR(extent(200, 230), 2 * w, 8);
}

// Text that names no font (the chat box's default among them) must read at
// 640 by 360: a sans-serif whose capitals stand about 9 of those pixels tall.
TEST_F(SdlTest, DefaultFontIsATwelvePixelSansSerif) {
  plat::Resources res;
  plat::Draw d(draw(), res);
  plat::sdl::FontCache fonts;
  // The file name shows which font the default family resolves to. "Sans" must be in it and
  // "Serif" must not, and the path is printed if either check fails.
  const std::string file = fonts.find_file(res.default_font().family, false, false);
  EXPECT_NE(file.find("Sans"), std::string::npos) << file;
  EXPECT_EQ(file.find("Serif"), std::string::npos) << file;
  EXPECT_GE(d.line_height(), 13);
  EXPECT_LE(d.line_height(), 16);
  draw().begin_frame(kBlack);
  d.set_colour(kWhite);
  d.text(100, 100, "HEH");
  auto shot = finish();
  // The bounds start inside out, so an empty picture gives a height of -1 - 360 + 1 = -360 and
  // fails the lower limit. H and E have flat tops and feet, so the lit rows measure the capital
  // height without any overshoot of round letters.
  int top = 360, bottom = -1, left = 640, right = -1;
  for (int y = 90; y < 130; ++y)
    for (int x = 90; x < 200; ++x)
      if (!near(shot->at(x, y), kBlack, 100))
        top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x),
        right = std::max(right, x);
  EXPECT_GE(bottom - top + 1, 8) << "capital height";
  EXPECT_LE(bottom - top + 1, 10) << "capital height";
  EXPECT_NEAR(right - left + 1, d.string_width("HEH"), 4);
}

TEST_F(SdlTest, RunawayTextIsCutNotAllocatedWhole) {
  FontInfo f{"", "DejaVu Sans", 12};
  // At size 12 this line would be far wider than any picture. The call has to return, and the
  // middle of the screen must stay black.
  std::string huge(200000, 'W');
  draw().begin_frame(kBlack);
  draw().text_line(-1, f, 0, 0, huge, 1, 1, 0, kWhite, 1);
  // The bytes FF and FE never occur in UTF-8, and C3 opens a two-byte sequence that the string
  // ends before completing. Decoding must get past both and must not read beyond the end.
  draw().text_line(-1, f, 0, 40, std::string("\xff\xfe bad bytes \xc3"), 1, 1, 0, kWhite, 1);
  auto shot = finish();
  EXPECT_TRUE(near(shot->at(320, 180), kBlack));
  EXPECT_GT(draw().glyph_advance(-1, f, U'\U0001F600'), -1);  // any code point is answered
}
