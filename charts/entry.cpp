// The start-up steps of the graphics layer and the charts workspace: until
// the chart screens are built, the workspace is the empty graphics screen
// of the configured mode with its top line, left with Esc.
#include "charts/charts.h"
#include "charts/graphics.h"
#include "ui/keys.h"

namespace orx {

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

int chart_screens(System& s, int /*kind*/) {
  install_graphics_driver(s);
  if (s.charts.driver.adapter == 4) return 27;
  enter_graphics(s);
  KeyCode k = 0;
  while ((k = workspace_key(s)) != 27) {
  }
  leave_graphics(s);
  return k;
}

}  // namespace orx
