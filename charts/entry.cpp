// The start-up steps of the graphics layer and the charts screen: the
// graphics screen of the configured mode with its top line, the set-up of
// a chart, back to text.
#include "charts/charts.h"
#include "charts/chart_data.h"
#include "charts/graphics.h"
#include "ui/help_topics.h"
#include "ui/keys.h"

namespace orx {
namespace {
constexpr int workspace_help_topic = 48;
}  // namespace

void graphics_init_state(System& s) { init_graphics_state(s); }

int graphics_startup(System& s) {
  install_graphics_driver(s);
  // Failures are ignored: a missing printer font only affects printed charts.
  load_font(s, 0, "ibmrom");
  load_font(s, 1, "micprint.fy");
  set_font_options(s, 1, 1, 4, 2, 1);
  return 0;
}

// A key for the workspace, answering the companion's resume request while
// it waits.
KeyCode workspace_key(System& s) {
  for (;;) {
    poll_resume_request(s);
    if (s.pc.key_waiting() || s.pc.front().input_ended()) break;
    s.pc.idle();
  }
  return read_key_code(s);
}

// The charts screen of a menu item: item 0 asks for the kind (again after
// a refused chart, until Esc), items 1 and 2 build their composition chart
// at once.  Until the workspace draws its charts, the screen goes back to
// text once a chart is built.
int chart_screens(System& s, int item) {
  install_graphics_driver(s);
  if (s.charts.driver.adapter == 4) return 27;
  read_composition_settings(s);
  clear_chart_slots(s.charts);
  push_help_topic(s, workspace_help_topic);
  enter_graphics(s);
  int built = 27;
  if (item == 0) {
    for (;;) {
      const int kind = choose_chart_kind(s);
      if (kind < 0) break;
      built = build_chart(s, kind);
      if (built == 1) break;
    }
  } else {
    built = build_quick_chart(s, item);
  }
  leave_graphics(s);
  pop_help_topic(s);
  return built == 1 ? 1 : 27;
}

}  // namespace orx
