// Report output: the page buffer and the operations every report produces
// its lines through (the report writer, the standard reports, screening,
// the charts' data lists), to the printer, to a file or both, and at the
// end to the text viewer.
//
// Where the lines go (the report options, reports/state.h):
//   printer  option '4' set: the configured port, with printer code
//            sequences 1 and 3 first and 2 and 4 last
//   file     option '9' set, or option '4' not set: the report directory's
//            file of option '9''s name ("temp.rpt" unless named); a name
//            holding ".SID" is scrambled text, one holding ".WKS" a
//            worksheet (reports/worksheet_writer.h), any other plain text
// Lines gather in a page of 66 lines of which 60 carry report lines; each
// full page (and the last one, if it holds any line) is flushed: the first
// report-width characters of each of its 66 lines to the printer and the
// file.  A key pressed while printing drops the rest of the page; every
// operation returns ESC (27) once the report must stop, 0 otherwise (or
// the key the user pressed, which the callers treat as a request to stop
// when it is ESC).
//
// Scrambled text (.SID): a 4-byte header, then each line's bytes combined
// with the mask by exclusive-or, then the scrambled line end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/system.h"

namespace orx {

inline constexpr std::uint8_t sid_mask = 0xA5;
inline constexpr std::string_view sid_header = "ORX1";  // stored scrambled
inline constexpr std::string_view sid_line_end = "\r\n";  // stored scrambled

// The five title lines as printed: the date marker "#date#" written over
// by "As of " + start date, or "From " + start + " to " + end with a date
// range, a blank start shown as no_start (the screen string
// report_string::no_start_date), the dates in the display order; the text
// centred in 80 characters (an odd blank
// to the right).
std::string title_line(const ReportsState& r, std::string_view title, std::string_view no_start,
                       int date_order);

// The worksheet record of one cell of a report column: a number cell for
// a numeric column ('|'), a date cell for a date column (format 1, whose
// shown text is the stored date in the display order: the cell is built
// from the stored date), else a label of the column's width.
std::string worksheet_cell(std::string_view reference, int column, int row, std::string_view shown,
                           int width, double value, int date_order);

// The kind of an output file by its name.
OutputFileKind output_kind(std::string_view name);

// Scrambles text lines into .SID bytes, and reads them back; nothing when
// the bytes are not a scrambled file.
std::string scramble_lines(const std::vector<std::string>& lines);
std::optional<std::vector<std::string>> unscramble_lines(std::string_view bytes);

// Opens the output of a report `width` characters wide: creates the file,
// clears the totals and the page, sends the printer set-up, prints the
// titles, opens the notice window.  0 or ESC (the file could not be made).
int open_output(System& s, int width);
// One report line.  0, ESC, or a key the user pressed.
int output_line(System& s, std::string_view text);
int blank_lines(System& s, int n);
int header_lines(System& s);
// One row of the composed columns: each column's reference evaluated for
// portfolio index b and record number r, its cell written to the worksheet,
// its value added to the totals.  0, ESC (a field could not be read), or
// a key pressed.
int output_row(System& s, int b, long r);
// The dashes, subtotals and a blank line (subtotals reset); the grand
// totals between a dash line and an equals line.
int subtotal_block(System& s);
int grand_total_block(System& s);
// Flushes the last page, resets the printer, closes the worksheet, shows
// a file output in the text viewer, closes the notice window.  0, or ESC
// when the last page or the worksheet could not be written.
int finish_output(System& s);

}  // namespace orx
