// The cash register screen of one brokerage account: its records in date
// order, 10 a page, with the running balance; F2 adds a record, F3
// changes the current one (it moves to its date's place), ALT-D deletes it
// after a confirmation, F4 finds.  Every change goes through the register
// of portfolio/cash_register.h, which keeps the order and the balances.
//
// Screen strings: 138 the column headings, 139 the key line, 152 and 154
// the delete confirmation, 215 an unknown symbol.
#include <climits>
#include <string>
#include <vector>

#include "portfolio/account_screens.h"
#include "portfolio/cash_register.h"
#include "portfolio/master_files.h"
#include "portfolio/screen_common.h"
#include "ui/form.h"
#include "ui/help_topics.h"
#include "ui/list.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

constexpr int title_row = 1;
constexpr int heading_row = 3;
constexpr int first_row = 4;
constexpr int page_rows = 10;
constexpr int edit_row = 20;
constexpr int key_row = 22;

namespace cl = cash_layout;

// The code and its qualifier are shown and typed as one two-letter field.
constexpr RecordField code_and_qualifier{cl::code.offset, cl::code.width + cl::qualifier.width};

constexpr FieldSpec cash_row[] = {
    {cl::account_code.offset, cl::account_code.width, 1, 0},
    {cl::symbol.offset, cl::symbol.width, 6, 0},
    {cl::portfolio_code.offset, cl::portfolio_code.width, 14, 0},
    {cl::broker_code.offset, cl::broker_code.width, 19, 0},
    {code_and_qualifier.offset, code_and_qualifier.width, 24, 0},
    {cl::date.offset, cl::date.width, 27, 1},
    {cl::description.offset, cl::description.width, 36, 0},
    {cl::amount.offset, cl::amount.width, 56, 7},
    {cl::balance.offset, cl::balance.width, 68, 7},
};

// Entries 2 to 8 of the row on the edit line; the balance is shown only.
constexpr FormField edit_fields[] = {
    {edit_row, 6, cl::symbol.offset, cl::symbol.width, 0, true, false},
    {edit_row, 14, cl::portfolio_code.offset, cl::portfolio_code.width, 0, true, false},
    {edit_row, 19, cl::broker_code.offset, cl::broker_code.width, 0, true, false},
    {edit_row, 24, code_and_qualifier.offset, code_and_qualifier.width, 0, true, false},
    {edit_row, 27, cl::date.offset, cl::date.width, 1, false, false},
    {edit_row, 36, cl::description.offset, cl::description.width, 0, true, false},
    {edit_row, 56, cl::amount.offset, cl::amount.width, 7, false, false},
};

// The edited record is saved with F2 when its symbol is blank or a
// security's (whose type it takes).  Returns F2 (saved) or Esc / ALT-X.
KeyCode edit_cash_record(System& s, CashRecord& r) {
  set_colors(s, normal_colors);
  write_at(s, edit_row, 0, std::string(80, ' '));
  write_at(s, edit_row, 1, field_text(r.bytes, cl::account_code));
  int field = 0;
  for (;;) {
    const KeyCode k = run_form(s, r.bytes, edit_fields, field);
    if (k != key::f2) {
      set_colors(s, normal_colors);
      write_at(s, edit_row, 0, std::string(80, ' '));
      return k;
    }
    const std::string sym = symbol(r);
    if (field_is_blank(r.bytes, 8, 7)) {
      set_type_code(r, "  ");
    } else {
      const int i = find_security(s, sym);
      if (i < 0) {
        show_message(s, price_string::not_a_security);
        field = 0;
        continue;
      }
      set_type_code(r, type_code(s.portfolio.master.securities[static_cast<std::size_t>(i)]));
    }
    set_colors(s, normal_colors);
    write_at(s, edit_row, 0, std::string(80, ' '));
    return k;
  }
}

bool confirm_cash_delete(System& s) {
  const KeyCode k = message_box_wait(s, screen_line::cash_confirm_delete, ui_string::press_to_return);
  return k == 'Y' || k == 'y' || k == key::alt_d;
}

}  // namespace

KeyCode run_cash_register(System& s, int account_index) {
  if (account_index < 0 ||
      account_index >= static_cast<int>(s.portfolio.master.accounts.size())) {
    return key::esc;
  }
  HelpTopicScope help(s, cash_help_topic);
  const std::string account = code(s.portfolio.master.accounts[static_cast<std::size_t>(account_index)]);
  std::vector<CashRecord> records;
  // The whole chain is read: the register scrolls through every record.
  const auto load = [&]() -> bool {
    const int i = find_account(s, account);
    if (i < 0) return false;
    records.clear();
    const MasterResult r =
        load_cash_records(s, s.portfolio.master.accounts[static_cast<std::size_t>(i)], records,
                          SHRT_MAX);
    if (r != MasterResult::ok) show_master_result(s, r);
    return r == MasterResult::ok || !records.empty();
  };
  if (!load()) return key::esc;

  ScopedWindow w(s);
  w.open(true, 0, 0, 80, 25, Border::none);
  set_colors(s, normal_colors);
  for (int r = 1; r < 25; ++r) write_at(s, r, 0, std::string(80, ' '));
  set_colors(s, 14, 0);
  write_at(s, title_row, 1, "CASH REGISTER  " + account);
  write_at(s, heading_row, 1, screen_string(s, screen_line::cash_headings));
  set_colors(s, normal_colors);
  write_at(s, key_row, 1, screen_string(s, screen_line::cash_keys));

  ListCursor c;
  c.page_rows = page_rows;
  c.count = static_cast<int>(records.size());
  ListRows rows;
  rows.top_row = first_row;
  rows.width = 80;
  rows.count = [&records] { return static_cast<int>(records.size()); };
  rows.draw_row = [&](int row, int index, int fg, int bg) {
    draw_record_fields(s, row, fg, bg, records[static_cast<std::size_t>(index)].bytes, cash_row);
  };
  rows.find = [&records](std::string_view text, int index) {
    const CashRecord& r = records[static_cast<std::size_t>(index)];
    return entry_found(symbol(r), description(r), text) || entry_found(date(r), {}, text) ? 0 : 1;
  };
  // After a change the record it made or moved becomes current.
  const auto show_record = [&](ListCursor& cur, int number) {
    load();
    cur.count = static_cast<int>(records.size());
    clamp_list(cur);
    for (int i = 0; i < cur.count; ++i) {
      if (record_number(records[static_cast<std::size_t>(i)]) == number) show_list_entry(cur, i);
    }
  };
  rows.on_key = [&](KeyCode& k, ListCursor& cur) {
    if (k == key::f2) {
      CashRecord r = new_cash_record();
      set_account_code(r, account);
      set_date(r, s.app.today);
      set_amount(r, 0);
      const KeyCode e = edit_cash_record(s, r);
      if (e == key::alt_x) return ListAction::leave;
      if (e == key::f2 && run_master_change(s, [&] { return insert_cash_record(s, r); }) ==
                              MasterResult::ok) {
        show_record(cur, record_number(r));
      }
    } else if (k == key::f3 && cur.current() >= 0) {
      CashRecord r = records[static_cast<std::size_t>(cur.current())];
      const int number = record_number(r);
      const KeyCode e = edit_cash_record(s, r);
      if (e == key::alt_x) return ListAction::leave;
      if (e == key::f2) {
        run_master_change(s, [&] { return change_cash_record(s, number, r); });
        show_record(cur, number);
      }
    } else if (k == key::alt_d && cur.current() >= 0) {
      const int number = record_number(records[static_cast<std::size_t>(cur.current())]);
      if (confirm_cash_delete(s)) {
        run_master_change(s, [&] { return delete_cash_record(s, number); });
        load();
        cur.count = static_cast<int>(records.size());
        clamp_list(cur);
      }
    }
    return ListAction::stay;
  };
  return run_list(s, c, rows);
}

}  // namespace orx
