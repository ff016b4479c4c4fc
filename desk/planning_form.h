// What the planning calculators share: the frame they open, their run of
// the form loop of ui/form.h, and the result display.  Internal to
// desk/planning*.cpp.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/record.h"
#include "ui/form.h"
#include "ui/help_topics.h"
#include "ui/keys.h"
#include "ui/window.h"

namespace orx {

struct UiState;

// The number of a double field, 0 when the field was left blank.
inline double field_number(ByteView record, std::size_t offset) {
  return field_is_blank(record, offset, 8) ? 0.0 : get_f64(record, offset);
}

// The common frame: the calculator's help topic pushed (none: -1), a saving
// window at row 1, column 0 with a single border, opened in 14 on 0, then
// 7 on 0 and the layouts drawn.  Everything is undone when it goes.
//
// A calculator works on the figures the user types, not on stored values,
// so the display multiplier does not apply inside it: a rate of 10 stays
// 10 %, and a result is shown as it was computed.  The frame sets the
// multiplier to 1 while it is open and puts the user's back when it goes.
class PlanningFrame {
 public:
  PlanningFrame(UiState& s, int width, int height, int help_topic,
                std::initializer_list<int> layouts);
  ~PlanningFrame();
  PlanningFrame(const PlanningFrame&) = delete;
  PlanningFrame& operator=(const PlanningFrame&) = delete;

 private:
  UiState& s_;
  double multiplier_;
  std::optional<HelpTopicScope> help_;
  ScopedWindow window_;
};

// Esc, ALT-X and the quick-view function keys end a calculator.
bool ends_calculator(KeyCode k);

// Edits the fields in turn with the form loop (15 on 4, the standard form
// exit keys, upper case): Tab, Enter and Right go to the next field,
// Shift-Tab and Up to the previous, Down to the next, each wrapping.  After
// every edit that does not end the calculator, after_edit(key, current
// field) runs (it may choose the next field).  Returns the key that ended
// the calculator.
KeyCode run_calculator_form(UiState& s, ByteSpan record, std::span<const FormField> fields,
                            const std::function<void(KeyCode, int&)>& after_edit);

// The text trimmed, centred in width (an odd blank to the right) and every
// blank made "_".
std::string result_field_text(std::string_view text, int width);

// A result field at (row, col) of the current window in 7 on 0: the field's
// display text by its format code, or "N.A." when a number field holds no
// finite number, through result_field_text.
void show_result(UiState& s, int row, int col, ByteView record, std::size_t offset, int width,
                 int format);
// The same for a text of the caller's.
void show_result_text(UiState& s, int row, int col, std::string_view text, int width);

}  // namespace orx
