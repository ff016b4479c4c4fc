// The brokerage-account list and the account edit form.
#include "portfolio/account_screens.h"

#include <string>

#include "portfolio/lists.h"
#include "portfolio/master_files.h"
#include "portfolio/portfolio.h"
#include "portfolio/record_form.h"
#include "portfolio/screen_common.h"
#include "ui/edit.h"
#include "ui/help_topics.h"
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
constexpr int first_row = 2;
constexpr int page_rows = 14;
constexpr int key_row = 17;
constexpr int include_column = 8;

constexpr FieldSpec account_row[] = {
    {al::code.offset, al::code.width, 1, 0},
    {al::include.offset, al::include.width, include_column, 0},
};

enum AccountField { code_field = 0, include_field };
constexpr int field_column = 18;
constexpr RecordFormField account_fields[] = {
    {1, field_column, al::code.offset, al::code.width, 0, false, false},
    {2, field_column, al::include.offset, al::include.width, 0, true, true},
};

AccountRecord& account_at(PortfolioState& s, int index) {
  return s.master.accounts[static_cast<std::size_t>(index)];
}

int account_matches(PortfolioState& s, std::string_view text, int index) {
  return entry_found(code(account_at(s, index)), {}, text) ? 0 : 1;
}

// Each returns the key that ended the form (ALT-X leaves the list too).
KeyCode add_account_from_list(PortfolioState& s, ListCursor& c) {
  if (account_table_full(s)) {
    show_master_result(s, MasterResult::account_table_full);
    return key::esc;
  }
  AccountRecord r = new_account_record("");
  const KeyCode k = edit_account_form(s, r);
  if (k != key::f2) return k;
  show_master_result(s, add_account(s, r));  // a code that exists: 240
  c.count = static_cast<int>(s.master.accounts.size());
  show_list_entry(c, find_account(s, code(r)));
  return k;
}

KeyCode change_account_from_list(PortfolioState& s, ListCursor& c, int index) {
  AccountRecord r = account_at(s, index);
  const KeyCode k = edit_account_form(s, r);
  if (k != key::f2) return k;
  show_master_result(s, change_account(s, index, r));  // a code that exists: 326
  c.count = static_cast<int>(s.master.accounts.size());
  show_list_entry(c, find_account(s, code(r)));
  return k;
}

void write_account_flag(PortfolioState& s, int index, bool on) {
  AccountRecord r = account_at(s, index);
  set_included(r, on);
  if (write_account(s, r) == 0) account_at(s, index) = r;
}

// I on the account list: the flag's letter edited on the row, the flag
// rewritten from it.
void edit_flag_in_place(PortfolioState& s, const ListCursor& c) {
  const int index = c.current();
  std::string letter = get_text(account_at(s, index).bytes, al::include.offset, 1);
  const int row = first_row + c.row;
  set_colors(s, 15, 4);
  write_at(s, row, include_column, "   ");
  int cursor = 0;
  const KeyCode k = edit_line(s, row, include_column, 1, cursor, EditType::any, true, false,
                              letter, ' ', 0x70, {}, form_exit_keys);
  if (k == key::esc || k == key::alt_x) return;
  write_account_flag(s, index, include_flag_text(letter[0]) == "YES");
}

}  // namespace

KeyCode edit_account_form(PortfolioState& s, AccountRecord& r) {
  ScopedWindow w(s);
  open_master_window(s, w, 9, 22, 36, 6, screen_line::account_form);
  int field = code_field;
  for (;;) {
    const KeyCode k = run_record_form(s, r.bytes, account_fields, field);
    if (k != key::f2) return k;
    if (!field_is_blank(r.bytes, al::code.offset, al::code.width)) return k;
    show_message(s, screen_line::blank_account);
    field = code_field;
  }
}

KeyCode account_list_in_mode(PortfolioState& s, int /*from_menu*/, int mode) {
  const bool ticking = mode == list_mode_include;
  HelpTopicScope help(s, ticking ? help_topic_of::include_mode : help_topic_of::account_list);
  ScopedWindow w(s);
  open_master_window(s, w, list_top, list_left, list_width, list_height,
                     screen_line::account_list_layout);
  if (ticking) {
    write_key_lines(s, key_row, list_width, screen_line::include_keys,
                    screen_line::include_done_keys);
  } else {
    write_key_lines(s, key_row, list_width, screen_line::account_keys, screen_line::maintain_keys);
  }

  ListCursor c;
  c.page_rows = page_rows;
  c.count = static_cast<int>(s.master.accounts.size());
  show_list_entry(c, s.current_account);

  ListRows rows;
  rows.top_row = first_row;
  rows.width = list_width;
  rows.count = [&s] { return static_cast<int>(s.master.accounts.size()); };
  rows.draw_row = [&s](int row, int index, int fg, int bg) {
    draw_record_fields(s, row, fg, bg, account_at(s, index).bytes, account_row);
  };
  rows.find = [&s](std::string_view text, int index) { return account_matches(s, text, index); };
  rows.on_key = [&s, ticking](KeyCode& k, ListCursor& cur) {
    const int index = cur.current();
    if (ticking) {
      if (k == key::f10) return ListAction::leave;
      if (index >= 0 && is_tick_key(k)) {
        write_account_flag(s, index, !included(account_at(s, index)));
        move_list_cursor(cur, key::down);
      }
      return ListAction::stay;
    }
    KeyCode form_key = 0;
    switch (k) {
      case key::enter:
        if (index < 0) {
          show_message(s, screen_line::no_accounts);
          break;
        }
        s.current_account = index;
        form_key = run_cash_register(s, index);
        break;
      case key::f2:
        form_key = add_account_from_list(s, cur);
        break;
      case key::f3:
        if (index >= 0) form_key = change_account_from_list(s, cur, index);
        break;
      case key::alt_d:
        if (index >= 0 && confirm_delete(s)) show_master_result(s, delete_account(s, index));
        break;
      case 'I':
        if (index >= 0) edit_flag_in_place(s, cur);
        break;
      default:
        break;
    }
    if (form_key != key::alt_x) return ListAction::stay;
    k = key::alt_x;
    return ListAction::leave;
  };
  return run_list(s, c, rows);
}

int account_list(PortfolioState& s, int from_menu) {
  return account_list_in_mode(s, from_menu, list_mode_maintain);
}

// ALT-K: the brokerage accounts are the one master list without a function
// key of their own, and their list leads on to every cash register.
int account_key_screen(PortfolioState& s, int from_menu) { return account_list(s, from_menu); }

}  // namespace orx
