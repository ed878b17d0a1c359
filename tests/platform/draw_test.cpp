/*
 * Checks text layout and sprite drawing on the headless host, which records draw calls instead of
 * painting them. Text is split into lines first, at "#" and by width, and then each line is
 * recorded as a call with its own position. The expected numbers follow from the default font's
 * fixed character size.
 */
#include <gtest/gtest.h>

#include "platform/headless/host.h"

using namespace plat;

TEST(DrawText, LineBreaksWrappingAndEscapes) {
  HeadlessHost host;
  Draw& d = host.engine.draw();
  // Default font: 6 units a character, 12 a line.
  EXPECT_EQ(d.string_width("abcd"), 24);
  EXPECT_EQ(d.string_height("a#b"), 24);
  // A width of -1 turns wrapping off.
  EXPECT_EQ(d.layout_lines("a\\#b", -1), (std::vector<std::string>{"a#b"}));
  // "one two" takes 7 * 6 = 42 of the 50 units; adding " three" would need 78.
  EXPECT_EQ(d.layout_lines("one two three", 50), (std::vector<std::string>{"one two", "three"}));
  // A word wider than the limit stays whole on its own line.
  EXPECT_EQ(d.layout_lines("abcdefghijkl x", 30), (std::vector<std::string>{"abcdefghijkl", "x"}));
  EXPECT_EQ(d.string_height_ext("one two three", 10, 50), 20);
  EXPECT_EQ(d.string_width_ext("one two three", -1, 50), 42);
}

TEST(DrawText, EscapedHashesComeBackAsTheyWere) {
  HeadlessHost host;
  Draw& d = host.engine.draw();
  EXPECT_EQ(escape_hashes("a#b"), "a\\#b");
  for (const char* s : {"a#b", "##", "a\\#", "no hash", ""})
    EXPECT_EQ(d.layout_lines(escape_hashes(s), -1), (std::vector<std::string>{s})) << s;
}

TEST(DrawText, AlignmentAndScaleAreAppliedPerLine) {
  HeadlessHost host;
  Draw& d = host.engine.draw();
  d.set_halign(fa_center);
  d.set_valign(fa_middle);
  d.text_transformed(100, 100, "ab#abcd", 2, 0.5, 0);
  auto lines = host.draw.find("text");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "ab");
  EXPECT_DOUBLE_EQ(lines[0].n[0], 100 - 6 * 2);  // half of 12 units, doubled
  // Both lines together are 24 units high, 12 after scaling, so the block starts 6 above the
  // anchor and the second line falls on it.
  EXPECT_DOUBLE_EQ(lines[0].n[1], 100 - 12 * 0.5);
  EXPECT_DOUBLE_EQ(lines[1].n[0], 100 - 12 * 2);
  EXPECT_DOUBLE_EQ(lines[1].n[1], 100);
  EXPECT_DOUBLE_EQ(lines[1].n[2], 2);
}

TEST(DrawSprites, FramesWrapAndUnknownSpritesDrawNothing) {
  HeadlessHost host;
  int spr = host.engine.resources().sprite_add({"spr", 16, 16, 4, 8, 8});
  Draw& d = host.engine.draw();
  d.sprite(spr, 5.7, 10, 10);
  d.sprite(spr, -1, 10, 10);
  d.sprite(99, 0, 10, 10);
  auto s = host.draw.find("sprite");
  // The unknown sprite 99 leaves no record. Frame 5.7 drops its fraction and wraps to 5 - 4 = 1,
  // and -1 wraps to the last frame, 3.
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].n[1], 1);
  EXPECT_EQ(s[1].n[1], 3);
}
