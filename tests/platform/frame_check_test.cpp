// The journeys' frame check on small screens: a line cut at its window's
// right-hand frame is found; frames, tables, right-justified numbers,
// windows over windows, exact fits by design and viewports are not.
#include "e2e/frame_check.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

namespace orx::e2e {
namespace {

// Splits a drawing into rows so that a vector index is the fault's row. The closing newline adds
// no empty row, and trailing spaces stay, so columns keep their places.
std::vector<std::string> screen(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

struct Case {
  const char* what;
  const char* screen;
  // The column is that of the frame character, not of the last letter before it, and a box
  // character counts as one column though it takes three bytes in UTF-8. In the first case the
  // frame is at 1, the ten characters of "<ESC> CANC" fill 2 to 11, and the fault is {2, 12}.
  std::vector<std::pair<int, int>> faults;  // {row, column}, 0-based
};

TEST(FrameCheck, FindsTextRunningIntoARightFrameAndNothingElse) {
  const Case cases[] = {
      {"a key line cut at the frame, a number right-justified against it",
       " ┌──────────┐\n"
       " │ DATE  12 │\n"
       " │<ESC> CANC│x\n"
       " │    100.25│\n"
       " └──────────┘\n",
       {{2, 12}}},
      {"a double frame, a number cut before its decimals",
       "╔══════╗\n"
       "║ Gain ║\n"
       "║   10.║\n"
       "╚══════╝\n",
       {{2, 7}}},
      {"a title running into the corner; a rule's tee on the frame",
       "┌─ TITLE┐\n"
       "├───────┤\n"
       "│ total │\n"
       "└───────┘\n",
       {{0, 8}}},
      {"a column without a bottom-right corner is no frame",
       "┌─ TITLE┐\n"
       "│ total │\n"
       "└──────┘ \n",
       {}},
      {"a table's inner rules end in tees; rules drawn to the frame",
       "┌────┬────┐\n"
       "│ABCD│EFGH│\n"
       "│----│====│\n"
       "└────┴────┘\n",
       {{1, 10}}},
      {"a window over another's right frame",
       "┌───────┐\n"
       "│   ┌───────┐\n"
       "│   │ over  │\n"
       "└───└───────┘\n",
       {}},
      {"two windows side by side, text in each",
       "┌───┐┌───┐\n"
       "│ab ││cdX│\n"
       "└───┘└───┘\n",
       {{1, 9}}},
      {"a viewport: lines of a wider text against the frame on three rows",
       "╔═════╗\n"
       "║Symbo║\n"
       "║-----║\n"
       "║ 15.2║\n"
       "╚═════╝\n",
       {}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int, int>> got;
    // Reduces each fault to its position, keeping the order in which they were returned.
    for (const auto& f : frame_faults(screen(c.screen))) got.emplace_back(f.row, f.column);
    // Compares whole vectors, so a surplus fault fails the case as much as a missing one, and
    // several faults must be listed in the order found.
    EXPECT_EQ(got, c.faults) << c.what;
  }
}

TEST(FrameCheck, ATextThatFitsByDesignIsNoFault) {
  const auto rows = screen(
      "┌───────────────┐\n"
      "│┌────────────┐ │\n"
      "││ENERGY  .HOT│ │\n"
      "│└────────────┘ │\n"
      "│ <F10> CONTINUE│\n"
      "└───────────────┘\n");
  // Without patterns both rows count as faults: the inner window's frame at column 14 and the
  // outer one's at 16.
  const std::vector<std::pair<int, int>> both{{2, 14}, {4, 16}};
  std::vector<std::pair<int, int>> got;
  for (const auto& f : frame_faults(rows)) got.emplace_back(f.row, f.column);
  EXPECT_EQ(got, both);
  // The first pattern covers a left frame, a name padded to its dot and an extension; the second
  // is plain text.
  EXPECT_TRUE(frame_faults(rows, {"[│║][^ ]{1,8} *\\.[A-Z0-9]{0,3}", "<F10> CONTINUE"}).empty());
}

}  // namespace
}  // namespace orx::e2e
