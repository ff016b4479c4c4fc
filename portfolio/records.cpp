// Accessors of the master files' records (layouts in portfolio/records.h).
#include "portfolio/records.h"

#include <algorithm>

namespace orx {
namespace {

// Reads and writes the master records in place: an accessor hands the record's byte buffer and one
// layout entry to a text, i16 or double helper, so no decoded copy exists that could differ from
// the bytes on file. The builders further down start from a blank or zeroed buffer and use the
// same setters to give links, flags and amounts their starting values. A security has to have its
// record number before a holding or price record is built from it, because both store that number.
bool flag_of(const Bytes& b, RecordField f) { return b[f.offset] == 'Y'; }
// Both texts are three characters long, so the whole field is replaced and no letter of the old
// value remains. Only the first byte counts when the flag is read back.
void set_flag_of(Bytes& b, RecordField f, bool v) { set_field_text(b, f, v ? "YES" : "NO "); }

}  // namespace

// The five i16 fields fill the ten bytes completely. The links need -1 and not the zero of the
// fill, because 0 is a real record number: with a count of 0, the first record added is number 0.
SecurityHeader::SecurityHeader() : bytes(security_header_layout::length, 0) {
  set_record_count(*this, 0);
  set_head(*this, no_record);
  set_tail(*this, no_record);
  set_free_head(*this, no_record);
  set_profile_count(*this, 0);
}

// One header serves two files, so there are two counts and two free heads, but only the accounts
// have a list head and tail here. As in the security header, zero would name a real record, so the
// links start at -1.
CashHeader::CashHeader() : bytes(cash_header_layout::length, 0) {
  set_cash_count(*this, 0);
  set_account_count(*this, 0);
  set_cash_free_head(*this, no_record);
  set_account_free_head(*this, no_record);
  set_account_head(*this, no_record);
  set_account_tail(*this, no_record);
}

// PortfolioRecord
std::string code(const PortfolioRecord& r) { return field_text(r.bytes, portfolio_layout::code); }
// The key takes four bytes: "AB" is stored as "AB" and two blanks, and "ABCDE" is cut to "ABCD". A
// code read back must be compared in its padded form.
void set_code(PortfolioRecord& r, std::string_view v) { set_field_text(r.bytes, portfolio_layout::code, v); }
std::string name(const PortfolioRecord& r) { return field_text(r.bytes, portfolio_layout::name); }
void set_name(PortfolioRecord& r, std::string_view v) { set_field_text(r.bytes, portfolio_layout::name, v); }
std::string year_end(const PortfolioRecord& r) { return field_text(r.bytes, portfolio_layout::year_end); }
void set_year_end(PortfolioRecord& r, std::string_view v) { set_field_text(r.bytes, portfolio_layout::year_end, v); }
// The double starts at byte 31, which is not a multiple of 8, so it has to go through the helper;
// a pointer cast to double would be misaligned.
double total_cost(const PortfolioRecord& r) { return field_f64(r.bytes, portfolio_layout::total_cost); }
void set_total_cost(PortfolioRecord& r, double v) { set_field_f64(r.bytes, portfolio_layout::total_cost, v); }
double total_value(const PortfolioRecord& r) { return field_f64(r.bytes, portfolio_layout::total_value); }
void set_total_value(PortfolioRecord& r, double v) { set_field_f64(r.bytes, portfolio_layout::total_value, v); }
double total_gain(const PortfolioRecord& r) { return field_f64(r.bytes, portfolio_layout::total_gain); }
void set_total_gain(PortfolioRecord& r, double v) { set_field_f64(r.bytes, portfolio_layout::total_gain, v); }
bool included(const PortfolioRecord& r) { return flag_of(r.bytes, portfolio_layout::include); }
void set_included(PortfolioRecord& r, bool v) { set_flag_of(r.bytes, portfolio_layout::include, v); }
std::int16_t record_number(const PortfolioRecord& r) { return field_i16(r.bytes, portfolio_layout::record_number); }
void set_record_number(PortfolioRecord& r, std::int16_t v) { set_field_i16(r.bytes, portfolio_layout::record_number, v); }

// SecurityHeader
std::int16_t record_count(const SecurityHeader& r) { return field_i16(r.bytes, security_header_layout::record_count); }
// The count is also the next new record number, and it is held in an i16, so it cannot go past
// 32767.
void set_record_count(SecurityHeader& r, std::int16_t v) { set_field_i16(r.bytes, security_header_layout::record_count, v); }
std::int16_t head(const SecurityHeader& r) { return field_i16(r.bytes, security_header_layout::head); }
void set_head(SecurityHeader& r, std::int16_t v) { set_field_i16(r.bytes, security_header_layout::head, v); }
std::int16_t tail(const SecurityHeader& r) { return field_i16(r.bytes, security_header_layout::tail); }
void set_tail(SecurityHeader& r, std::int16_t v) { set_field_i16(r.bytes, security_header_layout::tail, v); }
std::int16_t free_head(const SecurityHeader& r) { return field_i16(r.bytes, security_header_layout::free_head); }
// Deleted records hang from this head and are chained through their own next field. It is separate
// from head and tail, which belong to the list in symbol order.
void set_free_head(SecurityHeader& r, std::int16_t v) { set_field_i16(r.bytes, security_header_layout::free_head, v); }
std::int16_t profile_count(const SecurityHeader& r) { return field_i16(r.bytes, security_header_layout::profile_count); }
void set_profile_count(SecurityHeader& r, std::int16_t v) { set_field_i16(r.bytes, security_header_layout::profile_count, v); }

// SecurityRecord
std::string symbol(const SecurityRecord& r) { return field_text(r.bytes, security_layout::symbol); }
void set_symbol(SecurityRecord& r, std::string_view v) { set_field_text(r.bytes, security_layout::symbol, v); }
// Returns both stored bytes, blank included, so a one-letter type compares equal to "S " and not
// to "S".
std::string type_code(const SecurityRecord& r) { return field_text(r.bytes, security_layout::type); }
void set_type_code(SecurityRecord& r, std::string_view v) { set_field_text(r.bytes, security_layout::type, v); }
std::string name(const SecurityRecord& r) { return field_text(r.bytes, security_layout::name); }
void set_name(SecurityRecord& r, std::string_view v) { set_field_text(r.bytes, security_layout::name, v); }
bool included(const SecurityRecord& r) { return flag_of(r.bytes, security_layout::include); }
void set_included(SecurityRecord& r, bool v) { set_flag_of(r.bytes, security_layout::include, v); }
std::int16_t price_record(const SecurityRecord& r) { return field_i16(r.bytes, security_layout::price_record); }
// This is a position in the price file, not in symbol.dat, so it must not be mixed up with prev,
// next or the record's own number.
void set_price_record(SecurityRecord& r, std::int16_t v) { set_field_i16(r.bytes, security_layout::price_record, v); }
std::int16_t profile_record(const SecurityRecord& r) { return field_i16(r.bytes, security_layout::profile_record); }
void set_profile_record(SecurityRecord& r, std::int16_t v) { set_field_i16(r.bytes, security_layout::profile_record, v); }
std::int16_t prev(const SecurityRecord& r) { return field_i16(r.bytes, security_layout::prev); }
void set_prev(SecurityRecord& r, std::int16_t v) { set_field_i16(r.bytes, security_layout::prev, v); }
std::int16_t next(const SecurityRecord& r) { return field_i16(r.bytes, security_layout::next); }
// The one field serves the sorted list and the free chain, so a record can be on only one of them
// at a time. Unlinking has to read the old next before the record is put on the free chain.
void set_next(SecurityRecord& r, std::int16_t v) { set_field_i16(r.bytes, security_layout::next, v); }
std::int16_t record_number(const SecurityRecord& r) { return field_i16(r.bytes, security_layout::record_number); }
// The number also selects the security's holding in every portfolio's .sym file, so changing it
// for an existing security would point those portfolios at another holding.
void set_record_number(SecurityRecord& r, std::int16_t v) { set_field_i16(r.bytes, security_layout::record_number, v); }

// HoldingRecord
std::string symbol(const HoldingRecord& r) { return field_text(r.bytes, holding_layout::symbol); }
std::string type_code(const HoldingRecord& r) { return field_text(r.bytes, holding_layout::type); }
std::string name(const HoldingRecord& r) { return field_text(r.bytes, holding_layout::name); }
double quantity(const HoldingRecord& r) { return field_f64(r.bytes, holding_layout::quantity); }
void set_quantity(HoldingRecord& r, double v) { set_field_f64(r.bytes, holding_layout::quantity, v); }
std::string last_lot_date(const HoldingRecord& r) { return field_text(r.bytes, holding_layout::last_lot_date); }
void set_last_lot_date(HoldingRecord& r, std::string_view v) { set_field_text(r.bytes, holding_layout::last_lot_date, v); }
double cost(const HoldingRecord& r) { return field_f64(r.bytes, holding_layout::cost); }
void set_cost(HoldingRecord& r, double v) { set_field_f64(r.bytes, holding_layout::cost, v); }
double market_value(const HoldingRecord& r) { return field_f64(r.bytes, holding_layout::market_value); }
void set_market_value(HoldingRecord& r, double v) { set_field_f64(r.bytes, holding_layout::market_value, v); }
double total_gain(const HoldingRecord& r) { return field_f64(r.bytes, holding_layout::total_gain); }
// Total, realized and unrealized gain are three stored values. Setting one does not recompute the
// others, so the caller has to keep them in step.
void set_total_gain(HoldingRecord& r, double v) { set_field_f64(r.bytes, holding_layout::total_gain, v); }
double realized_gain(const HoldingRecord& r) { return field_f64(r.bytes, holding_layout::realized_gain); }
void set_realized_gain(HoldingRecord& r, double v) { set_field_f64(r.bytes, holding_layout::realized_gain, v); }
double unrealized_gain(const HoldingRecord& r) { return field_f64(r.bytes, holding_layout::unrealized_gain); }
void set_unrealized_gain(HoldingRecord& r, double v) { set_field_f64(r.bytes, holding_layout::unrealized_gain, v); }
double income(const HoldingRecord& r) { return field_f64(r.bytes, holding_layout::income); }
void set_income(HoldingRecord& r, double v) { set_field_f64(r.bytes, holding_layout::income, v); }
std::int16_t first_lot(const HoldingRecord& r) { return field_i16(r.bytes, holding_layout::first_lot); }
// First and last lot are the two ends of one chain. Both are -1 when the holding has no lots, so
// adding the first lot or removing the last one has to change both.
void set_first_lot(HoldingRecord& r, std::int16_t v) { set_field_i16(r.bytes, holding_layout::first_lot, v); }
std::int16_t last_lot(const HoldingRecord& r) { return field_i16(r.bytes, holding_layout::last_lot); }
void set_last_lot(HoldingRecord& r, std::int16_t v) { set_field_i16(r.bytes, holding_layout::last_lot, v); }
std::int16_t security_number(const HoldingRecord& r) { return field_i16(r.bytes, holding_layout::security_number); }
void set_security_number(HoldingRecord& r, std::int16_t v) { set_field_i16(r.bytes, holding_layout::security_number, v); }

// TypeRecord
std::string type_code(const TypeRecord& r) { return field_text(r.bytes, type_layout::code); }
void set_type_code(TypeRecord& r, std::string_view v) { set_field_text(r.bytes, type_layout::code, v); }
std::string description(const TypeRecord& r) { return field_text(r.bytes, type_layout::description); }
void set_description(TypeRecord& r, std::string_view v) { set_field_text(r.bytes, type_layout::description, v); }
bool included(const TypeRecord& r) { return flag_of(r.bytes, type_layout::include); }
void set_included(TypeRecord& r, bool v) { set_flag_of(r.bytes, type_layout::include, v); }
// The three totals start at bytes 28, 40 and 51. The gaps between them differ, so they cannot be
// read as an array of doubles and each has its own accessors.
double total_1(const TypeRecord& r) { return field_f64(r.bytes, type_layout::total_1); }
void set_total_1(TypeRecord& r, double v) { set_field_f64(r.bytes, type_layout::total_1, v); }
double total_2(const TypeRecord& r) { return field_f64(r.bytes, type_layout::total_2); }
void set_total_2(TypeRecord& r, double v) { set_field_f64(r.bytes, type_layout::total_2, v); }
double total_3(const TypeRecord& r) { return field_f64(r.bytes, type_layout::total_3); }
void set_total_3(TypeRecord& r, double v) { set_field_f64(r.bytes, type_layout::total_3, v); }

// AccountRecord
std::string code(const AccountRecord& r) { return field_text(r.bytes, account_layout::code); }
void set_code(AccountRecord& r, std::string_view v) { set_field_text(r.bytes, account_layout::code, v); }
bool included(const AccountRecord& r) { return flag_of(r.bytes, account_layout::include); }
void set_included(AccountRecord& r, bool v) { set_flag_of(r.bytes, account_layout::include, v); }
std::string latest_date(const AccountRecord& r) { return field_text(r.bytes, account_layout::latest_date); }
void set_latest_date(AccountRecord& r, std::string_view v) { set_field_text(r.bytes, account_layout::latest_date, v); }
std::int16_t first_cash(const AccountRecord& r) { return field_i16(r.bytes, account_layout::first_cash); }
// First and last cash are record numbers in cash.tr, while prev and next of the same account are
// record numbers in cash.idx.
void set_first_cash(AccountRecord& r, std::int16_t v) { set_field_i16(r.bytes, account_layout::first_cash, v); }
std::int16_t last_cash(const AccountRecord& r) { return field_i16(r.bytes, account_layout::last_cash); }
void set_last_cash(AccountRecord& r, std::int16_t v) { set_field_i16(r.bytes, account_layout::last_cash, v); }
std::int16_t prev(const AccountRecord& r) { return field_i16(r.bytes, account_layout::prev); }
void set_prev(AccountRecord& r, std::int16_t v) { set_field_i16(r.bytes, account_layout::prev, v); }
std::int16_t next(const AccountRecord& r) { return field_i16(r.bytes, account_layout::next); }
void set_next(AccountRecord& r, std::int16_t v) { set_field_i16(r.bytes, account_layout::next, v); }
std::int16_t record_number(const AccountRecord& r) { return field_i16(r.bytes, account_layout::record_number); }
void set_record_number(AccountRecord& r, std::int16_t v) { set_field_i16(r.bytes, account_layout::record_number, v); }

// CashHeader
std::int16_t cash_count(const CashHeader& r) { return field_i16(r.bytes, cash_header_layout::cash_count); }
void set_cash_count(CashHeader& r, std::int16_t v) { set_field_i16(r.bytes, cash_header_layout::cash_count, v); }
std::int16_t account_count(const CashHeader& r) { return field_i16(r.bytes, cash_header_layout::account_count); }
void set_account_count(CashHeader& r, std::int16_t v) { set_field_i16(r.bytes, cash_header_layout::account_count, v); }
std::int16_t cash_free_head(const CashHeader& r) { return field_i16(r.bytes, cash_header_layout::cash_free_head); }
// This chain runs through freed records of cash.tr; the account free head below runs through those
// of cash.idx. A number taken from one is meaningless in the other file.
void set_cash_free_head(CashHeader& r, std::int16_t v) { set_field_i16(r.bytes, cash_header_layout::cash_free_head, v); }
std::int16_t account_free_head(const CashHeader& r) { return field_i16(r.bytes, cash_header_layout::account_free_head); }
void set_account_free_head(CashHeader& r, std::int16_t v) { set_field_i16(r.bytes, cash_header_layout::account_free_head, v); }
std::int16_t account_head(const CashHeader& r) { return field_i16(r.bytes, cash_header_layout::account_head); }
void set_account_head(CashHeader& r, std::int16_t v) { set_field_i16(r.bytes, cash_header_layout::account_head, v); }
std::int16_t account_tail(const CashHeader& r) { return field_i16(r.bytes, cash_header_layout::account_tail); }
void set_account_tail(CashHeader& r, std::int16_t v) { set_field_i16(r.bytes, cash_header_layout::account_tail, v); }

// The type is a single byte, so it is taken straight from the buffer as a char instead of as a
// one-character string.
char portfolio_type(const PortfolioRecord& r) {
  return static_cast<char>(r.bytes[portfolio_layout::type.offset]);
}
void set_portfolio_type(PortfolioRecord& r, char v) {
  r.bytes[portfolio_layout::type.offset] = static_cast<std::uint8_t>(v);
}

// Only the type, year-end and include flag are given values. The code, name, totals and record
// number are still blank bytes until the caller sets them.
PortfolioRecord new_portfolio_record() {
  PortfolioRecord r;
  set_portfolio_type(r, 'R');
  set_year_end(r, "12/31");
  set_included(r, true);
  return r;
}

// The i16 fields are set one by one because the buffer starts as blanks: two blank bytes read as
// 0x2020, or 8224, which would pass for a real record number. The record's own number stays -1
// until the insert assigns it.
SecurityRecord new_security_record() {
  SecurityRecord r;
  set_type_code(r, "S ");
  set_included(r, true);
  set_price_record(r, no_record);
  set_profile_record(r, no_record);
  set_prev(r, no_record);
  set_next(r, no_record);
  set_record_number(r, no_record);
  return r;
}

void copy_security_fields(HoldingRecord& h, const SecurityRecord& security) {
  // The three fields lie at the same offsets in both records, 0, 7 and 9, and end at byte 33.
  // Quantity starts at 34, so this can be run again on a holding in use, after a change of name
  // for example, without touching its amounts or lots.
  copy_fields(h.bytes, security.bytes, holding_from_security_map);
}

HoldingRecord new_holding_record(const SecurityRecord& security) {
  HoldingRecord h;
  set_first_lot(h, no_record);
  set_last_lot(h, no_record);
  // The amounts need an explicit 0.0 because eight blank bytes are not the bit pattern of a zero
  // double.
  set_quantity(h, 0.0);
  set_cost(h, 0.0);
  set_market_value(h, 0.0);
  set_income(h, 0.0);
  set_total_gain(h, 0.0);
  set_realized_gain(h, 0.0);
  copy_security_fields(h, security);
  // The security must already have its number; one fresh from new_security_record would store -1
  // here.
  set_security_number(h, record_number(security));
  return h;
}

// The code is padded or cut to four bytes by its setter. The latest cash date stays blank,
// matching the -1 of both cash links, and the record's own number waits for the insert.
AccountRecord new_account_record(std::string_view code) {
  AccountRecord r;
  set_code(r, code);
  set_included(r, true);
  set_first_cash(r, no_record);
  set_last_cash(r, no_record);
  set_prev(r, no_record);
  set_next(r, no_record);
  set_record_number(r, no_record);
  return r;
}

// Builds only the bytes of the price record that depend on the security, so they can be replaced
// without touching the rest of it. The part has its own numbering from 0, so base is taken off
// each offset: with a base of 2, byte 3 of the record is byte 1 of the part.
Bytes price_security_part(const SecurityRecord& security) {
  Bytes part = blank_record(price_layout::security_part.width);
  const std::size_t base = price_layout::security_part.offset;
  // The index is narrowed to one signed byte and stored as its bit pattern, so -1 would be held as
  // 255 and come back as -1 when read as signed.
  part[price_layout::type_index.offset - base] =
      static_cast<std::uint8_t>(static_cast<std::int8_t>(security_type_index(type_code(security))));
  // The widths 7, 2 and 25 repeat those of security_layout. Together with the one index byte they
  // make the 35 bytes of the part, so a change of a width there has to be made here too.
  static constexpr std::array<FieldCopy, 3> map{{
      {price_layout::symbol.offset - base, security_layout::symbol.offset, 7},
      {price_layout::type.offset - base, security_layout::type.offset, 2},
      {price_layout::name.offset - base, security_layout::name.offset, 25},
  }};
  copy_fields(part, security.bytes, map);
  return part;
}

Bytes new_price_record(const SecurityRecord& security) {
  Bytes rec = blank_record(price_layout::length);
  // This is the security's own number, not its price record number, and it has to be assigned
  // before the call.
  put_i16(rec, price_layout::record_number.offset, record_number(security));
  const Bytes part = price_security_part(security);
  // The part is exactly as long as its slot in the record, so the copy stays inside it and leaves
  // the record number before it alone.
  std::copy(part.begin(), part.end(), rec.begin() + static_cast<std::ptrdiff_t>(price_layout::security_part.offset));
  // Left blank, this link would read as 8224 instead of no record.
  put_i16(rec, price_layout::fundamental_record.offset, no_record);
  return rec;
}

}  // namespace orx
