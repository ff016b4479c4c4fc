// The hot keys and quick-view function keys of the key layer, filled with
// the screens of every subsystem.  The key layer cannot reach upward; the
// program gives it these at start.
#include "charts/graphics.h"
#include "app/app.h"
#include "app/option_screens.h"
#include "desk/calculator.h"
#include "desk/desk.h"
#include "portfolio/portfolio.h"
#include "prices/alert_screens.h"
#include "prices/hot_list_screens.h"
#include "prices/prices.h"
#include "research/research.h"

namespace orx {

void install_hooks(System& s) {
  HotKeyHooks& hot = s.keys.hot_keys;
  hot.quit_program = [&s] { quit_program(s); };
  hot.graphics_active = [&s] { return s.charts.graphics_active; };
  hot.suspend_graphics = [&s] { suspend_graphics(s); };
  hot.resume_graphics = [&s] { resume_graphics(s, true); };
  install_option_hooks(s);
  install_desk_hooks(s);
  install_calculator_hook(s);
  // The alert list leaves with F5 to F9 so that their screen runs here.
  hot.price_alerts = [&s] {
    const KeyCode k = alert_list(s);
    if (is_f5_to_f9(k)) run_function_key(s, k, key::esc);
  };
  hot.hot_list_choice = [&s] { choose_hot_list(s); };

  QuickViewHooks& quick = s.keys.quick_view;
  quick.f5 = [&s] { return portfolio_list(s, 0, 0); };
  quick.shift_f5 = [&s] { return portfolio_list(s, 0, 1); };
  quick.f6 = [&s] { return security_profile(s, 0); };
  quick.f7 = [&s] { return security_type_table(s, "  ", -1, 0, 0); };
  quick.shift_f7 = [&s] { return security_type_table(s, "  ", -1, 0, 1); };
  quick.f8 = [&s] { return security_list(s, 0, 0); };
  quick.shift_f8 = [&s] { return holding_list(s, 0); };
  quick.f9 = [&s] { return quick_price_view(s, 0); };
  quick.alt_k = [&s] { return account_key_screen(s, 0); };
}

}  // namespace orx
