// The transaction-entry screen: the lot list, the entry line and its
// per-field rules, acceptance, the lot selection window and the account
// window, over the posting of portfolio/posting.h.
#include "portfolio/entry_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/numbers.h"
#include "portfolio/master_files.h"
#include "portfolio/portfolio.h"
#include "portfolio/screen_common.h"
#include "portfolio/transactions.h"
#include "portfolio/valuation.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/help_topics.h"
#include "ui/list.h"
#include "ui/list_search.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

namespace tl = transaction_layout;

// Both lot lists use this page size. Here rows 4 to 10 hold the lots, with the totals at 12 and
// 13; in the selection window rows 1 to 7 hold them, with fixed rows 8 and 9 just below. A larger
// page would run into those rows.
constexpr int lot_page = 7;
constexpr int lot_heading_row = 3;
constexpr int lot_first_row = 4;
constexpr int totals_row = 12;
constexpr int heading_row = 20;
constexpr int entry_row = 21;
constexpr int keys_row = 23;

// The values are positions in entry_fields, which run_form and `next` count by, so the two lists
// must stay in the same order.
enum EntryField { code_field = 0, date_field, quantity_field, price_field, commission_field,
                  amount_field };

// The entry line edits the pending record's B side: what the user typed.
// Three columns left of the design's, so that the gain (column 70 there,
// 11 wide) ends inside the 78 columns of the window.
constexpr FormField entry_fields[] = {
    {entry_row, 8, tl::code.offset, tl::code.width, 0, true, false},
    {entry_row, 11, tl::date_b.offset, tl::date_b.width, 1, false, false},
    {entry_row, 20, tl::quantity_b.offset, tl::quantity_b.width, 5, false, false},
    {entry_row, 33, tl::price_b.offset, tl::price_b.width, 6, false, false},
    {entry_row, 45, tl::commission_b.offset, tl::commission_b.width, 7, false, false},
    {entry_row, 54, tl::amount_b.offset, tl::amount_b.width, 7, false, false},
};
// Kept out of entry_fields so that the form cannot stop on it; it is drawn separately after each
// edit.
constexpr FieldSpec entry_gain = {tl::gain.offset, tl::gain.width, 67, 7};

// A lot's row shows its A side: the lot as it stands.
constexpr FieldSpec lot_row[] = {
    {tl::code.offset, tl::code.width, 5, 0},
    {tl::date_a.offset, tl::date_a.width, 8, 1},
    {tl::quantity_a.offset, tl::quantity_a.width, 17, 5},
    {tl::price_a.offset, tl::price_a.width, 30, 6},
    {tl::commission_a.offset, tl::commission_a.width, 42, 7},
    {tl::amount_a.offset, tl::amount_a.width, 51, 7},
    {tl::gain.offset, tl::gain.width, 64, 7},
};

void message_with_text(System& s, const std::string& text) {
  message_box_wait(s, text, screen_string(s, ui_string::press_a_key));
}

// Gives two blanks when there is no current security, so callers can test type[0] without checking
// for an empty string.
std::string current_type(const System& s) {
  const SecurityRecord* sec = current_security_record(s);
  return sec != nullptr ? type_code(*sec) : std::string("  ");
}

// 0..2 for S and H (bonds, options and futures, the rest), 3..5 for the
// other codes.
int heading_set(char code, const std::string& type) {
  // The result is added to entry_headings. Code S on a type starting with 'O' gives 1, code B on
  // the same type gives 3 + 1 = 4, so six consecutive screen strings must exist from
  // entry_headings on.
  const int kind = type[0] == 'B' ? 0 : (type[0] == 'O' || type[0] == 'F') ? 1 : 2;
  return (code == 'S' || code == 'H') ? kind : 3 + kind;
}

// The current security must exist, since it is dereferenced unchecked; transaction_entry tests
// that before the first call. The price comes from the holding totals, so they must be rebuilt
// beforehand.
TransactionRecord fresh_pending(System& s) {
  const SecurityRecord* sec = current_security_record(s);
  return new_pending_transaction(symbol(*sec), type_code(*sec), s.app.today,
                                 s.portfolio.totals.price,
                                 record_count(s.portfolio.transaction_header));
}

// The lots of a page, with the marks of `marks` shown as '*'.
void draw_lots(System& s, int first, int cursor, const std::vector<int>* marks) {
  const std::vector<TransactionRecord>& lots = s.portfolio.lots;
  for (int r = 0; r < lot_page; ++r) {
    const int i = first + r;
    const bool current = cursor >= 0 && i == cursor;
    const int fg = current ? 15 : 7;
    const int bg = current ? 4 : 0;
    set_colors(s, fg, bg);
    // Blanked before the end-of-list test, so that a short last page erases the rows left from the
    // page shown before.
    write_at(s, lot_first_row + r, 1, std::string(77, ' '));
    if (i >= static_cast<int>(lots.size())) continue;
    const TransactionRecord& lot = lots[static_cast<std::size_t>(i)];
    draw_record_fields(s, lot_first_row + r, fg, bg, lot.bytes, lot_row);
    const bool marked =
        marks != nullptr &&
        std::find(marks->begin(), marks->end(), record_number(lot)) != marks->end();
    set_colors(s, fg, bg);
    write_at(s, lot_first_row + r, 3, marked ? "*" : " ");
  }
  set_colors(s, normal_colors);
}

std::string number_text(const System& s, double v, int decimals, int width) {
  return format_number(s.numbers, v, decimals, width);
}

void draw_totals(System& s) {
  const HoldingTotals& t = s.portfolio.totals;
  set_colors(s, normal_colors);
  // Two rows: the five totals on one would run past the window's edge.
  write_at(s, totals_row, 1, std::string(77, ' '));
  write_at(s, totals_row + 1, 1, std::string(77, ' '));
  write_at(s, totals_row, 1,
           "Long " + number_text(s, t.long_quantity, 2, 11) + "  Short " +
               number_text(s, t.short_quantity, 2, 11) + "  Avg " +
               number_text(s, t.average_price, 4, 10));
  write_at(s, totals_row + 1, 1,
           "Cost " + number_text(s, t.total_cost, 2, 11) + "  Gain  " +
               number_text(s, t.unrealized_gain, 2, 11));
}

// Paints rows 1 to 24 afresh and leaves row 0 alone. It needs a current security, as fresh_pending
// does.
void draw_entry_screen(System& s, const TransactionRecord& pending, int first) {
  const SecurityRecord* sec = current_security_record(s);
  set_colors(s, normal_colors);
  for (int r = 1; r < 25; ++r) write_at(s, r, 0, std::string(80, ' '));
  set_colors(s, 14, 0);
  write_at(s, 1, 1, symbol(*sec) + " " + type_code(*sec) + " " + name(*sec));
  write_at(s, 1, 50, "Price " + number_text(s, s.portfolio.totals.price, 4, 10) + " " +
                         s.portfolio.totals.price_date);
  write_at(s, lot_heading_row, 1, screen_string(s, screen_line::lot_headings));
  // Chosen by the pending record's own code, so after a refused F2 the headings still match what
  // was typed.
  write_at(s, heading_row, 1,
           screen_string(s, screen_line::entry_headings + heading_set(code(pending), current_type(s))));
  set_colors(s, normal_colors);
  write_at(s, keys_row, 1, screen_string(s, screen_line::entry_keys));
  draw_lots(s, first, -1, nullptr);
  draw_totals(s);
  draw_form_fields(s, pending.bytes, entry_fields, 7, 0);
  draw_record_fields(s, entry_row, 7, 0, pending.bytes, std::span(&entry_gain, 1));
}

// Returns whether the key was a paging key, which tells the caller to redraw; `first` may be
// unchanged even then, as with PgUp on the first page.
bool scroll_lots(KeyCode k, int& first, int count) {
  // The first lot of the last page: 15 lots give 14 / 7 * 7 = 14, and 14 lots give 13 / 7 * 7 = 7,
  // not an empty page at 14. An empty list gives 0.
  const int last_page = count > 0 ? (count - 1) / lot_page * lot_page : 0;
  switch (k) {
    case key::pgdn: first = std::min(first + lot_page, last_page); return true;
    case key::pgup: first = std::max(first - lot_page, 0); return true;
    case key::home: first = 0; return true;
    case key::end: first = last_page; return true;
    default: return false;
  }
}

int find_lot(System& s, int& first) {
  int row = 0;
  const int count = static_cast<int>(s.portfolio.lots.size());
  // The test answers 0 for a match and 1 otherwise. A lot matches by its date or its code.
  const EntryTest test = [&s](std::string_view text, int index) {
    const TransactionRecord& lot = s.portfolio.lots[static_cast<std::size_t>(index)];
    return entry_found(date_a(lot), lot_code(lot), text) ? 0 : 1;
  };
  // The entry screen's list has no cursor, so the row found is dropped and only the page start
  // goes back to the caller.
  return find_in_list(s, {}, count, row, first, lot_page, test);
}

// The destination portfolio of a transfer: 4 characters on a small window.
KeyCode ask_destination(System& s, std::string& dest) {
  ScopedWindow w(s);
  set_next_window_colors(s, 14, 0);
  w.open(true, 16, 20, 40, 3, Border::single_line);
  set_colors(s, normal_colors);
  write_at(s, 0, 1, "Transfer to portfolio:");
  std::string text = "    ";
  int cursor = 0;
  const KeyCode k = edit_line(s, 0, 25, 4, cursor, EditType::code, true, false, text, ' ', highlight_colors.attribute(),
                              {}, form_exit_keys);
  // Copied whichever key ended the edit, so the caller must look at the key before it uses the
  // text.
  dest = text;
  return k;
}

// The messages of a refused or failed posting.
void show_refusal(System& s, const PostingResult& r) {
  // A numbered screen line wins over a free text; with neither set, nothing is shown.
  if (r.message_line != 0) {
    show_message(s, r.message_line);
  } else if (!r.message.empty()) {
    message_with_text(s, r.message);
  }
}

// F2 on the entry line: the checks, the lots, the account window, the
// posting.  Returns -1 when the screen must be left (a file error).
int accept(System& s, TransactionRecord& pending) {
  // Returns 1 when posted, with `pending` replaced by a fresh record, and 0 when refused or
  // cancelled, with the typed values kept for correction. Up to post_transaction the steps only
  // gather choices, so leaving early posts nothing.
  const char c = code(pending);
  PostingChoices choices;
  const bool selects = code_in("TRCS", c);
  if (selects) {
    // The checks before the selection run over every lot that fits, so
    // that only the selection's own lines are left for later.
    for (const TransactionRecord& lot : s.portfolio.lots) {
      if (lot_fits(c, lot)) choices.selected_lots.push_back(record_number(lot));
    }
  }
  int line = check_acceptance(s, pending, choices);
  if (line < 0) return -1;
  // These three lines depend on which lots are chosen, and the user has not chosen yet, so they
  // are put off to the second check. For a code that selects no lots they are shown at once.
  if (line != 0 && !(selects && (line == screen_line::no_lots_selected ||
                                 line == screen_line::quantity_over_lots ||
                                 line == screen_line::lot_not_closable))) {
    show_message(s, line);
    return 0;
  }
  // The provisional list of every fitting lot must go, or a posting would take lots the user never
  // marked.
  choices.selected_lots.clear();
  if (selects) {
    std::vector<int> marks = auto_select_lots(s.portfolio.lots, c);
    // The automatic choice stands only when exactly one lot is open. With two open lots the window
    // appears, and with no marks set, even if auto_select_lots proposed some.
    if (marks.empty() || open_lots(s.portfolio.lots).size() != 1) {
      marks.clear();
      if (select_lots(s, c, quantity_b(pending), marks) != key::f2) return 0;
    }
    choices.selected_lots = marks;
    // Checked again with the real marks; now the three lines put off above refuse the posting like
    // any other.
    line = check_acceptance(s, pending, choices);
    if (line < 0) return -1;
    if (line != 0) {
      show_message(s, line);  // 223: the marks are cleared with it
      return 0;
    }
  }
  if (c == 'T') {
    if (ask_destination(s, choices.destination_portfolio) != key::enter) return 0;
    if (find_portfolio(s, choices.destination_portfolio) < 0) {
      show_message(s, screen_line::no_such_portfolio);
      return 0;
    }
  }
  const std::string type = current_type(s);
  // Of the nine codes the entry line accepts, T is the one without this window: it asked for a
  // portfolio instead.
  if (code_in("RECSDGBH", c)) {
    // Its title says which way the money goes: a short sale receives, a
    // cover pays.
    if (account_window(s, !code_in(payment_codes, c), type[0] == 'B', choices) != key::f2)
      return 0;
  }
  const PostingResult r = post_transaction(s, pending, choices);
  if (r.outcome == PostingOutcome::failed) {
    show_refusal(s, r);
    return -1;
  }
  // Neither posted nor failed: the message is shown and the entry stays on the line, whereas a
  // failure above closes the screen.
  if (r.outcome != PostingOutcome::posted) {
    show_refusal(s, r);
    return 0;
  }
  if (code_in("SCE", c)) message_with_text(s, realized_gain_text(s, r.realized_gain));
  // Built after the posting, so that it takes the price and the record count as they stand now.
  pending = fresh_pending(s);
  return 1;
}

}  // namespace

// `marks` holds record numbers, not list positions, in the order they were marked. It is changed
// as the user goes, so after any key but F2 the caller must discard it.
KeyCode select_lots(System& s, char code, double to_close, std::vector<int>& marks) {
  const std::vector<TransactionRecord>& lots = s.portfolio.lots;
  HelpTopicScope help(s, lots_help_topic);
  ScopedWindow w(s);
  set_next_window_colors(s, 14, 0);
  w.open(true, 2, 0, 78, 12, Border::single_line);  // 80 columns with its frame
  set_colors(s, 14, 0);
  write_at(s, 0, 1, screen_string(s, screen_line::lot_headings));
  set_colors(s, normal_colors);
  write_at(s, 9, 1, screen_string(s, screen_line::selection_keys));
  // Row 0 the headings, rows 1 to 7 a page of lots, row 8 the total
  // marked, row 9 the keys.
  auto marked = [&](const TransactionRecord& lot) {
    return std::find(marks.begin(), marks.end(), record_number(lot)) != marks.end();
  };
  ListCursor c;
  c.page_rows = lot_page;
  c.paging = ListPaging::whole_pages;
  ListRows rows;
  rows.top_row = 1;
  rows.width = 78;
  rows.quick_view = ListQuickView::none;
  rows.count = [&] { return static_cast<int>(lots.size()); };
  rows.draw_row = [&](int row, int index, int fg, int bg) {
    const TransactionRecord& lot = lots[static_cast<std::size_t>(index)];
    draw_record_fields(s, row, fg, bg, lot.bytes, lot_row);
    set_colors(s, fg, bg);
    write_at(s, row, 2, marked(lot) ? "*" : " ");
  };
  rows.after_page = [&](const ListCursor&) {
    // The quantity marked so far, against the quantity to close.
    double marked_quantity = 0;
    // Summed anew from the lots each time, so there is no running total to keep in step with the
    // marks.
    for (const TransactionRecord& lot : lots)
      if (marked(lot)) marked_quantity += quantity_a(lot);
    std::string total = "Marked " + number_text(s, marked_quantity, 2, 12);
    // The quantity to close is shown as a guide; nothing in this window compares it with the sum.
    // That is left to the check accept makes afterwards.
    if (code_in("SC", code)) total += "  of " + number_text(s, to_close, 2, 12) + " to close";
    set_colors(s, 14, 0);
    write_at(s, 8, 1, std::string(76, ' '));
    write_at(s, 8, 1, total);
    set_colors(s, normal_colors);
  };
  rows.on_key = [&](KeyCode& k, ListCursor& at) {
    // Leaves even with nothing marked; accept then checks the empty selection.
    if (k == key::f2) return ListAction::leave;
    if (k != key::enter || at.current() < 0) return ListAction::stay;
    const TransactionRecord& lot = lots[static_cast<std::size_t>(at.current())];
    // Tested before the toggle, so a lot that does not fit the code never enters `marks`.
    if (!lot_fits(code, lot)) {
      show_message(s, screen_line::lot_not_closable);
      return ListAction::stay;
    }
    const auto it = std::find(marks.begin(), marks.end(), record_number(lot));
    if (it == marks.end()) {
      marks.push_back(record_number(lot));
    } else {
      marks.erase(it);
    }
    return ListAction::stay;
  };
  return run_list(s, c, rows);
}

// Works on a copy in `buf` and writes `choices` back only on a save, so Esc and ALT-X leave the
// caller's choices untouched.
KeyCode account_window(System& s, bool receiving, bool bond, PostingChoices& choices) {
  // The window's fields in a scratch buffer: account 0-3, broker 4-7,
  // then number slots of 12 for the accrued interest and the two limits.
  Bytes buf = blank_record(48);
  put_text(buf, 0, 4, choices.account_code);
  put_text(buf, 4, 4, choices.broker_code);
  put_f64(buf, 8, choices.accrued_interest);
  put_f64(buf, 20, choices.alert_high);
  put_f64(buf, 32, choices.alert_low);
  std::vector<FormField> fields = {
      {0, 22, 0, 4, 0, true, false},
      {1, 22, 4, 4, 0, true, false},
  };
  int row = 2;
  // For a bond the interest takes row 2 and the limits rows 3 and 4; otherwise the limits move up
  // to rows 2 and 3. The labels below must skip the same row.
  if (bond) fields.push_back({row++, 22, 8, 11, 7, false, false});
  fields.push_back({row++, 22, 20, 11, 6, false, false});
  fields.push_back({row++, 22, 32, 11, 6, false, false});

  ScopedWindow w(s);
  set_next_window_colors(s, 14, 0);
  w.open_titled(true, 13, 20, 38, row + 2, Border::single_line, 14, 0, 7, 0,
                receiving ? " RECEIVED INTO " : " PAID FROM ", std::nullopt);
  set_colors(s, normal_colors);
  // The labels (account_labels), separated by '|': account, broker, accrued
  // interest, alert high, alert low.
  std::vector<std::string> labels;
  {
    const std::string& l = screen_string(s, screen_line::account_labels);
    std::size_t start = 0;
    // Splits at each bar and keeps empty pieces: "A||C" gives "A", "" and "C", so a blank label
    // does not shift those after it.
    for (;;) {
      const std::size_t bar = l.find('|', start);
      labels.push_back(l.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    // Guarantees that labels[0] to labels[4] exist: a text with fewer parts leaves the missing
    // labels blank.
    labels.resize(5);
  }
  int r = 0;
  write_at(s, r++, 1, labels[0]);
  write_at(s, r++, 1, labels[1]);
  if (bond) write_at(s, r++, 1, labels[2]);
  write_at(s, r++, 1, labels[3]);
  write_at(s, r++, 1, labels[4]);

  // F10 saves as F2 does; a new account code needs room in the table.
  FormRules rules;
  rules.f10_saves = true;
  rules.check_save = [&s, &buf](KeyCode, int field) -> std::optional<SaveRefusal> {
    const std::string account = get_text(buf, 0, 4);
    // An account already in the table can be saved even when the table is full. A refusal names
    // the field being edited, so the cursor stays there.
    if (account_table_full(s) && find_account(s, account) < 0)
      return SaveRefusal{field, screen_line::account_table_full};
    return std::nullopt;
  };
  int field = 0;
  const KeyCode k = run_form(s, buf, fields, field, rules);
  if (k == key::esc || k == key::alt_x) return k;
  choices.account_code = get_text(buf, 0, 4);
  choices.broker_code = get_text(buf, 4, 4);
  // Without the bond row the user never saw an interest, so any value passed in is replaced by 0.
  choices.accrued_interest = bond ? get_f64(buf, 8) : 0.0;
  choices.alert_high = get_f64(buf, 20);
  choices.alert_low = get_f64(buf, 32);
  return key::f2;
}

KeyCode transaction_entry(System& s) {
  // The helpers below dereference the current security without a test, so this check must stay
  // ahead of them.
  if (current_security_record(s) == nullptr || current_holding_record(s) == nullptr) {
    show_master_result(s, MasterResult::no_current_portfolio);
    return key::esc;
  }
  HelpTopicScope help(s, entry_help_topic);
  // Must come before fresh_pending, which copies the price out of these totals.
  if (rebuild_holding_totals(s) != 0) return key::esc;
  ScopedWindow w(s);
  w.open(true, 0, 0, 80, 25, Border::none);
  TransactionRecord pending = fresh_pending(s);
  int first = 0;
  int field = code_field;
  int edited = code_field;
  // Whether the date has been left once for this entry. It keeps the suggested quantity from
  // overwriting one the user typed and then tabbed past again.
  bool date_passed = false;
  KeyCode result = key::esc;

  FormRules rules;
  rules.redraw_left_field = true;
  rules.on_key = [&](KeyCode k, int f) {
    // Noted before the key is examined, because after_edit receives the next field but not the one
    // just left, and its rules depend on the latter.
    edited = f;
    if (k == key::f4) {
      find_lot(s, first);
    } else if (!scroll_lots(k, first, static_cast<int>(s.portfolio.lots.size()))) {
      return false;
    }
    draw_lots(s, first, -1, nullptr);
    return true;
  };
  rules.after_edit = [&](KeyCode k, int& next) {
    const char c = code(pending);
    const std::string type = current_type(s);
    if (edited == code_field) {
      if (!code_in("BECHDSGRT", c)) {
        show_message(s, screen_line::bad_code);
        next = code_field;
        return;
      }
      if (c == 'E' && type[0] != 'O') {
        show_message(s, screen_line::code_not_for_type);
        next = code_field;
        return;
      }
      // These codes skip the price and commission fields, so values left from the fresh record or
      // an earlier code must not stay in the entry.
      if (c == 'E' || c == 'R') {
        set_price_b(pending, 0);
        set_commission_b(pending, 0);
      }
      set_colors(s, 14, 0);
      write_at(s, heading_row, 1, std::string(78, ' '));
      write_at(s, heading_row, 1, screen_string(s, screen_line::entry_headings + heading_set(c, type)));
    }
    if (edited == date_field && k != key::shift_tab) {
      if (!date_passed) {
        date_passed = true;
        // Suggests closing the whole position: all the long quantity for a sale, all the short
        // quantity for a cover. It is set before recompute_amounts below, so the amount already
        // reflects it.
        if (c == 'S') set_quantity_b(pending, s.portfolio.totals.long_quantity);
        if (c == 'C') set_quantity_b(pending, s.portfolio.totals.short_quantity);
      }
      // T and E need nothing after the date, so the cursor returns to the code; R goes straight to
      // the amount.
      if (c == 'T' || c == 'E') next = code_field;
      if (c == 'R') next = amount_field;
    }
    // For R the typed amount stands by itself and is not recomputed. For other codes, leaving the
    // amount field works the price out from it, and leaving any other field works the amount out.
    if (c != 'R') {
      recompute_amounts(pending, edited == amount_field ? AmountMode::price_from_b
                                                        : AmountMode::amount_from_b);
    } else if (edited == amount_field) {
      // R has no stops between date and amount, so Shift-Tab has to jump back over them.
      next = k == key::shift_tab ? date_field : code_field;
    }
    // All fields are redrawn, since the rules above may have changed ones other than the field
    // just left.
    draw_form_fields(s, pending.bytes, entry_fields, 7, 0);
    draw_record_fields(s, entry_row, 7, 0, pending.bytes, std::span(&entry_gain, 1));
  };

  for (;;) {
    draw_entry_screen(s, pending, first);
    const KeyCode k = run_form(s, pending.bytes, entry_fields, field, rules);
    if (k == key::esc || k == key::alt_x) {
      result = k;
      break;
    }
    // Any other key that ends the form repaints the screen and resumes at the same field.
    if (k != key::f2) continue;
    const int r = accept(s, pending);
    if (r < 0) {
      result = key::esc;
      break;
    }
    // After a refusal the cursor goes to the quantity with the entry intact; after a posting it
    // starts over at the code.
    field = r > 0 ? code_field : quantity_field;
    if (r > 0) {
      // The next entry gets its own suggested quantity, and the list returns to its first page
      // because the posting may have changed the lots.
      date_passed = false;
      first = 0;
    }
  }
  w.close();
  // Every way out of the loop passes here, a file error included, so a revaluation left pending by
  // the postings runs once, after the window is closed.
  flush_pending_update(s);
  return result;
}

}  // namespace orx
