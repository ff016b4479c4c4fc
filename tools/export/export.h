// The export: a data set's portfolios as a plain-text journal that
// hledger and ledger read, or its lots and cash registers as CSV.
//
// The files are read as Ormelux reads them (a headless PC on the data
// directory, the master lists loaded, buy.tr, cash.tr, price.cur and the
// price history through their record accessors); nothing is written.
//
// The journal's accounts:
//   assets:PORT:SYMBOL            a portfolio's holding of a security, in
//                                 units of the security ("SYMBOL", quoted)
//   assets:broker:ACCT            a brokerage account's cash, in $
//   equity:settlement:PORT        where a trade meets its cash record: a
//                                 purchase's lot and the payment of its cash
//                                 record each post here and net to 0
//   income:PORT:SYMBOL:gains      realized gains (the balancing amount)
//   income:PORT:SYMBOL            reinvested distributions, income with a
//                                 security; expenses:PORT:SYMBOL payments
//   equity:PORT:SYMBOL:capital    returns of capital; ...:splits added shares
//   income:cash, expenses:cash    cash movements without a security
// One transaction per lot (its purchase, short sale or reinvestment, at
// its cost), per closing record (a sale, cover or exercise at the cost of
// the closed part, a return of capital, a split's added shares) and per
// cash record (a transfer's records move no money and carry a zero
// amount), and per move of a lot (the units from one portfolio's holding
// to the other's, the day the transfer's pair of cash records gives: the
// lot is bought, and closed before its move, where it came from).
// Prices: "P" directives of the history's closes and of each current
// price (per unit: the price times the type's price multiplier), the
// current price last, and history days after it left out, so the latest
// price is the one the holdings are valued at.
#pragma once

#include <string>

namespace orx {

struct System;

namespace exporter {

// Opens the data directory: a System on a headless PC (KVCONFIG.DAT's
// directories when the set has one), memory.inf and the master lists.
// Holds what it opened for the export functions.
class DataSet {
 public:
  DataSet();
  ~DataSet();
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;
  // 0, or -1 with why set.  for_writing: a tool that writes the set (the
  // price import) first rolls back a posting a crash left unfinished, and
  // reads the display options too.
  int open(const std::string& dir, std::string& why, bool for_writing = false);
  System& system();

 private:
  struct Parts;
  Parts* parts_ = nullptr;
};

// The journal.  0, or -1 with why set (a file that cannot be read, a
// damaged chain).
int write_journal(System& s, std::string& out, std::string& why);

// The lots (every lot and closing record of each holding, in chain order)
// and the cash registers (every account's records, in chain order), each
// CSV with a header row.  0 or -1 with why set.
int write_lots_csv(System& s, std::string& out, std::string& why);
int write_cash_csv(System& s, std::string& out, std::string& why);

// The journal's name of a portfolio, a security or an account: its code
// with trailing blanks cut and inner blanks as "_".
std::string account_part(std::string_view code);

}  // namespace exporter
}  // namespace orx
