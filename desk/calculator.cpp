// The pop-up calculator: the arithmetic of the display, the key handling,
// and the window with its keypad.
#include "desk/calculator.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "system/system.h"
#include "ui/help_topics.h"
#include "ui/keys.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

// Every text put in the display is exactly this long; digit entry relies on that when it shifts
// the text left by one cell.
constexpr int width = calculator_display_width;

std::string right_justify(std::string_view text) {
  if (text.size() >= static_cast<std::size_t>(width)) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

// Mantissa zeros after the decimal point go: "1.2500000e+16" -> "1.25e+16".
std::string trim_mantissa(std::string text) {
  const auto e = text.find('e');
  const auto dot = text.find('.');
  if (e == std::string::npos || dot == std::string::npos) return text;
  auto last = e;
  while (last > dot + 1 && text[last - 1] == '0') --last;
  // When nothing but zeros followed the point, the point goes as well: "1.0000e+16" becomes
  // "1e+16".
  if (last == dot + 1) last = dot;
  return text.substr(0, last) + text.substr(e);
}

// The most precise exponent form that fits the display.
std::string exponent_text(double r) {
  // A positive number with a two-digit exponent fills the 15 cells with nine decimals. A minus
  // sign or a third exponent digit costs one decimal each, unless trimmed zeros make room.
  for (int digits = 9; digits >= 0; --digits) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", digits, r);
    std::string t = trim_mantissa(buf);
    if (t.size() <= static_cast<std::size_t>(width)) return t;
  }
  return std::string(calculator_error_text);
}

std::string result_text(double r) {
  char buf[400];  // the widest double with ten decimals needs 320
  std::snprintf(buf, sizeof buf, "%.10f", r);
  std::string t = buf;
  // The position of the point is the length of the whole part, sign included: 15 still fits, 16
  // goes to exponent form.
  const auto dot = t.find('.');
  // A whole part wider than the display would lose its last digits when
  // cut: show such a result in exponent form instead.
  if (dot == std::string::npos || dot > static_cast<std::size_t>(width))
    return right_justify(exponent_text(r));
  t.resize(std::min(t.size(), static_cast<std::size_t>(width)));
  // A whole part of exactly 15 characters loses its point in the cut. The zeros at its end then
  // belong to the number, so 100000000000000 must not be stripped.
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && (t.back() == '0' || t.back() == ' ')) t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  // A tiny negative result such as -0.00000000001 rounds to "-0.0000000000" and is stripped to
  // "-0".
  if (t == "-0") t = "0";
  return right_justify(t);
}

bool is_operator(KeyCode k) {
  return k == '+' || k == '-' || k == '*' || k == '/' || k == '^';
}

struct Label {
  const char* text;
  int row;
  int col;
  char key;
};

constexpr std::array<Label, 22> keypad{{
    {" C ", 2, 0, 'C'},   {" E ", 2, 4, 'E'},   {" M ", 4, 0, 'M'},   {" R ", 4, 4, 'R'},
    {" ^ ", 4, 8, '^'},   {" / ", 4, 12, '/'},  {" 7 ", 6, 0, '7'},   {" 8 ", 6, 4, '8'},
    {" 9 ", 6, 8, '9'},   {" * ", 6, 12, '*'},  {" 4 ", 8, 0, '4'},   {" 5 ", 8, 4, '5'},
    {" 6 ", 8, 8, '6'},   {" + ", 8, 12, '+'},  {" 1 ", 10, 0, '1'},  {" 2 ", 10, 4, '2'},
    {" 3 ", 10, 8, '3'},  {" - ", 10, 12, '-'}, {" 0 ", 12, 0, '0'},  {" . ", 12, 4, '.'},
    {"+:-", 12, 8, ':'},  {" = ", 12, 12, '='},
}};

// All labels are redrawn after each key, which returns the previous operator's label to the normal
// colors.
void draw_keypad(UiState& s, const Calculator& c) {
  for (const Label& l : keypad) {
    if (c.inverted != 0 && l.key == c.inverted)
      set_colors(s, 1, 15);
    else
      set_colors(s, 15, 1);
    write_at(s, l.row, l.col, l.text);
  }
}

void draw_display(UiState& s, const Calculator& c) {
  set_colors(s, highlight_colors);
  write_at(s, 0, 0, shown_display(c));
}

}  // namespace

std::string calculate(double value, double entry, char op) {
  const std::string error(calculator_error_text);
  double r = entry;
  switch (op) {
    case '+': r = value + entry; break;
    case '-': r = value - entry; break;
    case '*': r = value * entry; break;
    case '/':
      if (std::fabs(entry) < 0.000000001) return error;
      r = value / entry;
      break;
    case '^':
      // The size of the result is judged by logarithm before pow runs; the limit is ln(10^12). The
      // 0.1 keeps the logarithm finite for a value of 0. For 10^11 the product is about 25.4 and
      // passes; for 10^12 it is about 27.75 and gives the error text.
      if (std::fabs(entry * std::fabs(std::log(std::fabs(value) + 0.1))) > 27.63102) return error;
      if (value == 0.0 && entry < 0.0) return error;
      if (value < 0.0 && std::fabs(entry) < 1.0) return error;
      r = std::pow(value, entry);
      break;
    default: break;
  }
  if (!std::isfinite(r)) return error;  // a negative number to a broken power, an overflow
  return result_text(r);
}

// strtod skips the leading blanks of a right-justified text. A blank display, a lone point or the
// error text yields no number and counts as 0, so a calculation after an error goes on from 0.
double display_number(std::string_view display) {
  const std::string text(display);
  const char* start = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  if (end == start || !std::isfinite(v)) return 0.0;
  return v;
}

// The "0" is only shown, not stored: the display stays blank, so a first digit 5 gives "5" and not
// "05".
std::string shown_display(const Calculator& c) {
  if (c.display.find_first_not_of(' ') == std::string::npos) return right_justify("0");
  return c.display;
}

bool calculator_key(Calculator& c, std::string& memory, KeyCode k) {
  if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
  const std::string blank(width, ' ');
  if (k == key::esc || k == key::alt_x) return false;
  if (k == 'M') {
    memory = c.display;
  } else if (k == 'R') {
    // The memory holds display text, not a number; an empty memory recalls a blank display.
    c.display = right_justify(memory.substr(0, std::min<std::size_t>(memory.size(), width)));
  } else if (k == ':' || k == ';') {
    c.display = calculate(display_number(c.display), -1.0, '*');
  } else if (k == 'C') {
    c.display = blank;
    c.value = 0.0;
    c.pending = '=';
    c.entering = true;
    c.inverted = 0;
  } else if (k == 'E') {
    // Only the entry is cleared; the left operand and the pending operator stay, so the number can
    // be typed again.
    c.display = blank;
  } else if (is_operator(k)) {
    c.inverted = static_cast<char>(k);
    // Operators work strictly from left to right: 2 + 3 * 4 = first makes 5 at the "*", then 20 at
    // the "=".
    if (c.pending != '=') c.display = calculate(c.value, display_number(c.display), c.pending);
    // The operand is read back from the display, so later steps use the rounded number shown: 1 /
    // 3 * 3 = gives 0.9999999999.
    c.value = display_number(c.display);
    c.pending = static_cast<char>(k);
    c.entering = false;
  } else if (k == '=' || k == key::enter) {
    if (c.pending != '=') c.display = calculate(c.value, display_number(c.display), c.pending);
    c.value = display_number(c.display);
    c.inverted = 0;
    c.pending = '=';
    c.entering = false;
  } else if ((k >= '0' && k <= '9') || k == '.') {
    // After an operator or "=" the display holds a result; the first digit or point replaces it
    // instead of extending it.
    if (!c.entering) {
      c.display = blank;
      c.entering = true;
    }
    if (k == '.' && c.display.find('.') != std::string::npos) return true;
    // The text moves left and the new character enters at the right. Once the first cell is taken,
    // further digits are ignored.
    if (c.display[0] == ' ') c.display = c.display.substr(1) + static_cast<char>(k);
  }
  return true;
}

std::string_view calculator_key_set() {
  // The set is static because the returned view points into it. The cursor keys in it match no
  // branch of calculator_key and change nothing.
  static const std::string set = make_key_set(
      {key::enter, key::esc, 'C', 'E', 'M', 'R', '^', '/', '0', '1', '2', '3', '4', '5', '6',
       '7', '8', '9', '*', '+', '-', '.', ':', ';', '=', key::home, key::up, key::pgup,
       key::left, key::right, key::end, key::down, key::pgdn, key::alt_x});
  return set;
}

KeyCode run_calculator(UiState& s, std::string& memory) {
  HelpTopicScope help(s, calculator_help_topic);
  FlagScope busy(s.keys.busy.calculator);

  set_next_window_colors(s, 14, 0);
  ScopedWindow window(s);
  window.open(true, 3, 8, width, 13, Border::single_line);

  Calculator c;
  draw_display(s, c);
  set_colors(s, 15, 5);
  write_at(s, 2, 9, " ESC ");
  draw_keypad(s, c);
  while (calculator_key(c, memory, wait_key(s, calculator_key_set()))) {
    draw_display(s, c);
    draw_keypad(s, c);
  }

  // The stored text is copied, so a calculator closed with a blank display leaves 15 blanks, not
  // "0".
  s.keys.paste_buffer = c.display;
  window.close();
  return key::esc;
}

void install_calculator_hook(System& s) {
  // The hook keeps a reference to the System, which must therefore outlive it.
  s.keys.hot_keys.calculator = [&s] { run_calculator(s, s.desk.calculator_memory); };
}

}  // namespace orx
