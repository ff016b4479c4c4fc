// The price alerts on the screen: the " Action " and " Price " indicators
// of the top line and the ALT-A list with its entry line.  The alert list
// itself and its check are in prices/alerts.h.
#pragma once

#include "core/record.h"
#include "system/system.h"
#include "ui/keys.h"

namespace orx {

// Clears both indicators and lights them again from the alerts.
void check_alerts(System& s);
// Draws the indicators as they stand (after the top line was redrawn).
void draw_alert_indicators(System& s);
// The ALT-A screen; returns the key that ended it.
KeyCode alert_list(System& s);
// The entry line of one alert on row 20; F2 when saved into rec.
KeyCode edit_alert(System& s, Bytes& rec, int position);

}  // namespace orx
