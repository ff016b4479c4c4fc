// The planning menu and the three formula calculators: growth of a lump
// sum, present value and the gross-up of a rate.
#include "desk/planning.h"

#include <array>
#include <cmath>
#include <string>

#include "core/numbers.h"
#include "desk/planning_form.h"
#include "system/system.h"
#include "ui/screen.h"
#include "ui/state.h"

namespace orx {
namespace {

// Compounding: the letters are looked up in this order.
struct Compounding {
  char letter;
  // Periods in one year, the n of growth_value.
  int periods;
  const char* name;  // 9 characters
};
constexpr std::array<Compounding, 4> compounding{{
    {'D', 365, "daily    "},
    {'M', 12, "monthly  "},
    {'Q', 4, "quarterly"},
    {'A', 1, "annually "},
}};

// The match is exact, so a small letter finds nothing and gives null; any other result points into
// the constant table and stays valid.
const Compounding* find_compounding(char letter) {
  for (const Compounding& c : compounding)
    if (c.letter == letter) return &c;
  return nullptr;
}

// ------------------------------------------------------------ growth

// amount, rate, compounding letter, years (text), result (13 wide)
constexpr std::size_t growth_amount = 0;
constexpr std::size_t growth_rate = 8;
constexpr std::size_t growth_letter = 16;
constexpr std::size_t growth_years = 17;
// The result is stored as an 8-byte double at 19 to 26; the record runs on to 32 because the field
// is shown 13 wide.
constexpr std::size_t growth_result = 19;
constexpr std::size_t growth_size = 32;
// Index of the letter's row in growth_fields. It must move with that row, since growth_calculator
// sends the user back to this index.
constexpr int growth_letter_field = 2;

// Each row gives screen row, column, record offset, length and format, in the order the form
// visits them. The result is left out, so it cannot be edited.
constexpr std::array<FormField, 4> growth_fields{{
    {2, 17, growth_amount, 8, 2, true},
    {3, 17, growth_rate, 8, 4, true},
    {4, 24, growth_letter, 1, 0, true},
    {5, 23, growth_years, 2, 0, true},
}};

// ------------------------------------------------------- present value

constexpr std::size_t pv_amount = 0;
constexpr std::size_t pv_rate = 8;
constexpr std::size_t pv_years = 16;
// The double follows the 2-character years text directly, at an offset that is no multiple of 8,
// so it is reached only by byte offset through put_f64 and show_result.
constexpr std::size_t pv_result = 18;
constexpr std::size_t pv_size = 32;

constexpr std::array<FormField, 3> pv_fields{{
    {2, 17, pv_amount, 8, 2, true},
    {3, 17, pv_rate, 8, 4, true},
    {4, 23, pv_years, 2, 0, true},
}};

// ------------------------------------------------------------- gross-up

constexpr std::size_t gross_value = 0;
constexpr std::size_t gross_percent = 8;
constexpr std::size_t gross_result = 16;
constexpr std::size_t gross_size = 24;

constexpr std::array<FormField, 2> gross_fields{{
    {2, 24, gross_value, 8, 4, true},
    {3, 24, gross_percent, 8, 4, true},
}};

// A record of zero numbers.
Bytes zero_record(std::size_t size) { return Bytes(size, 0); }

// ---------------------------------------------------------------- menu

constexpr int menu_items = 5;
constexpr int menu_width = 27;

void draw_item(UiState& s, int item, int fg, int bg) {
  // The item strings must be numbered consecutively in menu order.
  std::string text = screen_string(s, planning_item_strings + item);
  // Padding to the full width lets the colour bar span the window; a longer text is cut.
  text.resize(menu_width, ' ');
  set_colors(s, fg, bg);
  write_at(s, item, 0, text);
}

KeyCode run_item(UiState& s, int item) {
  // The numbers must agree with the letters in chosen_item and with the item strings; default
  // takes item 4.
  switch (item) {
    case 0: return growth_calculator(s);
    case 1: return present_value_calculator(s);
    case 2: return gross_up_calculator(s);
    case 3: return averaging_worksheet(s);
    default: return withdrawal_calculator(s);
  }
}

// The item a key chooses, -1 for none.
int chosen_item(KeyCode k, int current) {
  // A letter's position is its item number: 'T' is at 2, which run_item turns into
  // gross_up_calculator.
  constexpr char letters[menu_items] = {'P', 'I', 'T', 'D', 'S'};
  if (k == key::enter) return current;
  for (int i = 0; i < menu_items; ++i)
    if (k == letters[i]) return i;
  return -1;
}

}  // namespace

// -------------------------------------------------------- computations

int compounding_periods(char letter) {
  const Compounding* c = find_compounding(letter);
  return c ? c->periods : 0;
}

double growth_value(double amount, double rate_percent, char letter, double years) {
  const double n = compounding_periods(letter);
  // Zero periods means an unknown letter; leaving here also avoids dividing by n below.
  if (n == 0) return std::nan("");
  // For 1000 at 12 percent, letter M, 1 year: 1000 x 1.01 ^ 12 = 1126.83, rounded.
  return amount * std::pow(1.0 + rate_percent / 100.0 / n, years * n);
}

double present_value(double amount, double rate_percent, double years) {
  // Discounts once a year: 1100 at 10 percent over 1 year gives 1000.
  return amount * std::pow(1.0 + rate_percent / 100.0, -years);
}

double gross_up(double value, double percent) {
  const double rest = 1.0 - percent / 100.0;
  // A small range is tested instead of exact 0, so a percent within rounding of 100 does not give
  // a huge figure. Normal case: 6 at 25 percent is 6 / 0.75 = 8; above 100 percent the sign turns.
  if (std::fabs(rest) < 1e-9) return std::nan("");
  return value / rest;
}

// ------------------------------------------------------------- screens

KeyCode growth_calculator(UiState& s) {
  // The frame must live until the return, so that each compute below formats with a multiplier of
  // 1. Topic -1 leaves the caller's help topic current.
  PlanningFrame frame(s, 30, 11, -1, {growth_layout_strings, growth_layout_strings + 1});
  Bytes rec = zero_record(growth_size);
  put_text(rec, growth_letter, 1, "A");
  put_text(rec, growth_years, 2, "1");

  // Takes its inputs from rec and stores the result there too, so both are shown by the same
  // record-based show_result. A blank amount or rate counts as 0.
  const auto compute = [&] {
    const char letter = static_cast<char>(rec[growth_letter]);
    const double years = parse_number(get_text(rec, growth_years, 2), 2);
    put_f64(rec, growth_result,
            growth_value(field_number(rec, growth_amount), field_number(rec, growth_rate), letter, years));
    show_result(s, 7, 2, rec, growth_amount, 8, 2);
    show_result(s, 7, 19, rec, growth_rate, 8, 4);
    const Compounding* c = find_compounding(letter);
    show_result_text(s, 8, 12, c ? c->name : "", 11);
    show_result(s, 9, 2, rec, growth_years, 2, 0);
    show_result(s, 10, 3, rec, growth_result, 13, 4);
  };
  // Fills the result fields before the first edit; the starting letter A is a valid one.
  compute();
  return run_calculator_form(s, rec, growth_fields, [&](KeyCode, int& current) {
    // Checked before computing, so a wrong letter never reaches growth_value; the results on
    // screen stay as they were for now.
    if (!find_compounding(static_cast<char>(rec[growth_letter]))) {
      // Not one of D, M, Q, A: annual compounding, and the letter again.
      put_text(rec, growth_letter, 1, "A");
      const FormField& f = growth_fields[growth_letter_field];
      draw_record_field(s, f.row, f.column, 7, 0, rec, static_cast<int>(f.offset), f.length,
                        f.format);
      // Overrides the form's own choice of the next field.
      current = growth_letter_field;
      return;
    }
    compute();
  });
}

KeyCode present_value_calculator(UiState& s) {
  PlanningFrame frame(s, 30, 11, present_value_help_topic,
                      {present_value_layout_strings, present_value_layout_strings + 1});
  Bytes rec = zero_record(pv_size);
  // Years are kept as text, not as a double; 0 years makes the discount factor 1.
  put_text(rec, pv_years, 2, "0");

  const auto compute = [&] {
    const double years = parse_number(get_text(rec, pv_years, 2), 2);
    put_f64(rec, pv_result, present_value(field_number(rec, pv_amount), field_number(rec, pv_rate), years));
    show_result(s, 9, 1, rec, pv_amount, 8, 2);
    show_result(s, 8, 1, rec, pv_rate, 8, 4);
    show_result(s, 8, 16, rec, pv_years, 2, 0);
    show_result(s, 10, 3, rec, pv_result, 13, 4);
  };
  compute();
  return run_calculator_form(s, rec, pv_fields, [&](KeyCode, int&) { compute(); });
}

KeyCode gross_up_calculator(UiState& s) {
  PlanningFrame frame(s, 37, 9, gross_up_help_topic,
                      {gross_up_layout_strings, gross_up_layout_strings + 1});
  Bytes rec = zero_record(gross_size);

  const auto compute = [&] {
    // At 100 percent this stores a NaN, which show_result displays as "N.A.".
    put_f64(rec, gross_result, gross_up(field_number(rec, gross_value), field_number(rec, gross_percent)));
    show_result(s, 5, 21, rec, gross_value, 8, 4);
    show_result(s, 8, 1, rec, gross_percent, 8, 4);
    show_result(s, 7, 1, rec, gross_result, 8, 4);
  };
  compute();
  return run_calculator_form(s, rec, gross_fields, [&](KeyCode, int&) { compute(); });
}

// ---------------------------------------------------------------- menu

int planning_menu(System& s, int from_menu) {
  HelpTopicScope help(s, planning_help_topic);
  // Has to come before open, because it applies to the next window opened.
  set_next_window_colors(s, 14, 0);
  ScopedWindow window(s);
  window.open(true, 1, 0, menu_width, menu_items, Border::double_line);
  for (int i = 0; i < menu_items; ++i) draw_item(s, i, 7, 0);

  // Built once, at the first call, and reused by later ones.
  static const std::string keys = make_key_set(
      {key::esc, key::enter, key::f1, key::f2, key::alt_f, key::up, key::down, key::pgup,
       key::pgdn, key::alt_d, key::f3, key::f4, key::f5, key::f6, key::f7, key::f8, key::f9,
       key::f10, 'P', 'I', 'T', 'D', 'S', key::alt_b, key::alt_x});
  int item = 0;
  KeyCode k = key::esc;
  for (;;) {
    draw_item(s, item, 15, 4);
    k = wait_key(s, keys);
    // The highlight comes off before the key is acted on, so the branches below can change item
    // without repainting the old row.
    draw_item(s, item, 7, 0);
    if (k == key::esc || k == key::alt_x) break;
    if (k == key::down) {
      // Stops at the last item instead of wrapping: Down on item 4 stays on 4.
      item = std::min(item + 1, menu_items - 1);
      continue;
    }
    if (k == key::up) {
      item = std::max(item - 1, 0);
      continue;
    }
    // A function key pressed in the menu itself takes the same path below as one that ended a
    // calculator.
    KeyCode result = k;
    if (const int chosen = chosen_item(k, item); chosen >= 0) {
      // A letter also moves the bar, so the chosen item is the highlighted one afterwards.
      item = chosen;
      result = run_item(s, chosen);
    }
    if (is_function_key(result)) {
      // From the main menu the quick-view screen runs here; called from a
      // screen of its own, the menu hands the key back to that screen.
      if (from_menu == 0) {
        k = result;
        break;
      }
      // The result is replaced, so an ALT-X coming back from that screen is caught by the test
      // below.
      result = run_function_key(s, result, 0);
    }
    if (result == key::alt_x) {
      // k still holds the key that chose the item, so it is overwritten to pass ALT-X on to the
      // caller. Esc from a calculator only leads back to the menu.
      k = key::alt_x;
      break;
    }
  }
  window.close();
  return k;
}

}  // namespace orx
