// The master files' records: portfolios, securities and their header,
// holdings, security types, brokerage accounts and their header, and the
// parts of the current-price and cash records this layer writes.
//
// Every record is a fixed-length Bytes buffer in a small wrapper type, read
// and written only through the accessors below; the layout tables beside
// them are the only place an offset appears.  Numbers are little-endian
// and unaligned: i16 for counts and links, IEEE doubles for amounts.  Text
// fields are blank-padded.  In every file here a link of -1 means no
// record.
//
// The layout of the current-price record is in core/price_record.h, the
// one home of both the master files and the price subsystem; the
// transaction files' records (buy.tr, buy.inf, cash.tr) are in
// portfolio/transaction_records.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/numbers.h"
#include "core/price_record.h"
#include "core/record.h"
#include "portfolio/transaction_records.h"

namespace orx {

// ------------------------------------------------------ PortfolioRecord
// port.inf, 120 bytes; record n is the n-th portfolio in creation order.
//   off  width  field
//     0    4    code (key; may hold inner blanks, never a leading one)
//     4   18    name
//    22    1    portfolio type: N, M, R or S
//    26    5    year-end date "mm/dd"
//    31    8    total cost (double)
//    43    8    total market value (double)
//    70    8    total gain (double)
//   105    3    include flag "YES" / "NO "
//   108    2    record number (i16): its own position in port.inf
//   the rest is reserved (blanks)
namespace portfolio_layout {
inline constexpr std::size_t length = 120;
inline constexpr RecordField code{0, 4};
inline constexpr RecordField name{4, 18};
inline constexpr RecordField type{22, 1};
inline constexpr RecordField year_end{26, 5};
inline constexpr RecordField total_cost{31, 8};
inline constexpr RecordField total_value{43, 8};
inline constexpr RecordField total_gain{70, 8};
inline constexpr RecordField include{105, 3};
inline constexpr RecordField record_number{108, 2};
}  // namespace portfolio_layout

struct PortfolioRecord {
  Bytes bytes = blank_record(portfolio_layout::length);
};

// --------------------------------------------------------- SecurityHeader
// symbol.inf, one 10-byte record: five i16.
//   0 record count (the next new record number)   2 head   4 tail
//   6 free head (chain of deleted records)        8 profile count (kept as is)
namespace security_header_layout {
inline constexpr std::size_t length = 10;
inline constexpr RecordField record_count{0, 2};
inline constexpr RecordField head{2, 2};
inline constexpr RecordField tail{4, 2};
inline constexpr RecordField free_head{6, 2};
inline constexpr RecordField profile_count{8, 2};
}  // namespace security_header_layout

struct SecurityHeader {
  SecurityHeader();  // an empty list: count 0, head, tail and free head -1, profiles 0
  Bytes bytes;
};

// --------------------------------------------------------- SecurityRecord
// symbol.dat, 80 bytes; a doubly linked list in ascending byte order of the
// symbol, deleted records on a free chain through `next`.
//   off  width  field
//     0    7    symbol (key, compared as 7 bytes, case matters)
//     7    2    type code
//     9   25    name
//    34    3    include flag
//    60    2    price record number (i16)
//    62    2    profile record number (i16, -1 when created)
//    64    2    prev (i16)
//    66    2    next (i16; also the free-chain link)
//    68    2    record number (i16): its own position, also the holding's
//               record number in every portfolio's .sym file
namespace security_layout {
inline constexpr std::size_t length = 80;
inline constexpr RecordField symbol{0, 7};
inline constexpr RecordField type{7, 2};
inline constexpr RecordField name{9, 25};
inline constexpr RecordField include{34, 3};
inline constexpr RecordField price_record{60, 2};
inline constexpr RecordField profile_record{62, 2};
inline constexpr RecordField prev{64, 2};
inline constexpr RecordField next{66, 2};
inline constexpr RecordField record_number{68, 2};
}  // namespace security_layout

// The symbol a deleted record carries: it sorts after every real symbol.
inline constexpr std::string_view deleted_symbol = "}}}}}}}";

struct SecurityRecord {
  Bytes bytes = blank_record(security_layout::length);
};

// ---------------------------------------------------------- HoldingRecord
// A portfolio's .sym file, 160 bytes; record n belongs to the security of
// record number n.
//   off  width  field                    off  width  field
//     0    7    symbol (copied)            98    8    realized gain
//     7    2    type (copied)             109    8    unrealized gain
//     9   25    name (copied)             118    8    income
//    34    8    quantity                  131    2    first lot (i16)
//    46    8    last lot date mm/dd/yy    133    2    last lot (i16)
//    57    8    cost                      143    2    security number (i16)
//    68    8    market value
//    79    8    total gain
namespace holding_layout {
inline constexpr std::size_t length = 160;
inline constexpr RecordField symbol{0, 7};
inline constexpr RecordField type{7, 2};
inline constexpr RecordField name{9, 25};
inline constexpr RecordField quantity{34, 8};
inline constexpr RecordField last_lot_date{46, 8};
inline constexpr RecordField cost{57, 8};
inline constexpr RecordField market_value{68, 8};
inline constexpr RecordField total_gain{79, 8};
inline constexpr RecordField realized_gain{98, 8};
inline constexpr RecordField unrealized_gain{109, 8};
inline constexpr RecordField income{118, 8};
inline constexpr RecordField first_lot{131, 2};
inline constexpr RecordField last_lot{133, 2};
inline constexpr RecordField security_number{143, 2};
}  // namespace holding_layout

struct HoldingRecord {
  Bytes bytes = blank_record(holding_layout::length);
};

// The copy of a security's symbol, type and name into its holdings.
inline constexpr std::array<FieldCopy, 3> holding_from_security_map{
    {{0, 0, 7}, {7, 7, 2}, {9, 9, 25}}};

// ------------------------------------------------------------- TypeRecord
// A portfolio's .typ file: exactly 36 records of 80 bytes.
//   0 2 type code   2 22 description   24 3 include flag
//   28 8 total 1    40 8 total 2       51 8 total 3   (doubles)
namespace type_layout {
inline constexpr std::size_t length = 80;
inline constexpr int count = 36;
inline constexpr RecordField code{0, 2};
inline constexpr RecordField description{2, 22};
inline constexpr RecordField include{24, 3};
inline constexpr RecordField total_1{28, 8};
inline constexpr RecordField total_2{40, 8};
inline constexpr RecordField total_3{51, 8};
}  // namespace type_layout

struct TypeRecord {
  Bytes bytes = blank_record(type_layout::length);
};

// ---------------------------------------------------------- AccountRecord
// cash.idx, 32 bytes; a doubly linked list in ascending order of the code,
// deleted records on a free chain through `next`.
//   0 4 account code   4 3 include flag   8 8 latest cash date mm/dd/yy
//   18 2 first cash record   20 2 last cash record   (i16, in cash.tr)
//   22 2 prev   24 2 next   26 2 record number   (i16)
namespace account_layout {
inline constexpr std::size_t length = 32;
inline constexpr RecordField code{0, 4};
inline constexpr RecordField include{4, 3};
inline constexpr RecordField latest_date{8, 8};
inline constexpr RecordField first_cash{18, 2};
inline constexpr RecordField last_cash{20, 2};
inline constexpr RecordField prev{22, 2};
inline constexpr RecordField next{24, 2};
inline constexpr RecordField record_number{26, 2};
}  // namespace account_layout

struct AccountRecord {
  Bytes bytes = blank_record(account_layout::length);
};

// ------------------------------------------------------------- CashHeader
// cash.inf, one 12-byte record: six i16.
//   0 cash-record count (cash.tr)   2 account-record count (cash.idx)
//   4 free head of cash.tr          6 free head of cash.idx
//   8 account list head            10 account list tail
namespace cash_header_layout {
inline constexpr std::size_t length = 12;
inline constexpr RecordField cash_count{0, 2};
inline constexpr RecordField account_count{2, 2};
inline constexpr RecordField cash_free_head{4, 2};
inline constexpr RecordField account_free_head{6, 2};
inline constexpr RecordField account_head{8, 2};
inline constexpr RecordField account_tail{10, 2};
}  // namespace cash_header_layout

struct CashHeader {
  CashHeader();  // no records: counts 0, heads and tail -1
  Bytes bytes;
};

// The CashRecord of cash.tr (whose account chains these accounts head) is
// laid out in portfolio/transaction_records.h.

// =============================================================== accessors
// Text getters return the field as stored (blank-padded); setters pad or cut.

// PortfolioRecord
std::string code(const PortfolioRecord& r);
void set_code(PortfolioRecord& r, std::string_view v);
std::string name(const PortfolioRecord& r);
void set_name(PortfolioRecord& r, std::string_view v);
char portfolio_type(const PortfolioRecord& r);
void set_portfolio_type(PortfolioRecord& r, char v);
std::string year_end(const PortfolioRecord& r);
void set_year_end(PortfolioRecord& r, std::string_view v);
double total_cost(const PortfolioRecord& r);
void set_total_cost(PortfolioRecord& r, double v);
double total_value(const PortfolioRecord& r);
void set_total_value(PortfolioRecord& r, double v);
double total_gain(const PortfolioRecord& r);
void set_total_gain(PortfolioRecord& r, double v);
bool included(const PortfolioRecord& r);  // the flag starts with 'Y'
void set_included(PortfolioRecord& r, bool v);  // "YES" or "NO "
std::int16_t record_number(const PortfolioRecord& r);
void set_record_number(PortfolioRecord& r, std::int16_t v);
// A new portfolio: blanks, type R, year-end "12/31", include "YES".
PortfolioRecord new_portfolio_record();

// SecurityHeader
std::int16_t record_count(const SecurityHeader& h);
void set_record_count(SecurityHeader& h, std::int16_t v);
std::int16_t head(const SecurityHeader& h);
void set_head(SecurityHeader& h, std::int16_t v);
std::int16_t tail(const SecurityHeader& h);
void set_tail(SecurityHeader& h, std::int16_t v);
std::int16_t free_head(const SecurityHeader& h);
void set_free_head(SecurityHeader& h, std::int16_t v);
std::int16_t profile_count(const SecurityHeader& h);
void set_profile_count(SecurityHeader& h, std::int16_t v);

// SecurityRecord
std::string symbol(const SecurityRecord& r);
void set_symbol(SecurityRecord& r, std::string_view v);
std::string type_code(const SecurityRecord& r);
void set_type_code(SecurityRecord& r, std::string_view v);
std::string name(const SecurityRecord& r);
void set_name(SecurityRecord& r, std::string_view v);
bool included(const SecurityRecord& r);
void set_included(SecurityRecord& r, bool v);
std::int16_t price_record(const SecurityRecord& r);
void set_price_record(SecurityRecord& r, std::int16_t v);
std::int16_t profile_record(const SecurityRecord& r);
void set_profile_record(SecurityRecord& r, std::int16_t v);
std::int16_t prev(const SecurityRecord& r);
void set_prev(SecurityRecord& r, std::int16_t v);
std::int16_t next(const SecurityRecord& r);
void set_next(SecurityRecord& r, std::int16_t v);
std::int16_t record_number(const SecurityRecord& r);
void set_record_number(SecurityRecord& r, std::int16_t v);
// A new security: blanks, type "S ", include "YES", profile record and
// links -1 (the insert gives it its record numbers).
SecurityRecord new_security_record();

// HoldingRecord
std::string symbol(const HoldingRecord& r);
std::string type_code(const HoldingRecord& r);
std::string name(const HoldingRecord& r);
double quantity(const HoldingRecord& r);
void set_quantity(HoldingRecord& r, double v);
std::string last_lot_date(const HoldingRecord& r);
void set_last_lot_date(HoldingRecord& r, std::string_view v);
double cost(const HoldingRecord& r);
void set_cost(HoldingRecord& r, double v);
double market_value(const HoldingRecord& r);
void set_market_value(HoldingRecord& r, double v);
double total_gain(const HoldingRecord& r);
void set_total_gain(HoldingRecord& r, double v);
double realized_gain(const HoldingRecord& r);
void set_realized_gain(HoldingRecord& r, double v);
double unrealized_gain(const HoldingRecord& r);
void set_unrealized_gain(HoldingRecord& r, double v);
double income(const HoldingRecord& r);
void set_income(HoldingRecord& r, double v);
std::int16_t first_lot(const HoldingRecord& r);
void set_first_lot(HoldingRecord& r, std::int16_t v);
std::int16_t last_lot(const HoldingRecord& r);
void set_last_lot(HoldingRecord& r, std::int16_t v);
std::int16_t security_number(const HoldingRecord& r);
void set_security_number(HoldingRecord& r, std::int16_t v);
// A new holding of a security: blanks, the six amounts 0.0, no lots,
// symbol, type and name copied, security number = its record number.
HoldingRecord new_holding_record(const SecurityRecord& security);
// Copies the security's symbol, type and name into the holding.
void copy_security_fields(HoldingRecord& h, const SecurityRecord& security);

// TypeRecord.  A total slot the template left blank reads as 0.
std::string type_code(const TypeRecord& r);
void set_type_code(TypeRecord& r, std::string_view v);
std::string description(const TypeRecord& r);
void set_description(TypeRecord& r, std::string_view v);
bool included(const TypeRecord& r);
void set_included(TypeRecord& r, bool v);
double total_1(const TypeRecord& r);
void set_total_1(TypeRecord& r, double v);
double total_2(const TypeRecord& r);
void set_total_2(TypeRecord& r, double v);
double total_3(const TypeRecord& r);
void set_total_3(TypeRecord& r, double v);

// AccountRecord
std::string code(const AccountRecord& r);
void set_code(AccountRecord& r, std::string_view v);
bool included(const AccountRecord& r);
void set_included(AccountRecord& r, bool v);
std::string latest_date(const AccountRecord& r);
void set_latest_date(AccountRecord& r, std::string_view v);
std::int16_t first_cash(const AccountRecord& r);
void set_first_cash(AccountRecord& r, std::int16_t v);
std::int16_t last_cash(const AccountRecord& r);
void set_last_cash(AccountRecord& r, std::int16_t v);
std::int16_t prev(const AccountRecord& r);
void set_prev(AccountRecord& r, std::int16_t v);
std::int16_t next(const AccountRecord& r);
void set_next(AccountRecord& r, std::int16_t v);
std::int16_t record_number(const AccountRecord& r);
void set_record_number(AccountRecord& r, std::int16_t v);
// A new account: blanks, include "YES", no cash records, links -1.
AccountRecord new_account_record(std::string_view code);

// CashHeader
std::int16_t cash_count(const CashHeader& h);
void set_cash_count(CashHeader& h, std::int16_t v);
std::int16_t account_count(const CashHeader& h);
void set_account_count(CashHeader& h, std::int16_t v);
std::int16_t cash_free_head(const CashHeader& h);
void set_cash_free_head(CashHeader& h, std::int16_t v);
std::int16_t account_free_head(const CashHeader& h);
void set_account_free_head(CashHeader& h, std::int16_t v);
std::int16_t account_head(const CashHeader& h);
void set_account_head(CashHeader& h, std::int16_t v);
std::int16_t account_tail(const CashHeader& h);
void set_account_tail(CashHeader& h, std::int16_t v);

// The price record of a new security: blanks, its record number, type
// index, symbol, type and name, fundamental record -1.
Bytes new_price_record(const SecurityRecord& security);
// Bytes 2 to 36 of a security's price record (type index, symbol, type, name).
Bytes price_security_part(const SecurityRecord& security);

}  // namespace orx
