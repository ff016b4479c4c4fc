// Returns: how well each holding and each portfolio did over a period, as
// the money-weighted annual return (the internal rate of return of the
// dated flows) and the time-weighted return (the sub-periods between the
// flows, chained), beside the same period's change of a market index the
// price history tracks.
//
// What flows through it:
//   buy.tr      read once, whole; each portfolio's lots are found from its
//               holdings' lot chains, each lot's closings from its own
//               chain.  A lot opened by a purchase pays its amount in, a
//               short sale takes its proceeds out; a reinvested
//               distribution (D, G) moves no money from outside.  A sale's
//               closing takes its proceeds out, a cover's pays its cost in,
//               a return of capital takes its share out; the record a split
//               leaves in a closing chain moves no money, and its shares
//               (in the lot's opening quantity) are held from its date B,
//               the split's date.
//   cash.tr     read once, whole: a record that names a portfolio and a
//               security and is not the cash side of a transaction of
//               buy.tr (income, interest, a payment) is a flow of that
//               holding, in the direction its code gives.  Cash records
//               without a security are the account's own and no flow.  A
//               transfer's pair of records (the source portfolio's first)
//               says when a lot moved: before it the lot is the source's,
//               which sees the lot's market value that day taken out, and
//               the portfolio it went to sees it put in.
//   HISTORY.LST, HISTORY.PRC  read once each: the closing prices of every
//               tracked security and of the market index.
//   price.cur   the current price of each security and its date.
//   CODE.sym    each portfolio's holdings (the heads of the lot chains).
//
// Market values at a date: quantity held x price x the type's price
// multiplier.  The price is the latest known price on or before the date,
// known prices being the history's closes when the security is tracked,
// the prices of its own transactions and its current price (on a day with
// both a trade and a close, the trade's price); before the first known
// price, the first one.  A split record of an older data set, whose
// date B is not after the lot's date, adds its shares from the lot's
// acquisition.
//
// The period runs from the start of its first day to the end of its last:
// the opening value is what was held before the first day at the price of
// the day before it, a flow on the first day is inside the period, the
// closing value is what is held after the last day.
#pragma once

#include <string>
#include <vector>

#include "portfolio/transaction_records.h"

namespace orx {

struct System;

// What a return is.
enum class ReturnState {
  value,       // the percentage holds it
  no_data,     // nothing was held and nothing moved in the period
  no_rate,     // the flows never change sign: no rate solves them
  many_rates,  // the flows change sign more than once: no single rate
};

struct ReturnValue {
  ReturnState state = ReturnState::no_data;
  double percent = 0;  // yearly, or the period's for a period under a year
};

// The text of a return for a report column: "12.34" (two decimals), or
// "n/a", "no rate", "several".
std::string return_text(const ReturnValue& r);

// ----------------------------------------------------------- the rates

// One flow, as the investor sees it: money put into the holding is
// negative, money taken out positive.  `day` is a day number (date_serial).
struct DatedFlow {
  long day = 0;
  double amount = 0;
};

// Days of a year in the annualization.
inline constexpr double days_per_year = 365.0;

// The internal rate of return of the flows over the period first_day ..
// last_day (the opening value a flow on first_day, the closing value one
// on last_day, both among `flows`).  Flows of one day are netted first.
// Annual for a period of a year or more, the period's own rate otherwise.
// Flows that begin with money taken in (a short sale, then its cover) are
// a borrowing: the return is the rate's other side, so a short covered for
// less than it brought has a return above 0.
ReturnValue money_weighted_return(const std::vector<DatedFlow>& flows, long first_day,
                                  long last_day);

// One sub-period of the time-weighted return: the value at its start
// (after the flow that began it) and at its end (before the flow that ends
// it).  A sub-period that starts at 0 is left out of the chain.
struct SubPeriod {
  double start_value = 0;
  double end_value = 0;
};

// The sub-periods' returns (end - start) / |start| chained; annual for a
// period of a year or more.  no_data when no sub-period starts above 0.
ReturnValue time_weighted_return(const std::vector<SubPeriod>& periods, long first_day,
                                 long last_day);

// A period's growth factor (1.10 for 10 percent) as a ReturnValue, annual
// for a period of a year or more.
ReturnValue growth_return(double factor, long first_day, long last_day);

// ------------------------------------------------------- lots that moved

// A lot's move between two portfolios.  A transfer posts two cash records
// in the lot's account, the source portfolio's first, both with the
// symbol, the date, the lot's acquisition date and its quantity; records
// of one date keep the order they were posted in.
struct LotMove {
  std::string from;      // portfolio codes, 4 characters
  std::string to;
  std::string symbol;    // 7 characters
  std::string acquired;  // the lot's date A
  std::string date;      // the move's
  double quantity = 0;
};

// The moves of one account's cash records, given in chain order.
std::vector<LotMove> pair_lot_moves(const std::vector<const CashRecord*>& chain);

// The moves of one lot, now in portfolio `holder`, the earliest first:
// taken back from the holder through each move into the portfolio it
// came from (`taken` marks the moves used, parallel to `moves`, so that
// two lots of one day each find their own).
std::vector<const LotMove*> moves_of_lot(const std::vector<LotMove>& moves, std::vector<bool>& taken,
                                         std::string_view holder, const TransactionRecord& lot);

// ---------------------------------------------------- the data set's rows

struct ReturnPeriod {
  std::string from;  // mm/dd/yy, the first day; blank: the earliest event
  std::string to;    // mm/dd/yy, the last day
};

// One row: a holding (symbol not blank) or a portfolio's total (symbol
// blank, after its holdings).
struct ReturnRow {
  std::string portfolio;  // code, 4 characters
  std::string symbol;     // 7 characters, blanks for the portfolio's total
  std::string type;       // 2 characters
  std::string name;       // the security's or the portfolio's name
  double start_value = 0;
  double end_value = 0;
  double net_flows = 0;  // taken out minus put in, inside the period
  ReturnValue money_weighted;
  ReturnValue time_weighted;
  ReturnValue index;  // the market index over the same period
  // The dated flows the money-weighted return solves: the opening value
  // put in on the first day, the flows, the closing value taken out at
  // the end of the last day (the day after it).
  std::vector<DatedFlow> flows;
};

struct ReturnRows {
  std::vector<ReturnRow> rows;
  std::string index_symbol;  // the market index used ("" when none is tracked)
  bool annualized = false;   // the period is a year or longer
  // The market index over the period (each row's index is this one).  When
  // its closes do not cover the whole period it is measured over the part
  // they cover: index_from, its first close in the period, when the
  // history starts later; index_to, its last, when it ends earlier ("" when
  // the period's own end applies).  index_without_prices: the index has no
  // close in the period, and no value.
  ReturnValue index;
  std::string index_from;
  std::string index_to;
  bool index_without_prices = false;
  // What a read found damaged when the rows cannot be figured ("" when
  // nothing was): a screen shows it before `why`.
  std::string damage;
};

// The rows of the portfolios (indices into s.portfolio.master.portfolios,
// the master lists loaded) over the period: each holding with a lot or a
// flow, then the portfolio's total.  The market index is the first live
// history entry of type "OI" (by symbol).  0, or -1 with `why` set for a
// bad period, a file that cannot be read or a damaged chain.
int fill_return_rows(System& s, const std::vector<int>& portfolios, const ReturnPeriod& period,
                     ReturnRows& out, std::string& why);

}  // namespace orx
