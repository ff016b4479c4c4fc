// Builds the demo data set from its readable source (demo/*.txt) with the
// master-file routines the program itself runs, so the set is written by
// the same code that later reads and changes it.
//
// The source files, their fields and defaults are documented in
// demo/README.md.  Portfolios are added first (each gets its .typ from
// type.inf), then the securities (each insert writes its price record and
// its holding in every portfolio), then the brokerage accounts, then the
// prices of price.cur bytes 37-88; then the transactions, splits and cash
// records in date order through the posting engine, and the flush that
// values every holding at those prices.  Every record is checked before it is
// written: a field too long for its slot, an unknown type, a duplicate
// key, a date that is not a date or a price the type does not keep stops
// the build with the source file and line.
#pragma once

#include <string>

#include "system/system.h"

namespace orx::demo {

// What a build made (the counts the tests and the tool report).
struct DemoCounts {
  int portfolios = 0;
  int securities = 0;
  int accounts = 0;
  int prices = 0;
  int transactions = 0;
  int splits = 0;
  int cash_records = 0;
};

// Builds the set from source_dir into the portfolio data directory of s,
// which holds memory.inf and type.inf and no master files yet.  0, or -1
// with error naming the file and line (or the file operation) that failed.
int build_demo_set(System& s, const std::string& source_dir, DemoCounts& counts,
                   std::string& error);

}  // namespace orx::demo
