// The transaction-history screen of the current holding: mod.tr listed 14
// rows a page (each lot, its closing records, the remainder, a blank row
// between lots); F3 changes a posted transaction on a dialog line, ALT-D
// deletes it after a confirmation, F4 finds.  The history of
// portfolio/history.h does the change or delete, rebuilds the totals, the
// HoldingRecord and mod.tr, and posts the adjustment cash record.
//
// Screen strings: 140 the column headings, 141 the key line, 142 the
// change dialog's headings, 235 nothing to show.
#include <string>
#include <vector>

#include "core/files.h"
#include "portfolio/entry_screen.h"
#include "portfolio/history.h"
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"
#include "portfolio/portfolio.h"
#include "portfolio/screen_common.h"
#include "portfolio/security_screens.h"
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

constexpr int heading_row = 0;
constexpr int first_row = 1;
constexpr int page_rows = 14;
constexpr int key_row = 16;
constexpr int dialog_heading_row = 17;
constexpr int dialog_row = 18;

constexpr FieldSpec history_row[] = {
    {0, 7, 1, 0},    {7, 2, 10, 0},   {9, 2, 14, 0},    {91, 8, 17, 1},
    {79, 12, 26, 5}, {99, 11, 39, 6}, {110, 8, 51, 7},  {118, 12, 60, 7},
};

// The change dialog: date B, quantity B, price B, commission B, amount B,
// account, broker, qualifier.
constexpr FormField change_fields[] = {
    {dialog_row, 1, 91, 8, 1, false, false},   {dialog_row, 10, 79, 12, 5, false, false},
    {dialog_row, 23, 99, 11, 6, false, false}, {dialog_row, 35, 110, 8, 7, false, false},
    {dialog_row, 44, 118, 12, 7, false, false}, {dialog_row, 57, 130, 4, 0, true, false},
    {dialog_row, 62, 134, 4, 0, true, false},  {dialog_row, 67, 10, 1, 0, true, false},
};

// mod.tr rebuilt and read whole; false when it could not be.
bool load_history(System& s, std::vector<TransactionRecord>& out) {
  out.clear();
  const int n = rebuild_history(s);
  if (n < 0) return false;
  DataFile f(transaction_layout::length);
  set_file_name(f, "", master::portfolio_path(s, "mod.tr"));
  if (open_read(s, f, false) < 0) return false;
  for (int i = 0; i < n; ++i) {
    std::optional<Bytes> b = read_record(s, f, i, false);
    if (!b) break;
    TransactionRecord r;
    r.bytes = std::move(*b);
    out.push_back(std::move(r));
  }
  release_file(s, f);
  return static_cast<int>(out.size()) == n;
}

void show_history_result(System& s, HistoryResult r) {
  switch (r) {
    case HistoryResult::done:
    case HistoryResult::file_error:  // the file layer has spoken
      break;
    case HistoryResult::damaged:
      message_box_wait(s, s.portfolio.master.damage, screen_string(s, ui_string::press_a_key));
      break;
    case HistoryResult::refused:
      message_box_wait(s, "This transaction cannot be changed that way",
                       screen_string(s, ui_string::press_a_key));
      break;
    case HistoryResult::not_found:
      message_box_wait(s, "The transaction is no longer on file",
                       screen_string(s, ui_string::press_a_key));
      break;
  }
}

}  // namespace

KeyCode transaction_history(System& s) {
  std::vector<TransactionRecord> records;
  if (!load_history(s, records)) return key::esc;
  if (records.empty()) {
    show_message(s, report_string::nothing_to_show);
    return key::esc;
  }
  HelpTopicScope help(s, history_help_topic);
  ScopedWindow w(s);
  set_next_window_colors(s, 14, 0);
  w.open_titled(true, 2, 0, 78, 21, Border::single_line, 14, 0, 7, 0, " TRANSACTION HISTORY ",
                std::nullopt);
  set_colors(s, 14, 0);
  write_at(s, heading_row, 1, screen_string(s, screen_line::history_headings));
  set_colors(s, normal_colors);
  write_at(s, key_row, 1, screen_string(s, screen_line::history_keys));

  ListCursor c;
  c.page_rows = page_rows;
  c.count = static_cast<int>(records.size());
  ListRows rows;
  rows.top_row = first_row;
  rows.width = 78;
  rows.count = [&records] { return static_cast<int>(records.size()); };
  rows.draw_row = [&](int row, int index, int fg, int bg) {
    const TransactionRecord& r = records[static_cast<std::size_t>(index)];
    if (code(r) == ' ') return;  // the blank row between two lots
    draw_record_fields(s, row, fg, bg, r.bytes, history_row);
  };
  rows.find = [&records](std::string_view text, int index) {
    const TransactionRecord& r = records[static_cast<std::size_t>(index)];
    if (is_history_separator(r)) return 1;
    return entry_found(date_b(r), std::string(1, code(r)), text) ? 0 : 1;
  };
  rows.on_key = [&](KeyCode& k, ListCursor& cur) {
    const int i = cur.current();
    if (i < 0 || (k != key::f3 && k != key::alt_d)) return ListAction::stay;
    const TransactionRecord& r = records[static_cast<std::size_t>(i)];
    if (is_history_separator(r)) return ListAction::stay;
    const int number = record_number(r);
    HistoryResult result = HistoryResult::done;
    if (k == key::alt_d) {
      if (!confirm_delete(s)) return ListAction::stay;
      result = delete_transaction(s, number);
    } else {
      TransactionRecord edited = r;
      set_colors(s, 14, 0);
      write_at(s, dialog_heading_row, 1, screen_string(s, screen_line::history_dialog_headings));
      set_colors(s, normal_colors);
      write_at(s, key_row, 0, std::string(78, ' '));
      write_at(s, key_row, 1, screen_string(s, screen_line::history_dialog_keys));
      int field = 0;
      // The amounts follow as on the entry line: a changed quantity, price
      // or commission gives the amount, a changed amount the price.
      int changed = 0;
      FormRules rules;
      rules.on_key = [&changed](KeyCode, int f) {
        changed = f;
        return false;
      };
      const auto follow = [&] {
        if (code(edited) == 'R' || changed < 1 || changed > 4) return;
        recompute_amounts(edited, changed == 4 ? AmountMode::price_from_b : AmountMode::amount_from_b);
        draw_form_fields(s, edited.bytes, change_fields, normal_colors.fg, normal_colors.bg);
      };
      rules.after_edit = [&](KeyCode, int&) { follow(); };
      const KeyCode e = run_form(s, edited.bytes, change_fields, field, rules);
      if (e == key::f2) follow();  // F2 in the field just typed
      set_colors(s, normal_colors);
      write_at(s, dialog_heading_row, 0, std::string(78, ' '));
      write_at(s, dialog_row, 0, std::string(78, ' '));
      write_at(s, key_row, 0, std::string(78, ' '));
      write_at(s, key_row, 1, screen_string(s, screen_line::history_keys));
      if (e == key::alt_x) return ListAction::leave;
      if (e != key::f2) return ListAction::stay;
      result = change_transaction(s, number, edited);
    }
    show_history_result(s, result);
    if (!load_history(s, records) || records.empty()) {
      k = key::esc;
      return ListAction::leave;
    }
    cur.count = static_cast<int>(records.size());
    clamp_list(cur);
    return ListAction::stay;
  };
  return run_list(s, c, rows);
}

}  // namespace orx
