// The charts workspace: up to four charts in the nine regions of the
// graphics screen, the keys that place, build and analyse them, the
// graphics settings window, printing the picture.
//
// Keys (help topic 48): 1-9 move the current chart into a region (2-9 only
// where the mode has room to split); Shift+1..9 choose the region of a new
// chart and open the kind menu; S the next chart; D a new period; Z zoom;
// H, V grids; M a moving average; L the trend line; Up, Down, PgUp, PgDn,
// Home, End a kind A chart's groups; T a note; P print; W save the picture
// as a file; Esc back to text.
// ALT-G, at any graphics input, opens the graphics settings window: the
// scale of the value axis and the graphics mode; a new mode starts the
// workspace again in it with its charts.
#pragma once

#include "system/system.h"
#include "ui/keys.h"
#include "ui/texts.h"

namespace orx {

// The workspace of a menu item: 0 opens the kind menu at once, 1 and 2
// build their composition chart.  It ends on Esc (or at once when no chart
// could be built) in text mode.  1 when a chart was built, else 27.
int run_workspace(System& s, int item);

// The redraw after the current chart moved to a region: the plotting area
// cleared, the current chart drawn, then every other chart in drawing order
// unless its region overlaps the region of a chart drawn before it.
void move_current_chart(System& s, int region);
// S: the next existing chart (cyclically) becomes current and is drawn on
// top; nothing happens with fewer than two charts.
void next_current_chart(System& s);
// Every chart again, the back of the drawing order first (a new mode, a
// new scale).
void redraw_workspace(System& s);
// The titles drawn again of the charts that no chart drawn after them
// covers, so that only the current chart's is highlighted.
void refresh_titles(System& s);
// The slot moved to the front of the drawing order.
void bring_to_front(ChartsState& c, int slot);

// The graphics settings window (ALT-G): 0 nothing changed, 1 a new scale
// (every chart to be drawn again), 2 a new mode (the workspace reopens).
int graphics_settings_window(System& s);
// The graphics modes of the adapter.
bool mode_allowed(int adapter, int mode_index);

// P: the picture as PNG (square pixels, the screen's 4:3) to the printer
// port when a chart printer is chosen, one job a picture.  0, or -1 (not
// printed; said why).
int print_picture(System& s);
// W: the picture as PNG (square pixels) in the REPORT directory under the
// next free name CHART001.PNG .. CHART999.PNG; the message says where, or
// why not.  0 or -1.
int save_picture(System& s);

// The not-available window (strings 345-348), until a key.
KeyCode not_available(System& s);

}  // namespace orx
