// The main loop and its dispatch: the pull-down menu, then the action of
// the chosen item or of a main-menu function key, then the pending-update
// flush.  Every action runs to completion and returns here.
#include "charts/charts.h"
#include "app/app.h"
#include "app/option_screens.h"
#include "desk/desk.h"
#include "online/online.h"
#include "portfolio/portfolio.h"
#include "portfolio/screen_common.h"
#include "prices/alerts.h"
#include "prices/prices.h"
#include "reports/reports.h"
#include "reports/returns_report.h"
#include "research/research.h"
#include "ui/help_topics.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

constexpr int no_graphics_code = 4;

// A help item of the menus: the topic pushed around the viewer.
void help_item(System& s, int topic) {
  push_help_topic(s, topic);
  show_help(s, topic);
  pop_help_topic(s);
}

}  // namespace

void chart_entry(System& s, int kind) {
  const int topic = help_topic(s);
  if (s.settings.graphics_code == no_graphics_code) {
    message_box_wait(s, app_string::no_graphics, ui_string::press_to_return);
    return;
  }
  {
    ScopedWindow strip(s);
    strip.open(true, 0, -1, 80, 2, Border::none);
    chart_screens(s, kind);
  }
  set_help_topic(s, topic);
}

void dispatch_menu_choice(System& s, int menu_code) {
  const int menu = menu_code / 256;
  const int item = menu_code % 256;
  switch (menu) {
    case 0:
      switch (item) {
        case 0: security_work(s, 1, 0); break;
        case 1: security_work(s, 1, 1); break;
        case 2: account_list(s, 1); break;
        case 3: security_work(s, 1, 2); break;
        case 4: year_end(s); break;
        case 5: import_transactions(s); break;
        case 6: help_item(s, getting_started_topic); break;
        case 7: quit_program(s);
        default: break;
      }
      break;
    case 1:
      switch (item) {
        case 0: holdings_by_portfolio_report(s, 0); break;
        case 5: holdings_by_portfolio_report(s, 1); break;
        case 1: transactions_report(s, 0); break;
        case 4: transactions_report(s, 1); break;
        case 2: income_report(s, 0); break;
        case 3: income_report(s, 1); break;
        case 6: holdings_by_security_report(s); break;
        case 7: price_history_report(s); break;
        case 8: report_writer(s, 1); break;
        case 9: returns_report(s); break;
        default: break;
      }
      break;
    case 2:
      switch (item) {
        case 0: case 1: case 2: chart_entry(s, item); break;
        case 3: help_item(s, charts_menu_topic); break;
        case 4: help_item(s, trend_analysis_topic); break;
        case 5: security_profile(s, 1); break;
        case 6: security_screening(s, 1); break;
        case 7: planning_menu(s, 1); break;
        case 8: hot_lists(s); break;
        default: break;
      }
      break;
    case 3:
      switch (item) {
        case 0: price_information(s, 1); break;
        case 1: automatic_price_update(s, 1); check_alerts(s); break;
        case 2: quick_quotes(s, 1); break;
        case 3: historical_prices(s, 1, 0); break;
        case 4: historical_prices(s, 1, 1); break;
        case 5: online_session(s, 1); break;
        default: break;
      }
      break;
    case 4:
      switch (item) {
        case 0: system_options_screen(s); break;
        case 1: display_options_screen(s); break;
        case 2: printer_options_screen(s); break;
        case 3: modem_settings_screen(s); break;
        default: break;
      }
      break;
    default:
      break;
  }
}

void run_main_function_key(System& s, KeyCode key) {
  switch (key) {
    case key::f5: show_screen_title(s, app_string::portfolios_title); portfolio_list(s, 1, 0); break;
    case key::shift_f5:
      show_screen_title(s, app_string::include_portfolios_title);
      portfolio_list(s, 1, 1);
      break;
    case key::f6: show_screen_title(s, app_string::security_profile_title); security_profile(s, 1); break;
    case key::f7:
      show_screen_title(s, app_string::security_types_title);
      security_type_table(s, "  ", -1, 1, 0);
      break;
    case key::shift_f7:
      show_screen_title(s, app_string::include_types_title);
      security_type_table(s, "  ", -1, 1, 1);
      break;
    case key::f8: show_screen_title(s, app_string::securities_title); security_list(s, 1, 0); break;
    case key::shift_f8: show_screen_title(s, app_string::holdings_title); holding_list(s, 1); break;
    case key::f9: show_screen_title(s, app_string::quick_price_view_title); quick_price_view(s, 1); break;
    default: break;
  }
}

void main_loop_pass(System& s) {
  show_current_portfolio_code(s);
  clear_bottom_line(s);
  write_bottom_line(s, 1, screen_string(s, app_string::main_key_help));

  save_top_line(s);
  draw_menu_bar(s, s.main_menu);
  const KeyCode result = run_main_menu(s, s.main_menu);
  restore_top_line(s);

  if (result != 0) {
    s.app.menu_code = result;
    run_main_function_key(s, result);
  } else {
    const MainMenu& m = s.main_menu;
    write_top_line(s, 25, centre_title(menu_item_title(m, m.current_menu, m.current_item)));
    s.app.menu_code = m.current_menu * 256 + m.current_item;
    dispatch_menu_choice(s, s.app.menu_code);
  }
  flush_pending_update(s);
  s.numbers.report_open = false;
}

}  // namespace orx
