// Current prices: the per-kind field tables of a price.cur record (layout
// in core/price_record.h), the trading dates and their business-day
// arithmetic, the record access of the price screens, the price a posting
// leaves in the record, and the price screens themselves.
//
// A display group (0..5, from the security's type index) says which values
// a security has and where they are shown: group 0 and 4 a last, high, low
// (and volume), groups 1, 2 and 5 a rate, which is a 4-byte float in the
// first bytes of the second slot, never a double.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "system/system.h"
#include "portfolio/records.h"
#include "reports/report_choices.h"
#include "ui/keys.h"

namespace orx {

// One field of a price record on the screens.
struct PriceField {
  int list_column = -1;  // -1: not in the list
  int detail_row = 0;
  int detail_column = 0;
  int width = 0;
  int editor = 1;  // 1 text, 3 date, 4 integer, 5 number
  int offset = 0;
  int format = 0;
};

// The fields of a group, the symbol, type and name first.
std::span<const PriceField> price_fields(int group);
// The group of a record (by its type index byte; unknown: 0).
int price_group(ByteView rec);
// The row of the price list (the name cut to 20 columns): the list
// columns of the group's fields, 74 cells.
std::string price_list_row(const System& s, ByteView rec);
// A row of the price window's list (current window): the record's row, or
// the column separators for an empty row; highlighted in white on red.
void draw_price_list_row(System& s, int row, const Bytes* rec, bool highlight);
// The detail window's labels and values of a record (current window).
void draw_price_detail(System& s, ByteView rec);

// ------------------------------------------------------ trading dates

// n business days (Saturday and Sunday skipped) from a "mm/dd/yy" date: n >= 1 counts
// forward from the date, n = 0 is the date itself or the Friday before
// it, n < 0 counts back from there.  A date that is not valid comes back
// as it is.
std::string add_business_days(std::string_view date, int n);
// True for a valid date on Monday to Friday.
bool is_business_day(std::string_view date);
// The trading date from today (Friday for a weekend) and the business day
// before it.
void set_trading_dates(System& s);

// ------------------------------------------------------- record access

// Bytes 0-88 of the security's price record (blanks past the file's end,
// with the security's own part); nothing when the file cannot be read.
std::optional<Bytes> read_price(System& s, int record_number);
// Writes the first `length` bytes of rec at the record.  0 or -1.
int write_price(System& s, int record_number, ByteView rec, int length);
// The double in a value slot, 0 when the slot is blank.
double price_value(ByteView rec, RecordField slot);
// The price record of a security as it stands on disk, or a new one.
std::optional<Bytes> price_of_security(System& s, const SecurityRecord& security);

// A posted transaction dated on or after the security's price date (or an
// unpriced security) makes its price and date the current ones.  1 when
// the record was rewritten, 0 when the price stays, -1 on a file error.
int update_price_from_posting(System& s, const SecurityRecord& security, double price,
                              std::string_view date);

// The alert limits given in a posting's account window for the symbol,
// kept as an alert of the current portfolio (a limit below 0.01 is no
// limit).  0 or -1.
int write_price_alert(System& s, std::string_view symbol, double high, double low);

// The alert check after a posting.
void check_price_alerts(System& s);

// ------------------------------------------------------------ screens

// The " CURRENT TRADING DATE " dialog; returns F10 or Esc (ALT-X too).
KeyCode trading_date_dialog(System& s);
// The list of the selected securities (indices into the security list)
// in the current window, with keyboard entry; the selection is made again
// by the same choices after a quick view.
KeyCode price_list(System& s, int from_menu, std::vector<int>& selection,
                   const ReportChoices& chosen = {});
// Keyboard entry for one record in the detail window (current window).
// list_row >= 0: the list row to redraw after a save.
KeyCode edit_price(System& s, int from_menu, int list_row, Bytes& rec, int record_number);
// The securities the price list shows by the choices of SELPRICE.INF: the
// ones the record filter passes when a security or type filter was chosen,
// else (no choices too) all.
std::vector<int> price_selection(const System& s, const ReportChoices& chosen = {});

}  // namespace orx
