// The benchmark's data set and its journal.
#include "bench/bench_set.h"

#include <cstdio>

namespace orx::bench {
namespace {

// Day n (0, 1, ...) of the business days from 01/04/88, as mm/dd/yy; a
// plain calendar walk is enough here (weekends are skipped).
std::string business_day(int n) {
  static const int month_days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int year = 88, month = 1, day = 4, weekday = 1;  // 01/04/88 was a Monday
  // Only weekdays advance i, so n = 0 gives the start date itself and n = 5 steps over a weekend
  // to 01/11/88.
  for (int i = 0; i < n;) {
    ++day;
    weekday = (weekday + 1) % 7;
    // The table holds February's leap length; this cuts it to 28 in other years, so 02/29 exists
    // in 1988 but not in 1989.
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
  char text[9];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, year);
  return text;
}

std::string money(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "$%.2f", v);
  return text;
}

std::string quantity_text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", v);
  return text;
}

}  // namespace

BenchSet make_bench_set() {
  BenchSet set;
  for (int i = 0; i < securities; ++i) {
    // The index is written as three base-26 letters after the Q, which keeps symbols distinct: 27
    // gives QABB.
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
    // Lots are appended by portfolio, then security, then k; a sale refers to its lot by position
    // in this order, so changing the nesting changes which lots are sold.
    for (int i = 0; i < securities; ++i) {
      const double base = 10.0 + i % 90;
      for (int k = 0; k < lots_per_holding; ++k) {
        Lot lot;
        lot.portfolio = p;
        lot.security = i;
        // First lots fall on business days 0 to 39 and second lots on 120 to 159, all before the
        // earliest sale on day 300.
        lot.date = business_day((p + i) % 40 + k * 120);
        lot.quantity = k == 0 ? 100 : 50 + (i % 7) * 10;
        // The factor runs from 0.80 to 0.99, so each lot costs less than its security's base
        // price.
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
    sale.date = business_day(300 + n % 60);
    // Lot quantities are multiples of ten, so half is a whole number (70 gives 35) and
    // quantity_text rounds nothing away.
    sale.quantity = lot.quantity / 2;
    sale.price = lot.price * 1.1;
    sale.commission = 10;
    set.sales.push_back(sale);
  }
  return set;
}

std::string journal_date(const std::string& date) {
  // The slices rely on fixed mm/dd/yy positions: 12/29/89 becomes 1989/12/29.
  return "19" + date.substr(6, 2) + "/" + date.substr(0, 2) + "/" + date.substr(3, 2);
}

std::string ledger_journal(const BenchSet& set) {
  std::string out;
  out.reserve(set.lots.size() * 160);
  const auto posting = [&](const std::string& date, const char* what, const Lot& lot, double quantity,
                           double price, double commission) {
    const std::string& code = set.portfolio_codes[static_cast<std::size_t>(lot.portfolio)];
    const std::string& symbol = set.symbols[static_cast<std::size_t>(lot.security)];
    out += journal_date(date) + " " + what + " " + symbol + "\n";
    out += "    assets:" + code + ":" + symbol + "  " + quantity_text(quantity) + " " + symbol + " @ " +
           money(price) + "\n";
    out += "    expenses:commission  " + money(commission) + "\n";
    // The cash line has no amount, so the ledger program infers the balancing one: buying 100 at
    // $8.00 with $10.00 commission takes $810.00 from cash.
    out += "    assets:" + code + ":cash\n\n";
  };
  for (const Lot& lot : set.lots) posting(lot.date, "Buy", lot, lot.quantity, lot.price, lot.commission);
  for (const Sale& sale : set.sales) {
    const Lot& lot = set.lots[static_cast<std::size_t>(sale.lot)];
    // The negated quantity takes shares out of the same holding account, and the inferred cash
    // amount becomes the proceeds less commission.
    posting(sale.date, "Sell", lot, -sale.quantity, sale.price, sale.commission);
  }
  // These price directives give `bal -V` its market values; without them it would lack the set's
  // closing prices.
  for (std::size_t i = 0; i < set.symbols.size(); ++i)
    out += "P " + journal_date(set.price_date) + " " + set.symbols[i] + " " + money(set.prices[i]) + "\n";
  return out;
}

}  // namespace orx::bench
