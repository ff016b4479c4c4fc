// orx-export: hledger's (and ledger's) balances of the exported journal give, holding by
// holding, the quantities and market values of the holding records (to
// the cent) and, portfolio by portfolio, their total market value; the
// CSV files have their header rows and a row for every lot and cash
// record; the money-weighted returns of the demo set's holdings and
// portfolios are the rates a root scan of their flows finds (the yearly
// internal rate of return, as a spreadsheet's XIRR counts it) and agree
// with hledger roi on the journal.  Without hledger the comparisons with
// it are skipped with a message.
#include "core/text.h"
#include "tools/export/export.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "system/system.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/cash_register.h"
#include "portfolio/master_files.h"
#include "portfolio/returns.h"
#include "support/data_dir.h"

namespace orx {
namespace {

namespace fs = std::filesystem;

int run(const std::string& command, std::string& output) {
  output.clear();
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool installed(const std::string& program) {
  std::string out;
  return run(program + " --version", out) == 0;
}

// A fresh installation with the demo set laid over it, as the run command
// makes it.
void install_demo(const test::DataDir& data) {
  for (const auto& e : fs::directory_iterator(ORX_DEMO_DIR))
    fs::copy_file(e.path(), data.file(e.path().filename().string()),
                  fs::copy_options::overwrite_existing);
}

// "account","balance" rows of hledger's CSV: account -> the balance text.
std::map<std::string, std::string> csv_balances(const std::string& csv) {
  std::map<std::string, std::string> out;
  std::istringstream in(csv);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 5 || line[0] != '"') continue;
    const std::size_t mid = line.find("\",\"");
    if (mid == std::string::npos) continue;
    std::string balance = line.substr(mid + 3);
    if (!balance.empty() && balance.back() == '"') balance.pop_back();
    out[line.substr(1, mid - 1)] = balance;
  }
  out.erase("account");
  out.erase("total");
  return out;
}

// The number at the start of "$-3725.00" or "150 BRAMGW".
double leading_number(std::string t) {
  if (!t.empty() && t[0] == '$') t.erase(0, 1);
  return std::strtod(t.c_str(), nullptr);
}

struct Machine {
  explicit Machine(const std::string& dir) : pc(front, clock, dir), s(std::make_unique<System>(pc)) {
    s->files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
  }
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc;
  std::unique_ptr<System> s;
};

// "account|balance" lines of ledger's balance format.
std::map<std::string, std::string> bar_balances(const std::string& text) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (const std::size_t bar = line.find('|'); bar != std::string::npos)
      out[line.substr(0, bar)] = line.substr(bar + 1);
  return out;
}

// The asset accounts' balances by the peer, valued (-V) or in units.
std::map<std::string, std::string> peer_balances(const std::string& program, const std::string& journal,
                                                 bool valued) {
  std::string out;
  const std::string v = valued ? " -V" : "";
  if (program == "hledger") {
    EXPECT_EQ(run("hledger -f '" + journal + "' bal" + v + " assets -O csv", out), 0) << out;
    return csv_balances(out);
  }
  EXPECT_EQ(run("ledger -f '" + journal + "' bal" + v +
                    " --flat --no-total --balance-format '%(account)|%(scrub(display_total))\\n' '^assets'",
                out),
            0)
      << out;
  return bar_balances(out);
}

// Exports the set in dir, runs the peer's balance on the journal and
// compares it with the holding records of every portfolio.
void expect_balances_match_holdings(const std::string& dir, const std::string& program) {
  SCOPED_TRACE(program);
  const std::string journal = dir + "/export.journal";
  std::string out;
  ASSERT_EQ(run(std::string(ORX_EXPORT_BIN) + " '" + dir + "' > '" + journal + "'", out), 0) << out;
  const auto values = peer_balances(program, journal, true);
  const auto units = peer_balances(program, journal, false);

  Machine m(dir);
  System& s = *m.s;
  ASSERT_EQ(compute_capacities(s), 0);
  ASSERT_EQ(load_master_lists(s), 0);
  int compared = 0;
  for (std::size_t p = 0; p < s.portfolio.master.portfolios.size(); ++p) {
    ASSERT_EQ(select_portfolio(s, static_cast<int>(p)), MasterResult::ok);
    const PortfolioRecord& port = s.portfolio.master.portfolios[p];
    const std::string prefix = "assets:" + exporter::account_part(code(port)) + ":";
    double total = 0;
    for (const HoldingRecord& h : s.portfolio.master.holdings) {
      const std::string account = prefix + exporter::account_part(symbol(h));
      const auto v = values.find(account);
      const auto u = units.find(account);
      const double value = v == values.end() ? 0.0 : leading_number(v->second);
      const double held = u == units.end() ? 0.0 : leading_number(u->second);
      SCOPED_TRACE(account);
      EXPECT_NEAR(held, quantity(h), 1e-6);
      EXPECT_NEAR(value, market_value(h), 0.0051);  // hledger shows cents
      total += value;
      if (quantity(h) != 0.0) ++compared;
    }
    EXPECT_NEAR(total, total_value(port), 0.0051 * static_cast<double>(s.portfolio.master.holdings.size()))
        << trimmed_right(code(port));
  }
  EXPECT_GT(compared, 0);
  // No holding account hledger has is unknown to the holdings.
  for (const auto& [account, balance] : values) {
    if (account.rfind("assets:broker:", 0) == 0) continue;
    const std::size_t colon = account.find(':', 7);
    ASSERT_NE(colon, std::string::npos) << account;
    EXPECT_GE(find_portfolio(s, account.substr(7, colon - 7)), 0) << account;
  }
}

TEST(Export, HledgerBalancesOfTheDemoSetAreItsHoldings) {
  if (!installed("hledger")) GTEST_SKIP() << "hledger is not installed (tools/install-deps.sh bench)";
  test::DataDir data;
  install_demo(data);
  expect_balances_match_holdings(data.path(), "hledger");
  // Each trade meets its cash record (the transfer's lot is bought where
  // its cash was paid): the settlement accounts come to nothing.
  std::string out;
  ASSERT_EQ(run("hledger -f '" + data.path() + "/export.journal' bal equity:settlement -O csv", out), 0);
  for (const auto& [account, balance] : csv_balances(out)) EXPECT_EQ(balance, "0") << account;
}

TEST(Export, LedgerBalancesOfTheDemoSetAreItsHoldings) {
  if (!installed("ledger")) GTEST_SKIP() << "ledger is not installed (tools/install-deps.sh bench)";
  test::DataDir data;
  install_demo(data);
  expect_balances_match_holdings(data.path(), "ledger");
}

// The benchmark's set takes about a minute to post: the comparison runs on
// a set made beforehand (make_bench_set data DIR; ORX_BENCH_SET_DIR=DIR),
// as bench/returns_bench does on every run.
TEST(Export, HledgerBalancesOfTheBenchSetAreItsHoldings) {
  const char* dir = std::getenv("ORX_BENCH_SET_DIR");
  if (!dir) GTEST_SKIP() << "ORX_BENCH_SET_DIR is not set (make_bench_set data DIR makes the set)";
  if (!installed("hledger")) GTEST_SKIP() << "hledger is not installed (tools/install-deps.sh bench)";
  expect_balances_match_holdings(dir, "hledger");
}

TEST(Export, CsvHasAHeaderAndARowPerRecord) {
  test::DataDir data;
  install_demo(data);
  exporter::DataSet set;
  std::string why;
  ASSERT_EQ(set.open(data.path(), why), 0) << why;
  std::string lots, cash;
  ASSERT_EQ(exporter::write_lots_csv(set.system(), lots, why), 0) << why;
  ASSERT_EQ(exporter::write_cash_csv(set.system(), cash, why), 0) << why;
  EXPECT_EQ(lots.substr(0, lots.find('\n')),
            "portfolio,symbol,type,record,lot,code,lot_code,date_a,quantity_a,price_a,commission_a,"
            "amount_a,gain,date_b,quantity_b,price_b,commission_b,amount_b,opening_quantity,account,"
            "broker");
  EXPECT_EQ(cash.substr(0, cash.find('\n')),
            "account,record,portfolio,symbol,type,broker,code,date,description,amount,balance,"
            "quantity,price,cost,gain,acquisition_date");
  // BRAMGW's first lot: 200 bought, 150 left, and its closing of 50.
  EXPECT_NE(lots.find("\nGROW,BRAMGW,S,4,4,B,B,02/06/89,150,31.5,"), std::string::npos) << lots;
  EXPECT_NE(lots.find("\nGROW,BRAMGW,S,21,4,S,B,02/06/89,50,31.5,"), std::string::npos);
  EXPECT_NE(cash.find("\nHRB1,0,,,,,X,07/01/88,DEPOSIT,20000,20000,"), std::string::npos) << cash;
  // Every live cash record once: the rows after the header.
  std::size_t rows = 0;
  for (char c : cash) rows += c == '\n';
  std::size_t records = 0;
  for (const AccountRecord& a : set.system().portfolio.master.accounts) {
    std::vector<CashRecord> chain;
    ASSERT_EQ(load_cash_records(set.system(), a, chain, 32767), MasterResult::ok);
    records += chain.size();
  }
  EXPECT_EQ(rows, records + 1);
}

// A holding whose lot chain leaves buy.tr: the export says where and
// writes nothing.
TEST(Export, ADamagedLotChainIsNamedNotExported) {
  test::DataDir data;
  install_demo(data);
  std::string sym = data.read("GROW.sym");
  ASSERT_GE(sym.size(), 160u);
  for (std::size_t r = 0; r + 160 <= sym.size(); r += 160) {  // first lot (131, i16) of each
    sym[r + 131] = '\x00';
    sym[r + 132] = '\x7d';
  }
  data.write("GROW.sym", sym);
  std::string out;
  EXPECT_EQ(run("{ " + std::string(ORX_EXPORT_BIN) + " '" + data.path() + "' > /dev/null; }", out), 1);
  EXPECT_NE(out.find("buy.tr, the lots of"), std::string::npos) << out;
  EXPECT_NE(out.find("in portfolio GROW"), std::string::npos) << out;
}

TEST(Export, ADirectoryThatIsNoDataSetIsRefused) {
  std::string out;
  EXPECT_EQ(run(std::string(ORX_EXPORT_BIN), out), 2);
  EXPECT_EQ(run(std::string(ORX_EXPORT_BIN) + " /nonexistent/orx", out), 1);
  EXPECT_NE(out.find("no such directory"), std::string::npos) << out;
  test::DataDir empty(false);
  EXPECT_EQ(run(std::string(ORX_EXPORT_BIN) + " '" + empty.path() + "'", out), 1);
  EXPECT_NE(out.find("memory.inf"), std::string::npos) << out;
}


// ------------------------------------------------------------ returns

// The yearly rates that solve dated flows, as XIRR counts them (the sum of
// each amount over (1 + rate) ^ (days from the first flow / 365) is 0): a
// scan of ln(1 + rate) from -5 to 5 in steps of 0.001, each change of
// sign narrowed by bisection; percentages.
std::vector<double> xirr_rates(const std::vector<DatedFlow>& flows) {
  const auto npv = [&](double g) {
    double sum = 0;
    for (const DatedFlow& f : flows)
      sum += f.amount * std::exp(-g * static_cast<double>(f.day - flows.front().day) / 365.0);
    return sum;
  };
  std::vector<double> out;
  for (int i = -5000; i < 5000; ++i) {
    double lo = i / 1000.0, hi = (i + 1) / 1000.0;
    if ((npv(lo) > 0) == (npv(hi) > 0)) continue;
    for (int k = 0; k < 100; ++k) {
      const double mid = (lo + hi) / 2;
      ((npv(mid) > 0) == (npv(lo) > 0) ? lo : hi) = mid;
    }
    out.push_back((std::exp((lo + hi) / 2) - 1) * 100);
  }
  return out;
}

// Every portfolio's rows over all the data (a blank start date) to the
// demo set's last day.
ReturnRows demo_returns(const test::DataDir& data) {
  Machine m(data.path());
  System& s = *m.s;
  EXPECT_EQ(compute_capacities(s), 0);
  EXPECT_EQ(load_master_lists(s), 0);
  std::vector<int> all;
  for (std::size_t p = 0; p < s.portfolio.master.portfolios.size(); ++p) all.push_back(static_cast<int>(p));
  ReturnRows rows;
  std::string why;
  EXPECT_EQ(fill_return_rows(s, all, {"        ", "03/16/90"}, rows, why), 0) << why;
  EXPECT_TRUE(rows.annualized);
  return rows;
}

TEST(Returns, TheMoneyWeightedReturnsOfTheDemoSetAreTheOneRateOfTheirFlows) {
  test::DataDir data;
  install_demo(data);
  const ReturnRows rows = demo_returns(data);
  int compared = 0;
  for (const ReturnRow& r : rows.rows) {
    SCOPED_TRACE(r.portfolio + r.symbol);
    const std::vector<double> rates = xirr_rates(r.flows);
    // A short's figure is not its flows' rate (the help says what it is).
    if (!r.flows.empty() && r.flows[1].amount > 0) continue;
    ASSERT_EQ(rates.size(), 1u);
    ASSERT_EQ(r.money_weighted.state, ReturnState::value);
    EXPECT_NEAR(r.money_weighted.percent, rates[0], 0.01);
    ++compared;
  }
  EXPECT_GE(compared, 14);
}

// hledger roi on the export, with each trade's price as the market price
// of its day (--infer-market-prices) and values then (--value=then): its
// IRR of each holding and each portfolio within half a point of ours,
// but where the two definitions differ (the help and the README say so):
// hledger roi sees only what moves in and out of the investment's own
// account, so income paid into the brokerage account is no return to it,
// and a lot transferred between portfolios moves at its cost, where ours
// takes out and puts in its market value of the day.
TEST(Returns, HledgerRoiOfTheDemoSetAgrees) {
  const std::map<std::string, std::string> differ = {
      {"GROW:COPFEN", "a lot transferred out"},   {"RET:COPFEN", "a lot transferred in"},
      {"INC:GLENIN", "income"},                   {"INC:PENGRO", "income"},
      {"INC:QUIL04", "interest"},                 {"INC", "income"},
      {"RET:MARWBK", "dividends"},                {"RET", "dividends and a lot transferred in"},
  };
  if (!installed("hledger")) GTEST_SKIP() << "hledger is not installed (tools/install-deps.sh bench)";
  test::DataDir data;
  install_demo(data);
  const std::string journal = data.path() + "/export.journal";
  std::string out;
  ASSERT_EQ(run(std::string(ORX_EXPORT_BIN) + " '" + data.path() + "' > '" + journal + "'", out), 0) << out;
  const ReturnRows rows = demo_returns(data);
  int compared = 0;
  for (const ReturnRow& r : rows.rows) {
    const std::string port = exporter::account_part(r.portfolio);
    const bool total = trimmed(r.symbol).empty();
    const std::string holding = total ? port : port + ":" + exporter::account_part(r.symbol);
    SCOPED_TRACE(holding);
    if (!r.flows.empty() && r.flows[1].amount > 0) continue;  // a short: see above
    const std::string end = total ? ":" : "(:|$)";
    ASSERT_EQ(run("hledger -f '" + journal + "' roi --value='then,$' --infer-market-prices -e 1990-03-17" +
                      " --investment '^assets:" + holding + end + "' --pnl '^income:" + holding + "(:|$)'",
                  out),
              0)
        << out;
    // The row "| 1 || begin | end || value | cashflow | value | pnl || IRR% | TWR% |".
    const std::size_t row = out.find("| 1 ");
    ASSERT_NE(row, std::string::npos) << out;
    const std::string line = out.substr(row, out.find('\n', row) - row);
    const std::size_t pct = line.rfind('%', line.rfind('%') - 1);
    ASSERT_NE(pct, std::string::npos) << line;
    const std::size_t bar = line.rfind('|', pct);
    const double irr = std::strtod(line.c_str() + bar + 1, nullptr);
    ASSERT_EQ(r.money_weighted.state, ReturnState::value);
    const bool listed = differ.count(holding) != 0;
    EXPECT_EQ(std::fabs(r.money_weighted.percent - irr) > 0.5, listed)
        << "ours " << r.money_weighted.percent << "\n" << line;
    ++compared;
  }
  EXPECT_GE(compared, 14);
}

}  // namespace
}  // namespace orx
