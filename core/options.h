// The configuration files: KVCONFIG.DAT (the system options) and
// PROGRAM.DAT (the display options of the data set).
//
// Both are plain text, one value per line, in the order of a fixed table
// of OptionField.  A field is at once the line of the file, the place of the
// value on its options screen and the value itself:
//
//   choice field (choices >= 1): the line is the digit '0' + the chosen
//     index; `current` is that index; choice i's label sits at
//     (row, columns[i]) with widths[i] cells, or on row + 1 when columns[i]
//     is not right of an earlier choice's column (a wrapped second line).
//   text field (choices == 0): the line is the value text; the value sits at
//     (row, columns[0]) in widths[0] cells and is edited with the EditType
//     kept in `current`.
//
// PROGRAM.DAT ("%sPROGRAM.DAT", PORTFOLIO disk), 8 lines:
//   0 price_style  1 price_decimals  2 quantity_style  3 quantity_decimals
//   4 date_order  5 report_rounding  6 value_multiplier  7 spare_choice
// KVCONFIG.DAT ("%sKVCONFIG.DAT", PROGRAM disk), 35 lines:
//   0-4 program_dir, portfolio_dir, price_dir, help_dir, report_dir
//   5 graphics_type  6 display_type  7 printer_port
//   8 page_pause  9 memo_print_codes  10-33 printer codes (four rows of six)
//   34 graph_printer
//
// Applying a table fills Settings or NumberSettings of the core state; the
// running system only ever reads those.  There are no built-in defaults:
// a missing or short file is a failed read (-1), which ends a start-up.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include <string_view>

namespace orx {

struct CoreState;
struct Settings;

struct OptionField {
  std::uint8_t choices = 0;              // 0 = text field
  std::uint8_t row = 0;                  // inside the options window
  std::array<std::uint8_t, 6> columns{}; // per choice; text: [0] = value column
  std::uint8_t current = 0;              // chosen index; text: the EditType
  std::array<std::uint8_t, 6> widths{};  // per choice; text: [0] = field width
  std::string value;                     // text: at most widths[0] characters

  bool is_text() const { return choices == 0; }
  int width() const { return widths[0]; }
  // Row of choice i's label (row + 1 when it wraps onto a second line).
  int choice_row(int i) const;
};

inline constexpr int program_option_count = 8;
inline constexpr int system_option_count = 35;
inline constexpr int system_field_count = 8;    // the fields of the system screen
inline constexpr int printer_field_count = 27;  // the fields of the printer screen
inline constexpr int printer_sequence_count = 4;
inline constexpr int printer_sequence_length = 6;

// Index of the named field in its table.
namespace program_field {
inline constexpr int price_style = 0;
inline constexpr int price_decimals = 1;
inline constexpr int quantity_style = 2;
inline constexpr int quantity_decimals = 3;
inline constexpr int date_order = 4;
inline constexpr int report_rounding = 5;
inline constexpr int value_multiplier = 6;
inline constexpr int spare_choice = 7;
}  // namespace program_field

namespace system_field {
inline constexpr int program_dir = 0;
inline constexpr int portfolio_dir = 1;
inline constexpr int price_dir = 2;
inline constexpr int help_dir = 3;
inline constexpr int report_dir = 4;
inline constexpr int graphics_type = 5;
inline constexpr int display_type = 6;
inline constexpr int printer_port = 7;
inline constexpr int page_pause = 8;
inline constexpr int memo_print_codes = 9;
inline constexpr int first_printer_code = 10;  // sequence s (0-3), code c (0-5): 10 + 6s + c
inline constexpr int graph_printer = 34;
}  // namespace system_field

using ProgramOptions = std::array<OptionField, program_option_count>;
using SystemOptions = std::array<OptionField, system_option_count>;

// The tables as shipped: positions, kinds and EditTypes; values empty.
ProgramOptions program_options_table();
SystemOptions system_options_table();

// The option tables of a run (CoreState::options).  The values live here
// between the screens' edits; the applied settings live in Settings and
// NumberSettings.
struct OptionState {
  ProgramOptions program = program_options_table();
  SystemOptions system = system_options_table();
  // A table's values have been read once (the buffers of the first read
  // are reused by every later read of the run).
  bool program_read = false;
  bool system_read = false;
  // Why the last read failed ("cannot be opened", "ends before line 8"),
  // and what it took in place of a bad line (a choice that is not one): the
  // start-up reports them, naming the file.
  std::string read_problem;
  std::vector<std::string> read_warnings;
};

// The file names (directory + name, every blank removed).
std::string program_options_file_name(const CoreState& s);
std::string system_options_file_name(const CoreState& s);

// Reads PROGRAM.DAT from the PORTFOLIO directory into the fields, with the
// disk dialogs of the file layer, and applies it.  -1 when the file cannot
// be opened or ends before the last field: the lines read before that stay
// in the fields and nothing is applied.
int read_program_options(CoreState& s);
// Creates PROGRAM.DAT afresh with the 8 fields, then applies them.  -1 when
// the file could not be written (the settings are applied all the same).
int write_program_options(CoreState& s);
// Price and quantity decimals (-1 for the fraction form), date order,
// report rounding and value multiplier from the fields.
void apply_program_options(CoreState& s);

// Reads KVCONFIG.DAT from the PROGRAM directory (the current directory at
// start-up, when that is still empty) and applies it.  -1 as above.
int read_system_options(CoreState& s);
// Creates program_dir + "KVCONFIG.DAT" (the field's value, blanks removed)
// with the 35 fields, then applies them.  -1 when it could not be written
// (applied all the same).
int write_system_options(CoreState& s);
// Directories, display, graphics code, printer port, page pause, memo
// printer codes, the four code sequences, chart printer; rebuilds the
// derived file names.
void apply_system_options(CoreState& s);

// A line of an options file as the field stands (choice: its digit).
std::string option_line(const OptionField& f);
// Takes a line into a field: a choice from its first character (a digit
// out of range chooses 0), a text cut to the field width.
void take_option_line(OptionField& f, std::string_view line);

// Printer code sequence n (1 to 4): its bytes up to the first zero code,
// at most six; empty for another n.
std::string printer_code_sequence(const Settings& s, int sequence);
// Sends sequence n to the configured printer port (with the printer error
// dialog).  0, or -1 when the user cancelled; an empty sequence sends
// nothing and gives 0.
int send_printer_codes(CoreState& s, int sequence);

// The text with every blank removed (directories, derived names).
std::string without_blanks(std::string_view text);

}  // namespace orx
