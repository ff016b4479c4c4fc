// The transaction history of the current holding: mod.tr, the scratch copy
// of its chains the history screen lists, and the delete and change of a
// posted transaction (a lot or a closing record of the holding).
//
// mod.tr (180-byte TransactionRecords), rebuilt from scratch: for each lot
// in chain order the lot, then its closing records in chain order, then,
// when it has any, a remainder record (180 '-' with the lot's open quantity
// in the quantity B slot and, when that is not 0, its price A, commission
// A and amount A in the price B, commission B and amount B slots); a
// record of 180 blanks between two lots.  Records whose code is blank or
// '-' are separators.
//
// Deleting:
//   - a lot frees it with all its closing records; the holding's realized
//     gain loses their gains (and a reinvested D or G lot's amount leaves
//     the income it was added to);
//   - a closing record is freed and what it took goes back to its lot: a
//     sale's, cover's or exercise's quantity and commission (the lot's
//     cost follows), a return of capital's cost share, a split's new
//     shares (quantity / factor, price x factor); the realized gain loses
//     its gain;
//   - the history screen's form posts a reversing ADJUSTMENT cash record
//     (the amount B taken back; both records of a D or G lot); the form
//     year end uses posts none.
// Changing: the dialog's edit gives date B, price B, commission B, amount
// B, the account and broker codes and the qualifier; a lot without
// closing records also takes a new quantity (group A then follows group B
// and the lot moves to its new date's place); a lot with closing records
// keeps its quantity and amounts (only its date, codes and qualifier
// change); a closing record keeps its quantity and its gain is worked out
// again (the realized gain follows).  A change of amount B posts an
// ADJUSTMENT of the difference, dated today.
// Each operation is one write unit with the holding's totals rebuilt, its
// HoldingRecord updated and mod.tr rebuilt in it.
#pragma once

#include "portfolio/master_files.h"
#include "portfolio/transaction_records.h"

namespace orx {

// Rebuilds mod.tr from the current holding's chains.  The number of
// records written, or -1.
[[nodiscard]] int rebuild_history(System& s);

// Whether a mod.tr record is a separator (its code blank or '-').
bool is_history_separator(const TransactionRecord& r);

enum class [[nodiscard]] HistoryResult {
  done = 0,
  not_found,   // no current holding, or the record is none of its lots or closing records
  refused,     // the edit changes what this record cannot change
  file_error,  // nothing was changed (the write unit rolled back)
  damaged,     // a chain is damaged (master.damage): nothing was changed
};

enum class CashReversal { post, none };

// Deletes buy.tr record `record`, a lot or a closing record of the current
// holding.  CashReversal::none is year end's form.
HistoryResult delete_transaction(System& s, int record, CashReversal cash = CashReversal::post);

// Replaces the changeable fields of record `record` by those of `edited`.
HistoryResult change_transaction(System& s, int record, const TransactionRecord& edited);

}  // namespace orx
