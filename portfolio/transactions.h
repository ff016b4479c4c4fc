// The transaction files: buy.inf and buy.tr, a holding's lot chain and a
// lot's closing chain.
//
// Files (in the portfolio data directory):
//   buy.inf   TransactionHeader: record count and free head
//   buy.tr    TransactionRecords: lots, closing records, free records
// A holding (HoldingRecord of a portfolio's .sym) heads the chain of its
// lots through first lot / last lot; each lot heads the chain of its
// closing records through first closing / last closing, and its first
// closing's previous closing names the lot.  Free records are chained
// through next lot from the header's free head.
//
// Each change here is one write unit (a nested part of the caller's unit
// when a posting runs one): the records, the owner and buy.inf reach the
// disk together or not at all.  On success the owner given by reference
// (the holding, the lot) and s.portfolio.transaction_header hold what the
// disk holds, and the current portfolio's holding table follows; on
// failure nothing in memory changed but the header, which is read again.
// A damaged chain is never changed: the result is MasterResult::damaged
// with the text in s.portfolio.master.damage (see portfolio/chains.h).
#pragma once

#include <optional>
#include <vector>

#include "portfolio/chains.h"
#include "portfolio/master_files.h"
#include "portfolio/transaction_records.h"

namespace orx {

// ------------------------------------------------------- buy.inf, buy.tr

// Reads buy.inf into s.portfolio.transaction_header; a missing file is an
// empty one.  ok, file_error or damaged (a short header, a negative count).
[[nodiscard]] MasterResult load_transaction_header(System& s);
// Writes s.portfolio.transaction_header to buy.inf.  0 or -1.
[[nodiscard]] int write_transaction_header(System& s);
// Record n of buy.tr (nullopt outside the file or on a failure).
[[nodiscard]] std::optional<TransactionRecord> read_transaction(System& s, int record);
// Writes the record at its own record number.  0 or -1.
[[nodiscard]] int write_transaction(System& s, const TransactionRecord& r);
// Whether a new record has no room: buy.tr holds memory.inf's maximum
// (line 3) and its free chain is empty.
bool transaction_file_full(const System& s);

// ------------------------------------------------------------ the chains

// The holding's lots in chain order (at most memory.inf's lot capacity),
// and a lot's closing records.  ok, file_error or damaged (what was read
// before the damage is kept in `out`).
[[nodiscard]] MasterResult load_lots(System& s, const HoldingRecord& holding, std::vector<TransactionRecord>& out);
[[nodiscard]] MasterResult load_closings(System& s, const TransactionRecord& lot,
                           std::vector<TransactionRecord>& out);
// The closing records of each of the lots, out[i] those of lots[i], from
// one read of the header and one open of buy.tr (a holding's history).
[[nodiscard]] MasterResult load_closings_of(System& s, const std::vector<TransactionRecord>& lots,
                                            std::vector<std::vector<TransactionRecord>>& out);

// A new lot: gives it a record number (a free record or the next one) and
// links it into the holding's chain in order of date A (in front of the
// first lot dated later); the holding's last lot date becomes date A when
// that is later.  The lot's closing links are set to -1.  The holding is
// written into portfolio `portfolio`'s .sym.
[[nodiscard]] MasterResult insert_lot(System& s, int portfolio, HoldingRecord& holding, TransactionRecord& lot);
// Moves a lot of one holding to the end of another's chain (a transfer;
// the two may be of different portfolios).  Both holdings are written.
[[nodiscard]] MasterResult move_lot(System& s, int from_portfolio, HoldingRecord& from, int to_portfolio,
                      HoldingRecord& to, int lot);
// Takes the lot out of the holding's chain (it stays in buy.tr, unfreed).
[[nodiscard]] MasterResult unlink_lot(System& s, int portfolio, HoldingRecord& holding, int lot);
// Takes the lot out of the chain and puts it and its closing records on
// the free chain.
[[nodiscard]] MasterResult delete_lot(System& s, int portfolio, HoldingRecord& holding, int lot);

// A new closing record of the lot: gives it a record number, appends it
// to the lot's closing chain (its next closing and last closing -1) and
// writes both.  `lot` must be as the disk has it but for the fields the
// caller changed (they are written too).
[[nodiscard]] MasterResult append_closing(System& s, TransactionRecord& lot, TransactionRecord& closing);

// Where a lot's closing chain is held: its first and last closing, and the
// lot itself as what the first closing links back to.
chain::ChainEnds closing_ends(const TransactionRecord& lot);

}  // namespace orx
