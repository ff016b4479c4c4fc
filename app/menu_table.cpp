/*
 * Ties positions of the main menu to the functions they run, through one constant table that the
 * rest of the code only reads. The main loop's dispatch looks up a menu and item pair here and
 * calls the action of the row it gets. The titles in the rows play no part in that lookup; they
 * serve the comparison with a loaded menu, which reports differences as text and changes nothing.
 * Adding or moving a menu item therefore means changing the menu definition and the table
 * together.
 */
#include "app/menu_table.h"

#include "app/app.h"
#include "app/option_screens.h"
#include "charts/charts.h"
#include "desk/desk.h"
#include "online/online.h"
#include "portfolio/portfolio.h"
#include "prices/alert_screens.h"
#include "prices/price_import.h"
#include "prices/prices.h"
#include "reports/reports.h"
#include "reports/returns_report.h"
#include "research/research.h"
#include "ui/help_topics.h"
#include "ui/menu.h"
#include "ui/texts.h"

namespace orx {
namespace {

// A help item of the menus: the topic pushed around the viewer.
template <int Topic>
void help_item(System& s) {
  // The scope object lives until show_help returns, so the topic is pushed for just as long as the
  // viewer is open.
  HelpTopicScope scope(s, Topic);
  show_help(s, Topic);
}

// A row's action is a plain function pointer that takes only the System, so the chart kind has to
// be fixed at compile time; each kind becomes a function of its own.
template <int Kind>
void chart_item(System& s) {
  chart_entry(s, Kind);
}

// The lambdas capture nothing, which is what lets them convert to the row's function pointer. Keep
// each menu and item pair unique: the lookup stops at the first match, so a second row for the
// same pair would never run.
constexpr MenuAction table[] = {
    {0, 0, "Transaction entry", [](System& s) { security_work(s, 1, 0); }},
    {0, 1, "Splits and stock dividends", [](System& s) { security_work(s, 1, 1); }},
    {0, 2, "Brokerage accounts and cash", [](System& s) { account_list(s, 1); }},
    {0, 3, "Transaction history", [](System& s) { security_work(s, 1, 2); }},
    {0, 4, "Year-end processing", [](System& s) { year_end(s); }},
    {0, 5, "Import transactions", [](System& s) { import_transactions(s); }},
    {0, 6, "Getting started", help_item<getting_started_topic>},
    {0, 7, "Quit Ormelux", [](System& s) { quit_program(s); }},

    {1, 0, "Holdings by portfolio", [](System& s) { holdings_by_portfolio_report(s, 0); }},
    {1, 1, "Transactions by account", [](System& s) { transactions_report(s, 0); }},
    {1, 2, "Income by security", [](System& s) { income_report(s, 0); }},
    {1, 3, "Reinvestments by security", [](System& s) { income_report(s, 1); }},
    {1, 4, "Realized gains by portfolio", [](System& s) { transactions_report(s, 1); }},
    {1, 5, "Gains and income by portfolio", [](System& s) { holdings_by_portfolio_report(s, 1); }},
    {1, 6, "Holdings by security", [](System& s) { holdings_by_security_report(s); }},
    {1, 7, "Daily price history", [](System& s) { price_history_report(s); }},
    {1, 8, "Report writer", [](System& s) { report_writer(s, 1); }},
    {1, 9, "Returns against the index", [](System& s) { returns_report(s); }},
    {1, 10, "Export journal and CSV", [](System& s) { export_to_report_dir(s); }},

    {2, 0, "Charts", chart_item<0>},
    {2, 1, "Chart of portfolio value", chart_item<1>},
    {2, 2, "Chart of cost and value", chart_item<2>},
    {2, 3, "About charts", help_item<charts_menu_topic>},
    {2, 4, "About trend analysis", help_item<trend_analysis_topic>},
    {2, 5, "Security profile", [](System& s) { security_profile(s, 1); }},
    {2, 6, "Security screening", [](System& s) { security_screening(s, 1); }},
    {2, 7, "Planning calculators", [](System& s) { planning_menu(s, 1); }},
    {2, 8, "Hot lists", [](System& s) { hot_lists(s); }},

    {3, 0, "Price information", [](System& s) { price_information(s, 1); }},
    {3, 1, "Automatic price update",
     [](System& s) {
       // The alerts are checked after the update has returned, and whatever its outcome, since its
       // result is not looked at.
       automatic_price_update(s, 1);
       check_alerts(s);
     }},
    {3, 2, "Quick quotes", [](System& s) { quick_quotes(s, 1); }},
    {3, 3, "Historical prices", [](System& s) { historical_prices(s, 1, 0); }},
    {3, 4, "Historical market index", [](System& s) { historical_prices(s, 1, 1); }},
    {3, 5, "On-line session", [](System& s) { online_session(s, 1); }},
    {3, 6, "Import prices from file", [](System& s) { import_prices_screen(s); }},

    {4, 0, "System options", [](System& s) { system_options_screen(s); }},
    {4, 1, "Display options", [](System& s) { display_options_screen(s); }},
    {4, 2, "Printer options", [](System& s) { printer_options_screen(s); }},
    {4, 3, "Modem settings", [](System& s) { modem_settings_screen(s); }},
};

}  // namespace

// The span refers to the table itself, which lasts for the whole run, so callers may keep it.
std::span<const MenuAction> main_menu_actions() { return table; }

const MenuAction* find_menu_action(int m, int i) {
  for (const MenuAction& row : table)
    if (row.menu == m && row.item == i) return &row;
  // Also the answer for negative or too large indexes, as they match no row; callers must test for
  // null.
  return nullptr;
}

// Compares in both directions, since neither pass finds everything. If the file swapped the first
// two items of menu 0, the first pass would give two lines and the second none, as both positions
// still have rows.
std::vector<std::string> menu_table_mismatches(const MainMenu& menu) {
  std::vector<std::string> out;
  auto where = [](int m, int i) {
    return "menu " + std::to_string(m) + " item " + std::to_string(i);
  };
  for (const MenuAction& row : table) {
    const std::string title = menu_item_title(menu, row.menu, row.item);
    if (title != row.name)
      out.push_back(where(row.menu, row.item) + ": the table runs \"" + std::string(row.name) +
                    "\", the menu shows \"" + title + "\"");
  }
  // last_menu and last_item are inclusive indexes, hence the <=. An extra item 4 in menu 4 would
  // be caught only here, because the table's rows for that menu end at item 3.
  for (int m = 0; m <= menu.last_menu; ++m)
    for (int i = 0; i <= menu.last_item[m]; ++i)
      if (!find_menu_action(m, i))
        out.push_back(where(m, i) + ": \"" + menu_item_title(menu, m, i) + "\" runs nothing");
  return out;
}

}  // namespace orx
