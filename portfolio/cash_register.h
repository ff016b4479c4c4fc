// The cash registers' data: each brokerage account's chain of CashRecords
// in cash.tr, in date order, with the running balance.
//
// Files (in the portfolio data directory):
//   cash.inf   CashHeader: the cash.tr record count and free head (and the
//              account list of cash.idx, portfolio/master_files.h)
//   cash.idx   AccountRecord: first / last cash record and the latest date
//   cash.tr    CashRecords, chained per account through prev / next;
//              deleted records on the free chain through next
//
// Invariants kept by every change here:
//   - an account's chain is in date order (date_key); a record dated like
//     others goes after them, one dated before all others becomes the head;
//   - each record's balance is the one before it (0 for the first) minus
//     the amount for a payment code (payment_codes: "BCWQ-"), plus it for
//     any other code, so the last record's balance is the account's;
//   - the AccountRecord's latest cash date is the date of its last record
//     (blanks when it has none);
//   - each change is one write unit (nested in the caller's when a posting
//     runs one): the records, the account and cash.inf reach the disk
//     together or not at all.  On success master.cash_header and the
//     account's entry in master.accounts hold what the disk holds; on
//     failure the account table and header are read again.
// A damaged chain is never changed: MasterResult::damaged, with a text in
// master.damage ("cash.tr, the cash records of account AA: ...").
#pragma once

#include <optional>
#include <vector>

#include "portfolio/master_files.h"
#include "portfolio/transaction_records.h"

namespace orx {

// Record n of cash.tr (nullopt outside the file or on a failure).
[[nodiscard]] std::optional<CashRecord> read_cash_record(System& s, int record);
// Writes the record at its own record number.  0 or -1.
[[nodiscard]] int write_cash_record(System& s, const CashRecord& r);

// The account's records in chain order, at most `capacity` (-1: memory.inf's
// cash records of one account).  ok, file_error or damaged (what was read
// before the damage is kept).
[[nodiscard]] MasterResult load_cash_records(System& s, const AccountRecord& account, std::vector<CashRecord>& out,
                               int capacity = -1);
// The balance of the account's last record (0 without records) into
// `balance`.  ok, file_error or damaged.
[[nodiscard]] MasterResult account_balance(System& s, const AccountRecord& account, double& balance);

// Inserts rec into the chain of the account whose code it carries: a
// record number (a free record or the next one), its place by date, the
// balances from it on, the account and cash.inf.  rec comes back as
// written (number, links, balance).  not_found when no account has its
// code (the posting is skipped).
[[nodiscard]] MasterResult insert_cash_record(System& s, CashRecord& rec);
// The same for a posting: the new record number, or -1.
[[nodiscard]] int post_cash_record(System& s, CashRecord rec);
// Replaces record `record` by `edited` (its account code, links and
// number are kept): a changed date moves it to its new place; the
// balances of the whole chain are walked again.
[[nodiscard]] MasterResult change_cash_record(System& s, int record, CashRecord edited);
// Unlinks the record, puts it on the free chain and walks the balances
// from its successor on.
[[nodiscard]] MasterResult delete_cash_record(System& s, int record);

}  // namespace orx
