// The screening screens: the criteria entry (28 inputs and the match
// mode) and the run window that counts the securities read and selected.
#include <cstdio>

#include "core/numbers.h"
#include "portfolio/master_io.h"
#include "prices/hot_lists.h"
#include "research/research.h"
#include "research/screening.h"
#include "ui/edit.h"
#include "ui/help_topics.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {

namespace {

// Lets the user type bounds for the criteria, runs the screening with a running count and passes
// the selection on to the hot list and the report. CriteriaEntry treats the inputs as one
// sequence, two per criterion row, and derives row, side, column and width from the input's
// number. Leaving an input parses and redraws it, and F10 ends the entry, after which criteria()
// sorts the values into lower and upper bounds. screening_screen repeats entry and run until
// something is selected or the user leaves.
constexpr int input_count = 2 * criterion_count;
constexpr int less_offset = 16;
constexpr int caption_column = 2;
constexpr int caption_width = 28;
// GREATER THAN inputs end at column 41 and LESS THAN inputs start at 47 or later, so the three
// dots at 43 to 45 touch neither.
constexpr int dots_column = 43;
constexpr int first_criterion_row = 1;  // window row of criterion row 1 (screen row 3)
constexpr int mode_row = 18;
constexpr int any_column = 4;
constexpr int all_column = 30;
constexpr int choice_width = 20;

// Both cases of A and X are listed because they switch the match mode from within a number input,
// where letters are not needed as text.
constexpr KeyCode exit_key_list[] = {
    key::enter, key::tab,   key::shift_tab, key::up,       key::down,     key::f10,
    key::alt_x, 'A',        'a',            'X',           'x',           key::f5,
    key::f6,    key::f7,    key::f8,        key::f9,       key::shift_f5, key::shift_f7,
    key::shift_f8, key::alt_k};

// Input i: criterion row i / 2 + 1, GREATER THAN for even i.
int row_of(int i) { return i / 2 + 1; }
bool is_less(int i) { return i % 2 == 1; }
// Input 3 is the LESS THAN side of row 2: column 37 + 16 = 53.
int column_of(int i) { return criterion(row_of(i)).input_column + (is_less(i) ? less_offset : 0); }
int width_of(int i) { return criterion(row_of(i)).input_width; }

// texts_ holds what the inputs show and values_ what the screening compares; both are indexed by
// input, and leave_input changes them together.
class CriteriaEntry {
 public:
  CriteriaEntry(System& s, int from_menu) : s_(s), from_menu_(from_menu != 0) {}
  // Esc, F10, or a quick-view key to hand back.
  KeyCode run();
  // Even inputs go to greater and odd ones to less: input 26 fills greater[13] and input 27
  // less[13], both for row 14. An empty input stays without a value.
  ScreeningCriteria criteria() const {
    ScreeningCriteria k;
    for (int i = 0; i < input_count; ++i) {
      auto& slot = is_less(i) ? k.less : k.greater;
      slot[static_cast<std::size_t>(row_of(i) - 1)] = values_[static_cast<std::size_t>(i)];
    }
    k.match_all = all_;
    return k;
  }

 private:
  void draw();
  void draw_row(int row);
  void draw_mode();
  void leave_input(int i, const std::string& text);
  // Row 3 takes whole numbers, the other inputs 11 wide take the price decimals set for the
  // system, and the rest take two.
  int decimals(int i) const {
    if (row_of(i) == 3) return 0;
    return width_of(i) == 11 ? s_.numbers.price_decimals : 2;
  }

  System& s_;
  bool from_menu_;
  std::array<std::string, input_count> texts_{};
  std::array<std::optional<double>, input_count> values_{};
  bool all_ = false;
};

void CriteriaEntry::draw_row(int row) {
  const int i = (row - 1) * 2;
  // True when just one of the two bounds is filled; the caption then gets its own colors to mark a
  // range open at one side. Rows with both bounds or neither look alike.
  const bool one = values_[static_cast<std::size_t>(i)].has_value() !=
                   values_[static_cast<std::size_t>(i + 1)].has_value();
  std::string caption = screen_string(s_, research_string::criteria_captions + row - 1);
  // The caption is filled up with dots to lead the eye to the inputs; one longer than 28
  // characters is cut before it reaches them.
  caption.resize(static_cast<std::size_t>(caption_width), '.');
  if (one) set_colors(s_, 14, 4); else set_colors(s_, 15, 1);
  write_at(s_, first_criterion_row + row - 1, caption_column, caption);
  set_colors(s_, 15, 1);
  write_at(s_, first_criterion_row + row - 1, dots_column, "...");
  for (int k = i; k <= i + 1; ++k) {
    std::string text = texts_[static_cast<std::size_t>(k)];
    text.resize(static_cast<std::size_t>(width_of(k)), ' ');
    set_colors(s_, 0, 7);
    write_at(s_, first_criterion_row + row - 1, column_of(k), text);
  }
  set_colors(s_, 15, 1);
}

void CriteriaEntry::draw_mode() {
  set_colors(s_, 15, 1);
  std::string line = screen_string(s_, research_string::match_mode);
  line.resize(57, ' ');
  // Rewriting the whole line first removes the highlight from the mode chosen before; then 20
  // columns of the current choice are painted.
  write_at(s_, mode_row, 0, line);
  set_colors(s_, 0, 7);
  paint_attributes(s_, mode_row, all_ ? all_column : any_column, choice_width);
  set_colors(s_, 15, 1);
}

void CriteriaEntry::draw() {
  set_colors(s_, 15, 1);
  clear_window(s_);
  write_at(s_, 0, 1, "Select screening criteria:");
  write_at(s_, 0, 31, "GREATER THAN      LESS THAN");
  for (int r = 1; r <= criterion_count; ++r) draw_row(r);
  draw_mode();
}

void CriteriaEntry::leave_input(int i, const std::string& text) {
  const auto at = static_cast<std::size_t>(i);
  // An empty input means no bound, which differs from a typed 0: that is a real limit and makes
  // the row count as filled.
  if (text.find_first_not_of(' ') == std::string::npos) {
    texts_[at].clear();
    values_[at].reset();
  } else {
    const double v = parse_number(text, width_of(i));
    values_[at] = v;
    // A value too wide for its decimals is shown with fewer.
    int places = decimals(i);
    texts_[at] = format_number(s_.numbers, v, places, width_of(i));
    // BETA is 5 wide with two decimals: 123.5 would need the six characters of 123.50, so it comes
    // back with asterisks and is formatted again with one place, which fits. The loop ends at zero
    // places even if the value still does not fit.
    while (places > 0 && texts_[at].find('*') != std::string::npos)
      texts_[at] = format_number(s_.numbers, v, --places, width_of(i));
  }
  draw_row(row_of(i));
}

KeyCode CriteriaEntry::run() {
  static constexpr auto exit_bytes = fixed_key_set(exit_key_list);
  const std::string_view exits{exit_bytes.data(), std::size(exit_key_list)};
  draw();
  int i = 0;
  for (;;) {
    std::string text = texts_[static_cast<std::size_t>(i)];
    text.resize(static_cast<std::size_t>(width_of(i)), ' ');
    int cursor = 0;
    const KeyCode k = edit_line(s_, first_criterion_row + row_of(i) - 1, column_of(i), width_of(i),
                                cursor, EditType::number, false, false, text, ' ', highlight_colors.attribute(), "", exits);
    // Checked before leave_input, since the entry is being dropped and its last text does not
    // matter.
    if (k == key::esc || k == key::alt_x) return key::esc;
    // Done before the key is looked at, so F10 and the mode letters also take in the number just
    // typed.
    leave_input(i, text);
    switch (k) {
      case key::enter:
      case key::tab: i = (i + 1) % input_count; break;
      case key::shift_tab: i = (i + input_count - 1) % input_count; break;
      // Two inputs make a row, so Up and Down keep to the same side. Adding input_count keeps the
      // remainder from going negative: Up from input 1 gives (1 + 28 - 2) % 28 = 27, the LESS THAN
      // side of row 14.
      case key::up: i = (i + input_count - 2) % input_count; break;
      case key::down: i = (i + 2) % input_count; break;
      case 'A':
      case 'a':
        all_ = false;
        draw_mode();
        break;
      case 'X':
      case 'x':
        all_ = true;
        draw_mode();
        break;
      case key::f10: return key::f10;
      default:
        if (is_function_key(k)) {
          // Outside the menu the key is handed back for the caller to run; from the menu its
          // screen runs here and the entry goes on with its inputs intact, unless that screen
          // ended with Alt-X.
          if (!from_menu_) return k;
          if (run_function_key(s_, k, 0) == key::alt_x) return key::esc;
        }
        break;
    }
  }
}

// The run window: the count of securities read and selected, then the
// end of the run and a key.
ScreeningResult run_with_window(System& s, const ScreeningCriteria& k) {
  ScopedWindow w(s);
  w.open_titled(true, 10, 21, 30, 6, Border::single_line, 15, 6, 15, 6, "SCREENING", std::nullopt);
  write_at(s, 2, 0, screen_string(s, research_string::scanning));
  write_at(s, 3, 0, screen_string(s, research_string::selected));
  // Called from inside the scan, before each price record is read and again after a selection, so
  // the counts move while the files are being read.
  const ScreeningResult result = run_screening(s, k, [&s](int number, int selected) {
    char text[16];
    std::snprintf(text, sizeof text, "%4d", number);
    write_at(s, 2, 13, text);
    std::snprintf(text, sizeof text, "%4d", selected);
    write_at(s, 3, 13, text);
  });
  write_at(s, 4, 5, "SCREENING COMPLETED");
  write_at(s, 5, 1, screen_string(s, ui_string::press_a_key));
  // Holds the window open so that the final counts can be read; the caller moves on after the key.
  wait_key(s, "");
  return result;
}

}  // namespace

// Each pass starts with a new CriteriaEntry, so a run that selects nothing leads back to empty
// inputs and the "any" mode.
KeyCode screening_screen(System& s, int from_menu) {
  HelpTopicScope help(s, help_screening);
  for (;;) {
    ScreeningCriteria k;
    {
      // The block closes the entry window before the run window opens; k is declared outside it so
      // that the criteria outlive the entry.
      ScopedWindow w(s);
      set_next_window_colors(s, 15, 1);
      w.open(true, 1, 5, 61, 20, Border::double_line);
      CriteriaEntry entry(s, from_menu);
      const KeyCode key = entry.run();
      if (key != key::f10) return key;
      k = entry.criteria();
    }
    const ScreeningResult result = run_with_window(s, k);
    if (result.symbols.empty()) continue;
    // The order is needed: the file must be written before it can be applied as the hot list, and
    // the report picks its securities from the applied list. If writing fails, neither of the
    // later steps runs.
    if (write_screen_hot(s, result.symbols) < 0) return key::esc;
    apply_hot_list_file(s, master::portfolio_path(s, "SCREEN.HOT"));
    screening_report(s, k);
    return key::esc;
  }
}

int security_screening(System& s, int from_menu) { return screening_screen(s, from_menu); }

}  // namespace orx
