/*
 * Drives the window layer on a headless 80 by 25 text screen and checks what it leaves in video
 * memory, in the window table and in the cursor. A window's top and left name its frame corner,
 * and the interior starts one cell further in; writes, colours and cursor moves go to the current
 * window. A saving window keeps the cells beneath it and puts them back on closing, so overlapping
 * windows must close in the reverse order of opening. Closing leaves the closed entry current, so
 * a caller selects another window before going on, or lets a guard do it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

// The first two move a window up and down one row, the other two left and right one column. The
// codes are negative, so they cannot clash with character keys.
constexpr int ctrl_pgup = -124;
constexpr int ctrl_pgdn = -10;
constexpr int ctrl_left = -13;
constexpr int ctrl_right = -12;

class WindowTest : public ::testing::Test {
 protected:
  // Every cell distinct, so a wrong restore shows.
  void fill_screen() {
    // The letter follows row plus column and the attribute follows the row, so a restore that is
    // off by one cell in any direction differs. Row 3, column 5 holds 'i' in attribute 0x13.
    for (int r = 0; r < VideoMemory::rows; ++r) {
      for (int c = 0; c < VideoMemory::cols; ++c) {
        pc.video.put(r, c, static_cast<std::uint8_t>('a' + (r + c) % 26),
                     static_cast<std::uint8_t>(0x10 + r % 7));
      }
    }
  }
  // Cells come in row order, so row r, column c is element r * 80 + c.
  std::vector<Cell> screen() const { return save_rect(s, 0, 0, 80, 25); }
  std::string row(int r, int col, int count) const { return row_bytes(pc.video, r, col, count); }
  std::string attrs(int r, int col, int count) const {
    return row_attrs(pc.video, r, col, count);
  }

  // Each member is built from the ones above it, so this order has to stay.
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc{front, clock};
  UiState s{pc};
};

TEST_F(WindowTest, NonSavingFramelessWindowLeavesTheScreenUntilItClosesThenBlanksItsRectangle) {
  fill_screen();
  const auto before = screen();
  // The frame ring counts even with no border: 10 by 3 inside at row 4, column 9 covers rows 4 to
  // 8 and columns 9 to 20.
  const int w = open_window(s, false, 4, 9, 10, 3, Border::none);
  EXPECT_EQ(current_window(s), w);
  EXPECT_EQ(screen(), before);
  EXPECT_FALSE(pc.video.cursor_visible());

  // Nothing was saved at opening, so closing can only fill the rectangle with blanks in 7 on 0.
  close_window(s);
  for (int r = 4; r <= 8; ++r) EXPECT_EQ(row(r, 9, 12), std::string(12, ' ')) << r;
  EXPECT_EQ(attrs(6, 9, 12), "070707070707070707070707");
  // neighbours untouched
  EXPECT_EQ(pc.video.cell(3, 9), before[3 * 80 + 9]);
  EXPECT_EQ(pc.video.cell(9, 20), before[9 * 80 + 20]);
  EXPECT_EQ(pc.video.cell(6, 8), before[6 * 80 + 8]);
  EXPECT_EQ(pc.video.cell(6, 21), before[6 * 80 + 21]);
}

// The interior is cleared on opening whatever the border style, and a blank border clears its ring
// as well.
TEST_F(WindowTest, FramesByBorderStyleAndAClearedInterior) {
  struct Case {
    Border border;
    std::string top, middle, bottom;
  };
  const Case cases[] = {
      {Border::double_line, "\xC9\xCD\xCD\xCD\xBB", "\xBA   \xBA", "\xC8\xCD\xCD\xCD\xBC"},
      {Border::single_line, "\xDA\xC4\xC4\xC4\xBF", "\xB3   \xB3", "\xC0\xC4\xC4\xC4\xD9"},
      {Border::blank, "     ", "     ", "     "},
  };
  for (const Case& c : cases) {
    fill_screen();
    // These colours serve one open_window call and then fall back to 7 on 0, so each pass has to
    // set them again.
    set_next_window_colors(s, 14, 0);
    open_window(s, true, 2, 5, 3, 1, c.border);
    EXPECT_EQ(row(2, 5, 5), c.top);
    EXPECT_EQ(row(3, 5, 5), c.middle);
    EXPECT_EQ(row(4, 5, 5), c.bottom);
    EXPECT_EQ(attrs(3, 5, 5), "0E0E0E0E0E");
    close_window(s);
  }
}

TEST_F(WindowTest, NestedSavingPopUpsRestoreExactlyWhatWasUnder) {
  fill_screen();
  const auto original = screen();
  const int outer = open_window(s, true, 3, 3, 30, 10, Border::double_line);
  write_at(s, 0, 0, "outer text");
  const auto with_outer = screen();

  // The inner window lies partly over the outer one and partly over the background, so its saved
  // cells must hold both.
  const int inner = open_window(s, true, 8, 20, 30, 5, Border::single_line);
  write_at(s, 1, 1, "inner text");
  EXPECT_NE(inner, outer);
  close_window(s);
  // The closed entry is still current, so the outer window has to be selected before it can be
  // closed.
  select_window(s, outer);
  EXPECT_EQ(screen(), with_outer);

  close_window(s);
  EXPECT_EQ(screen(), original);
  EXPECT_EQ(s.windows.in_use[outer], WindowTable::free_entry);
  EXPECT_EQ(s.windows.in_use[inner], WindowTable::free_entry);
}

TEST_F(WindowTest, ClippedWritesAndTheCursorAfterThem) {
  struct Case {
    int col;
    std::string text;
    std::string shown;  // the interior row from column 0, 20 cells
    int cursor_row, cursor_col;
  };
  const std::string blanks20(20, ' ');
  // The cursor column grows by the length of the text, and on reaching the width it goes to column
  // 0 of the next row: 10 + 30 passes 20, and 10 + 10 just reaches it. A zero byte ends the text
  // for both drawing and counting, while a newline inside it ends only the drawing.
  const Case cases[] = {
      // 30 characters at column 10 of a 20-wide window: 10 shown, next row
      {10, "abcdefghijklmnopqrstuvwxyz0123", std::string(10, ' ') + "abcdefghij", 1, 0},
      {0, "short\n", "short" + std::string(15, ' '), 1, 0},
      {0, "short", "short" + std::string(15, ' '), 0, 5},
      {10, "0123456789", std::string(10, ' ') + "0123456789", 1, 0},
      // a write stops at a newline; the cursor still moves by the whole length
      {0, "ab\ncd", "ab" + std::string(18, ' '), 0, 5},
      {0, std::string("ab\0cd", 5), "ab" + std::string(18, ' '), 0, 2},
      {25, "xyz", blanks20, 1, 0},
  };
  for (const Case& c : cases) {
    // The frame is at row 5, column 10, so interior cell 0,0 is screen cell 6,11 and the right
    // frame is in column 31.
    open_window(s, true, 5, 10, 20, 4, Border::single_line);
    move_cursor(s, 0, c.col);
    write_text(s, c.text);
    EXPECT_EQ(row(6, 11, 20), c.shown) << c.text;
    EXPECT_EQ(row(6, 31, 1), "\xB3") << "the frame is never written over";
    const Window& w = s.windows.entries[current_window(s)];
    EXPECT_EQ(w.cursor_row, c.cursor_row) << c.text;
    EXPECT_EQ(w.cursor_col, c.cursor_col) << c.text;
    // The hardware cursor must follow the window's own cursor, offset by the interior's origin.
    EXPECT_EQ(pc.video.cursor_row(), 6 + c.cursor_row) << c.text;
    EXPECT_EQ(pc.video.cursor_col(), 11 + c.cursor_col) << c.text;
    close_window(s);
  }
}

TEST_F(WindowTest, UnclippedWritesGoPastTheInteriorAndLeaveTheCursor) {
  open_window(s, true, 5, 10, 5, 2, Border::single_line);
  // With clipping off, row -1 reaches the frame line, which is how a title gets onto the border.
  set_clip(s, false);
  move_cursor(s, -1, 1);
  write_text(s, "a long title");
  // Column 1 of the interior is screen column 12. The twelve characters run on to column 23, over
  // the corner in column 16 and out onto the screen.
  EXPECT_EQ(row(5, 10, 16), "\xDA\xC4" "a long title  ");
  EXPECT_EQ(s.windows.entries[current_window(s)].cursor_col, 1);
  set_clip(s, true);
}

TEST_F(WindowTest, WriteFormattedKeepsTo149Bytes) {
  // In an 80-wide window the long text would wrap the cursor to the next row. At 200 wide the
  // column simply shows how many characters were written.
  open_window(s, false, -1, -1, 200, 25, Border::none);  // wider than the screen
  write_formatted(s, "%d-%s", 42, "abc");
  EXPECT_EQ(row(0, 0, 7), "42-abc ");
  move_cursor(s, 1, 0);
  write_formatted(s, "%s", std::string(300, 'x').c_str());
  EXPECT_EQ(s.windows.entries[current_window(s)].cursor_col, 149);
}

TEST_F(WindowTest, ColourRules) {
  struct Case {
    Adapter adapter;
    bool color_display;
    int fg, bg;
    std::uint8_t attribute;       // set_colors
    std::uint8_t next_attribute;  // set_next_window_colors, then open_window
  };
  // On a colour display the attribute is the background times 16 plus the foreground: 15 on 4 is
  // 0x4F. A foreground of 17 keeps its low bits, 1, and sets the blink bit, so 17 on 1 is 0x91. In
  // the monochrome rows a background other than 0 gives reverse video, 0x70.
  const Case cases[] = {
      {Adapter::color, true, 15, 4, 0x4F, 0x4F},
      {Adapter::color, true, 14, 0, 0x0E, 0x0E},
      {Adapter::color, true, 17, 1, 0x91, 0x91},  // 16 and above: low four bits, blink
      {Adapter::monochrome, true, 15, 4, 0x70, 0x70},
      {Adapter::monochrome, true, 14, 0, 0x07, 0x07},
      {Adapter::monochrome, true, 30, 0, 0x87, 0x07},  // the stored pair loses the blink
      {Adapter::color, false, 15, 4, 0x70, 0x70},
      {Adapter::color, false, 15, 1, 0x70, 0x70},
      {Adapter::color, false, 14, 0, 0x07, 0x07},
  };
  for (const Case& c : cases) {
    pc.video.set_adapter(c.adapter);
    s.settings.color_display = c.color_display;
    // through the next-window colours
    set_next_window_colors(s, c.fg, c.bg);
    open_window(s, true, 2, 2, 4, 1, Border::single_line);
    EXPECT_EQ(pc.video.cell(2, 2).attr, c.next_attribute) << c.fg << " on " << c.bg;
    // Opening the window has used up the pending pair and put the default back.
    EXPECT_EQ(s.windows.pending_fg, 7);
    EXPECT_EQ(s.windows.pending_bg, 0);
    // and set directly
    set_colors(s, 7, 0);
    // The window already has these colours from opening, so the reset to 7 on 0 just before makes
    // this call prove itself.
    set_colors(s, c.fg, c.bg);
    write_at(s, 0, 0, "x");
    EXPECT_EQ(pc.video.cell(3, 3).attr, c.attribute) << c.fg << " on " << c.bg;
    close_window(s);
  }
}

// The adapter decides when colours are reduced: a monochrome one reduces them as they are stored,
// while a colour adapter with colour switched off keeps the pair as given and reduces it when it
// is used.
TEST_F(WindowTest, MonochromeAdapterStoresNextWindowColoursByTheRules) {
  pc.video.set_adapter(Adapter::monochrome);
  set_next_window_colors(s, 15, 4);
  EXPECT_EQ(s.windows.pending_fg, 0);
  EXPECT_EQ(s.windows.pending_bg, 7);
  pc.video.set_adapter(Adapter::color);
  s.settings.color_display = false;
  set_next_window_colors(s, 15, 4);  // stored unchanged on a colour adapter
  EXPECT_EQ(s.windows.pending_fg, 15);
  EXPECT_EQ(s.windows.pending_bg, 4);
}

TEST_F(WindowTest, TitledWindowFrameTitleFooterAndColours) {
  // The first colour pair is for the frame and the second for the interior. An empty footer asks
  // for the standard one, text is used as given, and nullopt leaves the bottom line plain.
  open_titled_window(s, true, 3, 10, 12, 2, Border::double_line, 14, 0, 7, 1, "TITLE",
                     std::string_view{});
  // The title starts right after the corner, and the line characters fill what is left: 5 + 7
  // makes the width of 12.
  EXPECT_EQ(row(3, 10, 14), "\xC9TITLE" + std::string(7, '\xCD') + "\xBB");
  // the empty footer is the standard one, cut to the interior width
  EXPECT_EQ(row(6, 10, 14), "\xC8<ESC> CANCEL\xBC");
  EXPECT_EQ(attrs(3, 10, 1), "0E");
  EXPECT_EQ(attrs(4, 11, 1), "17");
  const Window& w = s.windows.entries[current_window(s)];
  EXPECT_TRUE(w.clip);
  EXPECT_EQ(w.attribute, 0x17);
  EXPECT_EQ(w.cursor_row, 0);
  EXPECT_EQ(w.cursor_col, 0);
  close_window(s);

  open_titled_window(s, true, 3, 10, 40, 2, Border::single_line, 14, 0, 7, 0, "T",
                     std::string_view{"<F10> DONE"});
  EXPECT_EQ(row(6, 10, 12), "\xC0<F10> DONE\xC4");
  close_window(s);
  open_titled_window(s, true, 3, 10, 40, 2, Border::single_line, 14, 0, 7, 0, "T", std::nullopt);
  EXPECT_EQ(row(6, 10, 3), "\xC0\xC4\xC4");
  close_window(s);
}

TEST_F(WindowTest, MovingASavingWindowCarriesItAndRestoresWhatWasUnder) {
  fill_screen();
  const auto original = screen();
  open_window(s, true, 5, 5, 6, 2, Border::single_line);
  write_at(s, 0, 0, "hello");
  // Taken with both frame cells, 6 + 2 wide, so the check after the move covers border and text
  // together.
  const std::string framed_row = row(6, 5, 8);

  EXPECT_TRUE(move_window_by_key(s, ctrl_right));
  EXPECT_TRUE(move_window_by_key(s, ctrl_pgdn));
  const Window& w = s.windows.entries[current_window(s)];
  EXPECT_EQ(w.top, 6);
  EXPECT_EQ(w.left, 6);
  EXPECT_EQ(row(7, 6, 8), framed_row);
  // A move puts the saved cells back at the old place and saves those at the new one; otherwise
  // the window would leave a trail.
  EXPECT_EQ(pc.video.cell(5, 5), original[5 * 80 + 5]);  // old corner uncovered
  EXPECT_EQ(pc.video.cursor_row(), 7 + w.cursor_row);
  EXPECT_EQ(pc.video.cursor_col(), 7 + w.cursor_col);

  EXPECT_FALSE(move_window_by_key(s, 13)) << "Enter is not a move key";
  close_window(s);
  EXPECT_EQ(screen(), original);
}

TEST_F(WindowTest, MoveLimits) {
  struct Case {
    int top, left, width, height, key;
    bool moves;
  };
  // The frame stays within rows 1 to 23 and columns 1 to 79, which leaves rows 0 and 24 to the
  // bars. Height 5 at top 17 already ends at 17 + 6 = 23, so it cannot go down, while top 16 can.
  const Case cases[] = {
      {1, 10, 10, 5, ctrl_pgup, false}, {2, 10, 10, 5, ctrl_pgup, true},
      {5, 1, 10, 5, ctrl_left, false},  {5, 2, 10, 5, ctrl_left, true},
      {5, 68, 10, 5, ctrl_right, false},  // right frame in column 79
      {5, 67, 10, 5, ctrl_right, true},   {17, 5, 10, 5, ctrl_pgdn, false},
      {16, 5, 10, 5, ctrl_pgdn, true},
  };
  for (const Case& c : cases) {
    open_window(s, true, c.top, c.left, c.width, c.height, Border::single_line);
    // True means that the key was taken as a move key, even where the limit keeps the window in
    // place.
    EXPECT_TRUE(move_window_by_key(s, c.key));
    const Window& w = s.windows.entries[current_window(s)];
    EXPECT_EQ(w.top != c.top || w.left != c.left, c.moves)
        << c.top << "," << c.left << " key " << c.key;
    close_window(s);
  }
  open_window(s, false, 5, 5, 10, 5, Border::single_line);
  // With no saved cells there is nothing to put back at the old place, so the key is refused.
  EXPECT_FALSE(move_window_by_key(s, ctrl_right)) << "a non-saving window does not move";
  EXPECT_EQ(s.windows.entries[current_window(s)].left, 5);
}

TEST_F(WindowTest, TeletypeOutputWrapsScrollsAndObeysControls) {
  open_window(s, true, 2, 2, 3, 2, Border::single_line);
  // Three columns by two rows hold "abc" and "def". The 'g' needs a third row, so the text scrolls
  // and "abc" is lost.
  put_string(s, "abcdefg");
  EXPECT_EQ(row(3, 3, 3), "def");
  EXPECT_EQ(row(4, 3, 3), "g  ");

  put_string(s, "\f");  // form feed clears
  EXPECT_EQ(row(3, 3, 3), "   ");
  // Backspace steps back onto the 'b', and the X then replaces it.
  put_string(s, "ab\bX\x07");  // backspace; the bell is ignored
  EXPECT_EQ(row(3, 3, 3), "aX ");
  put_char(s, '\r');
  put_char(s, 0xC1);  // only the low seven bits count: 'A'
  EXPECT_EQ(row(3, 3, 3), "AX ");
  // A newline also returns to column 0: the cursor stood in column 1 after the 'A', yet 'z' lands
  // in the first cell.
  put_string(s, "\nz");
  EXPECT_EQ(row(4, 3, 3), "z  ");
  const Window& w = s.windows.entries[current_window(s)];
  EXPECT_EQ(w.cursor_row, 1);
  EXPECT_EQ(w.cursor_col, 1);
}

TEST_F(WindowTest, BarsThroughTheBaseWindow) {
  init_display(s);
  const int base = open_base_window(s);
  EXPECT_EQ(s.windows.base_window, base);
  for (int r : {0, 24}) {
    for (int c = 0; c < 80; ++c) ASSERT_EQ(pc.video.cell(r, c).attr, 0x1F) << r << "," << c;
  }
  EXPECT_EQ(attrs(12, 0, 1), "07");

  set_next_window_colors(s, 7, 1);
  const int popup = open_window(s, true, 5, 5, 10, 3, Border::single_line);
  // The bars belong to the base window, so these calls switch to it and back. The popup's index
  // and its colours, 7 on 1, must both return, as the checks below require.
  write_top_line(s, 25, "TITLE");
  show_key_help_line(s, "<ESC> EXIT");
  EXPECT_EQ(row(0, 25, 5), "TITLE");
  EXPECT_EQ(row_text(pc.video, 24), " <F1> HELP  <ALT-F> COMMAND KEYS  <ESC> EXIT");
  EXPECT_EQ(pc.video.cell(24, 50).attr, 0x1F);
  EXPECT_EQ(current_window(s), popup) << "the previous window is selected again";
  EXPECT_EQ(s.windows.attribute, 0x17);

  // Keeps one copy of row 0, so a temporary heading can be shown and the old one put back.
  save_top_line(s);
  write_top_line(s, 0, " PORTFOLIO: XXXX");
  restore_top_line(s);
  EXPECT_EQ(row_text(pc.video, 0), std::string(25, ' ') + "TITLE");

  clear_bottom_line(s);
  EXPECT_EQ(row_text(pc.video, 24), "");
}

TEST_F(WindowTest, CursorShapeFollowsTheSelectedWindow) {
  const int a = open_window(s, true, 2, 2, 10, 3, Border::single_line);
  show_cursor(s, true);
  move_cursor(s, 1, 4);
  EXPECT_TRUE(pc.video.cursor_visible());
  const int b = open_window(s, true, 10, 10, 10, 3, Border::single_line);
  EXPECT_FALSE(pc.video.cursor_visible());
  close_window(s);
  select_window(s, a);
  EXPECT_TRUE(pc.video.cursor_visible());
  // Screen row 4 is top 2, plus 1 for the frame, plus cursor row 1; column 7 is 2 + 1 + 4.
  // Selecting a window restores its own cursor place and visibility.
  EXPECT_EQ(pc.video.cursor_row(), 4);
  EXPECT_EQ(pc.video.cursor_col(), 7);
  EXPECT_NE(a, b);
}

TEST_F(WindowTest, GuardsCloseAndReselectOnEveryPath) {
  const int base = open_base_window(s);
  fill_screen();
  const auto before = screen();
  {
    // On leaving its block, ScopedWindow closes the window it opened and selects the one that was
    // current before. The nested blocks check this level by level.
    ScopedWindow outer(s);
    outer.open(true, 3, 3, 20, 5, Border::double_line);
    {
      ScopedWindow inner(s);
      inner.open(true, 5, 5, 10, 2, Border::single_line);
      EXPECT_EQ(current_window(s), inner.index());
      select_window(s, base);  // the body may wander; the guard still closes its own
    }
    EXPECT_EQ(current_window(s), outer.index());
    {
      // WindowGuard owns no window; it only restores the selection when the block ends.
      WindowGuard keep(s);
      select_window(s, base);
    }
    EXPECT_EQ(current_window(s), outer.index());
  }
  EXPECT_EQ(current_window(s), base);
  EXPECT_EQ(screen(), before);
}

using WindowDeathTest = WindowTest;

// The alias reuses the fixture under a name ending in DeathTest, and GoogleTest runs such suites
// before the others.
TEST_F(WindowDeathTest, TheEleventhWindowEndsTheRun) {
  for (int i = 0; i < WindowTable::capacity; ++i) open_window(s, false, 1, 1, 5, 5, Border::none);
  // EXPECT_EXIT runs the statement in a child process, so ending the program there does not stop
  // the tests. The full table exists in the child too.
  EXPECT_EXIT(open_window(s, false, 1, 1, 5, 5, Border::none), ::testing::ExitedWithCode(1),
              "NO AVAILABLE NODES");
}

TEST_F(WindowDeathTest, ClosingAFreeEntryEndsTheRunWithCodeZero) {
  open_window(s, true, 2, 3, 10, 4, Border::single_line);
  close_window(s);
  // The second close hits the entry just freed, which is still current, and the message gives its
  // top, left, width and height. The parentheses are escaped because the text is a regular
  // expression.
  EXPECT_EXIT(close_window(s), ::testing::ExitedWithCode(0), "Improper closing \\(2,3,10,4\\)");
}

}  // namespace
}  // namespace orx
