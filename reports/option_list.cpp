// The option-list window: the file read and checked whole before any window
// opens, the option table reset for the file's codes, the key loop of
// ticks, radio sets, dates, file names and the selection lists, F2 writing
// the lines back.
#include "reports/option_list.h"

#include <algorithm>
#include <cctype>

#include "core/files.h"
#include "core/numbers.h"
#include "portfolio/account_screens.h"
#include "portfolio/portfolio.h"
#include "portfolio/screen_common.h"
#include "prices/hot_list_screens.h"
#include "reports/state.h"
#include "ui/edit.h"
#include "ui/keys.h"
#include "ui/file_picker.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {

namespace {

// The screen string of the key line; its character 3 becomes the last letter.
constexpr int letter_position = 3;
constexpr int ticked_fg = 15;
constexpr int ticked_bg = 4;

// A blank-padded decimal field: at least one digit, blanks around it only;
// -1 when it is not one.
int decimal_field(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i == t.size()) return -1;
  // " 12 " gives 12, while "1 2", "-3" and an all-blank field give -1. The callers pass at most
  // five characters, so the value cannot overflow.
  int v = 0;
  for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
    v = v * 10 + (t[i] - '0');
  }
  for (; i < t.size(); ++i)
    if (t[i] != ' ') return -1;
  return v;
}

std::string line_label(std::size_t n) { return "line " + std::to_string(n); }

// The text length a line needs for the date or name it carries.
std::size_t carried_length(const OptionLine& l) {
  // A line with code 5 carries one date when its value is 0 and a start and end date otherwise.
  // Parsing uses this length both to pad the text and to test that the line fits the window.
  if (l.code == '5') return l.value == '0' ? as_of_date_offset + 8 : end_date_offset + 8;
  if (l.code >= '6' && l.code <= '9') return file_name_offset + option_file_name_chars;
  return 0;
}

std::size_t shown_length(const std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? 0 : end + 1;
}

}  // namespace

// The list is set only when every line has passed. Otherwise it stays empty and the problem says
// why, so a caller never gets a partly read list.
OptionListParse parse_option_list(std::span<const std::string> lines) {
  OptionListParse out;
  if (lines.empty()) {
    out.problem = "the file is empty";
    return out;
  }
  const std::string& h = lines[0];
  // The count includes this first line: 12 means 11 option lines. Lines of the file beyond the
  // count are not read.
  const int count = decimal_field(h.substr(0, std::min<std::size_t>(5, h.size())));
  // The size tests come first because substr throws when its start lies past the end of the
  // string.
  const int width = h.size() >= 10 ? decimal_field(h.substr(5, 5)) : -1;
  const int height = h.size() >= 15 ? decimal_field(h.substr(10, 5)) : -1;
  if (count < 0 || width < 0 || height < 0) {
    out.problem = "its first line is not a line count, a width and a height";
    return out;
  }
  if (count < 2 || count > option_list_max_lines) {
    out.problem = "it holds " + std::to_string(count) + " lines (2 to " +
                  std::to_string(option_list_max_lines) + " may be)";
    return out;
  }
  if (width < 3 || width > 80 || height < 3 || height > 24) {
    out.problem = "its window of " + std::to_string(width) + " by " + std::to_string(height) +
                  " does not fit the screen";
    return out;
  }
  if (lines.size() < static_cast<std::size_t>(count)) {
    out.problem = "it ends before line " + std::to_string(lines.size());
    return out;
  }
  OptionList list;
  list.header = h;
  list.width = width;
  list.height = height;
  const int inner_width = width - 2;
  // Inner rows count from 0. A height of 20 leaves rows 0 to 17, with the key line on row 17 and
  // option lines down to row 16.
  const int last_text_row = height - 4;  // the last inner row holds the key line
  const std::size_t n = static_cast<std::size_t>(count);
  for (std::size_t k = 1; k < n; ++k) {
    const std::string& t = lines[k];
    OptionLine l;
    const bool whole = t.size() >= 11;
    const int row = whole ? decimal_field(t.substr(0, 2)) : -1;
    const int col = whole ? decimal_field(t.substr(2, 2)) : -1;
    const int first = whole ? decimal_field(t.substr(6, 2)) : -1;
    const int size = whole ? decimal_field(t.substr(8, 2)) : -1;
    // A line that is too short has row -1, so the test ends there and the characters at 4, 5 and
    // 10 are not read.
    if (row < 0 || col < 0 || first < 0 || size < 0 || (t[10] != '*' && t[10] != ' ') ||
        report_option_index(t[4]) < 0 || !std::isdigit(static_cast<unsigned char>(t[5]))) {
      out.problem = line_label(k) + " is not an option line";
      return out;
    }
    l.row = row;
    l.col = col;
    l.code = t[4];
    l.value = t[5];
    l.group_first = first;
    l.group_size = size;
    l.ticked = t[10] == '*';
    // Kept as written, so that saving puts back the same ten characters and only the tick and the
    // text can differ.
    l.head = t.substr(0, 10);
    l.text = t.substr(11);
    if (l.group_size < 1 || l.group_first < 1 ||
        static_cast<std::size_t>(l.group_first + l.group_size) > n ||
        static_cast<int>(k) < l.group_first ||
        static_cast<int>(k) >= l.group_first + l.group_size) {
      out.problem = line_label(k) + " names a group it is not in";
      return out;
    }
    // Later code cuts and replaces dates and names at fixed offsets, which needs the text to reach
    // that far.
    if (l.text.size() < carried_length(l)) l.text.resize(carried_length(l), ' ');
    if (l.row > last_text_row ||
        l.col + static_cast<int>(std::max(shown_length(l.text), carried_length(l))) > inner_width) {
      out.problem = line_label(k) + " is too long for its window";
      return out;
    }
    list.lines.push_back(std::move(l));
  }
  out.list = std::move(list);
  return out;
}

std::vector<std::string> format_option_list(const OptionList& list) {
  std::vector<std::string> out{list.header};
  // Puts the parts back in the order that parse_option_list reads them.
  for (const OptionLine& l : list.lines) out.push_back(l.head + (l.ticked ? '*' : ' ') + l.text);
  return out;
}

std::string report_file_name(const System& s, std::string_view name) {
  // Blanks are dropped from the directory as well as from the padded name. No separator is added,
  // so the directory setting has to end with its own.
  std::string out;
  for (char c : s.settings.report_dir + std::string(name))
    if (c != ' ') out += c;
  return out;
}

bool is_plain_file_name(std::string_view name) {
  return typed_name_problem(name) == TypedNameProblem::none;
}

namespace {

std::string today(const System& s) {
  // A date set in the application state takes precedence over the clock.
  if (!s.app.today.empty()) return s.app.today;
  return today_text(s.pc.clock().date());
}

// One run of the window over a list read from its file.
class OptionWindow {
 public:
  // Works on the caller's list in place, so the list must outlive the window. The caller sets the
  // file name, resets the options and fills the dates before it draws and runs the loop, and calls
  // leave() last.
  OptionWindow(System& s, OptionList& list) : s_(s), list_(list) {}

  void reset_options() {
    // Every code of the file first goes to 0, then the ticked lines give
    // theirs, so a line's place in the file never undoes another's tick.
    for (const OptionLine& l : list_.lines) set_report_option(s_.reports, l.code, 0);
    // The digit becomes its number, so "3" gives 3. When ticked lines share a code, the last one
    // decides.
    for (const OptionLine& l : list_.lines)
      if (l.ticked) set_report_option(s_.reports, l.code, static_cast<std::int16_t>(l.value - '0'));
  }

  // A blank as-of or end date is today; a blank start date stays blank:
  // the range then has no lower bound.
  // The ticks and names of the current report state (a definition just
  // loaded) in place of the file's: a line is ticked when its code holds
  // its value digit (an on/off line: when that is not 0), a ticked name
  // line shows its code's name.  The load line stays as the user left it;
  // the save line goes off, as the loaded definition is not saved again.
  void take_state() {
    set_report_option(s_.reports, '7', 0);
    for (OptionLine& l : list_.lines) {
      if (l.code == '6') continue;
      const int v = report_option(s_.reports, l.code);
      l.ticked = v == l.value - '0' && (v != 0 || l.group_size > 1);
      if (l.ticked && l.code >= '7' && l.code <= '9')
        l.text.replace(static_cast<std::size_t>(file_name_offset), option_file_name_chars,
                       s_.reports.file_names[static_cast<std::size_t>(l.code - '6')]);
    }
  }

  void fill_blank_dates() {
    for (OptionLine& l : list_.lines) {
      if (l.code != '5') continue;
      fill(l, l.value == '0' ? as_of_date_offset : end_date_offset, today(s_));
    }
  }

  void draw() {
    set_colors(s_, normal_fg_, normal_bg_);
    clear_window(s_);
    for (const OptionLine& l : list_.lines) draw_line(l);
    std::string keys = screen_string(s_, report_string::option_list_keys);
    if (keys.size() > static_cast<std::size_t>(letter_position))
      keys[letter_position] = static_cast<char>('A' + list_.lines.size() - 1);
    write_at(s_, list_.height - 3, 0, keys.substr(0, static_cast<std::size_t>(list_.width - 2)));
  }

  // The key loop; the key that ends the window.
  int run() {
    for (;;) {
      const KeyCode k = read_key_code(s_);
      if (k == key::esc || k == key::f10) return k;
      if (k == key::alt_x) return key::esc;
      if (k == key::f2) {
        // A failed save has had its disk dialog; the window stays open.
        static_cast<void>(write_text_lines(s_, file_name_, format_option_list(list_)));
        continue;
      }
      if (is_function_key(k)) {
        if (run_function_key(s_, k, 0) == key::alt_x) return key::esc;
        continue;
      }
      if (k <= 0 || k > 255 || !std::isalpha(k)) continue;
      const std::size_t index = static_cast<std::size_t>(std::tolower(k) - 'a');
      if (index >= list_.lines.size()) continue;
      if (choose(index)) return 0;
      if (ended_by_ != 0) return ended_by_;
      draw();
    }
  }

  // What leaving gives the report state: the file names and the dates.
  void leave() {
    // All four names go back to the default first, so a name on an unticked line does not reach
    // the reports.
    for (char code = '6'; code <= '9'; ++code)
      s_.reports.file_names[static_cast<std::size_t>(code - '6')] = default_option_file_name;
    for (const OptionLine& l : list_.lines) {
      if (!l.ticked) continue;
      if (l.code >= '6' && l.code <= '9') {
        s_.reports.file_names[static_cast<std::size_t>(l.code - '6')] = name_of(l);
      } else if (l.code == '5' && l.value == '0') {
        // A single as-of date is passed on as the start date, and the end date is left unchanged.
        s_.reports.start_date = l.text.substr(as_of_date_offset, 8);
      } else if (l.code == '5') {
        s_.reports.start_date = l.text.substr(start_date_offset, 8);
        s_.reports.end_date = l.text.substr(end_date_offset, 8);
      }
    }
  }

  std::string file_name_;
  int normal_fg_ = 7;
  int normal_bg_ = 0;

 private:
  static void fill(OptionLine& l, int at, std::string_view date) {
    const std::size_t p = static_cast<std::size_t>(at);
    // Replaces eight blanks by the date, so a date of eight characters keeps everything behind it
    // in place.
    if (l.text.substr(p, 8).find_first_not_of(' ') == std::string::npos) l.text.replace(p, 8, date);
  }
  static std::string name_of(const OptionLine& l) {
    return l.text.substr(static_cast<std::size_t>(file_name_offset), option_file_name_chars);
  }

  // The line as the user sees it: its dates in the display order (the
  // file keeps them mm/dd/yy), a blank start date as "earliest".
  std::string shown_text(const OptionLine& l) const {
    std::string t = l.text;
    if (l.code != '5') return t;
    for (const int at : l.value == '0' ? std::vector<int>{as_of_date_offset}
                                       : std::vector<int>{start_date_offset, end_date_offset}) {
      const std::size_t p = static_cast<std::size_t>(at);
      t.replace(p, 8, date_for_display(t.substr(p, 8), s_.numbers.date_order));
    }
    if (l.value != '0' && is_blank_date(t.substr(start_date_offset, 8))) {
      std::string mark = screen_string(s_, report_string::no_start_date);
      mark.resize(8, ' ');
      t.replace(start_date_offset, 8, mark);
    }
    return t;
  }

  void draw_line(const OptionLine& l) {
    if (l.ticked) set_colors(s_, ticked_fg, ticked_bg);
    const std::string t = shown_text(l);
    write_at(s_, l.row, l.col, t.substr(0, shown_length(t)));
    set_colors(s_, normal_fg_, normal_bg_);
  }

  // tick and untick change the line and its report option together, so the window and the reports
  // agree.
  void tick(OptionLine& l) {
    l.ticked = true;
    set_report_option(s_.reports, l.code, static_cast<std::int16_t>(l.value - '0'));
  }
  void untick(OptionLine& l) {
    l.ticked = false;
    set_report_option(s_.reports, l.code, 0);
  }

  // Option line index + 1 chosen by its letter; true when the window ends.
  bool choose(std::size_t index) {
    OptionLine& l = list_.lines[index];
    if (l.code == 'D') {
      // The "all codes" line: every line of the file off, then this one on.
      for (OptionLine& o : list_.lines) untick(o);
      // Has to follow the loop, which unticks this line too and sets its code to 0.
      tick(l);
      return false;
    }
    // A line that is a group of its own works as a switch. In a larger group, choosing the ticked
    // line again keeps it ticked and reopens its list or field.
    if (l.group_size == 1 && l.ticked) {
      untick(l);
      return false;
    }
    const std::size_t first = static_cast<std::size_t>(l.group_first - 1);
    for (std::size_t i = first; i < first + static_cast<std::size_t>(l.group_size); ++i) {
      list_.lines[i].ticked = false;
    }
    tick(l);
    // A single code beyond 'D' unticks the "all" line, which is line 1.
    if (l.code > 'D' && index != 0) untick(list_.lines[0]);
    if (l.value == '1') open_selection_list(l.code);
    if (l.code == '<') {
      // A result of 0 sets code 1 to 1 and ends the window, making run() return 0. Any other
      // result takes the tick back and stays in the window.
      if (choose_hot_list(s_) == 0) {
        set_report_option(s_.reports, '1', 1);
        return true;
      }
      untick(l);
    } else if (l.code == '5') {
      edit_dates(l);
    } else if (l.code >= '6' && l.code <= '9') {
      edit_name(l);
    }
    return false;
  }

  void open_selection_list(char code) {
    switch (code) {
      case '0': portfolio_list(s_, 0, list_mode_include); break;
      case '1': security_list(s_, 0, list_mode_include); break;
      case '2': security_type_table(s_, "  ", -1, 0, list_mode_include); break;
      case '3': account_list_in_mode(s_, 0, list_mode_include); break;
      // Other codes can have the value 1 as well; they open no list.
      default: break;
    }
  }

  // A date is edited in the display order and kept mm/dd/yy.
  KeyCode edit_field(OptionLine& l, int at, int width, EditType type) {
    const std::size_t p = static_cast<std::size_t>(at);
    const int order = s_.numbers.date_order;
    std::string text = l.text.substr(p, static_cast<std::size_t>(width));
    if (type == EditType::date) text = date_for_display(text, order);
    int cursor = 0;
    // F10 ends a date's edit, keeping what was typed, and goes on.
    static const std::string date_exits = make_key_set({key::f10});
    const KeyCode k = edit_line(s_, l.row, l.col + at, width, cursor, type, false, false, text,
                                ' ', static_cast<std::uint8_t>(ticked_bg << 4 | ticked_fg), "",
                                type == EditType::date ? date_exits : std::string(), true);
    text.resize(static_cast<std::size_t>(width), ' ');
    // A date left as its bare slashes holds no date.
    if (type == EditType::date && text.find_first_not_of(" /") == std::string::npos)
      text.assign(static_cast<std::size_t>(width), ' ');
    else if (type == EditType::date)
      text = date_from_display(text, order);
    l.text.replace(p, static_cast<std::size_t>(width), text);
    return k;
  }

  void edit_dates(OptionLine& l) {
    KeyCode k = edit_field(l, l.value == '0' ? as_of_date_offset : start_date_offset, 8, EditType::date);
    if (l.value != '0' && k != key::esc && k != key::f10)
      k = edit_field(l, end_date_offset, 8, EditType::date);
    if (k == key::f10) ended_by_ = key::f10;
  }

  void edit_name(OptionLine& l) {
    const std::string before = name_of(l);
    draw();
    edit_field(l, file_name_offset, option_file_name_chars, EditType::any);
    const std::string name = name_of(l);
    if (refuse_typed_name(s_, name)) {
      l.text.replace(static_cast<std::size_t>(file_name_offset), option_file_name_chars, before);
      return;
    }
    s_.reports.file_names[static_cast<std::size_t>(l.code - '6')] = name;
  }

  System& s_;
  OptionList& list_;
  KeyCode ended_by_ = 0;  // a key that ended an edit and ends the window
};

}  // namespace

namespace {

// The window on the file; with from_state, over the current choices.
ReportChoices run_option_list(System& s, std::string_view file_name, bool from_state) {
  ReportChoices unreadable;
  unreadable.key = -1;
  const auto lines = read_text_lines(s, file_name);
  if (!lines) return unreadable;
  OptionListParse parsed = parse_option_list(*lines);
  if (!parsed.list) {
    message_box_wait(s, "OPTION LIST " + std::string(file_name) + ": " + parsed.problem,
                     screen_string(s, ui_string::press_a_key));
    return unreadable;
  }
  OptionList& list = *parsed.list;
  OptionWindow w(s, list);
  w.file_name_ = std::string(file_name);
  if (from_state) {
    w.take_state();
  } else {
    w.reset_options();
  }
  w.fill_blank_dates();
  int result = 0;
  {
    ScopedWindow win(s);
    win.open(true, (24 - list.height) / 2, (80 - list.width) / 2, list.width - 2,
             list.height - 2, Border::single_line);
    w.draw();
    result = w.run();
  }
  w.leave();
  ReportChoices chosen = report_choices(s.reports);
  chosen.key = result;
  chosen.date_line_ticked = std::any_of(list.lines.begin(), list.lines.end(),
                                        [](const OptionLine& l) { return l.ticked && l.code == '5'; });
  return chosen;
}

}  // namespace

ReportChoices option_list_window(System& s, std::string_view file_name) {
  return run_option_list(s, file_name, false);
}

ReportChoices option_list_window_over_state(System& s, std::string_view file_name) {
  return run_option_list(s, file_name, true);
}

}  // namespace orx
