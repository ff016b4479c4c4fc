// What an option-list window chose, as one value its caller passes on: the
// filters, the dates, screen or printer, the file names, the report kind,
// the transaction codes.  The window builds it once when it closes, from
// the report option table (reports/state.h) as it then stands, so that
// every code means here what it means to the report generator, which goes
// on reading the table itself.
//
// Codes and members:
//   '0' '1' '2' '3'  selected_portfolios, _securities, _types, _accounts
//                    (a hot list chosen by '<' sets '1')
//   '4'              to_printer, else the screen viewer
//   '5'              dates: 0 one as-of date (the start date of the table),
//                    1 a from/to range
//   '6' '7'          definition_to_load, definition_to_save: the line's name
//   '9'              also_to_file; output_file is the output file's name
//                    whether or not it is ticked
//   ';'              kind: 0 securities, 1 grouped transactions, any other
//                    value transactions
//   'D', 'E'..'Q'    all_codes, or the codes chosen one by one
//   '=' '>'          load_hot_list, hot_list_editor: the hot-list window's
//                    own two lines (their table entries are the first two
//                    grouping levels of a composed report)
#pragma once

#include <optional>
#include <string>

#include "reports/state.h"
#include "ui/keys.h"

namespace orx {

// The dates a report runs on, "mm/dd/yy" as stored.
struct ReportDates {
  bool range = false;  // from/to; else one as-of date
  // The start of a range; blank: from the earliest record.  Blank for an
  // as-of date.
  std::string from = std::string(8, ' ');
  // The as-of date, or the end of a range.
  std::string to = std::string(8, ' ');

  // The bounds as date keys (core/numbers.h); no lower bound is -1.
  double lower_key() const;
  double upper_key() const;
  // Every date it runs on is a date (a range's blank start is one).
  bool valid() const;
};

enum class ReportKind { securities, grouped_transactions, transactions };

struct ReportChoices {
  // The key that ended the window: Esc (Alt-X too), F10, 0 after a hot
  // list was chosen; -1 when its file could not be read or is damaged
  // (then nothing else here was chosen).
  KeyCode key = key::esc;
  bool ran() const { return key != key::esc && key != -1; }

  bool selected_portfolios = false;
  bool selected_securities = false;
  bool selected_types = false;
  bool selected_accounts = false;
  // A screen of securities takes only those the record filter passes.
  bool filters_securities() const { return selected_securities || selected_types; }

  bool to_printer = false;

  ReportDates dates;
  // A date line of this window was ticked, so `dates` holds its dates
  // (a file without one leaves the dates an earlier window chose).
  bool date_line_ticked = false;

  std::optional<std::string> definition_to_load;  // 12 characters, as typed
  std::optional<std::string> definition_to_save;
  bool also_to_file = false;
  std::string output_file = default_option_file_name;

  ReportKind kind = ReportKind::securities;
  bool transactions() const { return kind != ReportKind::securities; }

  bool all_codes = false;
  std::string codes;  // of B C G D E R S H T + - I A, in that order

  bool load_hot_list = false;
  bool hot_list_editor = false;
};

// The choices the report option table holds (`key` and `date_line_ticked`
// are the window's to give).
ReportChoices report_choices(const ReportsState& r);

}  // namespace orx
