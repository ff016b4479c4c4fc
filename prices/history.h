// The price history: HISTORY.LST (the tracked securities) and HISTORY.PRC
// (one 16-byte slot per business day of each), the business-day slot
// arithmetic, and the reads and writes the history screens, the copy from
// current prices, the downloads, the reports and the charts share.
//
// HISTORY.LST (PRICE data directory), 53-byte records.  Record 0 is the
// header, every other byte of it a blank:
//    0  2  entries ever allocated (i16): the entries are records 1 .. this
//   10  3  days kept per security, decimal text, 260 to 520
//   13  1  values per day, the digit '4'
// Records 1 .. n, one per tracked security:
//    0  7  symbol          7  2  type code       9 25  security name
//   34  8  start date: the business day held in slot 0 (mm/dd/yy)
//   42  8  last date: the latest day stored (blanks: none yet)
//   50  1  method digit ('0': filled by the copy from current prices)
//   51  2  reserved
// A deleted entry is a record of 53 'x' (only all 53: a symbol may start
// with a lower-case x).
//
// HISTORY.PRC (PRICE data directory), 16-byte slots: close, high, low and
// volume as single-precision floats.  Entry k owns the block of `days`
// slots from (k - 1) * days; slot i holds the day i business days after
// the entry's start date (Saturdays and Sundays skipped, holidays not).  A
// slot of 16 blanks holds no values.  A new entry's block is written
// blank; a deleted entry keeps its block until the record is reused.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/system.h"
#include "core/record.h"
#include "reports/report_choices.h"

namespace orx {

namespace master {
class RecordFile;
}

namespace history_layout {
inline constexpr int entry_length = 53;
inline constexpr int slot_length = 16;
inline constexpr int min_days = 260;
inline constexpr int max_days = 520;
// the header
inline constexpr RecordField count{0, 2};
inline constexpr RecordField days{10, 3};
inline constexpr RecordField values_per_day{13, 1};
// an entry
inline constexpr RecordField symbol{0, 7};
inline constexpr RecordField type{7, 2};
inline constexpr RecordField name{9, 25};
inline constexpr RecordField start_date{34, 8};
inline constexpr RecordField last_date{42, 8};
inline constexpr RecordField method{50, 1};
// a slot: four floats
inline constexpr std::size_t close_offset = 0;
inline constexpr std::size_t high_offset = 4;
inline constexpr std::size_t low_offset = 8;
inline constexpr std::size_t volume_offset = 12;
}  // namespace history_layout

// What HISTORY.LST's header says.
struct HistoryHeader {
  int count = 0;  // entries ever allocated (deleted ones too)
  int days = history_layout::min_days;
};

// One entry as read from HISTORY.LST.
struct HistoryEntry {
  int record = 0;  // 1 .. count
  int days = history_layout::min_days;  // the file's days per entry
  Bytes rec = blank_record(history_layout::entry_length);
};

// One day of a history.
struct HistoryDay {
  float close = 0;
  float high = 0;
  float low = 0;
  float volume = 0;
};

// -------------------------------------------------------- entry fields
std::string history_symbol(ByteView rec);
std::string history_type(ByteView rec);
std::string history_name(ByteView rec);
std::string history_start_date(ByteView rec);
std::string history_last_date(ByteView rec);
char history_method(ByteView rec);
void set_history_start_date(ByteSpan rec, std::string_view date);
void set_history_last_date(ByteSpan rec, std::string_view date);
void set_history_method(ByteSpan rec, char digit);
// True for a record of 53 'x'.
bool is_deleted_history_entry(ByteView rec);
// A new entry: blanks, method '0'.
Bytes new_history_entry();

// ------------------------------------------------- business-day slots

// Business days from `from` to `to` (negative when `to` is earlier);
// nothing when either is not a valid weekday.
std::optional<int> business_days_between(std::string_view from, std::string_view to);
// The slot of a day in an entry starting at start_date: 0 .. days - 1, or
// nothing when the day lies outside the kept range or is no weekday.
std::optional<int> history_slot(std::string_view start_date, std::string_view date, int days);
// The day of slot i of an entry starting at start_date.
std::string history_slot_date(std::string_view start_date, int slot);

// --------------------------------------------------------------- files

// What reading the header gives: the header, or nothing on a file error
// (the file layer has said so) and on a header whose number of days is
// damaged while entries exist, with `damage` saying what is wrong.
struct HistoryHeaderRead : std::optional<HistoryHeader> {
  std::string damage;  // "" unless the header is damaged
};

// The header (a missing HISTORY.LST: no entries, 260 days).  Shows
// nothing: a screen shows the damage (history_header_on_screen).
HistoryHeaderRead read_history_header(System& s);
// Writes the header.  0 or -1.
int write_history_header(System& s, const HistoryHeader& h);
// Every record 1 .. count, deleted ones included.  Nothing on a file error.
std::optional<std::vector<HistoryEntry>> read_history_entries(System& s,
                                                              const HistoryHeader& h);
// Live entries in the file.  -1 on a file error.
int count_live_history_entries(System& s, const HistoryHeader& h);
// Rewrites the entry's record.  0 or -1.
int write_history_entry(System& s, const HistoryEntry& e);

// Adds an entry as one write unit: the first deleted record is reused,
// else a record is appended and the count grows; the entry's block is
// cleared.  Sets e.record and e.days.  0 or -1 (when the header is
// damaged, what is wrong in *damage if given).
int add_history_entry(System& s, HistoryEntry& e, std::string* damage = nullptr);
// Overwrites the entry with 53 'x'; its block stays.  0 or -1.
int delete_history_entry(System& s, const HistoryEntry& e);
// Rewrites the entry as edited.  When its start date moved, every stored
// day is moved with it, as one write unit with the record: the block is
// read, cleared and each day written at its slot shifted by the distance
// of the two start dates; days that no longer fit are dropped.  The last
// date is cleared when it is not after the new start date.  0 or -1.
int change_history_entry(System& s, const HistoryEntry& before, HistoryEntry& after);

// One slot: 1 with the day's values, 0 for a blank slot (or one past the
// end of the file), -1 on a file error or a slot outside 0 .. days - 1.
int read_day(System& s, const HistoryEntry& e, int slot, HistoryDay& day);
// The same for a walk over many days (a report, a chart): HISTORY.PRC is
// opened and its length read once, at the first day, for the reader's life.
class HistoryDayReader {
 public:
  explicit HistoryDayReader(System& s);
  ~HistoryDayReader();
  HistoryDayReader(const HistoryDayReader&) = delete;
  HistoryDayReader& operator=(const HistoryDayReader&) = delete;
  int read(const HistoryEntry& e, int slot, HistoryDay& day);

 private:
  System& s_;
  std::unique_ptr<master::RecordFile> file_;
  int total_ = -1;  // the file's slots, read with the first day
};
// Writes one slot.  0 or -1 (also for a slot outside the range).
int write_day(System& s, const HistoryEntry& e, int slot, const HistoryDay& day);
// The same from the four 11-character texts of the day window (close,
// high, low, volume); four blank texts blank the slot.  0 or -1.
int write_day(System& s, const HistoryEntry& e, int slot,
              const std::array<std::string, 4>& texts);
// Blanks one slot.  0 or -1.
int clear_day(System& s, const HistoryEntry& e, int slot);

// Stores the day's values at the date's slot and moves the entry's last
// date on when the date is later (rewriting the entry), as one write
// unit.  1 when the date lies outside the kept range (nothing is written),
// 0 when stored, -1 on a file error.
int store_history_day(System& s, HistoryEntry& e, std::string_view date, const HistoryDay& day);

// The history list of the screens: the live entries sorted by symbol and
// type, for the market index only type "OI", only symbols of the security
// master, and (when the option list chose a security or type filter) the
// securities the record filter passes.  No choices: every security.
std::vector<HistoryEntry> history_list(System& s, const std::vector<HistoryEntry>& all,
                                       int market_index, const ReportChoices& chosen = {});

// Copies the current prices into the slots of their price dates for every
// entry of the list whose method digit is '0'.  0 or -1.  (The price
// history screen says before and after that it copies.)
int copy_current_prices(System& s, std::vector<HistoryEntry>& list);

// The entries of the list that need data for the range: those whose kept
// range meets it and whose last date is before its end.
std::vector<HistoryEntry> entries_needing_data(const std::vector<HistoryEntry>& list,
                                               std::string_view from, std::string_view to);

}  // namespace orx
