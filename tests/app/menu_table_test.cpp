// The dispatch table against the menu file: each position runs the screen
// its title names.
#include "app/menu_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "reports/returns_report.h"
#include "support/data_dir.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {
namespace {

// The carriage return is dropped so that a file with DOS line ends gives the same lines as one
// without.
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

std::vector<std::string> shipped_lines(const std::string& name) {
  std::ifstream in(test::shipped_data_dir() / name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// A report item of the menu and the title its definition prints (the
// definition's first line) are the same words.
TEST(MenuTable, EachReportItemIsNamedAsTheReportItPrints) {
  const std::optional<MainMenu> menu = parse_main_menu(shipped_kvii_lines());
  ASSERT_TRUE(menu);
  const std::optional<ScreenStrings> strings = parse_screen_strings(shipped_lines("screen.inf"));
  ASSERT_TRUE(strings);
  auto definition = [&](int n) { return trimmed(strings->strings.at(static_cast<std::size_t>(n))); };
  // The first number is the item's position in menu 1, counted from 0. Item 8 has no definition in
  // this list, so the numbers step from 7 to 9.
  const std::pair<int, std::string> reports[] = {
      {0, definition(std_report_string::holdings_by_portfolio)},
      {1, definition(std_report_string::transactions)},
      {2, definition(std_report_string::income)},
      {3, definition(std_report_string::reinvestments)},
      {4, definition(std_report_string::realized_gains)},
      {5, definition(std_report_string::holdings_gains)},
      {6, definition(std_report_string::holdings_by_security)},
      {7, definition(std_report_string::price_history)},
      {9, std::string(returns_definition)},
  };
  for (const auto& [item, file] : reports) {
    const std::vector<std::string> def = shipped_lines(file);
    ASSERT_FALSE(def.empty()) << file;
    // Both sides are put in upper case, so only the words have to agree, not their case.
    EXPECT_EQ(upper(menu_item_title(*menu, 1, item)), upper(trimmed(def[0]))) << "Reports item " << item << ", " << file;
  }
}

// The comparison finds no difference in titles, and the loop adds that no row of the table lacks a
// function to run.
TEST(MenuTable, AgreesWithTheShippedMenuFile) {
  const std::optional<MainMenu> menu = parse_main_menu(shipped_kvii_lines());
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu_table_mismatches(*menu), std::vector<std::string>{});
  for (const MenuAction& row : main_menu_actions()) EXPECT_NE(row.action, nullptr) << row.name;
}

// Swapping two whole lines leaves the number of items unchanged, so only a comparison by title can
// notice it. Both positions are then wrong, hence two messages; the first is for item 1, where the
// table has the transactions and the file now shows the income report.
TEST(MenuTable, AMenuFileWithTwoItemsSwappedIsCaught) {
  std::vector<std::string> lines = shipped_kvii_lines();
  std::swap(lines[line_of(lines, "Income by security")], lines[line_of(lines, "Transactions ")]);
  const std::optional<MainMenu> menu = parse_main_menu(lines);
  ASSERT_TRUE(menu);
  const std::vector<std::string> found = menu_table_mismatches(*menu);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0],
            "menu 1 item 1: the table runs \"Transactions by account\", the menu shows \"Income by security\"");
}

TEST(MenuTable, AnItemTheTableDoesNotKnowIsNamed) {
  std::vector<std::string> lines = shipped_kvii_lines();
  // The new line goes right below "Hot lists" and becomes item 9 of menu 2, once the menu's last
  // item number is raised to 9 to take it in. The expected message gives the title without its
  // padding and the "<K>".
  const std::size_t hot = line_of(lines, "Hot lists");
  lines[line_of(lines, "Analysis") - 2] = "9";  // the menu's last item, above its column
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(hot) + 1, "Stock tips                <K>");
  const std::optional<MainMenu> menu = parse_main_menu(lines);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu_table_mismatches(*menu),
            std::vector<std::string>{"menu 2 item 9: \"Stock tips\" runs nothing"});
  // A position without a row gives a null pointer, which a caller has to check before running the
  // action.
  EXPECT_EQ(find_menu_action(2, 9), nullptr);
}

}  // namespace
}  // namespace orx
