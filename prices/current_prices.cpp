// The price.cur record as the price screens and the postings see it: the
// field tables of the display groups, the trading dates, reading and
// writing the record, and the price a newer posting leaves in it.
#include "prices/current_prices.h"

#include <array>
#include <chrono>

#include "core/numbers.h"
#include "portfolio/master_io.h"

namespace orx {

namespace {

master::RecordFile price_file(System& s) {
  return master::RecordFile(s, master::portfolio_path(s, "price.cur"),
                            static_cast<int>(price_layout::length));
}

// The initializers run list column, detail row, detail column, width, editor, offset, format.
// These three fields open the table of every group.
constexpr PriceField symbol_field{0, 0, 9, 7, 1, 3, 0};
constexpr PriceField type_field{9, 0, 24, 2, 1, 10, 0};
constexpr PriceField name_field{13, 0, 43, 25, 1, 12, 0};

// Offsets 45, 56 and 67 are the last, second and third value slots, 78 the volume and 37 the date.
// List column -1 keeps the second and third values in the detail window alone.
constexpr std::array<PriceField, 8> group0{
    symbol_field, type_field, name_field,
    PriceField{34, 2, 13, 11, 5, 45, 6}, PriceField{-1, 2, 33, 11, 5, 56, 6},
    PriceField{-1, 2, 52, 11, 5, 67, 6}, PriceField{46, 4, 24, 11, 4, 78, 2},
    PriceField{58, 4, 58, 8, 3, 37, 1}};
// In the rate groups (1, 2 and 5) offset 56 holds a 4-byte float, so it has its own format 12 and
// a list column, 67. Formatting it as in group 0 would read the bytes as a double.
constexpr std::array<PriceField, 7> group1{
    symbol_field, type_field, name_field,
    PriceField{34, 2, 31, 11, 5, 45, 6}, PriceField{67, 2, 54, 7, 5, 56, 12},
    PriceField{46, 4, 16, 11, 4, 78, 2}, PriceField{58, 4, 58, 8, 3, 37, 1}};
constexpr std::array<PriceField, 6> group2{
    symbol_field, type_field, name_field,
    PriceField{34, 2, 31, 11, 5, 45, 6}, PriceField{67, 2, 54, 7, 5, 56, 12},
    PriceField{58, 4, 22, 8, 3, 37, 1}};
constexpr std::array<PriceField, 7> group3{
    symbol_field, type_field, name_field,
    PriceField{34, 2, 19, 11, 5, 45, 6}, PriceField{-1, 2, 40, 11, 5, 56, 6},
    PriceField{-1, 2, 57, 11, 5, 67, 6}, PriceField{58, 4, 22, 8, 3, 37, 1}};
constexpr std::array<PriceField, 8> group4{
    symbol_field, type_field, name_field,
    PriceField{34, 2, 22, 11, 5, 45, 6}, PriceField{-1, 2, 40, 11, 5, 56, 6},
    PriceField{-1, 2, 57, 11, 5, 67, 6}, PriceField{46, 4, 25, 11, 4, 78, 2},
    PriceField{58, 4, 60, 8, 3, 37, 1}};
constexpr std::array<PriceField, 5> group5{
    symbol_field, type_field, name_field,
    PriceField{67, 2, 16, 7, 5, 56, 12}, PriceField{58, 4, 22, 8, 3, 37, 1}};

// A date text as a calendar day (two-digit years: 20yy below the pivot).
std::optional<std::chrono::sys_days> day_of(std::string_view date) {
  const std::optional<DateParts> p = parse_date_text(date);
  if (!p) return std::nullopt;
  const int year = p->year < two_digit_year_pivot ? 2000 + p->year : 1900 + p->year;
  const std::chrono::year_month_day ymd{std::chrono::year{year},
                                        std::chrono::month{static_cast<unsigned>(p->month)},
                                        std::chrono::day{static_cast<unsigned>(p->day)}};
  // Converting 02/30 unchecked would roll it over into March, so a day that is not in the calendar
  // is refused here.
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days{ymd};
}

std::string text_of(std::chrono::sys_days d) {
  const std::chrono::year_month_day ymd{d};
  DateParts p;
  p.year = static_cast<int>(ymd.year()) % 100;
  p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  return date_text(p);
}

// 1 Monday .. 7 Sunday.
int weekday_of(std::chrono::sys_days d) {
  // The ISO encoding puts Sunday at 7 instead of 0, which lets callers test for a weekend with one
  // comparison against 5.
  return static_cast<int>(std::chrono::weekday{d}.iso_encoding());
}

// floor(a / b) for b > 0.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// The spans point at constants that live as long as the program, so callers may keep them. A group
// outside 1 to 5 gets the table of group 0.
std::span<const PriceField> price_fields(int group) {
  switch (group) {
    case 1: return group1;
    case 2: return group2;
    case 3: return group3;
    case 4: return group4;
    case 5: return group5;
    default: return group0;
  }
}

int price_group(ByteView rec) {
  // The byte is taken as signed: 0xFF reaches display_group as -1, not as 255.
  return display_group(static_cast<signed char>(rec[price_layout::type_index.offset]));
}

std::string price_list_row(const System& s, ByteView rec) {
  std::string row(74, ' ');
  for (const PriceField& f : price_fields(price_group(rec))) {
    if (f.list_column < 0) continue;
    std::string text = format_field(s.numbers, rec, static_cast<std::size_t>(f.offset), f.width, f.format);
    // The name field is 25 wide but starts at column 13, and the last price starts at 34. Cut to
    // 20 it ends at column 32 and leaves a gap; a shorter text is padded.
    if (f.offset == static_cast<int>(price_layout::name.offset)) text.resize(20, ' ');
    row.replace(static_cast<std::size_t>(f.list_column), text.size(), text);
  }
  return row;
}

// ------------------------------------------------------ trading dates

std::string add_business_days(std::string_view date, int n) {
  std::optional<std::chrono::sys_days> d = day_of(date);
  if (!d) return std::string(date);
  // Counted from the Friday of a weekend, so a weekend start counts as
  // that Friday.
  int w = weekday_of(*d);
  if (w > 5) {
    *d -= std::chrono::days{w - 5};
    w = 5;
  }
  // Each weekend crossed adds two calendar days. Forward from a Friday (w = 5), n = 1 gives 1 + 2
  // * (5 / 5) = 3, the Monday. Back from a Monday (w = 1), n = -1 gives -1 - 2 * (5 / 5) = -3, the
  // Friday. With n = 0 the result is 0 for each weekday.
  const int calendar = n >= 1 ? n + 2 * floor_div(w + n - 1, 5) : n - 2 * floor_div(5 - w - n, 5);
  return text_of(*d + std::chrono::days{calendar});
}

bool is_business_day(std::string_view date) {
  const std::optional<std::chrono::sys_days> d = day_of(date);
  return d && weekday_of(*d) <= 5;
}

void set_trading_dates(System& s) {
  s.prices.trading_date = add_business_days(s.app.today, 0);
  // Counts back from the trading date just set, so the order matters: on a Sunday the first is
  // Friday and this one Thursday.
  s.prices.previous_trading_date = add_business_days(s.prices.trading_date, -1);
}

// ------------------------------------------------------- record access

double price_value(ByteView rec, RecordField slot) {
  // Eight blanks would not decode as zero, so an empty slot has to be recognised before the double
  // is read.
  return field_is_blank(rec, slot.offset, 8) ? 0.0 : get_f64(rec, slot.offset);
}

std::optional<Bytes> price_of_security(System& s, const SecurityRecord& security) {
  master::RecordFile f = price_file(s);
  const int n = price_record(security);
  const int total = f.record_total();
  if (total < 0 || n < 0) return std::nullopt;
  // A security added since the file last grew has no record on disk yet; it gets a fresh one,
  // which is not written here.
  if (n >= total) return new_price_record(security);
  return f.read(n);
}

std::optional<Bytes> read_price(System& s, int record_number) {
  master::RecordFile f = price_file(s);
  const int total = f.record_total();
  if (total < 0 || record_number < 0) return std::nullopt;
  if (record_number >= total) return blank_record(price_layout::length);
  return f.read(record_number);
}

int write_price(System& s, int record_number, ByteView rec, int length) {
  master::RecordFile f = price_file(s);
  const int total = f.record_total();
  if (total < 0 || record_number < 0) return -1;
  // The record on disk is the base and the caller's bytes are laid over it, so whatever lies past
  // `length` survives the write.
  Bytes whole = blank_record(price_layout::length);
  if (record_number < total) {
    std::optional<Bytes> on_disk = f.read(record_number);
    if (!on_disk) return -1;
    whole = std::move(*on_disk);
  } else {
    // Two blanks would read as record number 8224, so a new record states that it has no
    // fundamental record. The caller's bytes go in afterwards and win if `length` reaches this
    // field.
    put_i16(whole, price_layout::fundamental_record.offset, no_record);
  }
  for (int i = 0; i < length && i < static_cast<int>(rec.size()); ++i)
    whole[static_cast<std::size_t>(i)] = rec[static_cast<std::size_t>(i)];
  if (f.write(whole, record_number) < 0 || f.close() < 0) return -1;
  return 0;
}

int update_price_from_posting(System& s, const SecurityRecord& security, double price,
                              std::string_view date) {
  std::optional<Bytes> read = price_of_security(s, security);
  if (!read) return -1;
  Bytes rec = std::move(*read);
  const bool priced = !field_is_blank(rec, price_layout::date.offset, price_layout::date.width);
  // A posting older than the stored price leaves the record alone; one of the same date goes
  // through and replaces the price. The keys are compared because mm/dd/yy text does not sort by
  // date.
  if (priced &&
      date_key(date) < date_key(get_text(rec, price_layout::date.offset, price_layout::date.width)))
    return 0;
  put_text(rec, price_layout::date.offset, price_layout::date.width, date);
  // The double fills 8 bytes of the slot and the rest becomes blank, so nothing of the former
  // price stays behind it. The other value slots are not touched.
  Bytes slot = blank_record(price_layout::last.width);
  put_f64(slot, 0, price);
  for (std::size_t i = 0; i < slot.size(); ++i) rec[price_layout::last.offset + i] = slot[i];
  master::RecordFile f = price_file(s);
  if (f.write(rec, price_record(security)) < 0 || f.close() < 0) return -1;
  return 1;
}

}  // namespace orx
