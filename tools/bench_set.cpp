// The benchmark's data set and its journal.
#include "core/text.h"
#include "tools/bench_set.h"

#include <cstdio>

#include "system/system.h"
#include "core/files.h"
#include "portfolio/master_files.h"
#include "portfolio/posting.h"
#include "portfolio/transactions.h"
#include "portfolio/valuation.h"
#include "prices/current_prices.h"
#include "ui/screen.h"

namespace orx::bench {
namespace {

// Day n (0, 1, ...) of the business days from 01/04/88, as mm/dd/yy; a
// plain calendar walk is enough here (weekends are skipped).
std::string business_day(int n) {
  // Indexed by month - 1. February stands at 29 here, and line by line the loop lowers it to 28
  // for years not divisible by 4, so 1988 keeps its leap day and 1989 does not.
  static const int month_days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int year = 88, month = 1, day = 4, weekday = 1;  // 01/04/88 was a Monday
  // i counts weekdays reached, not days walked, so it moves on just when the new day is neither
  // Sunday (0) nor Saturday (6). n = 0 returns the start date itself; n = 5 walks over one weekend
  // and returns 01/11/88.
  for (int i = 0; i < n;) {
    ++day;
    weekday = (weekday + 1) % 7;
    const int days = month == 2 && year % 4 != 0 ? 28 : month_days[month - 1];
    if (day > days) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
    if (weekday != 0 && weekday != 6) ++i;
  }
  char text[40];  // room for any int, so the format cannot truncate
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, year);
  return text;
}

std::string money(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "$%.2f", v);
  return text;
}

// Printing without decimals loses nothing here: lots hold 100 or 50 to 110 units in steps of ten,
// and their halves run from 25 to 55, all whole. A minus sign is kept, which the sales rely on.
std::string quantity_text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", v);
  return text;
}

}  // namespace

BenchSet make_bench_set() {
  BenchSet set;
  for (int i = 0; i < securities; ++i) {
    // The index is written as three base-26 digits after the Q, so symbols are unique and
    // ascending: 0 gives QAAA, 27 gives QABB and 499 gives QATF.
    std::string symbol = "Q";
    symbol += static_cast<char>('A' + i / 676);
    symbol += static_cast<char>('A' + i / 26 % 26);
    symbol += static_cast<char>('A' + i % 26);
    set.symbols.push_back(symbol);
    set.prices.push_back(10.0 + i % 90 + 0.25 * (i % 4));
  }
  for (int p = 0; p < portfolios; ++p) {
    char code[8];
    std::snprintf(code, sizeof code, "P%02d", p + 1);
    set.portfolio_codes.push_back(code);
    std::snprintf(code, sizeof code, "A%02d", p + 1);
    set.account_codes.push_back(code);
  }
  set.price_date = "12/29/89";
  // Each holding's first lot early in 1988, its second some months later.
  for (int p = 0; p < portfolios; ++p) {
    // Lots are laid out portfolio by portfolio, then security by security, then first and second
    // lot. write_all depends on a portfolio's lots being adjacent, since it selects a portfolio
    // again at every change.
    for (int i = 0; i < securities; ++i) {
      const double base = 10.0 + i % 90;
      for (int k = 0; k < lots_per_holding; ++k) {
        Lot lot;
        lot.portfolio = p;
        lot.security = i;
        // First lots fall on business days 0 to 39 and second lots on days 120 to 159, so within a
        // holding the second is later than the first.
        lot.date = business_day((p + i) % 40 + k * 120);
        lot.quantity = k == 0 ? 100 : 50 + (i % 7) * 10;
        // The purchase price is 80 to 99 percent of the security's base: a base of 10 with (p + i
        // + k) % 20 = 5 gives 8.50.
        lot.price = base * (0.8 + 0.01 * ((p + i + k) % 20));
        lot.commission = 10;
        set.lots.push_back(lot);
      }
    }
  }
  // Every third lot is half sold in 1989.
  for (int n = 0; n < static_cast<int>(set.lots.size()); n += 3) {
    const Lot& lot = set.lots[static_cast<std::size_t>(n)];
    Sale sale;
    sale.lot = n;
    // Sale days run from 300 to 359, past the latest purchase day of 159, so no sale is dated
    // before its lot.
    sale.date = business_day(300 + n % 60);
    sale.quantity = lot.quantity / 2;
    sale.price = lot.price * 1.1;
    sale.commission = 10;
    set.sales.push_back(sale);
  }
  return set;
}

// Cuts by fixed position, so month and day must have two digits each: 12/29/89 becomes 1989/12/29.
// A text shorter than six characters makes substr throw.
std::string journal_date(const std::string& date) {
  return "19" + date.substr(6, 2) + "/" + date.substr(0, 2) + "/" + date.substr(3, 2);
}

std::string ledger_journal(const BenchSet& set) {
  std::string out;
  out.reserve(set.lots.size() * 160);
  // Writes one transaction. The cash line carries no amount, so the journal reader works it out:
  // 100 bought at $8.00 with $10.00 commission takes $810.00 from cash, and 50 sold at $8.80
  // brings in $430.00.
  const auto posting = [&](const std::string& date, const char* what, const Lot& lot, double quantity,
                           double price, double commission) {
    const std::string& code = set.portfolio_codes[static_cast<std::size_t>(lot.portfolio)];
    const std::string& symbol = set.symbols[static_cast<std::size_t>(lot.security)];
    out += journal_date(date) + " " + what + " " + symbol + "\n";
    out += "    assets:" + code + ":" + symbol + "  " + quantity_text(quantity) + " " + symbol + " @ " +
           money(price) + "\n";
    out += "    expenses:commission  " + money(commission) + "\n";
    out += "    assets:" + code + ":cash\n\n";
  };
  for (const Lot& lot : set.lots) posting(lot.date, "Buy", lot, lot.quantity, lot.price, lot.commission);
  for (const Sale& sale : set.sales) {
    const Lot& lot = set.lots[static_cast<std::size_t>(sale.lot)];
    // The sale borrows its portfolio and symbol from the lot it closes; the negative quantity is
    // what makes the holding shrink and the cash grow.
    posting(sale.date, "Sell", lot, -sale.quantity, sale.price, sale.commission);
  }
  for (std::size_t i = 0; i < set.symbols.size(); ++i)
    out += "P " + journal_date(set.price_date) + " " + set.symbols[i] + " " + money(set.prices[i]) + "\n";
  return out;
}

// One number to a line, in the order the reader takes them. The last repeats the portfolio count
// because the set opens one account per portfolio.
std::string bench_capacities() {
  return std::to_string(portfolios) + "\n" + std::to_string(securities) + "\n32767\n2000\n" +
         std::to_string(portfolios) + "\n";
}

namespace {

// Stops at the first failure with its cause in why. The master records come first because the
// postings look them up, and prices and revaluation come last, when the holdings are complete.
int write_all(System& s, const BenchSet& set, std::string& why) {
  if (load_screen_strings(s) != 0) {
    why = "screen.inf is missing or damaged";
    return -1;
  }
  for (std::size_t i = 0; i < set.symbols.size(); ++i) {
    SecurityRecord r = new_security_record();
    set_symbol(r, set.symbols[i]);
    set_type_code(r, "S ");
    set_name(r, "Bench security " + set.symbols[i]);
    if (add_security(s, r) != MasterResult::ok) {
      why = "cannot add security " + set.symbols[i];
      return -1;
    }
  }
  for (const std::string& code : set.account_codes) {
    if (add_account(s, new_account_record(code)) != MasterResult::ok) {
      why = "cannot add account " + code;
      return -1;
    }
  }
  for (const std::string& code : set.portfolio_codes) {
    PortfolioRecord p = new_portfolio_record();
    set_code(p, code);
    set_name(p, "Bench portfolio " + code);
    if (add_portfolio(s, p) != MasterResult::ok) {
      why = "cannot add portfolio " + code;
      return -1;
    }
  }
  // The lots and sales of one portfolio, security by security.
  std::vector<int> lot_record(set.lots.size(), -1);
  // Groups the sales by lot so each can be posted right after its purchase. The pointers refer
  // into set.sales, which stays unchanged throughout.
  std::vector<std::vector<const Sale*>> sales_of(set.lots.size());
  for (const Sale& sale : set.sales) sales_of[static_cast<std::size_t>(sale.lot)].push_back(&sale);
  // No lot has portfolio -1, so the first lot selects its portfolio too.
  int current_portfolio = -1;
  for (std::size_t n = 0; n < set.lots.size(); ++n) {
    const Lot& lot = set.lots[n];
    const std::string& code = set.portfolio_codes[static_cast<std::size_t>(lot.portfolio)];
    if (lot.portfolio != current_portfolio) {
      if (select_portfolio(s, find_portfolio(s, padded(code, 4))) != MasterResult::ok) {
        why = "cannot select portfolio " + code;
        return -1;
      }
      current_portfolio = lot.portfolio;
    }
    const std::string& symbol = set.symbols[static_cast<std::size_t>(lot.security)];
    if (select_security(s, find_security(s, padded(symbol, 7))) < 0) {
      why = "cannot select security " + symbol;
      return -1;
    }
    PostingChoices choices;
    choices.account_code = set.account_codes[static_cast<std::size_t>(lot.portfolio)];
    TransactionRecord buy = new_pending_transaction(padded(symbol, 7), "S ", lot.date, lot.price,
                                                    record_count(s.portfolio.transaction_header));
    set_code(buy, 'B');
    set_quantity_b(buy, lot.quantity);
    set_commission_b(buy, lot.commission);
    // The amounts are recomputed once quantity and commission are in the record; done earlier,
    // they would rest on the values the pending record began with.
    recompute_amounts(buy, AmountMode::amount_from_b);
    const PostingResult bought = post_transaction(s, buy, choices);
    if (!bought.posted()) {
      why = "cannot post lot " + std::to_string(n) + ": " + bought.message;
      return -1;
    }
    lot_record[n] = bought.lot;
    // Its sale follows at once, so the lot is the holding's newest.
    for (const Sale* sale : sales_of[n]) {
      TransactionRecord sell = new_pending_transaction(padded(symbol, 7), "S ", sale->date, sale->price,
                                                       record_count(s.portfolio.transaction_header));
      set_code(sell, 'S');
      set_quantity_b(sell, sale->quantity);
      set_commission_b(sell, sale->commission);
      recompute_amounts(sell, AmountMode::amount_from_b);
      // The copy keeps the account and names the one lot just posted, by the record number the
      // posting returned, as the lot to sell from.
      PostingChoices marked = choices;
      marked.selected_lots = {lot_record[n]};
      const PostingResult sold = post_transaction(s, sell, marked);
      if (!sold.posted()) {
        why = "cannot post the sale of lot " + std::to_string(n) + ": " + sold.message;
        return -1;
      }
    }
  }
  for (std::size_t i = 0; i < set.symbols.size(); ++i) {
    const int index = find_security(s, padded(set.symbols[i], 7));
    if (index < 0 ||
        update_price_from_posting(s, s.portfolio.master.securities[static_cast<std::size_t>(index)],
                                  set.prices[i], set.price_date) < 0) {
      why = "cannot write the price of " + set.symbols[i];
      return -1;
    }
  }
  if (revalue_portfolios(s) < 0) {
    why = "the flush failed";
    return -1;
  }
  return 0;
}

}  // namespace

int write_bench_files(System& s, const BenchSet& set, std::string& why) {
  WriteUnit unit(s);
  if (!unit.began()) {
    why = "cannot begin a write unit";
    return -1;
  }
  const int result = write_all(s, set, why);
  // The commit is tried whatever write_all returned. Its failure is reported just when the writing
  // succeeded, so an earlier cause in why is not overwritten.
  if (unit.commit() < 0 && result == 0) {
    why = "cannot commit";
    return -1;
  }
  return result;
}

}  // namespace orx::bench
