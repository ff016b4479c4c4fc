// The standard reports: the common set-up (definition, option list,
// output), the walks of the master lists, cash registers and price
// history that build each report's rows, and the labels, subtotals and
// grand totals around them.
//
// What flows through: the definition's columns read the row buffer
// (ReportsState::row_buffer) that each walk fills before output_row; the
// record filter of the option list picks portfolios, securities, types
// and dates; output stops at ESC and the finish step always runs.
#include "reports/standard_reports.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "core/numbers.h"
#include "core/text.h"
#include "portfolio/cash_register.h"
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"
#include "prices/current_prices.h"
#include "prices/history.h"
#include "prices/history_screens.h"
#include "reports/definition.h"
#include "reports/option_list.h"
#include "reports/record_filter.h"
#include "reports/report_output.h"
#include "reports/report_writer.h"
#include "reports/reports.h"
#include "ui/help_topics.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {

namespace {

constexpr int esc = 27;
// Amounts strictly closer to zero than this count as nothing: 0.0009 does, 0.001 does not.
constexpr double zero_within = 0.001;
constexpr int label_chars = 80;

// A NaN compares false here and so counts as a real amount, which keeps a holding with such a
// figure from being taken for empty.
bool near_zero(double v) { return std::fabs(v) < zero_within; }

// A label line: the screen string, a blank, the key; 80 characters.
std::string label_line(const System& s, int string, std::string_view key) {
  // The screen string is trimmed first, so exactly one blank stands before the key whatever
  // padding the string carries.
  std::string line = trimmed(screen_string(s, string)) + " " + std::string(key);
  // The resize works both ways: a short line is filled with blanks, and a key that runs past
  // column 80 is cut.
  line.resize(label_chars, ' ');
  return line;
}

// The assign drops the previous row whole, and the resize gives the buffer its fixed size, so a
// column placed beyond this row's own length reads blanks and not what an earlier row left there.
void set_row(System& s, const Bytes& row) {
  std::string& r = s.reports.row_buffer;
  r.assign(row.begin(), row.end());
  r.resize(row_buffer_bytes, ' ');
}

// Steps 1 to 3 of every report: the definition of the screen string and
// the option list, whose choices go to *chosen when it is given.  0 to go
// on, else what the report returns (`failed` when the definition cannot be
// loaded, ESC when the window was left).
int load_and_choose(System& s, int definition_string, int failed,
                    ReportChoices* chosen = nullptr) {
  clear_layout(s.reports);
  const std::string name = trimmed(screen_string(s, definition_string));
  // An empty screen string fails like a definition that cannot be loaded, but without the message
  // box that load_definition shows for a refused one.
  if (name.empty() || load_definition(s, name) != 0) return failed;
  // The help topic is set only after the definition has loaded and holds until this function
  // returns, so a refusal box does not come up under it.
  HelpTopicScope topic(s, report_options_topic);
  const ReportChoices c = option_list_window(s, report_file_name(s, std_report_options));
  if (!c.ran()) return esc;
  // The caller's choices are written only when the list was run; after any other result they are
  // as the caller left them.
  if (chosen) *chosen = c;
  return 0;
}

// The output opened as wide as the definition's columns (80 at least).
int open_report(System& s) {
  // The minimum matches the label lines: columns ending at 60 still open 80 wide, columns ending
  // at 120 open 120 wide.
  return open_output(s, std::max(80, last_column_end(s.reports)));
}

// The two label lines of a security: its name, and its last price and
// price date as the price list shows them.
int security_labels(System& s, const SecurityRecord& sec) {
  if (output_line(s, label_line(s, std_report_string::security_label, trimmed(name(sec)))) == esc)
    return esc;
  std::string price;
  // Without a price record the text stays empty and the second line still prints, with its label
  // alone.
  if (auto rec = price_of_security(s, sec)) {
    price = trimmed(format_field(s.numbers, *rec, price_layout::last.offset,
                                 static_cast<int>(price_layout::last.width), 6)) +
            "  " + trimmed(format_field(s.numbers, *rec, price_layout::date.offset,
                                        static_cast<int>(price_layout::date.width), 1));
  }
  return output_line(s, label_line(s, std_report_string::price_label, price)) == esc ? esc : 0;
}

// The label, the header lines and a blank line before a group's first row.
int group_heading(System& s, const std::vector<std::string>& labels) {
  for (const std::string& l : labels)
    if (output_line(s, l) == esc) return esc;
  if (header_lines(s) == esc) return esc;
  return blank_lines(s, 1);
}

// The finish step, and what the report returns once it has begun.
int finish(System& s) {
  finish_output(s);
  return 0;
}

// A record that comes back short is filled with blanks to the full layout length, so the field
// readers stay inside its bytes. A failed read gives nothing, and both callers then end the
// report.
std::optional<HoldingRecord> read_holding(master::RecordFile& f, int record) {
  auto rec = f.read(record);
  if (!rec) return std::nullopt;
  HoldingRecord h;
  h.bytes = std::move(*rec);
  h.bytes.resize(holding_layout::length, ' ');
  return h;
}

// The portfolio's code becomes part of the file name, so callers test it with code_names_files
// before they come here.
std::string holding_file_name(const System& s, const PortfolioRecord& p) {
  return master::portfolio_path(s, portfolio_file_name(code(p), ".sym"));
}

master::RecordFile holding_file(System& s, const PortfolioRecord& p) {
  return master::RecordFile(s, holding_file_name(s, p), static_cast<int>(holding_layout::length));
}

// Stands in record_filter calls for each field that the caller does not want tested.
const std::string_view at = not_tested;

bool portfolio_passes(const System& s, const PortfolioRecord& p) {
  return record_filter(s, code(p), at, at, at, at, '@');
}

}  // namespace

// Quantity, cost and market value always decide. With all_six the gains and income must be near
// zero too, so a sold position that still shows income of 25 is kept. The realized gain is looked
// at only when both flags are set: a holding with nothing but a realized gain of 150 is empty
// without `realized` and kept with it.
bool holding_is_empty(const HoldingRecord& h, bool all_six, bool realized) {
  if (!near_zero(quantity(h)) || !near_zero(cost(h)) || !near_zero(market_value(h))) return false;
  if (!all_six) return true;
  if (realized && !near_zero(realized_gain(h))) return false;
  return near_zero(unrealized_gain(h)) && near_zero(income(h)) && near_zero(total_gain(h));
}

// A percentage: 2500 out of a total of 10000 gives 25. A total of zero, infinity or NaN gives 0,
// and the second test catches a value that is not finite or a product that overflows, so a column
// never receives infinity or NaN.
double holding_share(double value, double portfolio_total) {
  if (portfolio_total == 0 || !std::isfinite(portfolio_total)) return 0;
  const double share = value * 100 / portfolio_total;
  return std::isfinite(share) ? share : 0;
}

// The row begins as a copy of the holding record, so columns can use the record's own offsets. The
// share is put in after the copy, which therefore cannot overwrite it.
Bytes make_holding_row(const HoldingRecord& h, double portfolio_total) {
  Bytes row = blank_record(holding_row::length);
  std::copy_n(h.bytes.begin(), std::min(h.bytes.size(), holding_layout::length), row.begin());
  put_f64(row, holding_row::share, holding_share(market_value(h), portfolio_total));
  return row;
}

// The sums are numbered from 1 and must be set to 0 here, because add_income reads a sum before
// adding to it and blank bytes are no usable number.
Bytes make_income_row(std::string_view symbol) {
  Bytes row = blank_record(income_row::length);
  set_field_text(row, income_row::symbol, symbol);
  for (int n = 1; n <= static_cast<int>(income_row::sum_count); ++n) put_f64(row, income_row::sum(n), 0);
  return row;
}

double income_sum(ByteView row, int n) { return get_f64(row, income_row::sum(n)); }

bool add_income(Bytes& row, int which, char code, char qualifier, double amount) {
  const std::string_view classes = "LMNOPQR";
  const bool classed = qualifier != '\0' && classes.find(qualifier) != std::string_view::npos;
  const auto in = [qualifier](std::string_view set) {
    return qualifier != '\0' && set.find(qualifier) != std::string_view::npos;
  };
  std::vector<int> sums;
  if (which == 0) {
    if (code == 'I') {
      if (in("LMNP")) sums.push_back(1);
      if (in("LMOQ")) sums.push_back(2);
      if (in("LNOR")) sums.push_back(3);
      if (!classed) sums.push_back(5);
    } else if (code == 'A') {
      sums.push_back(4);
    }
  } else {
    // Only code D looks at the qualifier here, and merely at whether it is one of L to R, not
    // which one.
    if (code == 'G') sums.push_back(2);
    if (code == 'R') sums.push_back(3);
    if (code == 'D') sums.push_back(classed ? 1 : 4);
  }
  for (int n : sums) put_f64(row, income_row::sum(n), income_sum(row, n) + amount);
  // True means that a sum was selected, not that it changed: a record of amount 0 counts, and a
  // row whose amounts cancel out is still printed.
  return !sums.empty();
}

// A null previous_close marks the first day of a run, which gets a change and percentage of 0.
// Otherwise a close of 52.5 after 50 gives a change of 2.5 and 5 percent. After a previous close
// of 0 the change is written but the percentage field keeps its blanks.
Bytes make_history_row(const HistoryRowDay& day, const double* previous_close) {
  Bytes row = blank_record(history_row::length);
  set_field_text(row, history_row::date, day.date);
  put_f64(row, history_row::close, day.close);
  put_f64(row, history_row::high, day.high);
  put_f64(row, history_row::low, day.low);
  put_f64(row, history_row::volume, day.volume);
  if (!previous_close) {
    put_f64(row, history_row::change, 0);
    put_f64(row, history_row::percent_change, 0);
  } else {
    const double change = day.close - *previous_close;
    put_f64(row, history_row::change, change);
    // Against the previous close; no previous close, no percentage.
    if (*previous_close != 0) put_f64(row, history_row::percent_change, change * 100 / *previous_close);
  }
  return row;
}

// ------------------------------------------------ holdings by portfolio

int holdings_by_portfolio_report(System& s, int which) {
  const int definition =
      which == 0 ? std_report_string::holdings_by_portfolio : std_report_string::holdings_gains;
  if (const int rc = load_and_choose(s, definition, -1); rc != 0) return rc;
  if (open_report(s) == esc || header_lines(s) == esc) return finish(s);
  const MasterLists& m = s.portfolio.master;
  bool printed_any = false;
  for (std::size_t b = 0; b < m.portfolios.size(); ++b) {
    const PortfolioRecord& p = m.portfolios[b];
    if (!portfolio_passes(s, p) || !code_names_files(code(p))) continue;
    const std::string label = label_line(s, std_report_string::portfolio_label, code(p));
    master::RecordFile f = holding_file(s, p);
    bool printed = false;
    // A holding lies in the portfolio's file at its security's record number, so going through the
    // security list reads the file and sets the order of the rows.
    for (const SecurityRecord& sec : m.securities) {
      const std::optional<HoldingRecord> h = read_holding(f, record_number(sec));
      // A failed read ends the report at once, without the subtotal or grand total that would
      // cover only part of the rows.
      if (!h) return finish(s);
      if (holding_is_empty(*h, true, which == 1)) continue;
      // The symbol and type tested are those stored in the holding, not those of the security
      // record.
      if (!record_filter(s, at, symbol(*h), type_code(*h), at, at, '@')) continue;
      set_row(s, make_holding_row(*h, total_value(p)));
      // The heading waits for the first row that passes every test, so a portfolio without one
      // prints neither label nor subtotal.
      if (!printed && group_heading(s, {label}) == esc) return finish(s);
      printed = true;
      if (output_row(s, static_cast<int>(b), record_number(sec)) == esc) return finish(s);
    }
    if (printed) {
      printed_any = true;
      if (subtotal_block(s) == esc) return finish(s);
    }
  }
  // The result can be ignored, since the finish step follows whether or not ESC was pressed.
  if (printed_any) grand_total_block(s);
  return finish(s);
}

// ------------------------------------------------ holdings by security

int holdings_by_security_report(System& s) {
  if (const int rc = load_and_choose(s, std_report_string::holdings_by_security, esc); rc != 0)
    return rc;
  if (open_report(s) == esc) return finish(s);
  const MasterLists& m = s.portfolio.master;
  // Each portfolio's holdings file opens once, at its first holding, for
  // the whole report.
  std::vector<std::unique_ptr<master::RecordFile>> files(m.portfolios.size());
  bool printed_any = false;
  for (const SecurityRecord& sec : m.securities) {
    if (!security_passes(s, sec)) continue;
    bool printed = false;
    for (std::size_t b = 0; b < m.portfolios.size(); ++b) {
      const PortfolioRecord& p = m.portfolios[b];
      if (!portfolio_passes(s, p) || !code_names_files(code(p))) continue;
      // A slot stays null until its portfolio has passed the tests above, so files of portfolios
      // left out are not opened.
      if (!files[b])
        files[b] = std::make_unique<master::RecordFile>(s, holding_file_name(s, p),
                                                        static_cast<int>(holding_layout::length));
      const std::optional<HoldingRecord> h = read_holding(*files[b], record_number(sec));
      if (!h) return finish(s);
      // The position alone does not settle whose holding this is: the record must also carry the
      // security's symbol. Only quantity, cost and value are tested for emptiness, so a position
      // sold out but with income left is missing here, though the report by portfolio shows it.
      if (holding_is_empty(*h, false) || symbol(*h) != symbol(sec)) continue;
      // Each share is measured against its own portfolio's total, so the shares under one security
      // have different bases and need not add up to 100.
      set_row(s, make_holding_row(*h, total_value(p)));
      if (!printed) {
        if (security_labels(s, sec) == esc || header_lines(s) == esc || blank_lines(s, 1) == esc)
          return finish(s);
        printed = true;
      }
      // The row's record is the portfolio's: its columns read port.inf.
      if (output_row(s, static_cast<int>(b), record_number(p)) == esc) return finish(s);
    }
    if (printed) {
      printed_any = true;
      if (subtotal_block(s) == esc) return finish(s);
    }
  }
  if (printed_any) grand_total_block(s);
  return finish(s);
}

// ---------------------------------------------------------- transactions

int transactions_report(System& s, int which) {
  const int definition =
      which == 0 ? std_report_string::transactions : std_report_string::realized_gains;
  if (const int rc = load_and_choose(s, definition, esc); rc != 0) return rc;
  // The columns and grouping levels reach it through ReportsState, not as arguments, so the set-up
  // above has to come first.
  transaction_report(s);  // opens and finishes the output itself
  return 0;
}

// ------------------------------------------- income and reinvestments

int income_report(System& s, int which) {
  const int definition = which == 0 ? std_report_string::income : std_report_string::reinvestments;
  if (const int rc = load_and_choose(s, definition, esc); rc != 0) return rc;
  if (open_report(s) == esc) return finish(s);
  const MasterLists& m = s.portfolio.master;
  // Every register once, its records by portfolio and symbol.
  std::vector<CashRecord> all;
  for (const AccountRecord& a : m.accounts) {
    std::vector<CashRecord> records;
    if (load_cash_records(s, a, records) != MasterResult::ok) return finish(s);
    for (CashRecord& c : records) all.push_back(std::move(c));
  }
  // The map holds pointers into `all`, so `all` must be complete before this point and must not
  // grow or be reordered afterwards.
  std::map<std::string, std::vector<const CashRecord*>> by_holding;
  // Only the date is tested here; portfolios and securities are tested once each in the loops
  // below instead of once per record.
  for (const CashRecord& c : all)
    if (record_filter(s, at, at, at, at, date(c), '@'))
      by_holding[portfolio_code(c) + symbol(c)].push_back(&c);
  bool printed_any = false;
  for (std::size_t b = 0; b < m.portfolios.size(); ++b) {
    const PortfolioRecord& p = m.portfolios[b];
    // No file is opened by the portfolio's code in this report, so the code need not be fit for a
    // file name.
    if (!portfolio_passes(s, p)) continue;
    const std::string label = label_line(s, std_report_string::portfolio_label, code(p));
    bool printed = false;
    for (const SecurityRecord& sec : m.securities) {
      if (!security_passes(s, sec)) continue;
      // The key has to be composed exactly as in the map above, portfolio code and then symbol
      // with their padding, or nothing is found.
      const auto it = by_holding.find(code(p) + symbol(sec));
      if (it == by_holding.end()) continue;
      Bytes row = make_income_row(symbol(sec));
      bool added = false;
      // add_income stands first in the expression on purpose: with `added` in front, the first
      // counted record would short-circuit the rest and their amounts would be lost.
      for (const CashRecord* c : it->second)
        added = add_income(row, which, code(*c), qualifier(*c), amount(*c)) || added;
      // A holding whose records all have codes this report does not count gets no row, and this is
      // settled before the heading can print.
      if (!added) continue;
      set_row(s, row);
      if (!printed && group_heading(s, {label}) == esc) return finish(s);
      printed = true;
      if (output_row(s, static_cast<int>(b), record_number(sec)) == esc) return finish(s);
    }
    if (printed) {
      printed_any = true;
      if (subtotal_block(s) == esc) return finish(s);
    }
  }
  if (printed_any) grand_total_block(s);
  return finish(s);
}

// --------------------------------------------------------- price history

int price_history_report(System& s) {
  const std::optional<HistoryHeader> header = history_header_on_screen(s);
  if (!header) {
    message_box_wait(s, "THE PRICE HISTORY LIST " + trimmed(screen_string(s, std_report_string::history_list)) +
                            " CANNOT BE READ",
                     screen_string(s, ui_string::press_a_key));
    return esc;
  }
  const auto entries = read_history_entries(s, *header);
  if (!entries) return esc;
  // No list, or one of deleted entries only: nothing to report, said so.
  if (std::none_of(entries->begin(), entries->end(),
                   [](const HistoryEntry& e) { return !is_deleted_history_entry(e.rec); })) {
    // An empty list comes here too, because none_of is true when there are no entries.
    message_box_wait(s, std_report_string::no_history, ui_string::press_a_key);
    return esc;
  }
  ReportChoices chosen;
  if (const int rc = load_and_choose(s, std_report_string::price_history, esc, &chosen); rc != 0)
    return rc;
  if (open_report(s) == esc) return finish(s);
  const double to = chosen.dates.upper_key();
  const double from = chosen.dates.lower_key();
  HistoryDayReader days(s);
  for (const HistoryEntry& e : history_list(s, *entries, 0, chosen)) {
    // An entry whose symbol is no longer in the security list is passed over, as the labels and
    // columns need the security's record.
    const int i = find_security(s, history_symbol(e.rec));
    if (i < 0) continue;
    const SecurityRecord& sec = s.portfolio.master.securities[static_cast<std::size_t>(i)];
    const std::string start = history_start_date(e.rec);
    // Starts empty for each entry, so a change is never figured against another security's close.
    std::optional<double> previous;
    bool printed = false;
    for (int slot = 0; slot < e.days; ++slot) {
      const std::string day_date = history_slot_date(start, slot);
      const double key = date_key(day_date);
      // Both ends of the period are included. Stopping at the first day past it relies on the
      // dates rising with the slot number.
      if (key > to) break;
      if (key < from) continue;
      HistoryDay day;
      const int got = days.read(e, slot, day);
      if (got < 0) return finish(s);
      // An empty slot leaves `previous` alone, so the change spans the gap: closes of 50, nothing
      // and 52 give the last day a change of 2, or 4 percent.
      if (got == 0) continue;  // an empty slot holds no day
      HistoryRowDay d{day_date, day.close, day.high, day.low, day.volume};
      const double prev = previous.value_or(0);
      set_row(s, make_history_row(d, previous ? &prev : nullptr));
      // Set only after the row is built, and only for days inside the period. The first day
      // printed therefore shows a change of 0 even when the history holds an earlier close.
      previous = day.close;
      if (!printed) {
        if (security_labels(s, sec) == esc || header_lines(s) == esc || blank_lines(s, 1) == esc)
          return finish(s);
        printed = true;
      }
      if (output_row(s, 0, record_number(sec)) == esc) return finish(s);
    }
    // Each security closes with its own subtotal when it had a day in the period; no grand total
    // runs across securities.
    if (printed && subtotal_block(s) == esc) return finish(s);
  }
  return finish(s);
}

}  // namespace orx
