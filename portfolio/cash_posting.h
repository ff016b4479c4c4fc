// The cash records a posting makes in the brokerage accounts' registers:
// a transaction's own record (and the second record of a reinvestment),
// accrued interest, and the adjustment of a changed transaction.
//
// Each record is built from the transaction by the field copy map of
// portfolio/transaction_records.h and inserted in date order with the
// balance walk of portfolio/cash_register.h, inside the caller's write
// unit.  A record whose account code names no account is skipped: the
// posting goes on without it.
//
// Descriptions are screen strings 119 to 127, one per code of
// cash_description_codes ("BCDEHGRST"), 19 characters.
#pragma once

#include "portfolio/master_files.h"
#include "portfolio/transaction_records.h"

namespace orx {

// The description of a code's cash record (19 characters, blank-padded);
// blanks for a code without one.
std::string cash_description(const System& s, char code);

// The cash record of transaction t posted for portfolio `portfolio`
// (account and broker from t, the type of the current security or else
// t's, the amount its amount B).  A D or G also posts the same record with
// code B, paying the reinvested amount back out; a Q goes to the default
// account (Settings::default_cash_account).  ok (also when skipped),
// file_error or damaged.
[[nodiscard]] MasterResult post_transaction_cash(System& s, int portfolio, const TransactionRecord& t);

// The code of accrued interest paid: a payment.
inline constexpr char accrued_paid_code = '-';

// "ACCRUED INTEREST" of the pending transaction: its date B and qualifier,
// the amount as entered; received (code A) on a sale or short sale, paid
// (accrued_paid_code) on a purchase or cover.
[[nodiscard]] MasterResult post_accrued_interest(System& s, int portfolio, const TransactionRecord& t,
                                   double accrued);

// "ADJUSTMENT" dated today with the transaction's code, for the change
// `difference` of a posted transaction's amount B.
[[nodiscard]] MasterResult post_adjustment(System& s, int portfolio, const TransactionRecord& t,
                             double difference);

}  // namespace orx
