// List search: the search box that jumps to an entry of a scrolling list by
// a piece of its text, and the search behind it.
//
// The list screens of the portfolio and price subsystems call find_in_list
// with the texts of their entries, or with a test routine when an entry's
// text is not at hand (the routine reads the entry itself).  The search
// text is kept for the whole run (UiState::list_search), so the box offers
// the last one again.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/record.h"

namespace orx {

struct UiState;

// The search box's field: 20 characters, blank-padded.
inline constexpr int search_text_length = 20;

// UiState::list_search.
struct ListSearchState {
  Bytes text = blank_record(search_text_length);
};

// Decides whether entry index holds text: 0 found, -1 stop searching,
// anything else go on with the next entry.
using EntryTest = std::function<int(std::string_view text, int index)>;

// Searches the entries after start for text (cut to 20 characters, its
// trailing blanks removed).  With entry texts (entries not empty): the
// first of the first count entries whose text contains it.  Without: the
// first entry for which test says found, stopping where it says stop.
// Returns the entry found, or start when none was; the search does not
// wrap to the top of the list.
int search_entries(std::string_view text, std::span<const std::string> entries, int count,
                   int start, const EntryTest& test);

// The search box over a list whose current entry is first_on_page +
// cursor_row, page_height rows to a page.  The user edits the search text;
// F10 searches from the entry after the current one, Esc or ALT-X gives
// up.  A found entry on or past the page's last row becomes the first on
// the page (cursor_row 0); otherwise cursor_row moves to it.  Nothing
// found, or given up: the list stays as it was.  Returns the entry that is
// current afterwards.
int find_in_list(UiState& s, std::span<const std::string> entries, int count, int& cursor_row,
                 int& first_on_page, int page_height, const EntryTest& test);

}  // namespace orx
