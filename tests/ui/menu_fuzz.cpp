// libFuzzer target: any text as the main-menu definition file.
//
// The text is cut into lines as the file layer reads them (at each
// newline, and a line longer than max_line_chars in pieces).  A definition
// that parses must lie within its documented ranges, and must show: the
// menu bar is drawn and the menu is run through every drop-down (Up
// highlights the last item, Right opens the next menu) until F5 leaves it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/menu.h"
#include "ui/state.h"
#include "ui/window.h"

namespace {

using namespace orx;

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "menu_fuzz: %s\n", what);
  std::abort();
}

std::vector<std::string> file_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    for (; line.size() > max_line_chars; line.remove_prefix(max_line_chars))
      lines.emplace_back(line.substr(0, max_line_chars));
    lines.emplace_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

void check_ranges(const MainMenu& menu) {
  require(menu.last_menu >= 0 && menu.last_menu < MainMenu::max_menus, "menu count");
  for (int m = 0; m <= menu.last_menu; ++m) {
    const int last = menu.last_item[m];
    require(last >= 0 && last < MainMenu::max_items, "item count");
    require(menu.title_column[m] >= 0 && menu.title_column[m] <= 79, "title column");
    require(menu.drop_width[m] == static_cast<int>(menu.item[m][last].size()) + 2, "drop width");
    const int c = drop_down_column(menu, m);
    require(c >= 2 && c + menu.drop_width[m] <= 79, "the drop-down is off the screen");
    for (int i = 0; i <= last; ++i) {
      const char h = menu.hot_letter[m][i];
      require(h == '\0' || (h > ' ' && h <= '~' && !(h >= 'a' && h <= 'z')), "hot letter");
      require(menu_item_title(menu, m, i).size() <= menu.item[m][i].size(), "item title");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines =
      file_lines(std::string_view(reinterpret_cast<const char*>(data), size));
  std::optional<MainMenu> parsed = parse_main_menu(lines);
  if (!parsed) return 0;
  MainMenu& menu = *parsed;
  check_ranges(menu);

  VirtualClock clock;
  HeadlessFrontEnd front(&clock);
  Pc pc(front, clock);
  UiState s(pc);
  init_display(s);
  open_base_window(s);
  draw_menu_bar(s, menu);
  for (int m = 0; m <= menu.last_menu; ++m) front.press(key::up).press(key::right);
  front.press(key::f5);
  require(run_main_menu(s, menu) == key::f5, "F5 did not leave the menu");
  require(menu.current_menu >= 0 && menu.current_menu <= menu.last_menu, "current menu");
  require(menu.current_item >= 0 && menu.current_item <= menu.last_item[menu.current_menu],
          "current item");
  return 0;
}
