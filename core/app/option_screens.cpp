// The system, display and printer options screens.
//
// Each screen runs the same loop: edit the current field, act on the key
// that ended the edit (move to another field, or leave with or without
// applying), until a leaving key.  The windows and the help topic are put
// back on every path by their guards.
#include "core/app/option_screens.h"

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

constexpr KeyCode text_exit_key_list[] = {key::f10, key::tab,   key::shift_tab, key::alt_x, key::enter,
                                          key::esc, key::f2,    key::up,        key::down};
constexpr auto text_exit_key_bytes = fixed_key_set(text_exit_key_list);
constexpr std::string_view text_exit_keys{text_exit_key_bytes.data(), std::size(text_exit_key_list)};

constexpr std::string_view decimal_digits = "01234";

// Help topics of the screens.
constexpr int system_help_topic = 0;
constexpr int printer_help_topic = 1;
constexpr int display_help_topic = 2;

// Printer screen fields: 0 page_pause, 1 memo_print_codes, 2-25 the codes
// (four rows of six), 26 graph_printer.
constexpr int printer_first_code = 2;
constexpr int printer_last_code = 25;
constexpr int printer_graph = 26;
constexpr int printer_row = printer_sequence_length;

bool leaves(KeyCode k) {
  return k == key::esc || k == key::alt_x || k == key::f2 || k == key::f10;
}

// Opens the screen's window: yellow frame on black, interior 7 on 0, the
// two layout strings drawn.
void open_options_window(ScopedWindow& w, UiState& s, int top, int left, int width, int height,
                         const int (&strings)[2]) {
  set_next_window_colors(s, 14, 0);
  w.open(true, top, left, width, height, Border::single_line);
  set_colors(s, 7, 0);
  draw_screen(s, strings[0]);
  draw_screen(s, strings[1]);
}

void draw_fields(UiState& s, std::span<const OptionField> fields) {
  for (const OptionField& f : fields) draw_option_field(s, f);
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
  ProgramOptions& fields = s.options.program;

  ScopedWindow w(s);
  open_options_window(w, s, 2, 10, 60, 17, display_options_strings);
  draw_fields(s, fields);

  int current = 0;
  KeyCode k = 0;
  for (;;) {
    OptionField& f = fields[static_cast<std::size_t>(current)];
    bool digits = current == program_field::price_decimals || current == program_field::quantity_decimals;
    k = edit_option_field(s, f, text_exit_keys, digits ? decimal_digits : std::string_view{});
    if (current == program_field::value_multiplier) {
      // Four decimals, unless the value is too wide for them: then the text
      // typed stays (its stars would be saved and read back as nothing).
      const std::string shown =
          format_number(s.numbers, parse_number(f.value, f.width()), 4, f.width());
      if (shown.find('*') == std::string::npos) f.value = shown;
    }
    draw_option_field(s, f);
    if (leaves(k)) break;
    current = display_options_next_field(current, k);
  }
  if (k == key::f2) {
    write_program_options(s);
  } else if (k == key::f10) {
    apply_program_options(s);
  }
  return k;
}

KeyCode system_options_screen(UiState& s) {
  HelpTopicScope help(s, system_help_topic);
  read_system_options(s);
  SystemOptions& fields = s.options.system;

  KeyCode k = 0;
  {
    ScopedWindow w(s);
    open_options_window(w, s, 3, 3, 60, 15, system_options_strings);
    draw_fields(s, std::span<const OptionField>(fields).first(system_field_count));

    // The directories are shown only: they are set in the file.
    int current = system_field::graphics_type;
    for (;;) {
      OptionField& f = fields[static_cast<std::size_t>(current)];
      k = edit_option_field(s, f, text_exit_keys);
      draw_option_field(s, f);
      if (leaves(k)) break;
      current = system_options_next_field(current, k);
    }
    if (k == key::f2) {
      write_system_options(s);
    } else if (k == key::f10) {
      apply_system_options(s);
    }
    // Repaint the bars, so that a changed display type shows at once.
    write_top_line(s, 0, " ");
    write_bottom_line(s, 0, " ");
  }
  return k;
}

KeyCode printer_options_screen(UiState& s) {
  HelpTopicScope help(s, printer_help_topic);
  std::span<OptionField> fields =
      std::span<OptionField>(s.options.system).subspan(system_field_count, printer_field_count);
  // Leaving without applying gives the fields back as they were, so the
  // screen never shows (or later saves) values that are not in effect.
  std::vector<OptionField> entry(fields.begin(), fields.end());

  ScopedWindow w(s);
  open_options_window(w, s, 3, 11, 55, 15, printer_options_strings);
  draw_fields(s, fields);

  int current = 0;
  KeyCode k = 0;
  for (;;) {
    OptionField& f = fields[static_cast<std::size_t>(current)];
    bool code = current >= printer_first_code && current <= printer_last_code;
    std::string before = f.value;
    k = edit_option_field(s, f, text_exit_keys);
    if (code) check_printer_code(f, before);
    draw_option_field(s, f);
    if (leaves(k)) break;
    current = printer_options_next_field(current, k);
  }
  if (k == key::f2) {
    write_system_options(s);
  } else if (k == key::f10) {
    apply_system_options(s);
  } else {
    std::copy(entry.begin(), entry.end(), fields.begin());
  }
  return k;
}

void install_option_hooks(UiState& s) {
  s.keys.hot_keys.printer_options = [&s] { printer_options_screen(s); };
}

}  // namespace orx
