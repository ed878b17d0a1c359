/*
 * Pins down how values turn into text, truth, numbers and ints. Each conversion has a defined
 * answer for awkward input, so the tables mix ordinary cases with the edges where a plain library
 * conversion would differ.
 */
#include "platform/value.h"

#include <gtest/gtest.h>

#include <cmath>

using plat::Value;

// Whole numbers print without decimals, others with exactly two. Neither -0.0 nor -0.001, which
// rounds to zero, keeps its minus sign.
TEST(Value, TextFormOfNumbers) {
  struct Case {
    double n;
    const char* text;
  } cases[] = {{0, "0"},
               {-0.0, "0"},
               {1, "1"},
               {-7, "-7"},
               {2.13, "2.13"},
               {1.234, "1.23"},
               {1.235, "1.24"},
               {0.5, "0.50"},
               {-0.001, "0.00"},
               {1e15, "1000000000000000"},
               {123456.789, "123456.79"}};
  for (const Case& c : cases) EXPECT_EQ(plat::number_text(c.n), c.text) << c.n;
}

TEST(Value, TruthAndKinds) {
  // Truth needs more than 0.5, so exactly 0.5 is false.
  EXPECT_FALSE(Value(0.5).truth());
  EXPECT_TRUE(Value(0.51).truth());
  EXPECT_FALSE(Value(-3).truth());
  EXPECT_TRUE(Value("1").truth());
  EXPECT_FALSE(Value("yes").truth());
  EXPECT_TRUE(Value("x").is_text());
  EXPECT_TRUE(Value(3).is_number());
  EXPECT_EQ(Value(3).text(), "3");
  EXPECT_EQ(Value("abc").text(), "abc");
}

// The whole text must be a number, apart from surrounding spaces: "12abc" gives 0, not 12. Hex and
// "inf", which strtod would accept, are refused too.
TEST(Value, ParsesNumbersWithoutErrors) {
  struct Case {
    const char* text;
    double n;
    bool spells;
  } cases[] = {{"12", 12, true},   {" -3.5 ", -3.5, true}, {"1e3", 1000, true}, {"", 0, false},
               {"abc", 0, false},  {"12abc", 0, false},    {".5", 0.5, true},   {"-", 0, false},
               {"0x10", 0, false}, {"inf", 0, false}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(plat::parse_number(c.text), c.n) << c.text;
    EXPECT_EQ(plat::spells_number(c.text), c.spells) << c.text;
  }
}

// Fractions are cut toward zero. Converting an out-of-range double to int is undefined in C++, so
// such values, NaN included, give the fallback: -1 unless the caller passes another.
TEST(Value, ToIntNeverConvertsOutOfRange) {
  struct Case {
    double n;
    int out;
  } cases[] = {{3.9, 3},
               {-3.9, -3},
               {2147483647.0, 2147483647},
               {-2147483648.0, -2147483648},
               {2147483648.0, -1},
               {4294967295.0, -1},
               {1e300, -1},
               {-1e300, -1},
               {std::nan(""), -1},
               {INFINITY, -1}};
  for (const Case& c : cases) EXPECT_EQ(plat::to_int(c.n), c.out) << c.n;
  EXPECT_EQ(plat::to_int(1e20, 7), 7);
}
