// The pop-up calculator (ALT-C from any screen): four functions, power,
// sign change and one memory, over a 15-character display.
//
// Its last display is kept in KeyState::paste_buffer when it closes, and
// ALT-T in any input field pastes that text (the line editor does the
// paste), so a computed value can be carried into a form.  The memory
// lives for the whole run; everything else starts afresh at each opening.
//
// Window: saving, frame at row 3, column 8, interior 15 x 13, single
// border, 14 on 0.  Row 0 is the display (15 on 4); " ESC " sits at row 2,
// column 9 (15 on 5); the 22 key labels are drawn 15 on 1, the pending
// operator's label inverted (1 on 15).
#pragma once

#include <string>
#include <string_view>

#include "ui/keys.h"
#include "ui/texts.h"

namespace orx {

struct System;
struct UiState;

inline constexpr int calculator_display_width = 15;
inline constexpr std::string_view calculator_error_text = "**** ERROR ****";

// The calculator's working state while it is open.
struct Calculator {
  std::string display = std::string(calculator_display_width, ' ');  // right-aligned; blank shows "0"
  double value = 0.0;   // the left operand (the result so far)
  char pending = '=';   // + - * / ^, or '=' for none
  bool entering = true; // digits being typed extend the display
  char inverted = 0;    // the operator whose label is shown inverted, 0 for none
};

// value op entry as a display text of 15 characters, right-justified: fixed
// point with 10 decimals, cut to 15 characters, trailing zeros (and a bare
// decimal point) removed.  A result whose whole part does not fit in 15
// characters is written in exponent form.  Division by less than 1e-9 in
// size, a power above about 10^12, 0 to a negative power, a negative number
// to a power below 1 in size, and any result that is not a finite number
// give "**** ERROR ****".
std::string calculate(double value, double entry, char op);

// The number a display holds (0 for a blank or error display).
double display_number(std::string_view display);

// The display as shown: "0" right-justified when it is blank.
std::string shown_display(const Calculator& c);

// Applies one key (upper-cased) to the calculator.  Returns false when the
// key closes it (Esc, ALT-X); unaccepted keys change nothing.
bool calculator_key(Calculator& c, std::string& memory, KeyCode k);

// The key set the calculator waits on.
std::string_view calculator_key_set();

// Runs the calculator until Esc or ALT-X; its display then goes to the paste
// buffer.  memory is the calculator memory kept for the whole run.  Returns
// Esc.
KeyCode run_calculator(UiState& s, std::string& memory);

// Makes ALT-C open the calculator, with sys.desk.calculator_memory as its
// memory.
void install_calculator_hook(System& s);

}  // namespace orx
