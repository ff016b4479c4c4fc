// Price alerts: the alert list (alert.inf, alert.dat), the check that
// lights " Action " and " Price " on the top line (drawn by the screens of
// prices/alert_screens.h).
//
// AlertRecord, 80 bytes:
//    0  8  due date mm/dd/yy (blank: none)      23 11 first limit (double):
//    8  7  symbol                                     fires at or above it
//   15  2  type code                             34 11 second limit (double):
//   19  4  portfolio code (blank: no price             fires at or below it
//          watch)                                45 26 action text
//   71  9  unused (blanks)
// A limit slot of blanks or of 0 is no limit on that side.
// alert.inf: one 8-byte record, bytes 0-1 the count (i16).  alert.dat:
// record i is alert i.  At most 20 alerts.
#pragma once

#include <string_view>

#include "system/system.h"
#include "core/record.h"

namespace orx {

namespace alert_layout {
inline constexpr std::size_t length = 80;
inline constexpr RecordField due_date{0, 8};
inline constexpr RecordField symbol{8, 7};
inline constexpr RecordField type{15, 2};
inline constexpr RecordField portfolio{19, 4};
inline constexpr RecordField first_limit{23, 11};
inline constexpr RecordField second_limit{34, 11};
inline constexpr RecordField action{45, 26};
inline constexpr int info_length = 8;
inline constexpr int capacity = 20;
}  // namespace alert_layout

// A record of blanks.
Bytes new_alert_record();
// The limit in a slot, 0 when blank.
double alert_limit(ByteView alert, RecordField slot);

// Reads alert.inf and alert.dat into memory (missing files: no alerts).  0 or -1.
int load_alerts(System& s);
// Writes the alert at its position, and the count.  0 or -1.
int save_alert(System& s, int position);
int save_alert_count(System& s);
// Appends an alert and writes it with the count.  0 or -1 (list full: -1).
int append_alert(System& s, const Bytes& alert);
// Removes the alert: the later ones move up a place and are rewritten.
int delete_alert(System& s, int position);

// Sets which indicators the alerts light (s.prices.action_lit: an alert
// is due; price_lit: a watched price reached a limit).  Draws nothing.
void evaluate_alerts(System& s);

}  // namespace orx
