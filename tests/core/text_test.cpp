/*
 * Checks the text helpers against literal results: trimming blanks, fitting text to a width and
 * folding to upper case.
 */
#include "core/text.h"

#include <gtest/gtest.h>

namespace orx {
namespace {

// Trimming touches blanks only, and trimmed_right keeps the leading ones
// that right-aligned fields carry.
TEST(TextHelpers, TrimmingBlanks) {
  struct Case {
    const char* text;
    const char* both;
    const char* right;
  };
  // A tab is no blank, so it stays at either end.
  for (const Case& c : {Case{"", "", ""}, Case{"    ", "", ""}, Case{"  IBM  ", "IBM", "  IBM"},
                        Case{"A B ", "A B", "A B"}, Case{"\tX\t ", "\tX\t", "\tX\t"}}) {
    EXPECT_EQ(trimmed(c.text), c.both) << '"' << c.text << '"';
    EXPECT_EQ(trimmed_right(c.text), c.right) << '"' << c.text << '"';
  }
}

TEST(TextHelpers, PaddedGivesExactlyTheWidth) {
  EXPECT_EQ(padded("AB", 4), "AB  ");
  EXPECT_EQ(padded("ABCDEF", 4), "ABCD");
  EXPECT_EQ(padded("", 0), "");
}

TEST(TextHelpers, UpperFoldsAsciiLettersOnly) {
  // The hex escape ends before z, which is no hex digit; the byte above 7F must pass unfolded.
  EXPECT_EQ(upper("price.cur 1\x82z"), "PRICE.CUR 1\x82Z");
  EXPECT_EQ(upper('q'), 'Q');
  EXPECT_EQ(upper('\x84'), '\x84');
}

}  // namespace
}  // namespace orx
