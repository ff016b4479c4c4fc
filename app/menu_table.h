// The main menu's dispatch table: every item of the menu definition (kvii)
// with its title and the action it runs.
//
// The menu file gives the titles and hot letters and their order; this
// table gives what each position does.  The two must agree, item by item:
// menu_table_mismatches() names every position whose title in the file is
// not the one the table expects, so a reordered menu file cannot run
// another screen unnoticed.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "system/system.h"

namespace orx {

struct MainMenu;

struct MenuAction {
  int menu = 0;           // the menu's index on the menu bar
  int item = 0;           // the item's index in its drop-down
  std::string_view name;  // the item's title, as menu_item_title gives it
  void (*action)(System&) = nullptr;
};

// Every item of the shipped menu, menu by menu in item order.
std::span<const MenuAction> main_menu_actions();

// The row of menu m item i, or nothing.
const MenuAction* find_menu_action(int m, int i);

// One line for each disagreement between a menu definition and the table:
// a row whose position the menu lacks or titles otherwise, and a menu item
// no row names.  Empty when they agree.
std::vector<std::string> menu_table_mismatches(const MainMenu& menu);

}  // namespace orx
