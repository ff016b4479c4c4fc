// Posting a transaction of the current holding: the acceptance checks,
// the lot selection, and the posting itself (the price update, the account
// window's data, closing lots, transferring them, opening a lot, the cash
// records, the holding rewritten).
//
// The entry screen asks the user what this needs and hands it over in a
// PostingChoices; a test gives both in one call:
//
//   PostingChoices c;
//   c.selected_lots = {4, 7};
//   c.account_code = "AA";
//   PostingResult r = post_transaction(s, pending, c);
//
// A posting is one write unit: Esc in the account window ends it before
// anything is written, and a file error rolls back everything it wrote, so
// the data set is as before the transaction or as after it.  Lot marks are
// kept in memory while a posting runs: a lot on disk never carries one.
//
// Screen strings: 218 the code is not an entry code, 219 the code does not
// fit the security's type, 220 more than the holding's quantity, 221 no
// quantity, 222 no lot selected, 223 more than the lots selected, 224 no
// such portfolio, 225 a lot the code cannot close, 227 the realized gain,
// 239 no room in buy.tr or the account list.
#pragma once

#include <string>
#include <vector>

#include "portfolio/master_files.h"
#include "portfolio/transaction_records.h"

namespace orx {

// What the screens would have asked the user.
struct PostingChoices {
  // Record numbers of the lots marked '*' (codes T, R, C, S).  Empty with
  // exactly one open lot that fits the code: that lot (automatic selection).
  std::vector<int> selected_lots;
  std::string account_code;  // the account window
  std::string broker_code;
  double accrued_interest = 0.0;  // bonds
  double alert_high = 0.0;        // price-alert limits of the account window
  double alert_low = 0.0;
  std::string destination_portfolio;    // code T
  bool account_window_cancelled = false;  // Esc: nothing is posted at all
};

enum class PostingOutcome {
  posted,     // everything written
  refused,    // an acceptance check or the selection failed: nothing written
  cancelled,  // Esc in the account window: nothing written
  failed,     // a file error or damage: the unit rolled back, nothing written
};

struct [[nodiscard]] PostingResult {
  PostingOutcome outcome = PostingOutcome::failed;
  int message_line = 0;  // the screen string to show (with 157), 0 none
  std::string message;   // the text to show when there is no line for it
  double realized_gain = 0.0;  // of the closings (codes S, C, E)
  int closing_records = 0;     // written by the closing procedure
  int lot = -1;                // the lot opened (codes B, H, D, G)

  bool posted() const { return outcome == PostingOutcome::posted; }
};

// Whether a lot may be marked for a transaction of this code: C closes
// short lots (H), S long ones (B, D, G), R and T take any lot.
bool lot_fits(char code, const TransactionRecord& lot);

// The lots of the holding's chain that are open (quantity A not 0).
std::vector<TransactionRecord> open_lots(const std::vector<TransactionRecord>& lots);

// The automatic selection: with exactly one open lot, that lot when it
// fits the code; otherwise none.
std::vector<int> auto_select_lots(const std::vector<TransactionRecord>& lots, char code);

// The lots a closing or transfer takes and their open quantity.
struct LotSelection {
  std::vector<int> lots;  // record numbers, in chain order
  double total = 0.0;
};

// The acceptance checks of a pending transaction of the current holding,
// in order: 239 buy.tr full, 220 C above the short or S above the long
// quantity held, 219 G, D or R of a bond or option, 221 no quantity (but
// for R, T, E); then for T, R, C, S the selection: 225 a lot that does not
// fit or is not an open lot of the holding, 222 nothing selected, 223 more
// than selected.  The line of the first failure, or 0 (with `selection`
// filled when given).  -1 when the lots cannot be read.
int check_acceptance(System& s, const TransactionRecord& pending, const PostingChoices& choices,
                     LotSelection* selection = nullptr);

// What a posting leaves besides its records.  The entry screen shows the
// holding's lot table and totals after each posting, and a posting
// revalues the portfolios inside its own unit.  The import posts many rows
// in one unit: it needs neither the lot table (which is then left empty;
// a lot added at the chain's end is added to the holding's kept count)
// nor a revaluation per row (it revalues once, before its unit commits).
struct PostingScope {
  bool lot_table = true;
  bool revalue = true;
};

// Accepts and posts the pending transaction of the current holding.
PostingResult post_transaction(System& s, TransactionRecord pending,
                               const PostingChoices& choices, PostingScope scope = {});

// "Realized Gain:" and the value in 11 characters with 2 decimals: what
// line 227 shows after a closing.
std::string realized_gain_text(const System& s, double gain);

}  // namespace orx
