// The split and stock-dividend screen of the current security: the kind
// (S a split of new shares for old, D a stock dividend of a percentage),
// the date, the counts or the percentage, and a preview of the current
// price before and after; F2 goes on to the option-list window of
// split.inf, whose choice of portfolios the split is applied to
// (portfolio/valuation.h apply_split).
//
// Screen strings: 216 the labels, 230 the key line.
#include <string>
#include <vector>

#include "portfolio/entry_screen.h"
#include "portfolio/master_files.h"
#include "portfolio/screen_common.h"
#include "portfolio/valuation.h"
#include "reports/option_list.h"
#include "reports/record_filter.h"
#include "ui/form.h"
#include "ui/help_topics.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

// The screen's fields in a scratch buffer: kind 0, date 1-8, then number
// slots of 12 for the new and old counts and the percentage.
constexpr std::size_t kind_at = 0;
constexpr std::size_t date_at = 1;
constexpr std::size_t new_at = 9;
constexpr std::size_t old_at = 21;
constexpr std::size_t percent_at = 33;
constexpr int value_column = 28;  // past the longest label, "Kind (S split, D dividend)"

constexpr FormField split_fields[] = {
    {2, value_column, kind_at, 1, 0, true, false},
    {3, value_column, date_at, 8, 1, false, false},
    {4, value_column, new_at, 8, 5, false, false},
    {5, value_column, old_at, 8, 5, false, false},
    {6, value_column, percent_at, 8, 5, false, false},
};

SplitParameters parameters_of(ByteView buf) {
  SplitParameters p;
  p.kind = buf[kind_at] == 'D' ? SplitKind::dividend : SplitKind::split;
  p.date = get_text(buf, date_at, 8);
  p.new_count = get_f64(buf, new_at);
  p.old_count = get_f64(buf, old_at);
  p.percentage = get_f64(buf, percent_at);
  return p;
}

void draw_preview(System& s, ByteView buf) {
  double factor = 0;
  const SplitResult r = split_factor(parameters_of(buf), factor);
  const double price = s.portfolio.totals.price;
  set_colors(s, normal_colors);
  write_at(s, 8, 1, std::string(56, ' '));
  write_at(s, 8, 1, "Old price " + format_number(s.numbers, price, 4, 10) + "   New price " +
                        (r == SplitResult::done ? format_number(s.numbers, price / factor, 4, 10)
                                                : std::string(10, ' ')));
}

// The counts and the percentage show four decimals ("  1.0000") whatever
// the configured quantity decimals: set while the form draws and edits.
class FourDecimals {
 public:
  explicit FourDecimals(System& s) : n_(s.numbers), kept_(n_.quantity_decimals) {
    n_.quantity_decimals = 4;
  }
  ~FourDecimals() { n_.quantity_decimals = kept_; }
  FourDecimals(const FourDecimals&) = delete;
  FourDecimals& operator=(const FourDecimals&) = delete;

 private:
  NumberSettings& n_;
  int kept_;
};

void say(System& s, const std::string& text) {
  message_box_wait(s, text, screen_string(s, ui_string::press_a_key));
}

// The portfolios split.inf's choice takes, in list order.
std::vector<int> chosen_portfolios(const System& s) {
  std::vector<int> out;
  const auto& ports = s.portfolio.master.portfolios;
  for (int i = 0; i < static_cast<int>(ports.size()); ++i) {
    if (record_filter(s, code(ports[static_cast<std::size_t>(i)]), not_tested, not_tested,
                      not_tested, not_tested, '@')) {
      out.push_back(i);
    }
  }
  return out;
}

}  // namespace

KeyCode split_screen(System& s) {
  const SecurityRecord* sec = current_security_record(s);
  if (sec == nullptr) {
    show_master_result(s, MasterResult::no_current_portfolio);
    return key::esc;
  }
  if (rebuild_holding_totals(s) != 0) return key::esc;
  HelpTopicScope help(s, split_help_topic);
  Bytes buf = blank_record(48);
  buf[kind_at] = 'S';
  put_text(buf, date_at, 8, s.app.today);
  put_f64(buf, new_at, 1);
  put_f64(buf, old_at, 1);
  put_f64(buf, percent_at, 0);

  ScopedWindow w(s);
  set_next_window_colors(s, 14, 0);
  w.open_titled(true, 5, 10, 60, 12, Border::single_line, 14, 0, 7, 0,
                " SPLITS AND STOCK DIVIDENDS ", std::nullopt);
  set_colors(s, 14, 0);
  write_at(s, 0, 1, symbol(*sec) + " " + name(*sec));
  set_colors(s, normal_colors);
  // The labels of the five fields, separated by '|'.
  const std::string& labels = screen_string(s, screen_line::split_labels);
  std::size_t start = 0;
  for (int row = 2; row <= 6; ++row) {
    const std::size_t bar = labels.find('|', start);
    write_at(s, row, 1, labels.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  write_at(s, 9, 1, screen_string(s, screen_line::split_keys));
  draw_preview(s, buf);

  FormRules rules;
  rules.after_edit = [&](KeyCode, int&) {
    if (buf[kind_at] == 's') buf[kind_at] = 'S';
    if (buf[kind_at] == 'd') buf[kind_at] = 'D';
    if (buf[kind_at] != 'S' && buf[kind_at] != 'D') buf[kind_at] = 'S';
    draw_form_fields(s, buf, split_fields, 7, 0);
    draw_preview(s, buf);
  };
  int field = 0;
  for (;;) {
    KeyCode k = 0;
    {
      FourDecimals four(s);
      k = run_form(s, buf, split_fields, field, rules);
      if (k == key::f2) rules.after_edit(k, field);
    }
    if (k == key::esc || k == key::alt_x) return k;
    if (k != key::f2) continue;
    const SplitParameters p = parameters_of(buf);
    double factor = 0;
    const SplitResult fr = split_factor(p, factor);
    if (fr == SplitResult::nothing) return key::esc;  // a count of 0: nothing happens
    if (fr != SplitResult::done) {
      say(s, "A stock dividend must be above -100 percent");
      continue;
    }
    const ReportChoices chosen = option_list_window(s, report_file_name(s, "split.inf"));
    if (chosen.key != key::f10) continue;
    const std::vector<int> ports = chosen_portfolios(s);
    if (ports.empty()) {
      say(s, "No portfolio is chosen: nothing was split");
      continue;
    }
    const SplitResult r = apply_split(s, s.portfolio.current_security, p, ports);
    if (r == SplitResult::damaged) {
      say(s, s.portfolio.master.damage);
    } else if (r == SplitResult::done) {
      rebuild_holding_totals(s);
      say(s, "Applied to " + std::to_string(ports.size()) +
                 (ports.size() == 1 ? " portfolio" : " portfolios"));
    }
    return key::esc;
  }
}

}  // namespace orx
