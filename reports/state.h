// The state of the report writer: the report option table, the option file
// names and the report dates that every option-list window fills and every
// report, chart and screening run reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orx {

// The option table has one value per option code from '0': index = code - '0'.
inline constexpr int report_option_count = 50;
// The file name a file-name option gets when its line is not ticked.
inline constexpr const char* default_option_file_name = "temp.rpt    ";
inline constexpr int option_file_name_chars = 12;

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
  // "mm/dd/yy"; an as-of date is the start date alone.
  std::string start_date = "        ";
  std::string end_date = "        ";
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
