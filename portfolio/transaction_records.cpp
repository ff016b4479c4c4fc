// Accessors and arithmetic of the transaction files' records (layouts in
// portfolio/transaction_records.h).
#include "portfolio/transaction_records.h"

namespace orx {

// The buffer starts as zeros rather than the blanks of the data records, so the four reserved
// bytes are zero as well.
TransactionHeader::TransactionHeader() : bytes(transaction_header_layout::length, 0) {
  set_record_count(*this, 0);
  // The free head needs an explicit -1: the zero fill would name record 0, which is a real record
  // number because a count of 0 makes 0 the first number handed out.
  set_free_head(*this, no_record);
}

// Only the first character counts, so the blank-padded two-character field can be passed as
// stored. For type B, a quantity of 10000 at 98.5 is worth 10000 * 0.01 * 98.5 = 9850; for type O,
// 2 contracts at 3.5 are worth 2 * 100 * 3.5 = 700.
double price_multiplier(std::string_view type) {
  // This test must come first, since type[0] of an empty view is undefined. A type of blanks
  // passes it and ends at the final 1.0.
  if (type.empty()) return 1.0;
  if (type[0] == 'B') return 0.01;
  if (code_in(hundred_types, type[0])) return 100.0;
  return 1.0;
}

// Posted amounts carry no direction, so balance_after goes through here: code B with 500 gives
// -500, code S with 500 gives +500. A blank code is in no set and counts as a receipt.
double signed_cash_amount(char code, double amount) {
  return code_in(payment_codes, code) ? -amount : amount;
}

// The amount is derived afresh in every mode, which leaves price and amount agreeing with each
// other. A type with multiplier 1, code B, quantity 100, price 20 and commission 10 gives 100 * 20
// + 10 = 2010; going back from 2010, the price is (2010 - 10) / 100 = 20. With code S the same
// figures give 1990, and (1990 + 10) / 100 is 20 again. The type and the deciding code must be set
// before the call.
void recompute_amounts(TransactionRecord& r, AmountMode mode) {
  namespace L = transaction_layout;
  // The mode selects the four slots once, so the arithmetic below serves both groups and the other
  // group is left untouched.
  const bool group_a = mode == AmountMode::lot_cost || mode == AmountMode::price_from_a;
  const RecordField qf = group_a ? L::quantity_a : L::quantity_b;
  const RecordField pf = group_a ? L::price_a : L::price_b;
  const RecordField cf = group_a ? L::commission_a : L::commission_b;
  const RecordField af = group_a ? L::amount_a : L::amount_b;
  const double q = field_f64(r.bytes, qf);
  double p = field_f64(r.bytes, pf);
  const double c = field_f64(r.bytes, cf);
  double a = field_f64(r.bytes, af);
  const double m = price_multiplier(type_code(r));
  const char own_code = code(r);
  if (mode == AmountMode::price_from_b || mode == AmountMode::price_from_a) {
    // With no units the price cannot be derived and is kept. The amount is still replaced below by
    // the commission alone: quantity 0, amount 50 and commission 2 under code R end with amount 2.
    const double units = q * m;
    // This inverts the commission step below, so it must use the same cost-side test. Selling 2
    // contracts of type O for 690 after a commission of 10 gives (690 + 10) / 200 = 3.5.
    if (units != 0.0) p = code_in(cost_side_codes, own_code) ? (a - c) / units : (a + c) / units;
  }
  a = q * m * p;
  // In a closing record the own code is that of the closing, for example S, while group A
  // describes the lot it closed. Taking the lot code here adds the commission to the cost of a B
  // lot instead of subtracting it. The field text keeps its padding, so [0] exists even for a
  // blank lot code, which then falls to the subtracting side.
  const char decider = mode == AmountMode::lot_cost ? lot_code(r)[0] : own_code;
  a = code_in(cost_side_codes, decider) ? a + c : a - c;
  // The quantity is unchanged, but writing it turns a slot of blanks into a stored 0.0. The
  // commission slot is not written at all.
  set_field_f64(r.bytes, qf, q);
  set_field_f64(r.bytes, pf, p);
  set_field_f64(r.bytes, af, a);
}

// TransactionRecord
namespace T = transaction_layout;
// Text comes back at full field width, so "ABC" reads as "ABC" and four blanks; compare it with
// padded text or trim it first.
std::string symbol(const TransactionRecord& r) { return field_text(r.bytes, T::symbol); }
void set_symbol(TransactionRecord& r, std::string_view v) { set_field_text(r.bytes, T::symbol, v); }
std::string type_code(const TransactionRecord& r) { return field_text(r.bytes, T::type); }
void set_type_code(TransactionRecord& r, std::string_view v) { set_field_text(r.bytes, T::type, v); }
char code(const TransactionRecord& r) { return field_char(r.bytes, T::code); }
void set_code(TransactionRecord& r, char v) { set_field_char(r.bytes, T::code, v); }
char qualifier(const TransactionRecord& r) { return field_char(r.bytes, T::qualifier); }
void set_qualifier(TransactionRecord& r, char v) { set_field_char(r.bytes, T::qualifier, v); }
// This is a separate copy: set_code and set_qualifier do not change it. lot_from_entry_map fills
// both of its characters from bytes 9 and 10.
std::string lot_code(const TransactionRecord& r) { return field_text(r.bytes, T::lot_code); }
void set_lot_code(TransactionRecord& r, std::string_view v) { set_field_text(r.bytes, T::lot_code, v); }
std::string date_a(const TransactionRecord& r) { return field_text(r.bytes, T::date_a); }
void set_date_a(TransactionRecord& r, std::string_view v) { set_field_text(r.bytes, T::date_a, v); }
double quantity_a(const TransactionRecord& r) { return field_f64(r.bytes, T::quantity_a); }
void set_quantity_a(TransactionRecord& r, double v) { set_field_f64(r.bytes, T::quantity_a, v); }
double price_a(const TransactionRecord& r) { return field_f64(r.bytes, T::price_a); }
void set_price_a(TransactionRecord& r, double v) { set_field_f64(r.bytes, T::price_a, v); }
double commission_a(const TransactionRecord& r) { return field_f64(r.bytes, T::commission_a); }
void set_commission_a(TransactionRecord& r, double v) { set_field_f64(r.bytes, T::commission_a, v); }
double amount_a(const TransactionRecord& r) { return field_f64(r.bytes, T::amount_a); }
void set_amount_a(TransactionRecord& r, double v) { set_field_f64(r.bytes, T::amount_a, v); }
double gain(const TransactionRecord& r) { return field_f64(r.bytes, T::gain); }
void set_gain(TransactionRecord& r, double v) { set_field_f64(r.bytes, T::gain, v); }
double quantity_b(const TransactionRecord& r) { return field_f64(r.bytes, T::quantity_b); }
void set_quantity_b(TransactionRecord& r, double v) { set_field_f64(r.bytes, T::quantity_b, v); }
std::string date_b(const TransactionRecord& r) { return field_text(r.bytes, T::date_b); }
void set_date_b(TransactionRecord& r, std::string_view v) { set_field_text(r.bytes, T::date_b, v); }
double price_b(const TransactionRecord& r) { return field_f64(r.bytes, T::price_b); }
void set_price_b(TransactionRecord& r, double v) { set_field_f64(r.bytes, T::price_b, v); }
double commission_b(const TransactionRecord& r) { return field_f64(r.bytes, T::commission_b); }
void set_commission_b(TransactionRecord& r, double v) { set_field_f64(r.bytes, T::commission_b, v); }
double amount_b(const TransactionRecord& r) { return field_f64(r.bytes, T::amount_b); }
void set_amount_b(TransactionRecord& r, double v) { set_field_f64(r.bytes, T::amount_b, v); }
std::string account_code(const TransactionRecord& r) { return field_text(r.bytes, T::account_code); }
void set_account_code(TransactionRecord& r, std::string_view v) { set_field_text(r.bytes, T::account_code, v); }
std::string broker_code(const TransactionRecord& r) { return field_text(r.bytes, T::broker_code); }
void set_broker_code(TransactionRecord& r, std::string_view v) { set_field_text(r.bytes, T::broker_code, v); }
// lot_from_entry_map copies quantity B both here and to quantity A; later calls of set_quantity_a
// leave this value as it was.
double opening_quantity(const TransactionRecord& r) { return field_f64(r.bytes, T::opening_quantity); }
void set_opening_quantity(TransactionRecord& r, double v) { set_field_f64(r.bytes, T::opening_quantity, v); }
// Any byte other than '*' means not selected, so a new blank record starts unselected.
bool selected(const TransactionRecord& r) { return field_char(r.bytes, T::selection) == '*'; }
void set_selected(TransactionRecord& r, bool v) { set_field_char(r.bytes, T::selection, v ? '*' : ' '); }
std::int16_t prev_lot(const TransactionRecord& r) { return field_i16(r.bytes, T::prev_lot); }
void set_prev_lot(TransactionRecord& r, std::int16_t v) { set_field_i16(r.bytes, T::prev_lot, v); }
// The slot serves two chains: the next lot of a holding while the record is in use, the next free
// record once it is freed. Read it before the record changes chains, or the rest of the walk is
// lost.
std::int16_t next_lot(const TransactionRecord& r) { return field_i16(r.bytes, T::next_lot); }
void set_next_lot(TransactionRecord& r, std::int16_t v) { set_field_i16(r.bytes, T::next_lot, v); }
// Walking back along the closings ends at the lot, not at -1, so the last number reached must not
// be treated as a closing record.
std::int16_t prev_closing(const TransactionRecord& r) { return field_i16(r.bytes, T::prev_closing); }
void set_prev_closing(TransactionRecord& r, std::int16_t v) { set_field_i16(r.bytes, T::prev_closing, v); }
// The same slot as next_closing, under the name that fits a lot. A walk starts with first_closing
// of the lot and goes on with next_closing of each closing record; setting either name overwrites
// the other.
std::int16_t first_closing(const TransactionRecord& r) { return field_i16(r.bytes, T::next_closing); }
void set_first_closing(TransactionRecord& r, std::int16_t v) { set_field_i16(r.bytes, T::next_closing, v); }
std::int16_t next_closing(const TransactionRecord& r) { return field_i16(r.bytes, T::next_closing); }
void set_next_closing(TransactionRecord& r, std::int16_t v) { set_field_i16(r.bytes, T::next_closing, v); }
// Only meaningful in a lot, where it names the tail of the closing chain; it has to be kept in
// step when that chain changes at its end.
std::int16_t last_closing(const TransactionRecord& r) { return field_i16(r.bytes, T::last_closing); }
void set_last_closing(TransactionRecord& r, std::int16_t v) { set_field_i16(r.bytes, T::last_closing, v); }
std::int16_t record_number(const TransactionRecord& r) { return field_i16(r.bytes, T::record_number); }
void set_record_number(TransactionRecord& r, std::int16_t v) { set_field_i16(r.bytes, T::record_number, v); }

TransactionRecord new_transaction_record() {
  TransactionRecord r;
  for (RecordField f : T::numbers) set_field_f64(r.bytes, f, 0.0);
  // Links cannot stay blank: two blank bytes read as the integer 0x2020, or 8224, which would pass
  // for a record number.
  for (RecordField f : {T::prev_lot, T::next_lot, T::prev_closing, T::next_closing, T::last_closing,
                        T::record_number})
    set_field_i16(r.bytes, f, no_record);
  return r;
}

// Only group B is filled in. Quantity, commission and amount stay 0, and group A and the lot code
// stay empty until lot_from_entry_map is applied.
TransactionRecord new_pending_transaction(std::string_view symbol, std::string_view type,
                                          std::string_view date, double price, int record) {
  TransactionRecord r = new_transaction_record();
  set_code(r, 'B');
  set_symbol(r, symbol);
  set_type_code(r, type);
  set_date_b(r, date);
  set_price_b(r, price);
  // The slot holds 16 bits, so the caller must pass a number from -1 to 32767; the cast does not
  // check it.
  set_record_number(r, static_cast<std::int16_t>(record));
  return r;
}

// TransactionHeader
namespace H = transaction_header_layout;
std::int16_t record_count(const TransactionHeader& h) { return field_i16(h.bytes, H::record_count); }
void set_record_count(TransactionHeader& h, std::int16_t v) { set_field_i16(h.bytes, H::record_count, v); }
std::int16_t free_head(const TransactionHeader& h) { return field_i16(h.bytes, H::free_head); }
void set_free_head(TransactionHeader& h, std::int16_t v) { set_field_i16(h.bytes, H::free_head, v); }

// CashRecord
namespace C = cash_layout;
std::string account_code(const CashRecord& r) { return field_text(r.bytes, C::account_code); }
void set_account_code(CashRecord& r, std::string_view v) { set_field_text(r.bytes, C::account_code, v); }
std::string portfolio_code(const CashRecord& r) { return field_text(r.bytes, C::portfolio_code); }
void set_portfolio_code(CashRecord& r, std::string_view v) { set_field_text(r.bytes, C::portfolio_code, v); }
// The names shared with TransactionRecord are overloads chosen by the record type, and their
// offsets differ: the symbol is at 8 here and at 0 there.
std::string symbol(const CashRecord& r) { return field_text(r.bytes, C::symbol); }
void set_symbol(CashRecord& r, std::string_view v) { set_field_text(r.bytes, C::symbol, v); }
std::string type_code(const CashRecord& r) { return field_text(r.bytes, C::type); }
void set_type_code(CashRecord& r, std::string_view v) { set_field_text(r.bytes, C::type, v); }
std::string broker_code(const CashRecord& r) { return field_text(r.bytes, C::broker_code); }
void set_broker_code(CashRecord& r, std::string_view v) { set_field_text(r.bytes, C::broker_code, v); }
char code(const CashRecord& r) { return field_char(r.bytes, C::code); }
void set_code(CashRecord& r, char v) { set_field_char(r.bytes, C::code, v); }
char qualifier(const CashRecord& r) { return field_char(r.bytes, C::qualifier); }
void set_qualifier(CashRecord& r, char v) { set_field_char(r.bytes, C::qualifier, v); }
std::string date(const CashRecord& r) { return field_text(r.bytes, C::date); }
void set_date(CashRecord& r, std::string_view v) { set_field_text(r.bytes, C::date, v); }
std::string description(const CashRecord& r) { return field_text(r.bytes, C::description); }
void set_description(CashRecord& r, std::string_view v) { set_field_text(r.bytes, C::description, v); }
// Stored without regard to direction; use signed_cash_amount before adding it to anything.
double amount(const CashRecord& r) { return field_f64(r.bytes, C::amount); }
void set_amount(CashRecord& r, double v) { set_field_f64(r.bytes, C::amount, v); }
// A running figure that depends on the record before it, so inserting, removing or changing a
// record makes the balances after it stale. After 1000, a B record of 2010 leaves -1010.
double balance(const CashRecord& r) { return field_f64(r.bytes, C::balance); }
void set_balance(CashRecord& r, double v) { set_field_f64(r.bytes, C::balance, v); }
double quantity(const CashRecord& r) { return field_f64(r.bytes, C::quantity); }
void set_quantity(CashRecord& r, double v) { set_field_f64(r.bytes, C::quantity, v); }
double price(const CashRecord& r) { return field_f64(r.bytes, C::price); }
void set_price(CashRecord& r, double v) { set_field_f64(r.bytes, C::price, v); }
// cash_from_transaction_map fills this from amount A, the lot side, and not from the amount of the
// cash movement.
double cost(const CashRecord& r) { return field_f64(r.bytes, C::cost); }
void set_cost(CashRecord& r, double v) { set_field_f64(r.bytes, C::cost, v); }
double gain(const CashRecord& r) { return field_f64(r.bytes, C::gain); }
void set_gain(CashRecord& r, double v) { set_field_f64(r.bytes, C::gain, v); }
// This date, the price paid and the commission paid come from group A, whereas the record's own
// date, quantity and price come from group B.
std::string acquisition_date(const CashRecord& r) { return field_text(r.bytes, C::acquisition_date); }
void set_acquisition_date(CashRecord& r, std::string_view v) { set_field_text(r.bytes, C::acquisition_date, v); }
double price_paid(const CashRecord& r) { return field_f64(r.bytes, C::price_paid); }
void set_price_paid(CashRecord& r, double v) { set_field_f64(r.bytes, C::price_paid, v); }
double commission_paid(const CashRecord& r) { return field_f64(r.bytes, C::commission_paid); }
void set_commission_paid(CashRecord& r, double v) { set_field_f64(r.bytes, C::commission_paid, v); }
std::int16_t prev(const CashRecord& r) { return field_i16(r.bytes, C::prev); }
void set_prev(CashRecord& r, std::int16_t v) { set_field_i16(r.bytes, C::prev, v); }
// For a deleted record this is the link of the free chain, so take the account's next record
// before freeing this one.
std::int16_t next(const CashRecord& r) { return field_i16(r.bytes, C::next); }
void set_next(CashRecord& r, std::int16_t v) { set_field_i16(r.bytes, C::next, v); }
std::int16_t record_number(const CashRecord& r) { return field_i16(r.bytes, C::record_number); }
void set_record_number(CashRecord& r, std::int16_t v) { set_field_i16(r.bytes, C::record_number, v); }

// The links get -1 for the same reason as in new_transaction_record. With its blank code and
// amount 0 the new record leaves a balance unchanged until it is filled in.
CashRecord new_cash_record() {
  CashRecord r;
  for (RecordField f : C::numbers) set_field_f64(r.bytes, f, 0.0);
  for (RecordField f : {C::prev, C::next, C::record_number}) set_field_i16(r.bytes, f, no_record);
  return r;
}

}  // namespace orx
