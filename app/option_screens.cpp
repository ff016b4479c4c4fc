// The system, display and printer options screens.
//
// The three screens run one loop: edit the current field, act on the key
// that ended the edit (move to another field, or leave with or without
// applying), until a leaving key.  What differs (window, navigation, field
// checks, what F2 and F10 do) is handed to the loop as an OptionScreen.
// The windows and the help topic are put back on every path by their
// guards.
#include "app/option_screens.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/options.h"
#include "ui/help_topics.h"
#include "ui/option_field.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {

namespace {

constexpr std::string_view decimal_digits = "01234";

// Help topics of the screens.

// Printer screen fields: 0 page_pause, 1 memo_print_codes, 2-25 the codes
// (four rows of six), 26 graph_printer.
constexpr int printer_first_code = 2;
constexpr int printer_last_code = 25;
constexpr int printer_graph = 26;
constexpr int printer_row = printer_sequence_length;

bool leaves(KeyCode k) {
  return k == key::esc || k == key::alt_x || k == key::f2 || k == key::f10;
}

// One options screen as the shared loop runs it: where its window goes,
// which fields it edits and how, and what F2 and F10 do.
struct OptionScreen {
  int top = 0;
  int left = 0;
  int width = 0;
  int height = 0;
  const int* strings = nullptr;  // the two layout strings
  int first_field = 0;           // where the editing starts
  int (*next_field)(int field, KeyCode k) = nullptr;
  // Characters a field accepts (empty: any); none given: any everywhere.
  std::string_view (*allowed)(int field) = nullptr;
  // Corrects a field after its edit (before: its text before the edit).
  void (*after_edit)(UiState& s, int field, OptionField& f, const std::string& before) = nullptr;
  int (*write)(CoreState& s) = nullptr;  // F2: the file, then applied
  void (*apply)(CoreState& s) = nullptr; // F10
  bool repaint_bars = false;             // the display type may have changed
};

// Opens the screen's window, edits its fields until a leaving key and acts
// on it.  The fields are snapshot on entry: Esc and ALT-X put them back, so
// that an abandoned edit is neither shown nor saved by a later screen (the
// printer screen's F2 writes the system screen's fields too).
KeyCode run_option_screen(UiState& s, std::span<OptionField> fields, const OptionScreen& screen) {
  const std::vector<OptionField> entry(fields.begin(), fields.end());

  ScopedWindow w(s);
  set_next_window_colors(s, 14, 0);
  w.open(true, screen.top, screen.left, screen.width, screen.height, Border::single_line);
  set_colors(s, normal_colors);
  draw_screen(s, screen.strings[0]);
  draw_screen(s, screen.strings[1]);
  for (const OptionField& f : fields) draw_option_field(s, f);

  int current = screen.first_field;
  KeyCode k = 0;
  for (;;) {
    OptionField& f = fields[static_cast<std::size_t>(current)];
    const std::string before = f.value;
    const std::string_view allowed = screen.allowed ? screen.allowed(current) : std::string_view{};
    k = edit_option_field(s, f, option_exit_keys, allowed);
    if (screen.after_edit) screen.after_edit(s, current, f, before);
    draw_option_field(s, f);
    if (leaves(k)) break;
    current = screen.next_field(current, k);
  }
  if (k == key::f2) {
    screen.write(s);
  } else if (k == key::f10) {
    screen.apply(s);
  } else {
    std::copy(entry.begin(), entry.end(), fields.begin());
  }
  if (screen.repaint_bars) {
    // One blank repaints a whole bar in the bar colours of the display type.
    write_top_line(s, 0, " ");
    write_bottom_line(s, 0, " ");
  }
  return k;
}

// A printer code after its edit: a whole number 0 to 255 is right-justified
// in the field, anything else gives the text it had before.
void check_printer_code(OptionField& f, const std::string& before) {
  std::string digits = without_blanks(f.value);
  bool whole = digits.find_first_not_of("0123456789") == std::string::npos && digits.size() <= 3;
  int code = parse_count(f.value, f.width());
  if (!whole || code < 0 || code > 255) {
    f.value = before;
    return;
  }
  std::string shown = digits.empty() ? std::string() : std::to_string(code);
  f.value = std::string(static_cast<std::size_t>(f.width()) - shown.size(), ' ') + shown;
}

std::string_view display_allowed(int field) {
  const bool digits = field == program_field::price_decimals || field == program_field::quantity_decimals;
  return digits ? decimal_digits : std::string_view{};
}

void display_after_edit(UiState& s, int field, OptionField& f, const std::string&) {
  if (field != program_field::value_multiplier) return;
  // Four decimals, unless the value is too wide for them: then the text
  // typed stays (its stars would be saved and read back as nothing).
  const std::string shown = format_number(s.numbers, parse_number(f.value, f.width()), 4, f.width());
  if (shown.find('*') == std::string::npos) f.value = shown;
}

void printer_after_edit(UiState&, int field, OptionField& f, const std::string& before) {
  if (field >= printer_first_code && field <= printer_last_code) check_printer_code(f, before);
}

}  // namespace

int display_options_next_field(int field, KeyCode k) {
  constexpr int n = program_option_count;
  if (k == key::up) return (field + n - 1) % n;
  if (k == key::down || k == key::enter) return (field + 1) % n;
  return field;
}

int system_options_next_field(int field, KeyCode k) {
  constexpr int first = system_field::graphics_type;
  constexpr int last = system_field::printer_port;
  if (k == key::up) return field == first ? last : field - 1;
  if (k == key::down || k == key::enter) return field == last ? first : field + 1;
  return field;
}

int printer_options_next_field(int field, KeyCode k) {
  constexpr int n = printer_field_count;
  switch (k) {
    case key::up:
      if (field >= printer_first_code + printer_row && field <= printer_last_code) return field - printer_row;
      if (field > printer_first_code && field < printer_first_code + printer_row) return 1;
      return (field + n - 1) % n;  // 0, 1, 2 and the chart printer: the previous field
    case key::down:
      if (field < printer_first_code) return field + 1;
      if (field <= printer_last_code - printer_row) return field + printer_row;
      if (field <= printer_last_code) return printer_graph;
      return 0;
    case key::enter:
    case key::tab:
      return (field + 1) % n;
    case key::shift_tab:
      return (field + n - 1) % n;
    default:
      return field;
  }
}

KeyCode display_options_screen(UiState& s) {
  HelpTopicScope help(s, display_help_topic);
  // Shows what the file holds, not what was applied without saving; a
  // failed read leaves what it read in the fields and goes on.
  read_program_options(s);
  OptionScreen screen;
  screen.top = 2;
  screen.left = 10;
  screen.width = 60;
  screen.height = 17;
  screen.strings = display_options_strings;
  screen.first_field = 0;
  screen.next_field = display_options_next_field;
  screen.allowed = display_allowed;
  screen.after_edit = display_after_edit;
  screen.write = write_program_options;
  screen.apply = apply_program_options;
  return run_option_screen(s, s.options.program, screen);
}

KeyCode system_options_screen(UiState& s) {
  HelpTopicScope help(s, system_help_topic);
  read_system_options(s);
  // The directories are shown only: they are set in the file.
  OptionScreen screen;
  screen.top = 3;
  screen.left = 3;
  screen.width = 60;
  screen.height = 15;
  screen.strings = system_options_strings;
  screen.first_field = system_field::graphics_type;
  screen.next_field = system_options_next_field;
  screen.write = write_system_options;
  screen.apply = apply_system_options;
  screen.repaint_bars = true;  // a changed display type shows at once
  return run_option_screen(s, std::span<OptionField>(s.options.system).first(system_field_count), screen);
}

KeyCode printer_options_screen(UiState& s) {
  HelpTopicScope help(s, printer_help_topic);
  OptionScreen screen;
  screen.top = 3;
  screen.left = 11;
  screen.width = 55;
  screen.height = 15;
  screen.strings = printer_options_strings;
  screen.first_field = 0;
  screen.next_field = printer_options_next_field;
  screen.after_edit = printer_after_edit;
  screen.write = write_system_options;
  screen.apply = apply_system_options;
  return run_option_screen(
      s, std::span<OptionField>(s.options.system).subspan(system_field_count, printer_field_count), screen);
}

void install_option_hooks(UiState& s) {
  s.keys.hot_keys.printer_options = [&s] { printer_options_screen(s); };
}

}  // namespace orx
