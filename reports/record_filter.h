// The record filter every report and chart uses: whether a security,
// holding, transaction or cash record is taken, by the report options
// (reports/state.h) and the include flags of the master lists.
//
// Tests, each only when it applies:
//   portfolio  option '0' set: the code is in the portfolio list, flag not 'N'
//   symbol     option '1' set: the symbol is in the security list, flag not 'N'
//   type       option '2' set: the type is one of entries 6 to 29 of the
//              current portfolio's type table (blank or none: excluded),
//              flag not 'N'
//   account    option '3' set: the code is in the account list, flag not 'N'
//   date       always: option '5' 0, on or before the start date; 1, from
//              the start to the end date inclusive
//   code       option 'D' not set: one of the 13 codes B C G D E R S H T + -
//              I A whose option 'E' to 'Q' is set
// A text argument whose first character is '@' (a code of '@') is not tested.
#pragma once

#include <string_view>

#include "system/system.h"
#include "portfolio/records.h"
#include "portfolio/transaction_records.h"

namespace orx {

// The text that skips a test.
inline constexpr std::string_view not_tested = "@";

bool record_filter(const System& s, std::string_view portfolio, std::string_view symbol,
                   std::string_view type, std::string_view account, std::string_view date,
                   char code);

// A security: its symbol and type.
bool security_passes(const System& s, const SecurityRecord& r);
// A holding of the portfolio: the portfolio, its symbol and type.
bool holding_passes(const System& s, std::string_view portfolio_code, const HoldingRecord& r);
// A lot or closing record of the portfolio: the portfolio, symbol, type,
// account, the transaction's date (date B) and code.
bool transaction_passes(const System& s, std::string_view portfolio_code,
                        const TransactionRecord& r);
// A cash record: every test, with its own portfolio, account, date and code.
bool cash_passes(const System& s, const CashRecord& r);

}  // namespace orx
