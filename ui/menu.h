// The pull-down main menu: its definition file, the menu bar on the top
// line, the drop-downs and the key loop that chooses an item.
//
// The definition file (PORTFOLIO data disk, "kvii") is text, one value a
// line:
//   the index of the last menu (0..5);
//   for each menu: the index of its last item (0..10), the column of its
//   title on the top line, the title, then one line per item.
// An item is its title, padded with blanks, then its hot letter between
// "<" and ">" ("Transaction entry   <T>"): the hot letter is the character
// just before the last ">", the title the text before the first "<".  A
// menu's drop-down is as wide as its last item + 2, so the items of a
// menu are padded to one length.
//
// The menu remembers the menu and item that open next time, so the main
// loop reopens it where the user left it.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/keys.h"
#include "ui/texts.h"

namespace orx {

struct UiState;

struct MainMenu {
  static constexpr int max_menus = 6;
  static constexpr int max_items = 11;

  int last_menu = 0;                              // number of menus - 1
  std::array<int, max_menus> title_column{};      // column of each title on the top line
  std::array<int, max_menus> drop_width{};        // interior width: last item's length + 2
  std::array<int, max_menus> last_item{};         // index of each menu's last item
  std::array<std::string, max_menus> title{};
  std::array<std::array<std::string, max_items>, max_menus> item{};
  // The hot letters of each menu in item order, upper case; a NUL stands
  // for an item that has none.
  std::array<std::array<char, max_items>, max_menus> hot_letter{};
  int current_menu = 0;  // the menu that opens next time
  int current_item = 0;  // the item highlighted when it opens
};

// The help topic of the main menu (the command-key list).

// A menu definition from the lines of its file.  Nothing when a line is
// missing, a number line is not a number or a count or a column is out of
// range, or an item is too long for its drop-down to fit on the screen.
std::optional<MainMenu> parse_main_menu(std::span<const std::string> lines);

// Reads the definition file through the file layer (with the disk dialog)
// into menu, with menu 0 item 0 current.  0, or -1 when the file cannot be
// read or is not a menu definition (menu is then left as it was).
// On failure `why`, when given, says what is wrong ("cannot be opened",
// "is not a menu definition").
int load_main_menu(UiState& s, std::string_view file_name, MainMenu& menu,
                   std::string* why = nullptr);

// The title of an item, as the main loop shows it on the top line: the
// text before its first "<", without the padding blanks before the hot
// letter.
std::string menu_item_title(const MainMenu& menu, int m, int i);

// The screen column where the drop-down of menu m shows its items: the
// title column, moved left when the drop-down would run past column 79 and
// right when its frame would start left of the screen.  The frame starts
// two columns to the left of it.
int drop_down_column(const MainMenu& menu, int m);

// 80 blanks on the top line, then each menu title at its column.
void draw_menu_bar(UiState& s, const MainMenu& menu);

// Runs the pull-down menu from current_menu / current_item.  Returns 0
// when an item was chosen (current_menu and current_item name it), or the
// KeyCode of a main-menu function key (F5 to F9, Shift-F5, Shift-F7,
// Shift-F8), with current_menu and current_item naming the menu and the
// item that were highlighted, so the menu reopens there after the key's
// screen.  Esc and ALT-X do nothing in the menu.
KeyCode run_main_menu(UiState& s, MainMenu& menu);

}  // namespace orx
