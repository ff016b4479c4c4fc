// The benchmark's data set: 20 portfolios of 500 securities each, two lots
// of every security in every portfolio (20,000 lots), a partial sale of
// every third lot (6,667 sales, one closing record each) and one current
// price per security: about what the 16-bit record numbers of buy.tr hold.
// The same transactions are written as our files (through the posting
// engine) and as a plain-text journal that hledger and ledger read, so
// the two can be timed on the same holdings.
#pragma once

#include <string>
#include <vector>

namespace orx {

struct System;

namespace bench {

inline constexpr int portfolios = 20;
inline constexpr int securities = 500;
inline constexpr int lots_per_holding = 2;

struct Lot {
  int portfolio = 0;
  int security = 0;
  std::string date;  // mm/dd/yy
  double quantity = 0;
  double price = 0;
  double commission = 0;
};

struct Sale {
  int lot = 0;  // index into BenchSet::lots
  std::string date;
  double quantity = 0;
  double price = 0;
  double commission = 0;
};

struct BenchSet {
  std::vector<std::string> symbols;  // four letters: QAAA, QAAB ...
  std::vector<std::string> portfolio_codes;  // P01 ... P20
  std::vector<std::string> account_codes;    // one account per portfolio
  std::vector<double> prices;        // the current price of each security
  std::string price_date;            // mm/dd/yy
  std::vector<Lot> lots;
  std::vector<Sale> sales;
};

// The set, the same on every run.
BenchSet make_bench_set();

// The set as a journal: each lot and each sale a transaction between the
// portfolio's holding account and its cash, the commission as an expense,
// and one market price per security.
std::string ledger_journal(const BenchSet& set);

// "mm/dd/yy" as "19yy/mm/dd".
std::string journal_date(const std::string& date);

// The memory.inf the set needs.
std::string bench_capacities();

// Writes the set into the System's data directory, which holds the
// shipped files (type.inf, screen.inf) and bench_capacities(): the
// securities, accounts and portfolios through the master files, every lot
// and sale posted through the posting engine, the current prices, then
// the flush.  All of it is one write unit.  0, or -1 with `why` set.
int write_bench_files(System& s, const BenchSet& set, std::string& why);

}  // namespace bench
}  // namespace orx
