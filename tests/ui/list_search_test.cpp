/*
 * Checks the forward search through a list, first as a bare function and then through the dialog
 * that asks for the text. The search begins after the current entry, does not wrap, and returns
 * the start entry when nothing matches; a test routine can stand in for the entry texts. The
 * dialog tests queue keys and screen checks in the headless front end before they call
 * find_in_list, which then works through them. A last test measures the shipped screen strings
 * against the box.
 */
#include "ui/list_search.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

// The expected results below are indexes into this list, so its order matters: "CO" is in entries
// 0 and 2, "O" in 0, 1, 2 and 4 among the first five.
const std::vector<std::string> names = {"ACME CORP",  "BRAVO INC", "CHARLIE CO", "DELTA AIR",
                                        "ECHO LABS",  "FOXTROT",   "GOLF CLUB",  "HOTEL GROUP",
                                        "INDIA FUND", "JULIET"};
const int count = static_cast<int>(names.size());

TEST(SearchEntries, FindsTheNextEntryHoldingTheTextWithoutWrapping) {
  struct Case {
    std::string text;
    int start, found;
  };
  // Ten letters and blanks plus ten trailing blanks: the XYZ added below starts at the 21st
  // character and must not spoil the match.
  const std::string twenty = "CHARLIE CO          ";
  for (const Case& c : std::vector<Case>{
           {"CO", -1, 0},           // from the top
           {"CO", 0, 2},            // the start entry itself is skipped
           {"CLUB", 0, 6},
           {"DELTA   ", 0, 3},      // trailing blanks are not searched for
           {twenty + "XYZ", 0, 2},  // only the first 20 characters count
           {"ACME", 3, 3},          // only before the start: nothing, start returned
           {"JULIET", 9, 9},        // at the end: no wrap
           {"delta", 0, 0},         // case matters
       }) {
    // The empty last argument means no test routine, so the entry texts themselves are compared. A
    // result equal to the start means nothing was found.
    EXPECT_EQ(search_entries(c.text, names, count, c.start, {}), c.found)
        << c.text << " from " << c.start;
  }
  // Only the first count entries are searched.
  EXPECT_EQ(search_entries("JULIET", names, 5, 0, {}), 0);
}

TEST(SearchEntries, TheTestRoutineDecidesWithoutEntryTexts) {
  std::vector<int> asked;
  std::string seen;
  // The routine's answer steers the search: 0 takes this entry, a negative value ends the search
  // with nothing found, a positive one goes on to the next index.
  const EntryTest test = [&](std::string_view text, int index) {
    asked.push_back(index);
    seen = std::string(text);
    if (index == 6) return 0;   // found
    if (index == 8) return -1;  // stop
    return 1;                   // go on
  };
  // The list of names is empty here, so count alone bounds the indexes. The routine gets the text
  // with its trailing blanks already cut.
  EXPECT_EQ(search_entries("GOLF  ", {}, count, 3, test), 6);
  EXPECT_EQ(asked, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(seen, "GOLF");

  asked.clear();
  EXPECT_EQ(search_entries("X", {}, count, 6, test), 6);  // stopped at 8: nothing found
  EXPECT_EQ(asked, (std::vector<int>{7, 8}));

  asked.clear();
  // With a count of 8 the last index is 7, so entry 8, where the routine would say stop, is not
  // asked about.
  EXPECT_EQ(search_entries("X", {}, 8, 6, test), 6);  // the end of the list
  EXPECT_EQ(asked, (std::vector<int>{7}));
}

// The members are built in this order because the front end takes the clock's address and the Pc
// needs both of them.
struct FindInListTest : ::testing::Test {
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc{front, clock};
  UiState s{pc};

  void SetUp() override {
    init_display(s);
    open_base_window(s);
    // The dialog takes its texts by number; 168 entries make 167, the footer, the last valid
    // index.
    s.screens.strings.assign(168, "");
    s.screens.strings[160] = "FIND IN LIST";
    s.screens.strings[161] = "Search for:";
    s.screens.strings[167] = "<F10> SEARCH   <ESC> CANCEL";
  }
};

TEST_F(FindInListTest, FoundEntriesMoveTheCursorOrStartThePage) {
  struct Case {
    const char* what;
    int first, cursor;
    std::string typed;
    KeyCode end;
    int result, new_first, new_cursor;
  };
  // The current entry is first + cursor on a page of 5 rows. A hit on rows 0..3 moves the cursor,
  // while one on the last row or beyond becomes the top of a new page: ECHO is entry 4, so first
  // becomes 4 and cursor 0. Without a hit the result is the old first + cursor, such as 5 + 2 = 7.
  const std::vector<Case> cases = {
      {"on the page: the cursor moves", 0, 0, "delta", key::f10, 3, 0, 3},
      {"on the last row: starts the page", 0, 0, "ECHO", key::f10, 4, 4, 0},
      {"past the page: starts the page", 0, 1, "HOTEL", key::f10, 7, 7, 0},
      {"only before the current: nothing", 5, 2, "ACME", key::f10, 7, 5, 2},
      {"nothing found from the last row: the page stays", 0, 4, "ZULU", key::f10, 4, 0, 4},
      {"esc gives up", 0, 0, "JULIET", key::esc, 0, 0, 0},
      {"alt-x gives up", 2, 1, "JULIET", key::alt_x, 3, 2, 1},
  };
  for (const Case& c : cases) {
    // The search text outlives a call, so it is blanked here; otherwise the text of the case
    // before would be offered again.
    s.list_search.text = blank_record(search_text_length);
    int first = c.first;
    int cursor = c.cursor;
    front.type(c.typed).press(key::f5).press(c.end);  // F5 only goes on editing
    EXPECT_EQ(find_in_list(s, names, count, cursor, first, 5, {}), c.result) << c.what;
    EXPECT_EQ(first, c.new_first) << c.what;
    EXPECT_EQ(cursor, c.new_cursor) << c.what;
    // An empty script proves that F5 did not end the dialog, since the closing key after it was
    // read too.
    EXPECT_TRUE(front.script_done()) << c.what;
  }
}

TEST_F(FindInListTest, TheBoxAndTheSearchTextThatStaysForTheNextSearch) {
  const int window = current_window(s);
  // The whole 80 by 25 screen is kept, to prove later that closing the box puts back what it
  // covered.
  const std::vector<Cell> before = save_rect(s, 0, 0, 80, 25);
  front.type("o");
  // The check is queued between the typed letter and F10, so it looks at the box while it is still
  // open.
  front.check([](const VideoMemory& v) {
    EXPECT_EQ(row_bytes(v, 13, 20, 1), "\xDA");
    EXPECT_EQ(row_bytes(v, 13, 61, 1), "\xBF");
    EXPECT_EQ(row_attrs(v, 13, 20, 1), "0E");
    EXPECT_EQ(row_bytes(v, 14, 22, 12), "FIND IN LIST");
    EXPECT_EQ(row_bytes(v, 16, 22, 11), "Search for:");
    EXPECT_EQ(row_bytes(v, 18, 22, 27), "<F10> SEARCH   <ESC> CANCEL");
    // The field starts at 41, interior column 20 of a box whose interior begins at 21. The typed
    // "o" shows as a capital, which is why lower-case typing finds upper-case names.
    EXPECT_EQ(row_bytes(v, 16, 41, 20), "O" + std::string(19, ' '));
    EXPECT_EQ(row_attrs(v, 16, 41, 1), "0F");
    EXPECT_EQ(row_bytes(v, 19, 20, 1), "\xC0");
  });
  front.press(key::f10);
  int first = 0;
  int cursor = 0;
  EXPECT_EQ(find_in_list(s, names, count, cursor, first, 5, {}), 1);
  EXPECT_EQ(current_window(s), window);
  EXPECT_EQ(save_rect(s, 0, 0, 80, 25), before);

  // The text is offered again: F10 alone finds the next entry holding it.
  front.check([](const VideoMemory& v) { EXPECT_EQ(row_bytes(v, 16, 41, 2), "O "); });
  front.press(key::f10);
  // The first search left the cursor on entry 1, so this one starts at 2, "CHARLIE CO", which
  // holds an O.
  EXPECT_EQ(find_in_list(s, names, count, cursor, first, 5, {}), 2);
  EXPECT_EQ(cursor, 2);

  // The test-routine form, from the entry after the current one.
  std::vector<int> asked;
  front.press(key::f10);
  const EntryTest test = [&](std::string_view text, int index) {
    asked.push_back(index);
    return text == "O" && index == 4 ? 0 : 1;
  };
  // The current entry is 2, so 3 and 4 are asked about. Entry 4 is on the last of the 5 rows and
  // therefore starts a new page.
  EXPECT_EQ(find_in_list(s, {}, count, cursor, first, 5, test), 4);
  EXPECT_EQ(asked, (std::vector<int>{3, 4}));
  EXPECT_EQ(first, 4);
  EXPECT_EQ(cursor, 0);
}

TEST(SearchBox, TheShippedStringsFitTheBox) {
  const char* root = std::getenv("ORX_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  std::ifstream in(std::string(root) + "/data/screen.inf", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const auto strings = parse_screen_strings(lines);
  ASSERT_TRUE(strings);
  // at() throws on a number past the end, so a file with too few strings fails the test instead of
  // reading outside the vector.
  const auto text = [&](int n) { return strings->strings.at(static_cast<std::size_t>(n)); };
  // Written from interior column 1 of the 40-wide box; the prompt must end
  // before the search field at column 20.
  EXPECT_NE(text(160).find("FIND"), std::string::npos);
  // Interior columns 1..39 give 39 characters.
  EXPECT_LE(text(160).size(), 39u);
  EXPECT_NE(text(161).find("Search for:"), std::string::npos);
  // From column 1, 18 characters end at column 18 and leave column 19 blank before the field.
  EXPECT_LE(text(161).size(), 18u);
  // 167 is also the footer of the trading-date dialog: it names the keys.
  EXPECT_NE(text(167).find("<F10>"), std::string::npos);
  EXPECT_NE(text(167).find("<ESC>"), std::string::npos);
  EXPECT_LE(text(167).size(), 39u);
}

}  // namespace
}  // namespace orx
