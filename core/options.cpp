// The configuration files: the two option tables, reading and writing them,
// and applying them to the running settings.
#include "core/options.h"

#include <algorithm>

#include "core/files.h"
#include "core/numbers.h"
#include "core/state.h"

namespace orx {

namespace {

// EditTypes of the line editor (kept as numbers here: the editor lives in
// the layer above).
constexpr std::uint8_t edit_allowed = 0;  // only the allowed characters
constexpr std::uint8_t edit_any = 1;
constexpr std::uint8_t edit_integer = 4;
constexpr std::uint8_t edit_number = 5;

// The two lists run in parallel, widths[i] belonging to columns[i]. The copies below do not check
// for room, so neither list may be longer than the array it fills.
OptionField choice(int row, std::initializer_list<int> columns, std::initializer_list<int> widths) {
  OptionField f;
  f.choices = static_cast<std::uint8_t>(columns.size());
  f.row = static_cast<std::uint8_t>(row);
  std::transform(columns.begin(), columns.end(), f.columns.begin(),
                 [](int c) { return static_cast<std::uint8_t>(c); });
  std::transform(widths.begin(), widths.end(), f.widths.begin(),
                 [](int w) { return static_cast<std::uint8_t>(w); });
  return f;
}

OptionField text(int row, int column, int width, std::uint8_t edit_type) {
  OptionField f;
  f.row = static_cast<std::uint8_t>(row);
  f.columns[0] = static_cast<std::uint8_t>(column);
  f.widths[0] = static_cast<std::uint8_t>(width);
  // current has two uses: the edit type in a text field, the index of the selected choice in a
  // choice field. chosen is therefore meant for choice fields only.
  f.current = edit_type;
  return f;
}

// Reads one table from the named file into the fields.  -1 when the file
// cannot be opened or ends before the last field.
int read_fields(CoreState& s, const std::string& name, std::span<OptionField> fields) {
  DataFile file;
  set_file_name(file, "", name);
  // Both tables share these messages, so they are cleared here and describe the latest read only.
  s.options.read_problem.clear();
  s.options.read_warnings.clear();
  if (open_read(s, file, false) != 0) {
    s.options.read_problem = "cannot be opened";
    return -1;
  }
  int result = 0;
  int number = 0;
  // Fields are filled as lines arrive. When the file ends early, the fields before that point hold
  // new values and the rest their old ones; the callers then skip applying the table.
  for (OptionField& f : fields) {
    ++number;
    LineResult line = read_line(s, file, false);
    if (line.status != LineStatus::line) {
      s.options.read_problem = line.status == LineStatus::error
                                   ? "cannot be read"
                                   : "ends before line " + std::to_string(number) + " of " +
                                         std::to_string(fields.size());
      result = -1;
      break;
    }
    take_option_line(f, line.text);
    // take_option_line has already fallen back to choice 0 by now; the same index test is repeated
    // only to record a warning. An empty line counts as choice 0 and gives none.
    const int index = line.text.empty() ? 0 : line.text[0] - '0';
    if (!f.is_text() && (index < 0 || index >= f.choices))
      s.options.read_warnings.push_back("line " + std::to_string(number) +
                                        " is not one of its choices: the first is taken");
  }
  // Reached after a failed line as well, so an opened file is released on either outcome.
  release_file(s, file, false);
  return result;
}

// Creates the named file afresh with one line per field.
int write_fields(CoreState& s, const std::string& name, std::span<const OptionField> fields) {
  // Lines carry no names: a field is known only by its position, so writing and reading must use
  // the same table order.
  std::vector<std::string> lines;
  for (const OptionField& f : fields) lines.push_back(option_line(f));
  return write_text_lines(s, name, lines);
}

// An index out of range falls back to the first choice, which keeps table lookups such as
// graphics_codes within bounds.
int chosen(const OptionField& f) { return f.current < f.choices ? f.current : 0; }

}  // namespace

// A choice goes to the next row when its column is not to the right of all earlier ones. For
// columns 24, 35, 41, 24, 35 on row 11, the last two land on row 12. Only one wrap is possible.
int OptionField::choice_row(int i) const {
  for (int j = 0; j < i; ++j) {
    if (columns[static_cast<std::size_t>(i)] <= columns[static_cast<std::size_t>(j)]) return row + 1;
  }
  return row;
}

ProgramOptions program_options_table() {
  // The order here is both the line order of the file and the index order used through
  // program_field; moving an entry changes the meaning of existing files.
  return {
      choice(2, {27, 38}, {10, 11}),          // price_style: decimal, fraction
      text(3, 44, 1, edit_allowed),           // price_decimals ("01234")
      choice(5, {27, 38}, {10, 11}),          // quantity_style
      text(6, 44, 1, edit_allowed),           // quantity_decimals ("01234")
      choice(8, {22, 32, 42}, {10, 10, 10}),  // date_order
      choice(10, {23, 34}, {10, 15}),         // report_rounding
      text(12, 37, 11, edit_number),          // value_multiplier
      choice(14, {39, 45}, {5, 4}),           // spare_choice
  };
}

SystemOptions system_options_table() {
  SystemOptions t;
  for (int i = 0; i < 5; ++i) t[static_cast<std::size_t>(i)] = text(2 + i, 32, 25, edit_any);
  t[system_field::graphics_type] = choice(8, {15, 20, 25, 35}, {5, 5, 10, 5});
  t[system_field::display_type] = choice(10, {15, 22}, {7, 12});
  t[system_field::printer_port] = choice(12, {15, 21, 27}, {6, 6, 6});
  t[system_field::page_pause] = choice(2, {24, 30}, {5, 4});
  t[system_field::memo_print_codes] = choice(3, {24, 32}, {7, 5});
  constexpr std::array<int, printer_sequence_count> rows = {5, 6, 8, 9};
  for (int seq = 0; seq < printer_sequence_count; ++seq) {
    for (int c = 0; c < printer_sequence_length; ++c) {
      // The codes lie flat in the table, one sequence after another. apply_system_options finds
      // them with the same index formula, so both must change together. On screen the codes of a
      // sequence stand 5 columns apart, at 24, 29 and so on.
      t[static_cast<std::size_t>(system_field::first_printer_code + seq * printer_sequence_length + c)] =
          text(rows[static_cast<std::size_t>(seq)], 24 + 5 * c, 3, edit_integer);
    }
  }
  // Five chart printers; the last two labels wrap onto row 12.
  t[system_field::graph_printer] = choice(11, {24, 35, 41, 24, 35}, {10, 5, 9, 10, 6});
  return t;
}

// Removes blanks inside the text as well as at its ends, so a directory name containing a blank is
// changed.
std::string without_blanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

std::string option_line(const OptionField& f) {
  if (f.is_text()) return f.value;
  // A choice is saved as one digit, which holds for at most ten choices; take_option_line looks
  // only at the first character.
  return std::string(1, static_cast<char>('0' + chosen(f)));
}

void take_option_line(OptionField& f, std::string_view line) {
  if (f.is_text()) {
    f.value = std::string(line.substr(0, static_cast<std::size_t>(f.width())));
    return;
  }
  int index = line.empty() ? 0 : line[0] - '0';
  // A character that is no digit lands out of range and selects choice 0: 'x' - '0' is 72.
  f.current = static_cast<std::uint8_t>(index >= 0 && index < f.choices ? index : 0);
  // For a choice, the start of the line is kept beside the index, but option_line writes from
  // current and ignores it.
  f.value = std::string(line.substr(0, 2));
}

std::string program_options_file_name(const CoreState& s) {
  // No separator is put between directory and name, so portfolio_dir must end with its own.
  return without_blanks(s.settings.portfolio_dir + "PROGRAM.DAT");
}

std::string system_options_file_name(const CoreState& s) {
  return without_blanks(s.settings.program_dir + "KVCONFIG.DAT");
}

int read_program_options(CoreState& s) {
  // On failure the running settings and program_read stay as they were, even if some table fields
  // have been replaced.
  if (read_fields(s, program_options_file_name(s), s.options.program) != 0) return -1;
  s.options.program_read = true;
  apply_program_options(s);
  return 0;
}

int write_program_options(CoreState& s) {
  int result = write_fields(s, program_options_file_name(s), s.options.program);
  // Applied even when writing failed, so the running settings follow the table, and the caller
  // learns of the failure from the result.
  apply_program_options(s);
  return result;
}

void apply_program_options(CoreState& s) {
  const ProgramOptions& p = s.options.program;
  NumberSettings& n = s.numbers;
  auto decimals = [&](int style, int digits) {
    // -1 is the value for which format_number switches to the fraction form.
    if (chosen(p[static_cast<std::size_t>(style)]) == 1) return -1;  // fractions in 64ths
    // Only the first character counts; a blank or empty text gives 0 decimals.
    return parse_count(p[static_cast<std::size_t>(digits)].value, 1);
  };
  n.price_decimals = decimals(program_field::price_style, program_field::price_decimals);
  n.quantity_decimals = decimals(program_field::quantity_style, program_field::quantity_decimals);
  // The choice index is used directly as the date order code, so the choices must stay in the
  // order of the date_order constants.
  n.date_order = chosen(p[program_field::date_order]);
  n.report_rounding = chosen(p[program_field::report_rounding]) == 1;
  const std::string& m = p[program_field::value_multiplier].value;
  // An empty text gives 0 here, which display_multiplier later treats as 1.
  n.value_multiplier = parse_number(m, static_cast<int>(m.size()));
}

int read_system_options(CoreState& s) {
  if (read_fields(s, system_options_file_name(s), s.options.system) != 0) return -1;
  s.options.system_read = true;
  // This may replace program_dir, from which system_options_file_name builds its name, so the next
  // read can go to another directory.
  apply_system_options(s);
  return 0;
}

int write_system_options(CoreState& s) {
  // The file goes where the table says the PROGRAM disk is, whatever
  // directory it was read from.
  std::string name = without_blanks(s.options.system[system_field::program_dir].value) + "KVCONFIG.DAT";
  int result = write_fields(s, name, s.options.system);
  apply_system_options(s);
  return result;
}

void apply_system_options(CoreState& s) {
  const SystemOptions& t = s.options.system;
  Settings& st = s.settings;
  st.program_dir = without_blanks(t[system_field::program_dir].value);
  st.portfolio_dir = without_blanks(t[system_field::portfolio_dir].value);
  st.price_dir = without_blanks(t[system_field::price_dir].value);
  st.help_dir = without_blanks(t[system_field::help_dir].value);
  st.report_dir = without_blanks(t[system_field::report_dir].value);

  // Must be set before the graphics code below, which depends on it.
  st.color_display = chosen(t[system_field::display_type]) == 0;
  // Choices: CGA, CGA or (monochrome) its two-colour mode, EGA, none.
  constexpr std::array<int, 4> graphics_codes = {0, 1, 3, 4};
  int g = chosen(t[system_field::graphics_type]);
  st.graphics_code = graphics_codes[static_cast<std::size_t>(g)];
  // Code 2 is missing from graphics_codes because no choice selects it alone: it needs choice 1
  // together with a display that is not colour.
  if (g == 1 && !st.color_display) st.graphics_code = 2;
  st.printer_port = chosen(t[system_field::printer_port]);
  // Here the first choice means on, while for memo_print_codes on the next line it is the second.
  st.page_pause = chosen(t[system_field::page_pause]) == 0;
  st.memo_print_codes = chosen(t[system_field::memo_print_codes]) == 1;
  st.graph_printer = chosen(t[system_field::graph_printer]);

  for (int seq = 0; seq < printer_sequence_count; ++seq) {
    for (int c = 0; c < printer_sequence_length; ++c) {
      const std::string& v =
          t[static_cast<std::size_t>(system_field::first_printer_code + seq * printer_sequence_length + c)].value;
      // An empty entry becomes 0, which printer_code_sequence takes as the end of the sequence.
      st.printer_codes[static_cast<std::size_t>(seq)][static_cast<std::size_t>(c)] =
          static_cast<std::uint8_t>(parse_count(v, static_cast<int>(v.size())));
    }
  }

  // These names are built from the directories assigned above, so they must come after them and be
  // rebuilt whenever a directory changes.
  st.buy_tr_name = without_blanks(st.portfolio_dir + "buy.tr");
  st.cash_tr_name = without_blanks(st.portfolio_dir + "cash.tr");
  st.cash_idx_name = without_blanks(st.portfolio_dir + "cash.idx");
  st.rpt_inf_name = without_blanks(st.report_dir + "rpt.inf");
}

std::string printer_code_sequence(const Settings& s, int sequence) {
  std::string out;
  // Sequences are numbered from 1 while the array starts at 0; a number outside the range gives an
  // empty string.
  if (sequence < 1 || sequence > printer_sequence_count) return out;
  for (std::uint8_t code : s.printer_codes[static_cast<std::size_t>(sequence - 1)]) {
    // The first 0 ends the sequence, so codes after it are not sent, and 0 itself cannot be part
    // of one.
    if (code == 0) break;
    out += static_cast<char>(code);
  }
  return out;
}

int send_printer_codes(CoreState& s, int sequence) {
  std::string codes = printer_code_sequence(s.settings, sequence);
  // An unset sequence or an invalid number counts as success, and the printer is not touched.
  if (codes.empty()) return 0;
  return print_string(s, s.settings.printer_port, codes);
}

}  // namespace orx
