// The list screens' shared machinery: a page of rows over an in-memory
// table, the highlighted cursor row, the cursor keys, find with F4 and the
// quick-view keys passed on.
//
// A list screen owns its window and its keys, and hands run_list the rows
// to draw and the keys it does not take itself.  The cursor is a page
// start and a row on that page, so the current entry is first + row; PgDn
// and PgUp move a page, Home and End go to the first and last entry, by
// one of four paging rules (ListPaging).  A quick-view key (F5 to F9,
// Shift-F5/F7/F8, ALT-K) runs its screen over the list, the list's help
// topic kept, and the list is drawn again afterwards, since that screen may
// have changed the table; ALT-X there, or in the list, leaves the list with
// ALT-X.
//
// The master lists, the holdings, cash and history lists and the type pick
// list of the portfolio screens, the lot selection of a sale, the price
// information list and the quote viewer, the price history list and its
// day window, the alert list and the hot-list editor's list run on it.
//
// The include-flag fields ("YES" / "NO ") that records carry for the
// selection lists are read and flipped here too.
#pragma once

#include <functional>
#include <string_view>

#include "core/record.h"
#include "ui/colors.h"
#include "ui/keys.h"
#include "ui/list_search.h"

namespace orx {

struct UiState;

// How the page follows the cursor keys.  Up and Down move one entry under
// every rule, Home goes to the first and End to the last entry under all
// but rows_only.
enum class ListPaging {
  // Up and Down at the page's edge scroll it by one entry; PgDn and PgUp
  // move the page by a page and keep the cursor's row (on the last page
  // PgDn goes to the last entry); End shows the last page full.
  scroll,
  // As scroll, but PgDn and PgUp work only when the table fills a page:
  // the page moves by a page, never past the last full page, and the
  // cursor goes to its first row.
  full_pages,
  // A page always starts at a multiple of page_rows: the cursor moves (PgDn
  // and PgUp by a page, kept inside the table) and the page turns whole
  // when the cursor leaves it.
  whole_pages,
  // Only Up and Down move, as under scroll; PgUp, PgDn, Home and End are no
  // cursor keys (they reach on_key).
  rows_only,
};

// Where a list stands: count entries, page_rows of them to a page.
struct ListCursor {
  int count = 0;
  int page_rows = 15;
  int first = 0;  // the entry on the page's first row
  int row = 0;    // the cursor's row on the page
  ListPaging paging = ListPaging::scroll;
  int current() const { return count > 0 ? first + row : -1; }
};

// Keeps first and row inside the table after its count changed: the
// current entry stays where it can, else the last entry becomes current.
void clamp_list(ListCursor& c);

// Makes entry index current: the page stays when the entry is on it,
// otherwise the entry starts the page (index < 0 or beyond: nothing).
void show_list_entry(ListCursor& c, int index);

// Up, Down, PgUp, PgDn, Home and End, by the cursor's paging rule.  True
// when the key is one of them (at an edge the cursor stays).
bool move_list_cursor(ListCursor& c, KeyCode k);

// What the screen's key handler wants after a key.
// Either way the count is asked again and the page drawn afresh.
enum class ListAction {
  stay,   // the list goes on
  leave,  // run_list returns the key (the handler may change it)
};

// Which quick-view keys run their screens over the list; the others reach
// on_key as any key.
enum class ListQuickView {
  all,       // every quick-view key
  f5_to_f9,  // F5 to F9, not the shifted ones nor ALT-K
  none,
};

struct ListRows {
  int window = -1;  // the window the page is drawn in (-1: the current one)
  int top_row = 0;  // window row of the page's first row
  int width = 0;    // cells of a row, painted in the row's colours first
  int fg = normal_colors.fg;  // ordinary rows
  int bg = normal_colors.bg;
  int highlight_fg = highlight_colors.fg;  // the cursor row
  int highlight_bg = highlight_colors.bg;
  // Entries in the table now; asked before every page is drawn.
  std::function<int()> count;
  // Reads what the page of c shows, before it is drawn (empty: nothing to
  // read).  False leaves the list with Esc: the page could not be read (the
  // file layer has said why).
  std::function<bool(const ListCursor& c)> read_page;
  // Draws entry index on a row already blank in fg on bg.
  std::function<void(int window_row, int index, int fg, int bg)> draw_row;
  // Draws a row past the end of the table, already blank in fg on bg
  // (empty: it stays blank).
  std::function<void(int window_row)> draw_past_end;
  // Draws what goes with the page (a total, a window of the current entry)
  // after it; the list's window is selected again afterwards.
  std::function<void(const ListCursor& c)> after_page;
  // F4: the test of find_in_list (empty: F4 goes to on_key).
  EntryTest find;
  ListQuickView quick_view = ListQuickView::all;
  // After a quick-view screen closed other than with ALT-X: the table may
  // have changed (empty: count is asked again).  False leaves the list with
  // Esc.
  std::function<bool()> after_quick_view;
  // Every key the list does not take itself (not a cursor key, F4 with a
  // find test, a quick-view key it runs, Esc or ALT-X).  Empty: such keys
  // do nothing.
  std::function<ListAction(KeyCode& key, ListCursor& c)> on_key;
};

// Draws the page in the current window: every row from top_row, the cursor
// row highlighted, rows past the end blank or as draw_past_end draws them.
void draw_list_page(UiState& s, const ListCursor& c, const ListRows& rows);

// The key loop of a list in rows.window: reads and draws the page, reads
// keys with wait_key (letters upper-case), moves the cursor, finds with F4,
// passes quick-view keys on.  Returns the key that left: Esc, ALT-X, or a
// key the handler left with.
KeyCode run_list(UiState& s, ListCursor& c, const ListRows& rows);

// F4's test of one entry: its key starts with the text or its name holds
// it.  The search box upper-cases what is typed while names are kept as
// they were entered, so letters are compared without regard to case.
bool entry_found(std::string_view key, std::string_view name, std::string_view text);

// ------------------------------------------------------- include flags

// True when the 3-byte include flag at offset starts with "Y".
bool include_flag_set(ByteView rec, std::size_t offset);
// Writes "YES" or "NO ".
void set_include_flag(ByteSpan rec, std::size_t offset, bool on);
// "YES" becomes "NO " and anything else "YES".
void toggle_include_flag(ByteSpan rec, std::size_t offset);
// The flag rewritten in its normal form: "YES" when it starts with "Y",
// else "NO ".
void normalise_include_flag(ByteSpan rec, std::size_t offset);

// Enter, I and the space bar tick an entry in the include-flag mode.
bool is_tick_key(KeyCode k);

// The text of the 3-byte include flag field for one typed letter: "YES"
// for Y or y, "NO " otherwise.
std::string_view include_flag_text(char letter);

}  // namespace orx
