// The data-set checker: reads a data directory's master files as Ormelux
// reads them (through the DOS file layer of a headless PC, names matched
// case-blind, the PORTFOLIO directory taken from KVCONFIG.DAT) and lists
// every inconsistency it finds, each with its file and record.  It never
// writes: a damaged set is reported, not repaired.
//
// What it looks at:
//   symbol.inf / symbol.dat   the security list and its free chain
//   cash.inf / cash.idx       the account list and its free chain
//                             (and the cash.tr count of cash.inf)
//   buy.inf / buy.tr          each holding's lot chain, each lot's closing
//                             chain (its first closing links back to the
//                             lot), the free chain, no record on two; each
//                             holding's quantity, cost and realized gain
//                             against its lots and their closings
//   cash.tr                   each account's chain: date order, running
//                             balances that add up, the latest date; the
//                             free chain
//   port.inf                  the portfolios: density, own numbers, codes
//   CODE.sym, CODE.typ        each portfolio's holdings and type table;
//                             each holding's market value at the price of
//                             price.cur, the portfolio's totals of port.inf
//   memory.inf                the capacities the counts must stay within
//   *.DEF, the option lists,  the user's settings, selections and report
//   MODEM.DAT, alert.inf /    definitions, each read as the program reads
//   alert.dat, *.HOT,         it: one it would refuse or misread (a file
//   HISTORY.LST / .PRC,       cut short, a count past the records) is
//   gswindow.dat              named
//   ORMELUX.JNL               a posting a crash left unfinished
#pragma once

#include <string>
#include <vector>

namespace orx::check {

// One inconsistency.  `file` is the DOS name the program uses for the file
// (the PORTFOLIO directory, then the name: "symbol.dat", "DATA\P1.sym");
// `record` is the record number in that file, or -1 for the file as a
// whole (its length, its presence, a line of a text file).
struct Problem {
  std::string file;
  int record = -1;
  std::string text;
};

struct CheckResult {
  // False when the data directory (or the PORTFOLIO directory it names)
  // cannot be read at all; `error` says why and nothing else was checked.
  bool readable = true;
  std::string error;
  std::vector<Problem> problems;
  // What was found, for the summary.
  int portfolios = 0;
  int securities = 0;
  int accounts = 0;
  bool capacities_checked = false;  // memory.inf was there and readable
};

// What a check looks at beyond the files' own structure.
struct CheckOptions {
  // Each holding's quantity and cost against its open lots, and its
  // realized gain against its lots' closing records.  (Only a test of the
  // file routines below the posting, which chain lots without bringing
  // the holding up to date, leaves this out.)
  bool holdings_against_lots = true;
  // Each holding's market value against its quantity at the current price,
  // and each portfolio's totals against its holdings.
  bool totals_against_holdings = true;
};

// Checks the data set in the Linux directory `data_dir` (absolute or
// relative to the current directory).
CheckResult check_data_set(const std::string& data_dir, const CheckOptions& options = {});

// "symbol.dat record 3: ..." or "P1.typ: ...".
std::string describe(const Problem& p);
// The one-line summary of a check without problems, or the count of them.
std::string summary(const CheckResult& r);

}  // namespace orx::check
