// The list machinery: the cursor and page under the list keys, the page as
// drawn, and the keys run_list passes on.
#include "portfolio/master_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

TEST(ListCursor, KeysMoveTheCursorAndThePage) {
  struct Case {
    int count, first, row;
    KeyCode k;
    int new_first, new_row;
  };
  const std::vector<Case> cases = {
      {40, 0, 0, key::down, 0, 1},     {40, 0, 14, key::down, 1, 14},  // the page scrolls
      {40, 25, 14, key::down, 25, 14},                                 // the last entry
      {40, 5, 0, key::up, 4, 0},       {40, 0, 0, key::up, 0, 0},
      {40, 0, 3, key::pgdn, 15, 3},    {40, 15, 3, key::pgdn, 30, 3},
      {40, 30, 3, key::pgdn, 30, 9},   // on the last page: to the last entry
      {40, 30, 3, key::pgup, 15, 3},   {40, 5, 3, key::pgup, 0, 3},
      {40, 0, 3, key::pgup, 0, 0},     {40, 12, 2, key::home, 0, 0},
      {40, 0, 0, key::end, 25, 14},    {10, 0, 0, key::end, 0, 9},
      {10, 0, 0, key::pgdn, 0, 9},     {0, 0, 0, key::down, 0, 0},   // an empty list
  };
  for (const Case& c : cases) {
    ListCursor cur{c.count, 15, c.first, c.row};
    EXPECT_TRUE(move_list_cursor(cur, c.k));
    EXPECT_EQ(cur.first, c.new_first) << c.count << " " << c.first << " " << c.row << " " << c.k;
    EXPECT_EQ(cur.row, c.new_row) << c.count << " " << c.first << " " << c.row << " " << c.k;
  }
  ListCursor cur{40, 15, 0, 0};
  EXPECT_FALSE(move_list_cursor(cur, key::enter));
}

TEST(ListCursor, FullPagesWholePagesAndRowsOnlyRules) {
  struct Case {
    ListPaging paging;
    int count, first, row;
    KeyCode k;
    int new_first, new_row;
  };
  const ListPaging full = ListPaging::full_pages;
  const ListPaging whole = ListPaging::whole_pages;
  const std::vector<Case> cases = {
      // Full pages of 10: PgDn and PgUp never leave a page short, the cursor
      // to its first row; a table shorter than a page does not page.
      {full, 12, 0, 4, key::pgdn, 2, 0},   {full, 12, 2, 4, key::pgdn, 2, 0},
      {full, 25, 10, 3, key::pgdn, 15, 0}, {full, 25, 15, 3, key::pgup, 5, 0},
      {full, 9, 0, 4, key::pgdn, 0, 4},    {full, 9, 0, 4, key::pgup, 0, 4},
      {full, 12, 0, 9, key::down, 1, 9},   // Down still scrolls by one
      // Whole pages of 10: the page starts at 0, 10, 20...
      {whole, 25, 0, 9, key::down, 10, 0}, {whole, 25, 10, 0, key::up, 0, 9},
      {whole, 25, 0, 4, key::pgdn, 10, 4}, {whole, 25, 10, 9, key::pgdn, 20, 4},
      {whole, 25, 10, 4, key::pgup, 0, 4}, {whole, 25, 0, 4, key::pgup, 0, 0},
      {whole, 25, 0, 0, key::end, 20, 4},  {whole, 25, 20, 4, key::home, 0, 0},
      {whole, 25, 20, 4, key::down, 20, 4},  // the last entry
      {whole, 0, 0, 0, key::pgdn, 0, 0},
  };
  for (const Case& c : cases) {
    ListCursor cur{c.count, 10, c.first, c.row, c.paging};
    EXPECT_TRUE(move_list_cursor(cur, c.k));
    EXPECT_EQ(std::to_string(cur.first) + "," + std::to_string(cur.row),
              std::to_string(c.new_first) + "," + std::to_string(c.new_row))
        << (c.paging == full ? "full " : "whole ") << c.count << " " << c.first << " " << c.row
        << " " << c.k;
  }
  // A whole-page list whose table shrank keeps its page on a multiple.
  ListCursor w{25, 10, 20, 4, whole};
  w.count = 18;
  clamp_list(w);
  EXPECT_EQ(w.first, 10);
  EXPECT_EQ(w.row, 7);
  // Rows only: the paging keys are no cursor keys; Down scrolls by one.
  ListCursor r{12, 10, 0, 9, ListPaging::rows_only};
  for (KeyCode k : {key::pgdn, key::pgup, key::home, key::end}) EXPECT_FALSE(move_list_cursor(r, k));
  EXPECT_TRUE(move_list_cursor(r, key::down));
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.row, 9);
}

TEST(ListCursor, ClampAndShowKeepTheCurrentEntryInTheTable) {
  ListCursor c{40, 15, 25, 14};
  c.count = 30;  // the last entries went
  clamp_list(c);
  EXPECT_EQ(c.current(), 29);
  c.count = 0;
  clamp_list(c);
  EXPECT_EQ(c.current(), -1);

  ListCursor d{40, 15, 10, 0};
  show_list_entry(d, 20);  // on the page: only the cursor moves
  EXPECT_EQ(d.first, 10);
  EXPECT_EQ(d.row, 10);
  show_list_entry(d, 33);  // off the page: it starts the page
  EXPECT_EQ(d.first, 33);
  EXPECT_EQ(d.row, 0);
  show_list_entry(d, 40);  // not an entry: nothing
  EXPECT_EQ(d.current(), 33);
}

struct RunListTest : ::testing::Test {
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc{front, clock};
  UiState s{pc};
  std::vector<std::string> table;
  ListCursor c;
  ListRows rows;
  std::vector<KeyCode> handled;

  void SetUp() override {
    init_display(s);
    open_base_window(s);
    for (int i = 0; i < 8; ++i) table.push_back("ENTRY " + std::to_string(i));
    c.page_rows = 5;
    rows.top_row = 1;
    rows.width = 10;
    rows.count = [this] { return static_cast<int>(table.size()); };
    rows.draw_row = [this](int row, int index, int, int) {
      write_at(s, row, 0, table[static_cast<std::size_t>(index)]);
    };
    rows.on_key = [this](KeyCode& k, ListCursor&) {
      handled.push_back(k);
      if (k == 'Q') {
        k = key::f10;
        return ListAction::leave;
      }
      return ListAction::stay;
    };
  }
};

TEST_F(RunListTest, DrawsThePageWithTheCursorRowLitAndBlanksPastTheEnd) {
  front.press(key::pgdn);
  front.check([](const VideoMemory& v) {
    EXPECT_EQ(row_text(v, 1), "ENTRY 5");
    EXPECT_EQ(row_text(v, 3), "ENTRY 7");
    EXPECT_EQ(row_text(v, 4), "");  // past the end
    EXPECT_EQ(row_attrs(v, 1, 0, 10), "4F4F4F4F4F4F4F4F4F4F");  // 15 on 4
    EXPECT_EQ(row_attrs(v, 2, 0, 1), "07");
  });
  front.type("q");  // letters reach the handler upper-case
  EXPECT_EQ(run_list(s, c, rows), key::f10);
  EXPECT_EQ(handled, (std::vector<KeyCode>{'Q'}));
}

TEST_F(RunListTest, QuickViewKeysRunTheirScreenAndAltXThereLeavesTheList) {
  int runs = 0;
  s.keys.quick_view.f9 = [&] {
    ++runs;
    table.pop_back();  // the screen changed the table: the list counts again
    return runs == 1 ? static_cast<KeyCode>(key::esc) : static_cast<KeyCode>(key::alt_x);
  };
  front.press(key::end).press(key::f9);
  front.check([](const VideoMemory& v) {
    EXPECT_EQ(row_text(v, 4), "ENTRY 6");  // the last entry went: the cursor is on the new last
    EXPECT_EQ(row_attrs(v, 4, 0, 1), "4F");
    EXPECT_EQ(row_text(v, 5), "");
  });
  front.press(key::f9);
  EXPECT_EQ(run_list(s, c, rows), key::alt_x);
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(handled.empty());  // neither key reached the screen
}

TEST_F(RunListTest, ThePageIsReadFirstAndAFailedReadLeavesWithEsc) {
  std::vector<int> reads;  // the page starts read
  rows.read_page = [&](const ListCursor& at) {
    reads.push_back(at.first);
    return at.first < 3;  // the last page cannot be read
  };
  rows.draw_past_end = [&](int row) { write_at(s, row, 0, "--"); };
  rows.after_page = [&](const ListCursor& at) {
    write_at(s, 0, 0, "ON " + std::to_string(at.current()));
  };
  front.press(key::down).check([](const VideoMemory& v) {
    EXPECT_EQ(row_text(v, 0), "ON 1");
    EXPECT_EQ(row_text(v, 2), "ENTRY 1");
  });
  front.press(key::end);
  EXPECT_EQ(run_list(s, c, rows), key::esc);
  EXPECT_EQ(reads, (std::vector<int>{0, 0, 3}));
  // A short table: the rows past its end as the list draws them.
  table.resize(2);
  c = ListCursor{};
  c.page_rows = 5;
  rows.read_page = nullptr;
  front.check([](const VideoMemory& v) { EXPECT_EQ(row_text(v, 3), "--"); }).press(key::esc);
  EXPECT_EQ(run_list(s, c, rows), key::esc);
  EXPECT_TRUE(front.script_done());
}

TEST_F(RunListTest, WhichQuickViewKeysRunAndAFailedRereadLeavesWithEsc) {
  int runs = 0;
  s.keys.quick_view.f9 = s.keys.quick_view.shift_f5 = [&] {
    ++runs;
    return static_cast<KeyCode>(key::esc);
  };
  rows.quick_view = ListQuickView::f5_to_f9;
  rows.after_quick_view = [&] { return runs < 2; };
  front.press(key::shift_f5).press(key::f9).press(key::f9);
  EXPECT_EQ(run_list(s, c, rows), key::esc);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(handled, (std::vector<KeyCode>{key::shift_f5}));  // not run: the screen's own
  rows.quick_view = ListQuickView::none;
  front.press(key::f9).press(key::esc);
  EXPECT_EQ(run_list(s, c, rows), key::esc);
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(front.script_done());
}

TEST_F(RunListTest, EscAndAltXLeaveWithoutTheHandler) {
  for (KeyCode k : {key::esc, key::alt_x}) {
    front.press(k);
    EXPECT_EQ(run_list(s, c, rows), k);
  }
  EXPECT_TRUE(handled.empty());
}

TEST(IncludeFlags, ToggleSetAndTheLetterRule) {
  Bytes rec = blank_record(6);
  put_text(rec, 2, 3, "YES");
  toggle_include_flag(rec, 2);
  EXPECT_EQ(get_text(rec, 2, 3), "NO ");
  toggle_include_flag(rec, 2);
  EXPECT_EQ(get_text(rec, 2, 3), "YES");
  put_text(rec, 2, 3, "Yx?");
  normalise_include_flag(rec, 2);
  EXPECT_EQ(get_text(rec, 2, 3), "YES");
  put_text(rec, 2, 3, "yes");  // only a capital Y is a yes on file
  normalise_include_flag(rec, 2);
  EXPECT_EQ(get_text(rec, 2, 3), "NO ");
  EXPECT_EQ(include_flag_text('y'), "YES");
  EXPECT_EQ(include_flag_text('N'), "NO ");
  EXPECT_EQ(include_flag_text(' '), "NO ");
}

}  // namespace
}  // namespace orx
