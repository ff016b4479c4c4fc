// The brokerage-account list and the account edit form.
#include "portfolio/account_screens.h"

#include <string>

#include "portfolio/master_list.h"
#include "portfolio/master_files.h"
#include "portfolio/portfolio.h"
#include "ui/form.h"
#include "portfolio/screen_common.h"
#include "ui/edit.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

namespace al = account_layout;

constexpr int list_top = 2;
constexpr int list_left = 13;
constexpr int list_width = 52;
constexpr int list_height = 19;
// The account rows take window rows 2 to 2 + 14 - 1 = 15, which keeps them clear of the key line
// at row 17. A change to first_row or page_rows has to keep that gap.
constexpr int first_row = 2;
constexpr int page_rows = 14;
constexpr int key_row = 17;
// Shared by the row layout below and by edit_flag_in_place, so the letter is edited exactly where
// the flag was drawn.
constexpr int include_column = 8;

constexpr FieldSpec account_row[] = {
    {al::code.offset, al::code.width, 1, 0},
    {al::include.offset, al::include.width, include_column, 0},
};

// The values are positions in account_fields, because edit_account_form hands them to run_form as
// the field to start in. Reordering one means reordering the other.
enum AccountField { code_field = 0, include_field };
constexpr int field_column = 18;
constexpr FormField account_fields[] = {
    {1, field_column, al::code.offset, al::code.width, 0, false, false},
    {2, field_column, al::include.offset, al::include.width, 0, true, true},
};

// The index is not checked, so callers need one that is in the list. The result refers into the
// master list itself; code that edits a record takes a copy first.
AccountRecord& account_at(System& s, int index) {
  return s.portfolio.master.accounts[static_cast<std::size_t>(index)];
}

// Returns 0 for a match and 1 otherwise, in the manner of a comparison. The code is the only text
// searched, so the second text given to entry_found is empty.
int account_matches(System& s, std::string_view text, int index) {
  return entry_found(code(account_at(s, index)), {}, text) ? 0 : 1;
}

// Each returns the key that ended the form (ALT-X leaves the list too).
KeyCode add_account_from_list(System& s, ListCursor& c) {
  // A full table is refused before the form opens, so nothing is typed in vain. Esc tells the list
  // the same as an abandoned form.
  if (account_table_full(s)) {
    show_master_result(s, MasterResult::account_table_full);
    return key::esc;
  }
  AccountRecord r = new_account_record("");
  const KeyCode k = edit_account_form(s, r);
  if (k != key::f2) return k;
  run_master_change(s, [&] { return add_account(s, r); });  // a code that exists: 240
  c.count = static_cast<int>(s.portfolio.master.accounts.size());
  // The entry is looked up by its code after the change, since its place in the list is not known
  // beforehand. If the code was refused as a duplicate, the lookup leads to the account that
  // already has it.
  show_list_entry(c, find_account(s, code(r)));
  return k;
}

KeyCode change_account_from_list(System& s, ListCursor& c, int index) {
  // The form works on a copy: leaving by Esc or ALT-X drops the edits and the list's record stays
  // as it was.
  AccountRecord r = account_at(s, index);
  const KeyCode k = edit_account_form(s, r);
  if (k != key::f2) return k;
  run_master_change(s, [&] { return change_account(s, index, r); });  // a code that exists: 326
  c.count = static_cast<int>(s.portfolio.master.accounts.size());
  show_list_entry(c, find_account(s, code(r)));
  return k;
}

void write_account_flag(System& s, int index, bool on) {
  AccountRecord r = account_at(s, index);
  set_included(r, on);
  // The list takes the new flag only after the write succeeded, so a failed write leaves the old
  // flag on screen and in memory.
  if (write_account(s, r) == 0) account_at(s, index) = r;
}

// I on the account list: the flag's letter edited on the row, the flag
// rewritten from it.
void edit_flag_in_place(System& s, const ListCursor& c) {
  const int index = c.current();
  std::string letter = get_text(account_at(s, index).bytes, al::include.offset, 1);
  const int row = first_row + c.row;
  set_colors(s, highlight_colors);
  // Blanks out the whole three-character flag, so that no rest of "YES" or "NO " stands beside the
  // single letter being edited.
  write_at(s, row, include_column, "   ");
  int cursor = 0;
  const KeyCode k = edit_line(s, row, include_column, 1, cursor, EditType::any, true, false,
                              letter, ' ', 0x70, {}, form_exit_keys);
  // Only these two keys abandon the edit; any other key that ends edit_line stores the flag.
  if (k == key::esc || k == key::alt_x) return;
  write_account_flag(s, index, include_flag_text(letter[0]) == "YES");
}

}  // namespace

KeyCode edit_account_form(System& s, AccountRecord& r) {
  ScopedWindow w(s);
  open_master_window(s, w, 9, 22, 36, 6, screen_line::account_form);
  int field = code_field;
  // F2 with a blank code shows the message and reopens the form on the code field, with r as
  // edited so far. Every other key returns at once, so a blank code does not hold back Esc.
  for (;;) {
    const KeyCode k = run_form(s, r.bytes, account_fields, field);
    if (k != key::f2) return k;
    if (!field_is_blank(r.bytes, al::code.offset, al::code.width)) return k;
    show_message(s, screen_line::blank_account);
    field = code_field;
  }
}

KeyCode account_list_in_mode(System& s, int /*from_menu*/, int mode) {
  MasterList list;
  list.top = list_top;
  list.left = list_left;
  list.width = list_width;
  list.height = list_height;
  list.layout = screen_line::account_list_layout;
  list.first_row = first_row;
  list.page_rows = page_rows;
  list.key_row = key_row;
  list.keys = screen_line::account_keys;
  list.help_topic = help_topic_of::account_list;
  list.current = s.portfolio.current_account;
  // A callback rather than a number, because adding and deleting accounts change the count while
  // the list is open.
  list.count = [&s] { return static_cast<int>(s.portfolio.master.accounts.size()); };
  list.draw_row = [&s](int row, int index, int fg, int bg) {
    draw_record_fields(s, row, fg, bg, account_at(s, index).bytes, account_row);
  };
  list.find = [&s](std::string_view text, int index) { return account_matches(s, text, index); };
  // Enter opens the cash register; the list leaves only on ALT-X there.
  list.enter = [&s](int index) -> KeyCode {
    if (index < 0) {
      show_message(s, screen_line::no_accounts);
      return 0;
    }
    // Set before the register opens, so the chosen account stays the current one after the return
    // to the list. A result of 0 keeps the list open.
    s.portfolio.current_account = index;
    return run_cash_register(s, index) == key::alt_x ? key::alt_x : 0;
  };
  list.add = [&s](ListCursor& c) { return add_account_from_list(s, c); };
  list.change = [&s](ListCursor& c, int index) { return change_account_from_list(s, c, index); };
  list.remove = [&s](int index) { run_master_change(s, [&] { return delete_account(s, index); }); };
  list.flip = [&s](int index) {
    write_account_flag(s, index, !included(account_at(s, index)));
  };
  list.include_key = [&s](const ListCursor& c) { edit_flag_in_place(s, c); };
  return run_master_list(s, list, mode);
}

int account_list(System& s, int from_menu) {
  return account_list_in_mode(s, from_menu, list_mode_maintain);
}

// ALT-K: the brokerage accounts are the one master list without a function
// key of their own, and their list leads on to every cash register.
int account_key_screen(System& s, int from_menu) { return account_list(s, from_menu); }

}  // namespace orx
