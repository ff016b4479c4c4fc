// The records of the transaction files: buy.tr's TransactionRecord and its
// header buy.inf, and cash.tr's CashRecord (its header is the CashHeader of
// cash.inf, in portfolio/records.h).  Also the transaction codes and their
// letter sets, the price multiplier of a security type, and the
// price/amount reconciliation of a TransactionRecord.
//
// Like every record of the master files these are fixed-length byte
// buffers read and written through the accessors below; the layout tables
// are the only place an offset appears.  Numbers are little-endian and
// unaligned; a number slot wider than 8 bytes holds the double in its first
// 8 bytes and blanks after it.  A link of -1 means no record.
//
// A TransactionRecord is an open lot, a closing record (the part of a lot a
// sale, cover, exercise, return of capital or split consumed) or the pending
// transaction of the entry line.  Group A is the lot as it stands (for a
// closing record: the lot side of the closed part), group B the transaction
// as entered (for a closing record: the closing side).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/numbers.h"
#include "core/record.h"

namespace orx {

// ------------------------------------------------------- TransactionRecord
// buy.tr, 180 bytes.
//   off  width  field                off  width  field
//     0    7    symbol               118   12    amount B (double)
//     7    2    security type        130    4    account code
//     9    1    code                 134    4    broker code
//    10    1    code qualifier       138   12    opening quantity (double)
//    11    2    lot code             150    1    selection mark '*'
//    13    8    date A mm/dd/yy      152    2    prev lot (i16)
//    21   12    quantity A (double)  154    2    next lot (i16; free chain)
//    33   11    price A (double)     156    2    previous closing (i16)
//    44    8    commission A         158    2    first closing (in a lot) /
//    56   12    amount A (double)                next closing (in a closing)
//    68   11    gain (double)        164    2    last closing (in a lot)
//    79   12    quantity B (double)  166    2    record number (i16)
//    91    8    date B mm/dd/yy
//    99   11    price B (double)
//   110    8    commission B (double)
//   the rest is reserved (blanks)
// The lot code is a copy of bytes 9-10 in a lot, the code of the lot it
// closed in a closing record.  The first closing record's previous closing
// names the lot itself.
namespace transaction_layout {
inline constexpr std::size_t length = 180;
inline constexpr RecordField symbol{0, 7};
inline constexpr RecordField type{7, 2};
inline constexpr RecordField code{9, 1};
inline constexpr RecordField qualifier{10, 1};
inline constexpr RecordField lot_code{11, 2};
inline constexpr RecordField date_a{13, 8};
inline constexpr RecordField quantity_a{21, 12};
inline constexpr RecordField price_a{33, 11};
inline constexpr RecordField commission_a{44, 8};
inline constexpr RecordField amount_a{56, 12};
inline constexpr RecordField gain{68, 11};
inline constexpr RecordField quantity_b{79, 12};
inline constexpr RecordField date_b{91, 8};
inline constexpr RecordField price_b{99, 11};
inline constexpr RecordField commission_b{110, 8};
inline constexpr RecordField amount_b{118, 12};
inline constexpr RecordField account_code{130, 4};
inline constexpr RecordField broker_code{134, 4};
inline constexpr RecordField opening_quantity{138, 12};
inline constexpr RecordField selection{150, 1};
inline constexpr RecordField prev_lot{152, 2};
inline constexpr RecordField next_lot{154, 2};
inline constexpr RecordField prev_closing{156, 2};
inline constexpr RecordField next_closing{158, 2};  // a lot's first closing
inline constexpr RecordField last_closing{164, 2};
inline constexpr RecordField record_number{166, 2};
// Every number slot, for a new record's zeros.
inline constexpr std::array<RecordField, 10> numbers{
    quantity_a, price_a,      commission_a, amount_a, gain,
    quantity_b, price_b, commission_b, amount_b, opening_quantity};
}  // namespace transaction_layout

struct TransactionRecord {
  Bytes bytes = blank_record(transaction_layout::length);
};

// Group B into group A when a lot is opened or a closing begins: the code
// becomes the lot code, the entered quantity the open and the opening
// quantity, and date, price, commission and amount their A fields.
inline constexpr std::array<FieldCopy, 7> lot_from_entry_map{
    {{11, 9, 2}, {21, 79, 12}, {138, 79, 12}, {13, 91, 8}, {33, 99, 11}, {44, 110, 8},
     {56, 118, 12}}};

// ------------------------------------------------------ TransactionHeader
// buy.inf, one 8-byte record:
//   0 2 record count (the next new record number)
//   2 2 free head (first record of the free chain through next lot)
//   4 4 reserved
namespace transaction_header_layout {
inline constexpr std::size_t length = 8;
inline constexpr RecordField record_count{0, 2};
inline constexpr RecordField free_head{2, 2};
}  // namespace transaction_header_layout

struct TransactionHeader {
  TransactionHeader();  // an empty file: count 0, no free record
  Bytes bytes;
};

// -------------------------------------------------------------- CashRecord
// cash.tr, 160 bytes; an account's records form a doubly linked chain in
// date order from the AccountRecord's first cash record, deleted records a
// free chain through `next` headed in cash.inf.
//   off  width  field                off  width  field
//     0    4    account code          74   12    quantity (double)
//     4    4    portfolio code        86   11    price (double)
//     8    7    symbol (blank: cash)  97   12    cost (double)
//    15    2    security type        109   11    gain (double)
//    19    4    broker code          120    8    acquisition date mm/dd/yy
//    23    1    code                 128   11    price paid (double)
//    24    1    code qualifier       139    8    commission paid (double)
//    25    8    date mm/dd/yy        147    2    prev (i16)
//    33   19    description          149    2    next (i16; free chain)
//    52   11    amount (double)      151    2    record number (i16)
//    63   11    balance (double): the account's balance after this record
//   the rest is reserved (blanks)
// The amount is stored as posted; the code gives its direction
// (payment_codes below pay out, every other code receives).
namespace cash_layout {
inline constexpr std::size_t length = 160;
inline constexpr RecordField account_code{0, 4};
inline constexpr RecordField portfolio_code{4, 4};
inline constexpr RecordField symbol{8, 7};
inline constexpr RecordField type{15, 2};
inline constexpr RecordField broker_code{19, 4};
inline constexpr RecordField code{23, 1};
inline constexpr RecordField qualifier{24, 1};
inline constexpr RecordField date{25, 8};
inline constexpr RecordField description{33, 19};
inline constexpr RecordField amount{52, 11};
inline constexpr RecordField balance{63, 11};
inline constexpr RecordField quantity{74, 12};
inline constexpr RecordField price{86, 11};
inline constexpr RecordField cost{97, 12};
inline constexpr RecordField gain{109, 11};
inline constexpr RecordField acquisition_date{120, 8};
inline constexpr RecordField price_paid{128, 11};
inline constexpr RecordField commission_paid{139, 8};
inline constexpr RecordField prev{147, 2};
inline constexpr RecordField next{149, 2};
inline constexpr RecordField record_number{151, 2};
inline constexpr std::array<RecordField, 8> numbers{amount, balance,    quantity,  price,
                                                    cost,   gain,       price_paid, commission_paid};
}  // namespace cash_layout

struct CashRecord {
  Bytes bytes = blank_record(cash_layout::length);
};

// A transaction's fields in its cash record {cash, transaction, length}:
// symbol, code and qualifier, date B, quantity B, price B, amount A, gain,
// date A, price A, commission A.  (The account and broker codes, the
// amount B and the portfolio code are set by the posting.)
inline constexpr std::array<FieldCopy, 10> cash_from_transaction_map{
    {{8, 0, 7}, {23, 9, 2}, {25, 91, 8}, {74, 79, 12}, {86, 99, 11}, {97, 56, 12}, {109, 68, 11},
     {120, 13, 8}, {128, 33, 11}, {139, 44, 8}}};

// ------------------------------------------------------- transaction codes
// Each set is tested as: the code is one of these letters (code_in).
inline constexpr std::string_view entry_codes = "BECHDSGRT";       // accepted on the entry line
inline constexpr std::string_view cost_side_codes = "BCDGR";       // amount = q*m*p + commission
inline constexpr std::string_view long_lot_codes = "BDGR";         // lot gain = value - cost
inline constexpr std::string_view zero_quantity_codes = "RTE";     // the quantity may be 0
inline constexpr std::string_view selection_codes = "TRCS";        // lots are selected first
inline constexpr std::string_view posted_codes = "BECHGRSDT";      // posted (pending update)
inline constexpr std::string_view recomputed_codes = "BECHGSD";    // amount recomputed before posting
inline constexpr std::string_view receiving_codes = "RECSDG";      // the account window receives
inline constexpr std::string_view paying_codes = "BH";             // the account window pays
inline constexpr std::string_view closing_codes = "SCER";          // lot matching
inline constexpr std::string_view gain_shown_codes = "SCE";        // the realized gain is shown
inline constexpr std::string_view opening_codes = "BHGD";          // a new lot is opened
inline constexpr std::string_view sale_lot_codes = "DGB";          // lots a sale may close
inline constexpr std::string_view hundred_types = "OF";            // price multiplier 100
inline constexpr std::string_view code_and_date_codes = "TE";      // only code and date entered
inline constexpr std::string_view cash_description_codes = "BCDEHGRST";  // a cash description
inline constexpr std::string_view payment_codes = "BCWQ-";         // cash paid out of the account

// Whether code is one of the letters of set (a blank or NUL never is).
constexpr bool code_in(std::string_view set, char code) {
  return code != ' ' && code != '\0' && set.find(code) != std::string_view::npos;
}

// The price multiplier of a security type, by its first character: B 0.01
// (prices per 100 of face value), O or F 100 (a contract is 100 units),
// anything else 1.
double price_multiplier(std::string_view type);

// The signed effect of a cash record on its account's balance: -amount for
// a payment code, +amount otherwise.
double signed_cash_amount(char code, double amount);

// recompute_amounts modes.  A works on group A, B on group B.
enum class AmountMode {
  lot_cost = 0,       // group A: amount from quantity and price (the lot code decides)
  price_from_b = 1,   // group B: price derived from the amount
  amount_from_b = 2,  // group B: amount derived from quantity and price
  price_from_a = 3,   // group A: price derived from the amount
};

// Reconciles quantity q, price p, commission c and amount a of one group,
// m being the price multiplier of the record's type:
//   modes 1 and 3: p = (a - c) / (q*m) for a cost-side code, (a + c) / (q*m)
//                  otherwise; with q*m = 0 the price stays as it was;
//   every mode:    a = q*m*p, then + c for a cost-side code, - c otherwise.
// The deciding code is the lot code in mode 0, the code in the others.  The
// commission is never changed.
void recompute_amounts(TransactionRecord& r, AmountMode mode);
inline void recompute_amounts(TransactionRecord& r, int mode) {
  recompute_amounts(r, static_cast<AmountMode>(mode));
}

// =============================================================== accessors
// Text getters return the field as stored (blank-padded); setters pad or
// cut.  A number slot that holds only blanks reads as 0; a number setter
// writes the double and blanks the rest of its slot.

// TransactionRecord
std::string symbol(const TransactionRecord& r);
void set_symbol(TransactionRecord& r, std::string_view v);
std::string type_code(const TransactionRecord& r);
void set_type_code(TransactionRecord& r, std::string_view v);
char code(const TransactionRecord& r);
void set_code(TransactionRecord& r, char v);
char qualifier(const TransactionRecord& r);
void set_qualifier(TransactionRecord& r, char v);
std::string lot_code(const TransactionRecord& r);
void set_lot_code(TransactionRecord& r, std::string_view v);
std::string date_a(const TransactionRecord& r);
void set_date_a(TransactionRecord& r, std::string_view v);
double quantity_a(const TransactionRecord& r);
void set_quantity_a(TransactionRecord& r, double v);
double price_a(const TransactionRecord& r);
void set_price_a(TransactionRecord& r, double v);
double commission_a(const TransactionRecord& r);
void set_commission_a(TransactionRecord& r, double v);
double amount_a(const TransactionRecord& r);
void set_amount_a(TransactionRecord& r, double v);
double gain(const TransactionRecord& r);
void set_gain(TransactionRecord& r, double v);
double quantity_b(const TransactionRecord& r);
void set_quantity_b(TransactionRecord& r, double v);
std::string date_b(const TransactionRecord& r);
void set_date_b(TransactionRecord& r, std::string_view v);
double price_b(const TransactionRecord& r);
void set_price_b(TransactionRecord& r, double v);
double commission_b(const TransactionRecord& r);
void set_commission_b(TransactionRecord& r, double v);
double amount_b(const TransactionRecord& r);
void set_amount_b(TransactionRecord& r, double v);
std::string account_code(const TransactionRecord& r);
void set_account_code(TransactionRecord& r, std::string_view v);
std::string broker_code(const TransactionRecord& r);
void set_broker_code(TransactionRecord& r, std::string_view v);
double opening_quantity(const TransactionRecord& r);
void set_opening_quantity(TransactionRecord& r, double v);
bool selected(const TransactionRecord& r);  // the mark is '*'
void set_selected(TransactionRecord& r, bool v);
std::int16_t prev_lot(const TransactionRecord& r);
void set_prev_lot(TransactionRecord& r, std::int16_t v);
std::int16_t next_lot(const TransactionRecord& r);
void set_next_lot(TransactionRecord& r, std::int16_t v);
std::int16_t prev_closing(const TransactionRecord& r);
void set_prev_closing(TransactionRecord& r, std::int16_t v);
std::int16_t first_closing(const TransactionRecord& r);  // in a lot
void set_first_closing(TransactionRecord& r, std::int16_t v);
std::int16_t next_closing(const TransactionRecord& r);   // in a closing record
void set_next_closing(TransactionRecord& r, std::int16_t v);
std::int16_t last_closing(const TransactionRecord& r);
void set_last_closing(TransactionRecord& r, std::int16_t v);
std::int16_t record_number(const TransactionRecord& r);
void set_record_number(TransactionRecord& r, std::int16_t v);
// A new record: blanks, 0.0 in every number slot, every link -1.
TransactionRecord new_transaction_record();
// The entry template: a new record with code B, the holding's symbol and
// type, date B, price B and the record number given.
TransactionRecord new_pending_transaction(std::string_view symbol, std::string_view type,
                                          std::string_view date, double price, int record);

// TransactionHeader
std::int16_t record_count(const TransactionHeader& h);
void set_record_count(TransactionHeader& h, std::int16_t v);
std::int16_t free_head(const TransactionHeader& h);
void set_free_head(TransactionHeader& h, std::int16_t v);

// CashRecord
std::string account_code(const CashRecord& r);
void set_account_code(CashRecord& r, std::string_view v);
std::string portfolio_code(const CashRecord& r);
void set_portfolio_code(CashRecord& r, std::string_view v);
std::string symbol(const CashRecord& r);
void set_symbol(CashRecord& r, std::string_view v);
std::string type_code(const CashRecord& r);
void set_type_code(CashRecord& r, std::string_view v);
std::string broker_code(const CashRecord& r);
void set_broker_code(CashRecord& r, std::string_view v);
char code(const CashRecord& r);
void set_code(CashRecord& r, char v);
char qualifier(const CashRecord& r);
void set_qualifier(CashRecord& r, char v);
std::string date(const CashRecord& r);
void set_date(CashRecord& r, std::string_view v);
std::string description(const CashRecord& r);
void set_description(CashRecord& r, std::string_view v);
double amount(const CashRecord& r);
void set_amount(CashRecord& r, double v);
double balance(const CashRecord& r);
void set_balance(CashRecord& r, double v);
double quantity(const CashRecord& r);
void set_quantity(CashRecord& r, double v);
double price(const CashRecord& r);
void set_price(CashRecord& r, double v);
double cost(const CashRecord& r);
void set_cost(CashRecord& r, double v);
double gain(const CashRecord& r);
void set_gain(CashRecord& r, double v);
std::string acquisition_date(const CashRecord& r);
void set_acquisition_date(CashRecord& r, std::string_view v);
double price_paid(const CashRecord& r);
void set_price_paid(CashRecord& r, double v);
double commission_paid(const CashRecord& r);
void set_commission_paid(CashRecord& r, double v);
std::int16_t prev(const CashRecord& r);
void set_prev(CashRecord& r, std::int16_t v);
std::int16_t next(const CashRecord& r);
void set_next(CashRecord& r, std::int16_t v);
std::int16_t record_number(const CashRecord& r);
void set_record_number(CashRecord& r, std::int16_t v);
// A new cash record: blanks, 0.0 in every number slot, links -1.
CashRecord new_cash_record();
// The balance this record leaves after one of `before`.
inline double balance_after(double before, const CashRecord& r) {
  return before + signed_cash_amount(code(r), amount(r));
}

}  // namespace orx
