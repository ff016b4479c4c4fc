// The choices of an option-list window read from the report option table:
// each code's meaning written once.
#include "reports/report_choices.h"

#include "core/numbers.h"

namespace orx {

double ReportDates::lower_key() const {
  return range && !is_blank_date(from) ? date_key(from) : -1;
}

double ReportDates::upper_key() const { return date_key(to); }

bool ReportDates::valid() const {
  return is_valid_date_text(to) && (!range || is_blank_date(from) || is_valid_date_text(from));
}

ReportChoices report_choices(const ReportsState& r) {
  const auto set = [&r](char code) { return report_option(r, code) != 0; };
  const auto name = [&r](char code) {
    return r.file_names[static_cast<std::size_t>(code - '6')];
  };
  ReportChoices c;
  c.selected_portfolios = set('0');
  c.selected_securities = set('1');
  c.selected_types = set('2');
  c.selected_accounts = set('3');
  c.to_printer = set('4');
  // An as-of date is the table's start date alone.
  c.dates.range = report_option(r, '5') == 1;
  if (c.dates.range) c.dates.from = r.start_date;
  c.dates.to = c.dates.range ? r.end_date : r.start_date;
  if (set('6')) c.definition_to_load = name('6');
  if (set('7')) c.definition_to_save = name('7');
  c.also_to_file = set('9');
  c.output_file = name('9');
  switch (report_option(r, ';')) {
    case 0: c.kind = ReportKind::securities; break;
    case 1: c.kind = ReportKind::grouped_transactions; break;
    default: c.kind = ReportKind::transactions; break;
  }
  c.all_codes = set('D');
  for (std::size_t i = 0; i < option_transaction_codes.size(); ++i)
    if (set(static_cast<char>('E' + i))) c.codes += option_transaction_codes[i];
  c.load_hot_list = set('=');
  c.hot_list_editor = set('>');
  return c;
}

}  // namespace orx
