// The price-history screens: the set-up window, the history list with its
// entry form, the UPDATE METHOD choice, the day-by-day window and the date
// range of a download.  One set of screens serves the historical prices
// and the historical market index (type "OI" only, " INDEX" in the
// headings).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "system/system.h"
#include "prices/history.h"
#include "ui/keys.h"

namespace orx {

// The header for a screen: read_history_header, with a damaged header's
// text shown in a message box.
std::optional<HistoryHeader> history_header_on_screen(System& s);

// The set-up: reads the header and, while no entry is tracked, lets the
// user set the number of days (F2 or F10 write the header).  Returns F10
// to go on (the header in `header`), Esc when the user left or a file
// could not be read.
KeyCode history_setup(System& s, int market_index, HistoryHeader& header);

// The main-menu function: set-up, the option list, the history list.
int price_history(System& s, int from_menu, int market_index);

// The add/change form on line 3 of the current (second) window.  F2 when
// the entry was accepted (e holds it, not yet written), Esc or ALT-X when
// cancelled.  `is_new`: an added entry (its start date pre-filled with the
// last one entered in this run).
KeyCode edit_history_entry(System& s, HistoryEntry& e, int market_index, bool is_new);

// The day-by-day window of one entry: every slot by date, a day's values
// typed with Enter and written with write_day.  Returns Esc or ALT-X.
KeyCode history_day_window(System& s, HistoryEntry& e);

// The " DATE RANGE " window: both dates weekdays, the first not after the
// second.  F10 with the range, Esc when cancelled.
KeyCode history_date_range(System& s, std::string& from, std::string& to);

// AUTOMATIC MODEM UPDATE: the trading date, the date range, the entries
// that need data (206 when none), then the download.
int automatic_history_update(System& s, std::vector<HistoryEntry>& list);

// The download of the range for the entries: the service chooser, then a
// download session with the service chosen (history_download.h); the
// messages of a session that wrote any; the chooser again after a session
// that did not complete, until one completes or the user gives up.  0, or
// -1 when nothing was downloaded.
int download_history(System& s, std::vector<HistoryEntry>& entries, const std::string& from,
                     const std::string& to);

}  // namespace orx
