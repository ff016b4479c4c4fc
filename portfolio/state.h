// The state of the portfolio layer.
//
// Portfolio records and transactions: the table capacities, the master
// lists held in memory (portfolios sorted by code, securities and accounts
// in list order, the current portfolio's holdings and type table), the
// current portfolio, security, holding and account, the pending-update
// flag.  The master files (portfolio/master_files.h) keep these tables
// equal to the files: after a failed change they are read again from disk.
#pragma once

#include <string>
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
  int current_portfolio = -1;  // index into master.portfolios, -1 = none
  int current_security = -1;   // index into master.securities, -1 = none
  int current_security_record = -1;  // its record number in symbol.dat
  int current_holding = -1;    // index into master.holdings, -1 = none
  int current_account = -1;    // index into master.accounts, -1 = none
  bool pending_update = false;  // a posting, import or price change awaits the flush
  bool portfolio_changed = false;  // the current portfolio took a posting since it was selected
};

}  // namespace orx
