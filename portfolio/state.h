// The state of the portfolio layer.
//
// Portfolio records and transactions: the table capacities, the master
// lists held in memory (portfolios sorted by code, securities and accounts
// in list order, the current portfolio's holdings and type table), the
// current portfolio, security, holding and account, the pending-update
// flag.  The master files (portfolio/master_files.h) keep these tables
// equal to the files: after a failed change they are read again from disk.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "portfolio/records.h"
#include "portfolio/transaction_records.h"

namespace orx {

// The five capacities of memory.inf, each 0..32767.
struct Capacities {
  int portfolios = 0;        // portfolios in port.inf
  int securities = 0;        // securities loaded into memory
  int lots = 0;              // records of buy.tr, the lot table
  int cash_per_account = 0;  // cash records of one account loaded at a time
  int accounts = 0;          // brokerage accounts
};

struct MasterLists {
  Capacities capacity;

  // A table whose last load failed or stopped at damage is marked
  // incomplete, and its list is not changed until a load succeeds.
  std::vector<PortfolioRecord> portfolios;  // sorted by code (equal codes in file order)
  bool portfolios_complete = true;

  SecurityHeader security_header;
  std::vector<SecurityRecord> securities;  // list (symbol) order
  bool securities_complete = true;  // the walk reached the list's end
  bool securities_sorted = true;    // strictly ascending symbols, so finds may bisect

  std::vector<HoldingRecord> holdings;  // current portfolio's, parallel to securities
  std::vector<TypeRecord> types;        // current portfolio's 36 types (empty: none)

  CashHeader cash_header;
  std::vector<AccountRecord> accounts;  // list (code) order
  bool accounts_complete = true;  // the walk reached the list's end
  bool accounts_sorted = true;

  // What the last load or change found damaged in a file ("" when nothing):
  // the screens and the start-up show it.
  std::string damage;
};

// The current holding's totals, rebuilt from its open lots
// (portfolio/valuation.h), with the security's current price they were
// valued at.
struct HoldingTotals {
  double net_quantity = 0;      // long minus short
  double long_quantity = 0;
  double short_quantity = 0;
  double average_price = 0;     // quantity-weighted over all open lots
  double total_cost = 0;        // short lots count negative
  double total_commission = 0;  // commission A of the open lots
  double unrealized_gain = 0;
  double price = 0;             // the security's current price (0: none)
  std::string price_date;       // its date, "" when price.cur has none
};

// The running sums of a holding's open lots, added in chain order, from
// which its totals follow (portfolio/valuation.h).
struct LotSums {
  double quantity_sum = 0;        // long and short alike
  double price_quantity_sum = 0;  // price A x quantity
  double basis = 0;               // price A x quantity x multiplier, short lots negative
  double net_quantity = 0;
  double long_quantity = 0;
  double short_quantity = 0;
  double total_cost = 0;
  double total_commission = 0;
};

// What the last count of a holding's lots found, and the state it was
// found in: a lot appended at the chain's end then adds to the sums, where
// a count would read every lot again.  The sums hold while the holding's
// chain ends are these, its quantity and cost are the sums' net quantity
// and cost, and no write unit was undone since (FileLayer::units_undone);
// every change of buy.tr forgets the counts it may make wrong (all of
// them, or the holding's own for a change of one holding's chain).
struct CountedHolding {
  int first_lot = -1;
  int last_lot = -1;
  std::uint64_t units_undone = 0;
  LotSums sums;
};

struct PortfolioState {
  MasterLists master;
  // buy.inf as last read or written (loaded with the master lists); the
  // header of cash.tr is master.cash_header.
  TransactionHeader transaction_header;
  // The lot table: the current holding's open lots (quantity A not 0) in
  // chain order, at most memory.inf's lot capacity, each with its
  // unrealized gain in its gain field; and the holding's totals.
  std::vector<TransactionRecord> lots;
  HoldingTotals totals;
  // The counts of holdings, by portfolio code and security number.
  std::map<std::pair<std::string, int>, CountedHolding> counted;
  void forget_count(const std::string& portfolio_code, int security_number) {
    counted.erase({portfolio_code, security_number});
  }
  int current_portfolio = -1;  // index into master.portfolios, -1 = none
  int current_security = -1;   // index into master.securities, -1 = none
  int current_security_record = -1;  // its record number in symbol.dat
  int current_holding = -1;    // index into master.holdings, -1 = none
  int current_account = -1;    // index into master.accounts, -1 = none
  bool pending_update = false;  // a posting, import or price change awaits the flush
  bool portfolio_changed = false;  // the current portfolio took a posting since it was selected
};

}  // namespace orx
