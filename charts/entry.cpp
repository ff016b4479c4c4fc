// The start-up steps of the graphics layer and the charts screen: the
// graphics screen of the configured mode with its top line, the set-up of
// a chart, back to text.
#include "charts/charts.h"
#include "charts/chart_data.h"
#include "charts/graphics.h"
#include "charts/workspace.h"
#include "ui/help_topics.h"
#include "ui/keys.h"
#include "ui/texts.h"

namespace orx {
namespace {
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
// it waits.  A hot key has done its work in the key read (its window came
// and went, the picture is back) and is no key of the workspace.  ALT-G opens the graphics settings window: a new scale comes
// back as no key (0), a new mode as Esc, which ends every window on the
// way back to the workspace, which then opens again in the mode.
KeyCode workspace_key(System& s) {
  for (;;) {
    for (;;) {
      poll_resume_request(s);
      if (s.pc.key_waiting() || s.pc.front().input_ended()) break;
      s.pc.idle();
    }
    const KeyCode k = read_key_code(s);
    if (is_hot_key(k)) continue;
    if (k != key::alt_g || s.charts.in_settings || !s.charts.graphics_active) return k;
    const int changed = graphics_settings_window(s);
    if (changed == 2) return key::esc;
    if (changed == 1) return 0;
  }
}

// The charts screen of a menu item: the workspace, which item 0 opens
// with the kind menu and items 1 and 2 with their composition chart.  The
// mode chosen in the graphics settings window stays while the adapter
// has it.  1 when a chart was built, 27 otherwise.
int chart_screens(System& s, int item) {
  install_graphics_driver(s);
  if (s.charts.driver.adapter == 4) return 27;
  if (mode_allowed(s.charts.driver.adapter, s.charts.chosen_mode)) s.charts.mode_index = s.charts.chosen_mode;
  read_composition_settings(s);
  clear_chart_slots(s.charts);
  push_help_topic(s, workspace_help_topic);
  const int built = run_workspace(s, item);
  pop_help_topic(s);
  return built == 1 ? 1 : 27;
}

}  // namespace orx
