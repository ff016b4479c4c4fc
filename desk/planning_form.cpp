// The frame, form loop and result display of the planning calculators.
#include "core/text.h"
#include "desk/planning_form.h"

#include <cmath>

#include "core/numbers.h"
#include "desk/planning.h"
#include "ui/screen.h"
#include "ui/state.h"

namespace orx {

// Opens the screen a planning calculator works in, runs its fields through the form loop and shows
// figures as underscore-filled fields. The frame must exist first; run_calculator_form then edits
// the caller's record, and its callback recomputes and redraws through show_result. The display
// multiplier is shared state, saved before it is set to 1.
PlanningFrame::PlanningFrame(UiState& s, int width, int height, int help_topic,
                             std::initializer_list<int> layouts)
    : s_(s), multiplier_(s.numbers.value_multiplier), window_(s) {
  s.numbers.value_multiplier = 1.0;
  if (help_topic >= 0) help_.emplace(s, help_topic);
  set_next_window_colors(s, 14, 0);
  window_.open(true, 1, 0, width, height, Border::single_line);
  set_colors(s, normal_colors);
  for (int n : layouts) draw_screen(s, n);
}

// The multiplier is restored first; then window_ goes before help_, the reverse of their
// declaration.
PlanningFrame::~PlanningFrame() { s_.numbers.value_multiplier = multiplier_; }

bool ends_calculator(KeyCode k) {
  return k == key::esc || k == key::alt_x || is_function_key(k);
}

KeyCode run_calculator_form(UiState& s, ByteSpan record, std::span<const FormField> fields,
                            const std::function<void(KeyCode, int&)>& after_edit) {
  FormRules rules;
  rules.f2_saves = false;
  rules.quick_view_ends = true;
  rules.right_moves = true;
  rules.redraw_left_field = false;
  rules.after_edit = after_edit;
  // Each run starts at the first field.
  int field = 0;
  return run_form(s, record, fields, field, rules);
}

std::string result_field_text(std::string_view text, int width) {
  std::string core = trimmed(text);
  if (static_cast<int>(core.size()) > width) core.resize(static_cast<std::size_t>(width));
  const int blanks = width - static_cast<int>(core.size());
  // "12.50" in width 8 leaves 3 blanks, 1 left and 2 right: "_12.50__".
  std::string out = std::string(static_cast<std::size_t>(blanks / 2), ' ') + core +
                    std::string(static_cast<std::size_t>(blanks - blanks / 2), ' ');
  for (char& c : out)
    if (c == ' ') c = '_';
  return out;
}

void show_result_text(UiState& s, int row, int col, std::string_view text, int width) {
  set_colors(s, normal_colors);
  write_at(s, row, col, result_field_text(text, width));
}

void show_result(UiState& s, int row, int col, ByteView record, std::size_t offset, int width,
                 int format) {
  // Only an 8-byte double may be read with get_f64; the 2-character years, format 0, skip the
  // test.
  const bool number = format >= 2 && stored_width(format, width) == 8;
  // Catches infinity from an overflowing power as well as NaN.
  if (number && !std::isfinite(get_f64(record, offset))) {
    show_result_text(s, row, col, not_available_text, width);
    return;
  }
  show_result_text(s, row, col, format_field(s.numbers, record, offset, width, format), width);
}

}  // namespace orx
