// List search.
#include "ui/list_search.h"

#include <algorithm>

#include "ui/edit.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {

namespace {

// The box's screen strings: title, prompt, key help line.
// The field's place in the box.
constexpr int field_row = 2;
// The prompt starts at column 1 of the same row, which leaves it 19 cells before the field.
constexpr int field_col = 20;

}  // namespace

int search_entries(std::string_view text, std::span<const std::string> entries, int count,
                   int start, const EntryTest& test) {
  // The field is blank-padded, so GOLD arrives with 16 blanks that would defeat the match. A blank
  // field becomes the empty text, which every entry text contains.
  text = text.substr(0, std::min<std::size_t>(text.size(), search_text_length));
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

  // A start of -1, meaning no current entry, begins the search at entry 0.
  const int first = std::max(start + 1, 0);
  if (!entries.empty()) {
    // The smaller of the two limits keeps the index inside the span when count is larger.
    const int n = std::min(count, static_cast<int>(entries.size()));
    for (int i = first; i < n; ++i) {
      if (entries[static_cast<std::size_t>(i)].find(text) != std::string::npos) return i;
    }
    return start;
  }
  if (!test) return start;
  for (int i = first; i < count; ++i) {
    const int r = test(text, i);
    if (r == 0) return i;
    if (r == -1) break;
  }
  return start;
}

int find_in_list(UiState& s, std::span<const std::string> entries, int count, int& cursor_row,
                 int& first_on_page, int page_height, const EntryTest& test) {
  const int current = first_on_page + cursor_row;
  ScopedWindow box(s);
  set_next_window_colors(s, 14, 0);
  box.open(true, 13, 20, 40, 5, Border::single_line);
  set_colors(s, normal_colors);
  write_at(s, 0, 1, screen_string(s, ui_string::find_title));
  write_at(s, 2, 1, screen_string(s, ui_string::find_prompt));
  write_at(s, 4, 1, screen_string(s, ui_string::continue_cancel_keys));

  Bytes& field = s.list_search.text;
  int field_index = 0;
  for (;;) {
    const KeyCode k = edit_record_field(s, 0, field_row, field_col, 0, search_text_length, 15, 0,
                                        field, form_exit_keys, true, true, field_index, 0, 0);
    if (k == key::esc || k == key::alt_x) return current;
    // Any other exit key goes back to editing the same field.
    if (k != key::f10) continue;

    const std::string text = get_text(field, 0, search_text_length);
    const int found = search_entries(text, entries, count, current, test);
    // The search begins after current, so getting current back can only mean no match.
    if (found == current) return current;  // nothing found: the page stays
    // With first_on_page 0 and 15 rows, entry 13 moves the cursor to row 13, while entry 14 starts
    // a new page. A height below 1 counts as 1, so every hit then starts the page.
    if (found >= first_on_page + std::max(page_height, 1) - 1) {
      first_on_page = found;
      cursor_row = 0;
    } else {
      cursor_row = found - first_on_page;
    }
    return found;
  }
}

}  // namespace orx
