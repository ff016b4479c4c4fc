// The main loop: the pull-down menu, then the action of the chosen item
// (its row of the menu table) or of a main-menu function key, then the
// pending-update flush.  Every action runs to completion and returns here.
#include "app/app.h"
#include "app/menu_table.h"
#include "app/option_screens.h"
#include "charts/charts.h"
#include "desk/desk.h"
#include "online/online.h"
#include "portfolio/portfolio.h"
#include "portfolio/screen_common.h"
#include "prices/prices.h"
#include "research/research.h"
#include "ui/help_topics.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

constexpr int no_graphics_code = 4;

}  // namespace

// Reads the help topic in force first, because it is put back once the chart screens return; the
// no-graphics path leaves before that point.
void chart_entry(System& s, int kind) {
  const int topic = help_topic(s);
  if (s.settings.graphics_code == no_graphics_code) {
    message_box_wait(s, app_string::no_graphics, ui_string::press_to_return);
    return;
  }
  {
    // The inner block closes this strip window before the help topic is set back.
    ScopedWindow strip(s);
    strip.open(true, 0, -1, 80, 2, Border::none);
    chart_screens(s, kind);
  }
  set_help_topic(s, topic);
}

void dispatch_menu_choice(System& s, int menu_code) {
  // Undoes the packing of main_loop_pass: 769 is 3 * 256 + 1, so it splits into menu 3, item 1. A
  // code without a row gives a null pointer, and nothing runs.
  if (const MenuAction* row = find_menu_action(menu_code / 256, menu_code % 256)) row->action(s);
}

// The screens get 1 where the quick-view hooks of install_hooks pass 0 for the same key. For F5
// and F7 the last argument, 0 or 1, tells the plain key from the shifted one.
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

  // A non-zero result is a function key; zero means an item was chosen, and its position is read
  // from the menu's current_menu and current_item. So menu_code holds either a key code or menu *
  // 256 + item.
  if (result != 0) {
    s.app.menu_code = result;
    run_main_function_key(s, result);
  } else {
    const MainMenu& m = s.main_menu;
    write_top_line(s, 25, centre_title(menu_item_title(m, m.current_menu, m.current_item)));
    s.app.menu_code = m.current_menu * 256 + m.current_item;
    dispatch_menu_choice(s, s.app.menu_code);
  }
  // Reached after either branch, but not when the action quits: ProgramQuit passes straight
  // through to run_program.
  flush_pending_update(s);
  s.numbers.report_open = false;
}

}  // namespace orx
