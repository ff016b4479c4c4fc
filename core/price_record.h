// The current-price record: its layout and the security-type table.
//
// The master files write a new or a changed security's part of the record
// and the price subsystem its price values; both read the layout here.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/record.h"

namespace orx {

// price.cur: one 260-byte current-price record per security, at the
// security's price record number.
//   0 2 security record number (i16)   2 1 type index (0..19, or -1)
//   3 7 symbol   10 2 type code   12 25 name   258 2 fundamental record (-1)
//   37 8 price date   45 11 last   56 11 second   67 11 third   78 11 volume
namespace price_layout {
inline constexpr std::size_t length = 260;
inline constexpr RecordField record_number{0, 2};
inline constexpr RecordField type_index{2, 1};
inline constexpr RecordField symbol{3, 7};
inline constexpr RecordField type{10, 2};
inline constexpr RecordField name{12, 25};
inline constexpr RecordField fundamental_record{258, 2};
// A changed security rewrites bytes 2 to 36.
inline constexpr RecordField security_part{2, 35};
// The price values (what the price entry and the automatic update write):
// the date, then value slots of 11 bytes each, a double (or, for a rate,
// a single-precision float) in the first bytes and blanks after it; an
// all-blank slot means no value.
inline constexpr RecordField date{37, 8};
inline constexpr RecordField last{45, 11};
inline constexpr RecordField second{56, 11};
inline constexpr RecordField third{67, 11};
inline constexpr RecordField volume{78, 11};
inline constexpr RecordField values{37, 52};  // the date and the four slots
}  // namespace price_layout

// The 20 security-type codes in their fixed order: a price record's type
// index is the position of its security's code here.
inline constexpr std::array<std::string_view, 20> security_type_codes{
    "S ", "SP", "SC", "SU", "SW", "B ", "BC", "BU", "BM", "O ",
    "OI", "M ", "MC", "MU", "ML", "MB", "FC", "FF", "CM", "CD"};

// Position of a 2-byte type code in security_type_codes, or -1.
int security_type_index(std::string_view type_code);
// Display group 0..5 of a type index (an index outside the table: 0).
int display_group(int type_index);

}  // namespace orx
