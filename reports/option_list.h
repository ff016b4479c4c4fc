// The option-list window that opens every report (and the splits, the year
// end, the price screens, the hot lists, screening and the charts): a small
// window of option lines read from an option-list file, ticked by letter,
// whose ticks fill the report option table (reports/state.h), whose date
// and file-name lines are edited in place, and which F2 writes back so the
// file remembers the user's last choices.  It returns its choices as a
// value (reports/report_choices.h).
//
// Option-list file, text lines:
//   line 0   0-4 number of lines, line 0 included   5-9 window width
//            10-14 window height (decimal, blank-padded; the window's outer
//            size, frame included)
//   line k   0-1 row   2-3 column (inside the window)   4 option code
//            5 value digit stored when ticked   6-7 first line of its group
//            8-9 lines in the group (1: an on/off line; more: a radio set)
//            10 tick: '*' ticked, blank not   11- text shown at (row, col)
// A line of code '5' carries its dates in the text: value '0' the as-of
// date at text offset 10, value '1' the start date at 9 and the end date at
// 21; a line of code '6' to '9' a 12-character file name at offset 19.  At
// most 30 lines, the header included.  The last inner row of the window
// shows the key line.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reports/report_choices.h"
#include "system/system.h"

namespace orx {

inline constexpr int option_list_max_lines = 30;  // header included
// Text offsets of the fields a line carries.
inline constexpr int as_of_date_offset = 10;
inline constexpr int start_date_offset = 9;
inline constexpr int end_date_offset = 21;
inline constexpr int file_name_offset = 19;

struct OptionLine {
  int row = 0;
  int col = 0;
  char code = '0';
  char value = '0';
  int group_first = 1;  // line number (1 = the first option line)
  int group_size = 1;
  bool ticked = false;
  std::string head;  // the line's positions 0-9 as read, written back unchanged
  std::string text;  // from position 11; padded to hold its date or name
};

struct OptionList {
  std::string header;  // line 0 as read
  int width = 0;
  int height = 0;
  std::vector<OptionLine> lines;  // lines[k - 1] is option line k
};

struct OptionListParse {
  std::optional<OptionList> list;
  std::string problem;  // why there is none: "line 3 is too long"
};

// Reads the lines of an option-list file.
OptionListParse parse_option_list(std::span<const std::string> lines);
// The file's lines again, with the current ticks, dates and names.
std::vector<std::string> format_option_list(const OptionList& list);

// The DOS name of a file of the report directory.
std::string report_file_name(const System& s, std::string_view name);

// Whether a name typed on a file-name line names a file of the report
// directory only: no path, drive, way up or pattern (typed_name_problem).
bool is_plain_file_name(std::string_view name);

// Runs the option-list window on the file (a full DOS name, as
// report_file_name makes it) and returns what it chose, with the key that
// ended it: Esc (Alt-X too), F10, or 0 after a hot list was chosen; -1
// when the file cannot be read or is damaged (a message said why and no
// window opened).  The caller passes the choices on to what it runs.
[[nodiscard]] ReportChoices option_list_window(System& s, std::string_view file_name);

// The same window showing the choices of the report state (a definition
// just loaded) rather than the file's ticks and names, so that what it
// shows is what runs; its load line as the file has it, its save line off.
[[nodiscard]] ReportChoices option_list_window_over_state(System& s, std::string_view file_name);

}  // namespace orx
