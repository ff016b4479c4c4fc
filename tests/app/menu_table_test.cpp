// The dispatch table against the menu file: each position runs the screen
// its title names.
#include "app/menu_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/data_dir.h"
#include "ui/menu.h"

namespace orx {
namespace {

std::vector<std::string> shipped_kvii_lines() {
  std::ifstream in(test::shipped_data_dir() / "kvii");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

std::size_t line_of(const std::vector<std::string>& lines, std::string_view starts) {
  for (std::size_t n = 0; n < lines.size(); ++n)
    if (lines[n].rfind(starts, 0) == 0) return n;
  ADD_FAILURE() << "no line starts with " << starts;
  return 0;
}

TEST(MenuTable, AgreesWithTheShippedMenuFile) {
  const std::optional<MainMenu> menu = parse_main_menu(shipped_kvii_lines());
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu_table_mismatches(*menu), std::vector<std::string>{});
  for (const MenuAction& row : main_menu_actions()) EXPECT_NE(row.action, nullptr) << row.name;
}

TEST(MenuTable, AMenuFileWithTwoItemsSwappedIsCaught) {
  std::vector<std::string> lines = shipped_kvii_lines();
  std::swap(lines[line_of(lines, "Income by security")], lines[line_of(lines, "Transactions ")]);
  const std::optional<MainMenu> menu = parse_main_menu(lines);
  ASSERT_TRUE(menu);
  const std::vector<std::string> found = menu_table_mismatches(*menu);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0],
            "menu 1 item 1: the table runs \"Transactions\", the menu shows \"Income by security\"");
}

TEST(MenuTable, AnItemTheTableDoesNotKnowIsNamed) {
  std::vector<std::string> lines = shipped_kvii_lines();
  const std::size_t hot = line_of(lines, "Hot lists");
  lines[line_of(lines, "Analysis") - 2] = "9";  // the menu's last item, above its column
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(hot) + 1, "Stock tips                <K>");
  const std::optional<MainMenu> menu = parse_main_menu(lines);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu_table_mismatches(*menu),
            std::vector<std::string>{"menu 2 item 9: \"Stock tips\" runs nothing"});
  EXPECT_EQ(find_menu_action(2, 9), nullptr);
}

}  // namespace
}  // namespace orx
