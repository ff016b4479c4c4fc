// HISTORY.LST and HISTORY.PRC: the entries, their slot blocks, the
// business-day arithmetic and the copy from current prices (layout in
// prices/history.h).
#include "prices/history.h"

#include <algorithm>
#include <cstdio>

#include "core/files.h"
#include "core/numbers.h"
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"
#include "prices/current_prices.h"
#include "reports/option_list.h"
#include "reports/record_filter.h"

namespace orx {

namespace hl = history_layout;

namespace {

std::string list_name(const System& s) { return s.settings.price_dir + "HISTORY.LST"; }
std::string slot_name(const System& s) { return s.settings.price_dir + "HISTORY.PRC"; }

master::RecordFile list_file(System& s) {
  return master::RecordFile(s, list_name(s), hl::entry_length);
}
// With slots above 1 a record is that many slots together, so record number n starts at slot n *
// slots. With slots equal to an entry's days, its whole block is the single record e.record - 1.
master::RecordFile slot_file(System& s, int slots = 1) {
  return master::RecordFile(s, slot_name(s), hl::slot_length * slots);
}

// The first slot of the entry's block.
int block_start(const HistoryEntry& e) { return (e.record - 1) * e.days; }

Bytes slot_bytes(const HistoryDay& d) {
  Bytes b(hl::slot_length, ' ');
  put_f32(b, hl::close_offset, d.close);
  put_f32(b, hl::high_offset, d.high);
  put_f32(b, hl::low_offset, d.low);
  put_f32(b, hl::volume_offset, d.volume);
  return b;
}

// Does not tell a blank slot from a filled one, so callers test for 16 blanks before they decode.
HistoryDay day_of_slot(ByteView b) {
  HistoryDay d;
  d.close = get_f32(b, hl::close_offset);
  d.high = get_f32(b, hl::high_offset);
  d.low = get_f32(b, hl::low_offset);
  d.volume = get_f32(b, hl::volume_offset);
  return d;
}

// Writes blank slots over [from, to), and over any slots between the
// file's end and `from`, so a file cut short never grows with zero bytes.
// One write.  0 or -1.
int blank_slots(System& s, int from, int to) {
  master::RecordFile f = slot_file(s);
  const int total = f.record_total();
  if (total < 0) return -1;
  // Starting no later than the file's end closes the gap. With 100 slots in the file and a request
  // for 260 to 520, from becomes 100 and 420 slots, 6720 bytes, are written.
  from = std::min(from, total);
  if (to <= from) return 0;
  const int bytes = (to - from) * hl::slot_length;
  if (f.write_part(from, RecordField{0, static_cast<std::size_t>(bytes)},
                   blank_record(static_cast<std::size_t>(bytes))) < 0)
    return -1;
  return f.close();
}

// Makes HISTORY.PRC reach the end of the entry's block.  0 or -1.
int reach_block_end(System& s, const HistoryEntry& e) {
  master::RecordFile f = slot_file(s);
  const int total = f.record_total();
  if (total < 0) return -1;
  const int end = block_start(e) + e.days;
  // Existing slots are left alone: blanks go only from the current end of the file up to the end
  // of the block.
  return total >= end ? 0 : blank_slots(s, total, end);
}

// Writes the whole block blank.  0 or -1.
int clear_block(System& s, const HistoryEntry& e) {
  return blank_slots(s, block_start(e), block_start(e) + e.days);
}

// The whole block as bytes (blank where the file ends).  Nothing on a
// file error.
std::optional<Bytes> read_block(System& s, const HistoryEntry& e) {
  master::RecordFile f = slot_file(s);
  const int total = f.record_total();
  if (total < 0) return std::nullopt;
  Bytes out = blank_record(static_cast<std::size_t>(hl::slot_length * e.days));
  // A block that lies wholly in the file is read at once, as one record of e.days slots. A block
  // the file cuts short is read slot by slot below, and the slots past the end keep the blanks
  // already in out.
  if (total >= block_start(e) + e.days) {
    master::RecordFile block = slot_file(s, e.days);
    return block.read(e.record - 1);
  }
  for (int slot = 0; slot < e.days && block_start(e) + slot < total; ++slot) {
    std::optional<Bytes> b = f.read(block_start(e) + slot);
    if (!b) return std::nullopt;
    std::copy(b->begin(), b->end(), out.begin() + slot * hl::slot_length);
  }
  return out;
}

float parse_value(std::string_view text) {
  return static_cast<float>(parse_number(text, static_cast<int>(text.size())));
}

}  // namespace

// -------------------------------------------------------- entry fields

std::string history_symbol(ByteView rec) { return field_text(rec, hl::symbol); }
std::string history_type(ByteView rec) { return field_text(rec, hl::type); }
std::string history_name(ByteView rec) { return field_text(rec, hl::name); }
std::string history_start_date(ByteView rec) { return field_text(rec, hl::start_date); }
std::string history_last_date(ByteView rec) { return field_text(rec, hl::last_date); }
char history_method(ByteView rec) { return field_char(rec, hl::method); }
void set_history_start_date(ByteSpan rec, std::string_view date) {
  set_field_text(rec, hl::start_date, date);
}
void set_history_last_date(ByteSpan rec, std::string_view date) {
  set_field_text(rec, hl::last_date, date);
}
void set_history_method(ByteSpan rec, char digit) { set_field_char(rec, hl::method, digit); }

bool is_deleted_history_entry(ByteView rec) {
  // The size test comes first so that a record shorter than 53 bytes is never scanned past its
  // end.
  return rec.size() >= static_cast<std::size_t>(hl::entry_length) &&
         std::all_of(rec.begin(), rec.begin() + hl::entry_length,
                     [](std::uint8_t c) { return c == 'x'; });
}

Bytes new_history_entry() {
  Bytes rec = blank_record(hl::entry_length);
  // Method '0' makes copy_current_prices fill the new entry unless the digit is changed.
  set_history_method(rec, '0');
  return rec;
}

// ------------------------------------------------- business-day slots

namespace {

// The business day's place in an endless count of business days (weekends
// not counted); nothing for a weekend or an invalid date.
std::optional<long> business_day_index(std::string_view date) {
  const std::optional<DateParts> p = parse_date_text(date);
  if (!p) return std::nullopt;
  const long serial = date_serial(p->year, p->month, p->day);
  const int weekday = day_of_week(p->year, p->month, p->day);
  // Weekdays run from 1 for Monday to 5 for Friday; a serial of 0 is taken as no date.
  if (serial == 0 || weekday < 1 || weekday > 5) return std::nullopt;
  // Weeks counted from a Monday far enough back that every date is after it.
  const long monday = serial - (weekday - 1);
  const long reference = date_serial(70, 1, 5);  // a Monday
  // Both dates are Mondays, so the distance is a multiple of 7. Before the reference the count
  // goes negative: 7 days earlier gives -((7 + 6) / 7) = -1 week, so that week's Monday has index
  // -5 and its Friday -1, directly before the reference Monday's 0.
  const long weeks = (monday - reference) >= 0 ? (monday - reference) / 7
                                               : -((reference - monday + 6) / 7);
  // Five numbers per week leave no gap at a weekend. A Friday in the reference week has index 4
  // and the Monday after it 1 * 5 + 0 = 5, one business day apart.
  return weeks * 5 + (weekday - 1);
}

}  // namespace

std::optional<int> business_days_between(std::string_view from, std::string_view to) {
  const std::optional<long> a = business_day_index(from);
  const std::optional<long> b = business_day_index(to);
  if (!a || !b) return std::nullopt;
  // Both indexes count from the same reference Monday, which drops out of the difference. The same
  // day twice gives 0.
  return static_cast<int>(*b - *a);
}

std::optional<int> history_slot(std::string_view start_date, std::string_view date, int days) {
  const std::optional<int> n = business_days_between(start_date, date);
  // With a Monday start and 260 days kept, the next Monday is slot 5 and slot 259 is the last; a
  // distance of 260 or a day before the start gives nothing.
  if (!n || *n < 0 || *n >= days) return std::nullopt;
  return n;
}

std::string history_slot_date(std::string_view start_date, int slot) {
  // Slot 0 returns the start date as written, while add_business_days with 0 would move a weekend
  // date to the Friday before.
  return slot == 0 ? std::string(start_date) : add_business_days(start_date, slot);
}

// --------------------------------------------------------------- files

HistoryHeaderRead read_history_header(System& s) {
  HistoryHeaderRead out;
  master::RecordFile f = list_file(s);
  const int total = f.record_total();
  if (total < 0) return out;
  HistoryHeader h;
  // A missing or empty file gives the default header with no entries, which differs from the empty
  // result of a file error.
  if (total == 0) {
    out.emplace(h);
    return out;
  }
  std::optional<Bytes> rec = f.read(0);
  if (!rec) return out;
  h.count = std::max<int>(0, field_i16(*rec, hl::count));
  // Records the file does not hold are not entries.
  h.count = std::min(h.count, total - 1);
  const int days = parse_count(field_text(*rec, hl::days), 3);
  // The number of days fixes where each block starts in HISTORY.PRC, so a wrong value would read
  // and write other entries' slots. With no entries nothing depends on it yet, and the default of
  // 260 stands.
  if (days >= hl::min_days && days <= hl::max_days) {
    h.days = days;
  } else if (h.count > 0) {
    out.damage = "HISTORY.LST: the number of days kept is damaged";
    return out;
  }
  out.emplace(h);
  return out;
}

int write_history_header(System& s, const HistoryHeader& h) {
  // The record is built new from blanks, so nothing of the old header is kept beyond what
  // HistoryHeader carries.
  Bytes rec = blank_record(hl::entry_length);
  set_field_i16(rec, hl::count, static_cast<std::int16_t>(h.count));
  char days[8];
  std::snprintf(days, sizeof days, "%3d", h.days);
  set_field_text(rec, hl::days, days);
  set_field_char(rec, hl::values_per_day, '4');
  WriteUnit unit(s);
  if (!unit.began()) return -1;
  master::RecordFile f = list_file(s);
  if (f.write(rec, 0) < 0 || f.close() < 0) return -1;
  return unit.commit();
}

std::optional<std::vector<HistoryEntry>> read_history_entries(System& s,
                                                              const HistoryHeader& h) {
  master::RecordFile f = list_file(s);
  std::vector<HistoryEntry> out;
  for (int r = 1; r <= h.count; ++r) {
    std::optional<Bytes> rec = f.read(r);
    if (!rec) return std::nullopt;
    // Deleted records stay in the result so that element i is record i + 1. Each entry also takes
    // the header's days, which block_start needs to find its slots.
    out.push_back(HistoryEntry{r, h.days, std::move(*rec)});
  }
  return out;
}

int count_live_history_entries(System& s, const HistoryHeader& h) {
  const auto all = read_history_entries(s, h);
  if (!all) return -1;
  return static_cast<int>(std::count_if(all->begin(), all->end(), [](const HistoryEntry& e) {
    return !is_deleted_history_entry(e.rec);
  }));
}

int write_history_entry(System& s, const HistoryEntry& e) {
  // Record 0 is the header, and a new HistoryEntry has record 0 until add_history_entry gives it a
  // place, so such an entry is refused here.
  if (e.record < 1) return -1;
  master::RecordFile f = list_file(s);
  if (f.write(e.rec, e.record) < 0) return -1;
  return f.close();
}

int add_history_entry(System& s, HistoryEntry& e, std::string* damage) {
  HistoryHeaderRead h = read_history_header(s);
  if (!h) {
    if (damage != nullptr) *damage = h.damage;
    return -1;
  }
  const auto all = read_history_entries(s, *h);
  if (!all) return -1;
  WriteUnit unit(s);
  if (!unit.began()) return -1;
  // The record number and the days must be set before the writes below, since both decide where
  // the entry and its block go. The caller's entry is changed even when a later write fails.
  e.days = h->days;
  e.record = 0;
  for (const HistoryEntry& old : *all)
    if (is_deleted_history_entry(old.rec)) {
      e.record = old.record;
      break;
    }
  if (e.record == 0) {
    // With 12 entries and none deleted, the new one is record 13, and with 260 days its block
    // starts at slot 12 * 260 = 3120. Reusing a deleted record leaves the count as it is.
    e.record = h->count + 1;
    h->count = e.record;
  }
  // Clearing the block matters most for a reused record: deletion leaves the old security's days
  // in the slots, and they would otherwise show up as days of the new entry.
  if (write_history_header(s, *h) < 0 || write_history_entry(s, e) < 0 || clear_block(s, e) < 0)
    return -1;
  return unit.commit();
}

int delete_history_entry(System& s, const HistoryEntry& e) {
  // Works on a copy, so the caller's entry keeps its contents.
  HistoryEntry gone = e;
  gone.rec.assign(hl::entry_length, 'x');
  return write_history_entry(s, gone);
}

// Both entries must name the same record and days: the block is moved at before.record, while the
// entry is written at after.record. The last date in after may be changed here to match the days
// that remain.
int change_history_entry(System& s, const HistoryEntry& before, HistoryEntry& after) {
  const std::string old_start = history_start_date(before.rec);
  const std::string new_start = history_start_date(after.rec);
  // Dates are compared by key because mm/dd/yy text does not sort by time: as text, 12/31/98 comes
  // after 01/04/99.
  if (date_key(history_last_date(after.rec)) <= date_key(new_start))
    set_history_last_date(after.rec, "");
  WriteUnit unit(s);
  if (!unit.began()) return -1;
  if (old_start != new_start) {
    // The shift is counted from the new start to the old one. A start moved 5 business days
    // earlier gives 5, so old slot 0 goes to slot 5 and the last 5 slots drop out; a start moved 3
    // days later gives -3 and slots 0 to 2 drop out.
    const std::optional<int> shift = business_days_between(new_start, old_start);
    std::optional<Bytes> block = read_block(s, before);
    if (!block) return -1;
    // The days are placed in a second buffer because old and new positions overlap; moving them
    // within one block could overwrite days not yet moved.
    Bytes moved = blank_record(block->size());
    // There is no shift when either start date is not a valid weekday. The block is then written
    // back blank.
    if (shift) {
      for (int slot = 0; slot < before.days; ++slot) {
        const int to = slot + *shift;
        if (to < 0 || to >= before.days) continue;
        std::copy_n(block->begin() + slot * hl::slot_length, hl::slot_length,
                    moved.begin() + to * hl::slot_length);
      }
    }
    // A stored day that no longer fits may have been the last one.
    std::string latest;
    // Searches from the end for the newest day still stored and dates it by the new start. The
    // entry's last date is only ever lowered to that day, and is cleared when no day is left.
    for (int slot = before.days - 1; slot >= 0; --slot)
      if (!field_is_blank(moved, static_cast<std::size_t>(slot * hl::slot_length),
                          hl::slot_length)) {
        latest = history_slot_date(new_start, slot);
        break;
      }
    if (date_key(history_last_date(after.rec)) > date_key(latest) || latest.empty())
      set_history_last_date(after.rec, latest);
    // The block is written below as one record of before.days slots, so the file is first filled
    // with blanks up to the block's end; earlier blocks that were cut short get blanks too.
    if (reach_block_end(s, before) < 0) return -1;
    master::RecordFile f = slot_file(s, before.days);
    if (f.write(moved, before.record - 1) < 0 || f.close() < 0) return -1;
  }
  if (write_history_entry(s, after) < 0) return -1;
  return unit.commit();
}

int read_day(System& s, const HistoryEntry& e, int slot, HistoryDay& day) {
  // Opens the file anew for each call, so loops over many days are better served by one
  // HistoryDayReader.
  HistoryDayReader days(s);
  return days.read(e, slot, day);
}

HistoryDayReader::HistoryDayReader(System& s) : s_(s) {}
// Defined here because the header only declares RecordFile, and destroying the unique_ptr needs
// the complete type.
HistoryDayReader::~HistoryDayReader() = default;

int HistoryDayReader::read(const HistoryEntry& e, int slot, HistoryDay& day) {
  if (slot < 0 || slot >= e.days || e.record < 1) return -1;
  // The length is read once, so slots added to the file after the first read count as past the end
  // for this reader. A failed length read is kept as well, and each later read gives -1.
  if (!file_) {
    file_ = std::make_unique<master::RecordFile>(s_, slot_name(s_), hl::slot_length);
    total_ = file_->record_total();
  }
  if (total_ < 0) return -1;
  const int at = block_start(e) + slot;
  if (at >= total_) return 0;
  std::optional<Bytes> b = file_->read(at);
  if (!b) return -1;
  // Tested before decoding, since blanks read as floats would pass for stored values. The caller's
  // day is set only when 1 is returned.
  if (field_is_blank(*b, 0, hl::slot_length)) return 0;
  day = day_of_slot(*b);
  return 1;
}

namespace {

int write_slot(System& s, const HistoryEntry& e, int slot, const Bytes& bytes) {
  // Without the range check a write would land in a neighbour's block: with 260 days, slot 260 of
  // record 1 is slot 0 of record 2.
  if (slot < 0 || slot >= e.days || e.record < 1) return -1;
  if (reach_block_end(s, e) < 0) return -1;
  master::RecordFile f = slot_file(s);
  if (f.write(bytes, block_start(e) + slot) < 0) return -1;
  return f.close();
}

}  // namespace

int write_day(System& s, const HistoryEntry& e, int slot, const HistoryDay& day) {
  return write_slot(s, e, slot, slot_bytes(day));
}

int write_day(System& s, const HistoryEntry& e, int slot,
              const std::array<std::string, 4>& texts) {
  // A slot is either blank as a whole or holds four floats, so a single filled text is enough to
  // have all four values written.
  if (std::all_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find_first_not_of(' ') == std::string::npos;
      }))
    return clear_day(s, e, slot);
  HistoryDay d;
  d.close = parse_value(texts[0]);
  d.high = parse_value(texts[1]);
  d.low = parse_value(texts[2]);
  d.volume = parse_value(texts[3]);
  return write_day(s, e, slot, d);
}

int clear_day(System& s, const HistoryEntry& e, int slot) {
  return write_slot(s, e, slot, blank_record(hl::slot_length));
}

int store_history_day(System& s, HistoryEntry& e, std::string_view date, const HistoryDay& day) {
  const std::optional<int> slot = history_slot(history_start_date(e.rec), date, e.days);
  // Checked before the write unit begins, so a date outside the kept range changes neither file.
  if (!slot) return 1;
  WriteUnit unit(s);
  if (!unit.began()) return -1;
  if (write_day(s, e, *slot, day) < 0) return -1;
  // Storing or correcting an older day leaves the last date alone. The date is set in the caller's
  // entry too, so its copy follows the file.
  if (date_key(date) > date_key(history_last_date(e.rec))) {
    set_history_last_date(e.rec, date);
    if (write_history_entry(s, e) < 0) return -1;
  }
  return unit.commit() < 0 ? -1 : 0;
}

// ------------------------------------------------------------ the list

std::vector<HistoryEntry> history_list(System& s, const std::vector<HistoryEntry>& all,
                                       int market_index, const ReportChoices& chosen) {
  const bool filtered = chosen.filters_securities();
  std::vector<HistoryEntry> out;
  for (const HistoryEntry& e : all) {
    if (is_deleted_history_entry(e.rec)) continue;
    if (market_index && history_type(e.rec) != "OI") continue;
    const int i = find_security(s, history_symbol(e.rec));
    // A symbol that is no longer in the security master hides the entry from the list, but its
    // record and days stay in the files.
    if (i < 0) continue;
    if (filtered &&
        !security_passes(s, s.portfolio.master.securities[static_cast<std::size_t>(i)]))
      continue;
    out.push_back(e);
  }
  // The stable sort keeps entries with equal symbol and type in the order they had in all.
  std::stable_sort(out.begin(), out.end(), [](const HistoryEntry& a, const HistoryEntry& b) {
    const std::string ka = history_symbol(a.rec) + history_type(a.rec);
    const std::string kb = history_symbol(b.rec) + history_type(b.rec);
    return ka < kb;
  });
  return out;
}

// --------------------------------------------------- copy from current

namespace {

// The day a price record holds, its second value read by the group: a
// rate group keeps a 4-byte float there.
HistoryDay day_of_price(ByteView rec) {
  HistoryDay d;
  d.close = static_cast<float>(price_value(rec, price_layout::last));
  const int group = price_group(rec);
  // In these groups the rate fills only the first 4 bytes of the slot. Reading 8 bytes as a double
  // would give a meaningless number, so the float is read alone and goes into high; a blank rate
  // becomes 0.
  if (group == 1 || group == 2 || group == 5) {
    d.high = field_is_blank(rec, price_layout::second.offset, 4)
                 ? 0.0f
                 : get_f32(rec, price_layout::second.offset);
  } else {
    d.high = static_cast<float>(price_value(rec, price_layout::second));
  }
  d.low = static_cast<float>(price_value(rec, price_layout::third));
  d.volume = static_cast<float>(price_value(rec, price_layout::volume));
  return d;
}

}  // namespace

int copy_current_prices(System& s, std::vector<HistoryEntry>& list) {
  // Every entry's price record first, then the copy.
  std::vector<std::optional<Bytes>> prices;
  for (const HistoryEntry& e : list) {
    const int i = find_security(s, history_symbol(e.rec));
    if (i < 0) {
      // The empty place keeps prices[k] in step with list[k] for a symbol that is not in the
      // security master.
      prices.emplace_back();
      continue;
    }
    const SecurityRecord& sec = s.portfolio.master.securities[static_cast<std::size_t>(i)];
    std::optional<Bytes> rec = read_price(s, price_record(sec));
    // Every price is read before the first history write, so a price file error leaves the history
    // untouched.
    if (!rec) return -1;
    prices.push_back(std::move(rec));
  }
  for (std::size_t k = 0; k < list.size(); ++k) {
    HistoryEntry& e = list[k];
    if (history_method(e.rec) != '0' || !prices[k]) continue;
    const std::string date = field_text(*prices[k], price_layout::date);
    // Without a valid price date there is no slot to store the values in.
    if (!is_valid_date_text(date)) continue;
    // Only a file error stops the copy; a result of 1, a price date outside the kept range, passes
    // on to the next entry. Each entry is stored as its own write unit, so the ones before a
    // failure stay stored.
    if (store_history_day(s, e, date, day_of_price(*prices[k])) < 0) return -1;
  }
  return 0;
}

std::vector<HistoryEntry> entries_needing_data(const std::vector<HistoryEntry>& list,
                                               std::string_view from, std::string_view to) {
  std::vector<HistoryEntry> out;
  for (const HistoryEntry& e : list) {
    const std::string start = history_start_date(e.rec);
    // Slots count from 0, so with 260 days the last kept day is slot 259.
    const std::string end = history_slot_date(start, e.days - 1);
    const std::string last = history_last_date(e.rec);
    if (date_key(end) < date_key(from) || date_key(start) > date_key(to)) continue;
    // An entry with no last date has no days yet and is always behind. For a range ending on a
    // Friday, a last date of Thursday keeps the entry in the result and a last date of that Friday
    // leaves it out.
    if (!field_is_blank(e.rec, hl::last_date.offset, hl::last_date.width) &&
        date_key(last) >= date_key(to))
      continue;
    out.push_back(e);
  }
  return out;
}

}  // namespace orx
