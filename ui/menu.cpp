// The pull-down main menu: parsing its definition, the menu bar, the title
// highlight, the drop-downs and the loop that moves between them.
//
// Flow of run_main_menu: the title of the current menu is highlighted and
// its drop-down opened; the user moves the item highlight and either
// chooses an item (Enter or a hot letter), moves to another menu (Home,
// Left, Right: the drop-down closes, the highlight moves, the other one
// opens) or presses a main-menu function key, which leaves the menu with
// that key for the main loop to run.
#include "ui/menu.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "core/files.h"
#include "core/text.h"
#include "ui/help_topics.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {

namespace {

// The drop-down's frame must start at column 0 or later and end at column
// 79 at the latest: a title column of at least 2, at most 79 - width.
constexpr int min_drop_column = 2;
constexpr int max_drop_width = 79 - min_drop_column;

// Colours of the bar, the highlighted title, the drop-down and its
// highlighted item.
constexpr int bar_fg = 15, bar_bg = 1;
constexpr int title_mark_fg = 15, title_mark_bg = 0;
constexpr int drop_frame_fg = 14, drop_frame_bg = 0;
constexpr int drop_fg = 7, drop_bg = 0;
constexpr int item_mark_fg = 15, item_mark_bg = 4;

// A number line: optional blanks, an optional minus sign and digits,
// optional blanks (a CR left by a DOS line end counts as a blank).
std::optional<int> parse_int_line(std::string_view line) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);
  int value = 0;
  const char* end = line.data() + line.size();
  const auto [ptr, ec] = std::from_chars(line.data(), end, value);
  if (line.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

// A text line as stored, less a CR a DOS line end may have left.
std::string text_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(line);
}

// The hot letter of an item: the character before its last ">", upper
// case; none (NUL) when there is no such printable character.
char hot_letter_of(std::string_view text) {
  const std::size_t close = text.rfind('>');
  if (close == std::string_view::npos || close == 0) return '\0';
  const auto c = static_cast<unsigned char>(text[close - 1]);
  if (c <= ' ' || c > '~') return '\0';
  return static_cast<char>(std::toupper(c));
}

// Moves the title highlight from menu old_m to menu new_m on the top line
// (through the base window, whose interior is the whole screen).
void highlight_title(UiState& s, const MainMenu& menu, int old_m, int new_m) {
  if (s.windows.base_window < 0) return;
  WindowGuard guard(s);
  select_window(s, s.windows.base_window);
  const auto paint = [&](int m) {
    paint_attributes(s, 0, menu.title_column[m] - 1, static_cast<int>(menu.title[m].size()) + 2);
  };
  set_colors(s, bar_fg, bar_bg);
  paint(old_m);
  set_colors(s, title_mark_fg, title_mark_bg);
  paint(new_m);
  set_colors(s, bar_fg, bar_bg);
}

// Opens the drop-down of menu m in window and writes its items.  Row 0 and
// the last row of the interior stay blank.
void open_drop_down(UiState& s, ScopedWindow& window, const MainMenu& menu, int m) {
  const int c = drop_down_column(menu, m);
  set_next_window_colors(s, drop_frame_fg, drop_frame_bg);
  window.open(true, 1, c - 2, menu.drop_width[m], menu.last_item[m] + 3, Border::double_line);
  set_colors(s, drop_fg, drop_bg);
  for (int i = 0; i <= menu.last_item[m]; ++i) write_at(s, i + 1, 1, menu.item[m][i]);
}

// The keys of an open drop-down: the moves, Enter, the main-menu function
// keys and the menu's hot letters.
std::string drop_down_keys(const MainMenu& menu, int m) {
  std::string keys = make_key_set({key::home, key::enter, key::up, key::down, key::left,
                                   key::right, key::f5, key::f6, key::f7, key::f8, key::f9,
                                   key::shift_f5, key::shift_f7, key::shift_f8});
  for (int i = 0; i <= menu.last_item[m]; ++i) {
    if (menu.hot_letter[m][i] != '\0') keys.push_back(menu.hot_letter[m][i]);
  }
  return keys;
}

// Lets the user choose in the open drop-down of menu m (window) with item
// n highlighted.  Returns the chosen item's index, or Home, Left, Right or
// the function key that left it; n is the item highlighted at the end.
KeyCode choose_in_drop_down(UiState& s, const MainMenu& menu, int m, int window, int& n) {
  const std::string keys = drop_down_keys(menu, m);
  const int last = menu.last_item[m];
  const int width = menu.drop_width[m];
  select_window(s, window);
  int previous = n;
  for (;;) {
    set_colors(s, drop_fg, drop_bg);
    paint_attributes(s, previous + 1, 0, width);
    set_colors(s, item_mark_fg, item_mark_bg);
    paint_attributes(s, n + 1, 0, width);
    set_colors(s, drop_fg, drop_bg);
    previous = n;

    const KeyCode k = wait_key(s, keys);
    switch (k) {
      case key::home:
      case key::left:
      case key::right:
        return k;
      case key::enter:
        return n;
      case key::up:
        n = n == 0 ? last : n - 1;
        continue;
      case key::down:
        n = n == last ? 0 : n + 1;
        continue;
      default:
        break;
    }
    if (k < 0) return k;  // a main-menu function key
    // An ordinary key: the first item whose hot letter it is.
    for (int i = 0; i <= last; ++i) {
      if (menu.hot_letter[m][i] != '\0' && k == static_cast<unsigned char>(menu.hot_letter[m][i]))
        return i;
    }
  }
}

}  // namespace

std::optional<MainMenu> parse_main_menu(std::span<const std::string> lines) {
  std::size_t next = 0;
  const auto line = [&]() -> const std::string* {
    return next < lines.size() ? &lines[next++] : nullptr;
  };
  const auto number = [&](int lo, int hi) -> std::optional<int> {
    const std::string* l = line();
    if (l == nullptr) return std::nullopt;
    const std::optional<int> v = parse_int_line(*l);
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return v;
  };

  MainMenu menu;
  const std::optional<int> last_menu = number(0, MainMenu::max_menus - 1);
  if (!last_menu) return std::nullopt;
  menu.last_menu = *last_menu;
  for (int m = 0; m <= menu.last_menu; ++m) {
    const std::optional<int> last_item = number(0, MainMenu::max_items - 1);
    if (!last_item) return std::nullopt;
    const std::optional<int> column = number(0, 79);
    if (!column) return std::nullopt;
    const std::string* title = line();
    if (title == nullptr) return std::nullopt;
    menu.last_item[m] = *last_item;
    menu.title_column[m] = *column;
    menu.title[m] = text_line(*title);
    for (int i = 0; i <= menu.last_item[m]; ++i) {
      const std::string* text = line();
      if (text == nullptr) return std::nullopt;
      menu.item[m][i] = text_line(*text);
      menu.hot_letter[m][i] = hot_letter_of(menu.item[m][i]);
    }
    // The width comes from the last item: the items are padded to one length.
    menu.drop_width[m] = static_cast<int>(menu.item[m][menu.last_item[m]].size()) + 2;
    if (menu.drop_width[m] > max_drop_width) return std::nullopt;
  }
  return menu;
}

int load_main_menu(UiState& s, std::string_view file_name, MainMenu& menu, std::string* why) {
  const auto failed = [why](const char* text) {
    if (why) *why = text;
    return -1;
  };
  // The longest definition: the count line, then per menu three lines and
  // its items.
  constexpr std::size_t max_lines = 1 + MainMenu::max_menus * (3 + MainMenu::max_items);
  DataFile file;
  set_file_name(file, "", file_name);
  if (open_read(s, file, false) != 0) {
    release_file(s, file);
    return failed("cannot be opened");
  }
  std::vector<std::string> lines;
  while (lines.size() < max_lines) {
    LineResult line = read_line(s, file, false);
    if (line.status == LineStatus::end_of_file) break;
    if (line.status == LineStatus::error) {
      release_file(s, file);
      return failed("cannot be read");
    }
    lines.push_back(std::move(line.text));
  }
  release_file(s, file, false);
  std::optional<MainMenu> parsed = parse_main_menu(lines);
  if (!parsed) return failed("is not a menu definition: its counts, menus or items are wrong");
  menu = std::move(*parsed);
  return 0;
}

std::string menu_item_title(const MainMenu& menu, int m, int i) {
  if (m < 0 || m > menu.last_menu || i < 0 || i > menu.last_item[m]) return {};
  std::string_view text = menu.item[m][i];
  text = text.substr(0, text.find('<'));
  // The blanks before the hot letter pad the drop-down; they are layout,
  // not part of the title that is centred on the top line.
  return trimmed_right(text);
}

int drop_down_column(const MainMenu& menu, int m) {
  int c = menu.title_column[m];
  if (c + menu.drop_width[m] > 79) c = 79 - menu.drop_width[m];
  return std::max(c, min_drop_column);
}

void draw_menu_bar(UiState& s, const MainMenu& menu) {
  write_top_line(s, 0, std::string(80, ' '));
  for (int m = 0; m <= menu.last_menu; ++m) write_top_line(s, menu.title_column[m], menu.title[m]);
}

KeyCode run_main_menu(UiState& s, MainMenu& menu) {
  WindowGuard guard(s);
  HelpTopicScope help(s, main_menu_help_topic);
  show_cursor(s, false);

  int m = std::clamp(menu.current_menu, 0, menu.last_menu);
  int n = std::clamp(menu.current_item, 0, menu.last_item[m]);
  highlight_title(s, menu, m, m);
  for (;;) {
    KeyCode result = 0;
    {
      ScopedWindow drop(s);
      open_drop_down(s, drop, menu, m);
      result = choose_in_drop_down(s, menu, m, drop.index(), n);
    }
    if (result >= 0) {
      menu.current_menu = m;
      menu.current_item = result;
      return 0;
    }
    if (result == key::home || result == key::left || result == key::right) {
      const int old_m = m;
      if (result == key::home) {
        m = 0;
      } else if (result == key::left) {
        m = m == 0 ? menu.last_menu : m - 1;
      } else {
        m = m == menu.last_menu ? 0 : m + 1;
      }
      n = 0;
      highlight_title(s, menu, old_m, m);
      continue;
    }
    // A function key: the menu reopens on the same menu and item after the
    // key's screen has run.
    menu.current_menu = m;
    menu.current_item = n;
    return result;
  }
}

}  // namespace orx
