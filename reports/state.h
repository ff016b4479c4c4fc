// The state of the report writer: the report option table, the option file
// names and the report dates that every option-list window fills and every
// report, chart and screening run reads.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "reports/worksheet_writer.h"

namespace orx {

// The layout a report's lines are composed on.
inline constexpr int layout_width = 250;
inline constexpr int title_line_count = 5;
inline constexpr int title_line_chars = 78;
inline constexpr int header_line_count = 3;
// The page buffer: 66 lines, 60 of them carrying report lines.
inline constexpr int page_lines = 66;
inline constexpr int page_report_lines = 60;
// Bytes of flushed pages the output file is written in at a time.
inline constexpr std::size_t output_file_run_bytes = 64 * 1024;
// The current row of a transaction report: the cash record, its market
// value at 160 and its unrealized gain at 172.
inline constexpr int row_buffer_bytes = 200;
inline constexpr int row_market_value_offset = 160;
inline constexpr int row_unrealized_gain_offset = 172;

// One column of a composed report.
struct ReportColumn {
  std::string reference;  // the field reference, "(stem:ext:rec:len:offset:width:format)"
  int start = 0;          // position in the layout, 0..249
  int width = 0;
  double grand_total = 0;
  double group_total = 0;
};

struct ReferenceNode;

// A column's reference as parsed for the output that is open: parsed once
// per report, again only when the column's reference text changes.
struct ParsedColumn {
  std::string reference;
  std::shared_ptr<const ReferenceNode> root;
  bool numeric = false;  // "|": a number cell in a worksheet
  bool totaled = false;  // "=" after the format digits
  int format = -1;       // the outermost display format
};

// Where the lines of a report go while it is produced.
enum class OutputFileKind { text, scrambled, worksheet };

struct ReportOutput {
  bool open = false;
  bool to_printer = false;
  bool to_file = false;
  OutputFileKind kind = OutputFileKind::text;
  std::string file_name;  // full DOS name of the output file
  int width = 80;         // the report width: characters written of each line
  std::vector<std::string> page = std::vector<std::string>(page_lines, std::string(layout_width, ' '));
  int line_counter = 0;   // report lines on the current page, 0..59
  int lines_output = 0;   // report lines since the output opened
  int notice_window = -1;
  int previous_window = -1;
  // The worksheet being written (a .WKS output file).
  WorksheetWriter worksheet;
  // Records the field references read while the output is open, by file,
  // length and number (a report reads the same security many times).
  std::map<std::string, Bytes> record_cache;
  std::vector<ParsedColumn> parsed_columns;  // one per column of the layout
  // Flushed pages not yet written to the output file: they go in runs of
  // output_file_run_bytes, and the rest at the finish.
  std::string file_bytes;
  bool file_created = false;
  bool stopped = false;  // ESC was returned: later operations do nothing
};

// The option table has one value per option code from '0': index = code - '0'.
inline constexpr int report_option_count = 50;
// The file name a file-name option gets when its line is not ticked.
inline constexpr const char* default_option_file_name = "temp.rpt    ";
inline constexpr int option_file_name_chars = 12;
// The transaction codes of options 'E' to 'Q', in that order.
inline constexpr std::string_view option_transaction_codes = "BCGDERSHT+-IA";

struct ReportsState {
  // The report option table.  Codes '0' to '3' filter by portfolio,
  // security, security type and account; '4' printer; '5' one as-of date
  // (0) or a from/to range (1); '6' to '9' file names; ';' report kind; '<'
  // a hot list; index 13 to 19 grouping levels; 'D' all transaction codes,
  // 'E' to 'Q' one code each.  An option-list window resets the codes of its
  // file when it opens.
  std::array<std::int16_t, report_option_count> options{};
  // The names of codes '6', '7', '8' and '9', 12 characters each.
  std::array<std::string, 4> file_names{default_option_file_name, default_option_file_name,
                                        default_option_file_name, default_option_file_name};
  // "mm/dd/yy"; an as-of date is the start date alone.  A blank start
  // date of a range is no lower bound: the range runs from the earliest
  // record (shown as the screen string report_string::no_start_date).
  std::string start_date = "        ";
  std::string end_date = "        ";

  // The composed report: five title lines, three header lines of the
  // layout's width, and the columns in the order they were added.
  std::array<std::string, title_line_count> titles{};
  std::array<std::string, header_line_count> headers{};
  std::vector<ReportColumn> columns;
  // Some column's reference holds '&': the transaction report computes
  // market values into the row buffer.
  bool market_value_flag = false;
  // The current row of a transaction report (row_buffer_bytes).
  std::string row_buffer = std::string(row_buffer_bytes, ' ');

  ReportOutput output;
};

// The table index of an option code, -1 outside the table.
constexpr int report_option_index(char code) {
  const int i = code - '0';
  return i >= 0 && i < report_option_count ? i : -1;
}
// The value of an option code (0 outside the table).
inline std::int16_t report_option(const ReportsState& r, char code) {
  const int i = report_option_index(code);
  return i < 0 ? 0 : r.options[static_cast<std::size_t>(i)];
}
inline void set_report_option(ReportsState& r, char code, std::int16_t v) {
  const int i = report_option_index(code);
  if (i >= 0) r.options[static_cast<std::size_t>(i)] = v;
}

}  // namespace orx
