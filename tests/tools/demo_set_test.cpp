// The demo data set: built from demo/ through the master-file routines, it
// loads again in a fresh state with every record findable, and a source
// with a fault stops the build at the faulty line.
#include "core/text.h"
#include "tools/demo_set.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/files.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/cash_register.h"
#include "portfolio/master_files.h"
#include "support/data_dir.h"
#include "tools/demo_source.h"

namespace orx::demo {
namespace {

std::string source_dir() {
  const char* s = std::getenv("ORX_SOURCE_DIR");
  return std::string(s ? s : ORX_SOURCE_DIR_DEFAULT);
}

// The return value rules out ASSERT here, so a read that fails is recorded and the test goes on
// with whatever records were read.
std::vector<SourceRecord> source(const std::string& name) {
  std::vector<SourceRecord> out;
  std::string error;
  EXPECT_EQ(read_source(source_dir() + "/demo/" + name, false, out, error), 0) << error;
  return out;
}

// A PC and a portfolio layer over a data directory.
struct Machine {
  explicit Machine(const std::string& dir)
      : pc(front, clock, dir), s(std::make_unique<System>(pc)) {}
  // The order of these four members matters, because they are built in it whatever the
  // constructor's list says: front takes the address of clock, pc is given both, and s is built on
  // pc. They are destroyed in reverse, so the System goes while its Pc still exists.
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc;
  std::unique_ptr<System> s;
};

TEST(DemoSet, BuildsFromDemoSourceAndLoadsAgain) {
  test::DataDir data;  // a fresh installation: memory.inf, type.inf...
  DemoCounts counts;
  {
    // The inner block destroys the Machine that built the set before another opens the directory,
    // so what is checked after the restart has come from the files and not from memory.
    Machine m(data.path());
    std::string error;
    ASSERT_EQ(build_demo_set(*m.s, source_dir() + "/demo", counts, error), 0) << error;
  }
  const auto portfolios = source("portfolios.txt");
  const auto securities = source("securities.txt");
  const auto accounts = source("accounts.txt");
  const auto prices = source("prices.txt");
  // The expected counts come from parsing the source files again, so adding a line to one of them
  // needs no change here.
  EXPECT_EQ(counts.portfolios, static_cast<int>(portfolios.size()));
  EXPECT_EQ(counts.securities, static_cast<int>(securities.size()));
  EXPECT_EQ(counts.accounts, static_cast<int>(accounts.size()));
  EXPECT_EQ(counts.prices, static_cast<int>(prices.size()));
  EXPECT_EQ(counts.transactions, static_cast<int>(source("transactions.txt").size()));
  EXPECT_EQ(counts.splits, static_cast<int>(source("splits.txt").size()));
  EXPECT_EQ(counts.cash_records, static_cast<int>(source("cash.txt").size()));
  // These are limits on the demo source itself. A third account or a 31st security fails here even
  // when the build accepts it.
  EXPECT_GE(portfolios.size(), 3u);
  EXPECT_EQ(accounts.size(), 2u);
  EXPECT_GE(securities.size(), 20u);
  EXPECT_LE(securities.size(), 30u);

  // A restart: a fresh state loads the directory the way start-up does.
  Machine m(data.path());
  System& s = *m.s;
  ASSERT_EQ(compute_capacities(s), 0);
  ASSERT_EQ(load_master_lists(s), 0);
  EXPECT_EQ(s.portfolio.master.damage, "");
  EXPECT_EQ(verify_security_list(s), MasterResult::ok) << s.portfolio.master.damage;
  // The three sizes are asserted because the lookups below show that each source record is
  // present, and equal sizes then leave no room for extra ones.
  ASSERT_EQ(s.portfolio.master.portfolios.size(), portfolios.size());
  ASSERT_EQ(s.portfolio.master.securities.size(), securities.size());
  ASSERT_EQ(s.portfolio.master.accounts.size(), accounts.size());

  for (const auto& r : accounts)
    EXPECT_GE(find_account(s, padded(r.field(0), 4)), 0) << r.field(0);
  for (const auto& r : securities) {
    // Keys are compared at their fixed width, so the source text is padded first: 7 characters for
    // a symbol, 4 for an account or portfolio code. The index is asserted before use, since a
    // negative one cast to size_t would point far outside the list.
    const int i = find_security(s, padded(r.field(0), 7));
    ASSERT_GE(i, 0) << r.field(0);
    const SecurityRecord& sec = s.portfolio.master.securities[static_cast<std::size_t>(i)];
    EXPECT_EQ(name(sec), padded(r.field(2), 25));
    EXPECT_GE(security_type_index(type_code(sec)), 0) << "one of the twenty codes: " << r.field(0);
  }
  for (const auto& p : portfolios) {
    const int pi = find_portfolio(s, padded(p.field(0), 4));
    ASSERT_GE(pi, 0) << p.field(0);
    // Selecting a portfolio is what puts its holdings and types in the master state, so the checks
    // that follow in this pass apply to this portfolio alone.
    ASSERT_EQ(select_portfolio(s, pi), MasterResult::ok) << p.field(0);
    EXPECT_EQ(name(s.portfolio.master.portfolios[static_cast<std::size_t>(pi)]), padded(p.field(1), 18));
    // Each portfolio has one holding record per security, held or not. The loop below uses one
    // index for both lists and relies on the sizes being equal.
    ASSERT_EQ(s.portfolio.master.holdings.size(), securities.size()) << p.field(0);
    ASSERT_EQ(s.portfolio.master.types.size(), 36u);
    for (std::size_t i = 0; i < s.portfolio.master.securities.size(); ++i) {
      const SecurityRecord& sec = s.portfolio.master.securities[i];
      const HoldingRecord& h = s.portfolio.master.holdings[i];
      // Entry i of the holdings must describe entry i of the securities, by symbol and by record
      // number. Other tests here use a security's index directly as a holding's index, which is
      // right only while this stays true.
      EXPECT_EQ(symbol(h), symbol(sec));
      EXPECT_EQ(security_number(h), record_number(sec));
      // The grid has 36 entries, and a security's type must be found at index 6 or later. A result
      // from 0 to 5 fails just as a type that is not found does.
      EXPECT_GE(find_type(s, type_code(sec)), 6) << "a type of the grid: " << symbol(sec);
    }
  }
}

// The transactions, the split and the cash records of the source, posted
// through the engine, give the holdings and balances worked out by hand.
TEST(DemoSet, TheActivityGivesTheHoldingsAndBalancesOfItsSource) {
  test::DataDir data;
  {
    Machine m(data.path());
    DemoCounts counts;
    std::string error;
    ASSERT_EQ(build_demo_set(*m.s, source_dir() + "/demo", counts, error), 0) << error;
  }
  Machine m(data.path());
  System& s = *m.s;
  ASSERT_EQ(compute_capacities(s), 0);
  ASSERT_EQ(load_master_lists(s), 0);
  // The expected state of one holding after all its postings. A short position has a negative
  // quantity and cost: 500 sold and 300 covered leave -200. QUIL04's cost is 98.5 percent of
  // 10,000, which is 9,850, plus 25, which gives 9,875.
  struct Holding {
    const char* portfolio;
    const char* symbol;
    double quantity, cost, realized, income;
  } holdings[] = {
      // 200 and 100 bought, 150 sold: the lot of 100 closes first, then 50
      // of the older one.
      {"GROW", "BRAMGW", 150, 4766.25, 836.25, 0},
      {"GROW", "LARKSP", 450, 13265, 0, 0},         // 300 split 3 for 2, cost kept
      {"GROW", "TIDWKE", -200, -4472, 883, 0},      // 500 sold short, 300 covered
      {"GROW", "COPFEN", 600, 4545, 0, 0},          // its newer lot moved to RET
      {"RET", "COPFEN", 400, 3335, 0, 0},
      {"RET", "OSTWCH", 0, 0, 343, 0},              // bought and sold whole
      {"INC", "QUIL04", 10000, 9875, 0, 0},         // 10,000 face at 98.5 with 25
      {"INC", "GLENIN", 527, 7388.8, 0, 403.8},     // two dividends in, 150 returned
      {"INC", "PENGRO", 222, 3634.8, 0, 404.8},     // a distribution reinvested
      {"RISK", "BRMJUL", 5, 1285, 0, 0},            // five contracts of 100
  };
  for (const Holding& c : holdings) {
    ASSERT_EQ(select_portfolio(s, find_portfolio(s, padded(c.portfolio, 4))), MasterResult::ok);
    const int i = find_security(s, padded(c.symbol, 7));
    ASSERT_GE(i, 0);
    const HoldingRecord& h = s.portfolio.master.holdings[static_cast<std::size_t>(i)];
    // The label names the portfolio as well as the symbol, because COPFEN is checked in both GROW
    // and RET.
    const std::string what = std::string(c.portfolio) + " " + c.symbol;
    // The figures are sums of doubles, and amounts such as 7388.8 have no exact binary form, so
    // the comparison allows a tiny difference, far below a cent.
    EXPECT_NEAR(quantity(h), c.quantity, 1e-9) << what;
    EXPECT_NEAR(cost(h), c.cost, 1e-6) << what;
    EXPECT_NEAR(realized_gain(h), c.realized, 1e-6) << what;
    EXPECT_NEAR(income(h), c.income, 1e-6) << what;
  }
  // The deposits, interest, dividends and withdrawals of cash.txt with what
  // the transactions paid and received (a reinvested dividend pays what it
  // received).
  const std::pair<const char*, double> balances[] = {{"HRB1", 40376.65}, {"QMS2", 8232.60}};
  for (const auto& [code_text, expected] : balances) {
    const int a = find_account(s, padded(code_text, 4));
    ASSERT_GE(a, 0);
    double balance = 0;
    ASSERT_EQ(account_balance(s, s.portfolio.master.accounts[static_cast<std::size_t>(a)], balance),
              MasterResult::ok);
    EXPECT_NEAR(balance, expected, 1e-6) << code_text;
  }
  // A posting's cash record carries the description of its code.
  std::vector<CashRecord> hrb1;
  ASSERT_EQ(load_cash_records(s, s.portfolio.master.accounts[static_cast<std::size_t>(
                                     find_account(s, padded("HRB1", 4)))],
                              hrb1),
            MasterResult::ok);
  // The flag starts false and is set by the last matching record, so the test fails both when
  // OSTWCH has no purchase record in this account and when its description does not begin with
  // BOUGHT.
  bool bought = false;
  for (const CashRecord& c : hrb1)
    if (symbol(c) == padded("OSTWCH", 7) && code(c) == 'B')
      bought = description(c).rfind("BOUGHT", 0) == 0;
  EXPECT_TRUE(bought) << "the purchase's cash record is described";
}

// The price records carry the values of prices.txt in the slots of each
// display group: doubles, and a single-precision rate for bonds and money.
TEST(DemoSet, PriceRecordsHoldTheSourceValues) {
  test::DataDir data;
  // Unlike the tests above, this one reads the file through the same state that built the set,
  // with no restart between.
  Machine m(data.path());
  System& s = *m.s;
  DemoCounts counts;
  std::string error;
  ASSERT_EQ(build_demo_set(s, source_dir() + "/demo", counts, error), 0) << error;

  // The length is 260 bytes: the 16-bit number read at offset 258 below takes up the last two.
  DataFile f(260);
  set_file_name(f, "", "price.cur");
  ASSERT_EQ(open_update(s, f, true), 0);
  int checked = 0;
  for (const auto& r : source("prices.txt")) {
    const int i = find_security(s, padded(r.field(0), 7));
    ASSERT_GE(i, 0);
    const SecurityRecord& sec = s.portfolio.master.securities[static_cast<std::size_t>(i)];
    const auto rec = read_record(s, f, price_record(sec), true);
    ASSERT_TRUE(rec) << r.field(0);
    // The first 34 bytes of the security record are repeated at offset 3. They end at 37, where
    // the 8-character date begins, and the first value slot follows at 45.
    EXPECT_EQ(get_text(*rec, 3, 34), get_text(sec.bytes, 0, 34)) << "symbol, type and name";
    EXPECT_EQ(get_text(*rec, 37, 8), r.field(1));
    const int group = display_group(security_type_index(type_code(sec)));
    const bool rate = group == 1 || group == 2 || group == 5;
    // A value left out of the source must be stored as blanks, not as zero. Slots are 11 bytes
    // wide, and a present value is compared exactly because both sides come from the same decimal
    // text.
    if (r.field(2).empty())
      EXPECT_TRUE(field_is_blank(*rec, 45, 11)) << r.field(0);
    else
      EXPECT_EQ(get_f64(*rec, 45), std::stod(r.field(2))) << r.field(0);
    if (rate) {
      // The text is parsed with stof to match the stored precision: 9.1 as a double differs from
      // 9.1 as a float. The float fills bytes 56 to 59, which leaves 60 to 66 of the 11-byte slot
      // blank. There is no test for an empty field, and stof throws on empty text, so each line of
      // prices.txt must give this value.
      EXPECT_EQ(get_f32(*rec, 56), std::stof(r.field(3))) << r.field(0);
      EXPECT_TRUE(field_is_blank(*rec, 60, 7)) << "a float leaves its slot's last bytes blank";
    } else {
      EXPECT_EQ(get_f64(*rec, 56), std::stod(r.field(3))) << r.field(0);
    }
    if (r.field(5).empty())
      EXPECT_TRUE(field_is_blank(*rec, 78, 11)) << r.field(0);
    else
      EXPECT_EQ(get_f64(*rec, 78), std::stod(r.field(5))) << r.field(0);
    const auto profiles = source("profiles.txt");
    const bool profiled = std::any_of(profiles.begin(), profiles.end(),
                                      [&](const auto& p) { return p.field(0) == r.field(0); });
    // A negative number here means that the security has no fundamental record. The check works
    // both ways: a link without a profile fails, and so does a profile without a link.
    EXPECT_EQ(get_i16(*rec, 258) >= 0, profiled) << r.field(0) << ": a fundamental record only with a profile";
    ++checked;
  }
  release_file(s, f);
  EXPECT_EQ(checked, counts.prices);
}

#ifdef ORX_DEMO_DIR
// What the build made for the run command: the master files and nothing
// else (no journal left behind, no memory.inf or type.inf that would lay
// the generator's copies over the installation's own).
TEST(DemoSet, BuildOutputHoldsOnlyTheMasterFiles) {
  std::set<std::string> expected = {"port.inf", "symbol.inf", "symbol.dat", "cash.inf", "cash.idx",
                                    "price.cur", "buy.inf",    "buy.tr",     "cash.tr",
                                    "alert.inf", "alert.dat"};
  // Names are collected in a set, so several source lines for the same hot list still expect one
  // file.
  for (const auto& h : source("hotlists.txt")) expected.insert(h.field(0) + ".HOT");
  if (!source("history.txt").empty()) expected.insert({"HISTORY.LST", "HISTORY.PRC"});
  expected.insert("IMPORT.TXT");  // the transaction import's sample, copied as it is
  expected.insert("KVCONFIG.DAT");  // the shipped options with a graphics adapter chosen
  if (!source("profiles.txt").empty()) expected.insert({"GIFCOM.DAT", "COMPANY.NAM"});
  for (const auto& p : source("portfolios.txt")) {
    expected.insert(portfolio_file_name(padded(p.field(0), 4), ".sym"));
    expected.insert(portfolio_file_name(padded(p.field(0), 4), ".typ"));
  }
  std::set<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(ORX_DEMO_DIR))
    found.insert(e.path().filename().string());
  // Comparing whole sets catches a missing file and an unexpected one alike, so a new output of
  // the build must be added to the expected names above.
  EXPECT_EQ(found, expected);
  std::ifstream config(std::filesystem::path(ORX_DEMO_DIR) / "KVCONFIG.DAT");
  std::string line;
  // Six reads leave the sixth line in the variable. If the file cannot be opened the string stays
  // empty, and the comparison fails as it should.
  for (int n = 0; n < 6; ++n) std::getline(config, line);
  EXPECT_EQ(line, "1") << "the graphics type of line 6: EGA";
}
#endif

struct FaultCase {
  const char* what;
  const char* file;   // the file that gets the faulty line
  const char* line;   // appended to the good fixture
  const char* error;  // expected error text (as its start)
};

// A small good fixture; each case appends one faulty line to one file.
const char* const good_portfolios = "P1 | First | R | 12/31 | YES\n";
const char* const good_securities = "# sym | type | name\nAAA | S | Alpha Co\nBBB | B | Beta 9% 99\nCCC | S | Gamma Inc\n"
    "DDD | B | Delta 7% 01\n";
const char* const good_accounts = "AC1\n";
// CCC and DDD have no price on purpose: a case can give them their first price line and reach the
// fault it is about, while another line for AAA is refused as a second one.
const char* const good_prices = "AAA | 01/05/90 | 10 | 11 | 9 | 100\nBBB | 01/05/90 | 99 | 9.5\n";

// GoogleTest finds this function by the namespace of its argument, so it must stay beside
// FaultCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

class DemoSetFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(DemoSetFaults, StopAtTheFaultyLine) {
  const FaultCase& c = GetParam();
  test::DataDir data;
  // The source directory is separate from the installation in data, which supplies the type.inf
  // that type codes are checked against.
  test::DataDir src(false);
  std::string files[4][2] = {{"portfolios.txt", good_portfolios},
                             {"securities.txt", good_securities},
                             {"accounts.txt", good_accounts},
                             {"prices.txt", good_prices}};
  for (auto& f : files) {
    // The comparison is by content, since the left side is a std::string. Each good text ends with
    // a newline, so the added text starts a line of its own. A case naming a file outside these
    // four would add nothing.
    if (f[0] == c.file) f[1] += c.line;
    src.write(f[0], f[1]);
  }
  Machine m(data.path());
  DemoCounts counts;
  std::string error;
  EXPECT_EQ(build_demo_set(*m.s, src.path(), counts, error), -1);
  // Only the start of the message is compared, so an expected text may stop early, but it must
  // include the file name and line number.
  EXPECT_EQ(error.rfind(c.error, 0), 0u) << "error: " << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DemoSetFaults,
    ::testing::Values(
        FaultCase{"long_name", "securities.txt", "EEE | S | A name of twenty-six letters\n",
                  "securities.txt:6: name longer than 25"},
        FaultCase{"unknown_type", "securities.txt", "EEE | ZZ | Epsilon\n",
                  "securities.txt:6: type code not in type.inf"},
        FaultCase{"duplicate_symbol", "securities.txt", "AAA | S | Alpha again\n",
                  "securities.txt:6: symbol already used"},
        FaultCase{"case_is_a_different_key", "securities.txt", "aaa | S | Lower case\nAAA|S|x\n",
                  "securities.txt:7: symbol already used"},
        FaultCase{"duplicate_portfolio", "portfolios.txt", "P1 | Again\n",
                  "portfolios.txt:2: portfolio code already used"},
        FaultCase{"bad_portfolio_type", "portfolios.txt", "P2 | Second | X\n",
                  "portfolios.txt:2: portfolio type is not N, M, R or S"},
        FaultCase{"bad_year_end", "portfolios.txt", "P2 | Second | R | 13/01\n",
                  "portfolios.txt:2: year-end date must be mm/dd"},
        FaultCase{"bad_include", "accounts.txt", "AC2 | MAYBE\n",
                  "accounts.txt:2: include flag must be YES or NO"},
        FaultCase{"duplicate_account", "accounts.txt", "AC1\n",
                  "accounts.txt:2: account code already used"},
        FaultCase{"price_of_unknown_symbol", "prices.txt", "ZZZ | 01/05/90 | 1\n",
                  "prices.txt:3: no such security"},
        FaultCase{"not_a_date", "prices.txt", "CCC | 02/30/90 | 1\n",
                  "prices.txt:3: price date must be mm/dd/yy"},
        FaultCase{"second_price_line", "prices.txt", "AAA | 01/08/90 | 10\n",
                  "prices.txt:3: second price line"},
        FaultCase{"not_a_number", "prices.txt", "CCC | 01/05/90 | 1,5\n",
                  "prices.txt:3: last is not a number"},
        FaultCase{"value_the_type_does_not_keep", "prices.txt", "DDD | 01/05/90 | 99 | 9 | 98\n",
                  "prices.txt:3: third value is not kept for type B "},
        FaultCase{"high_below_last", "prices.txt", "CCC | 01/05/90 | 10 | 9 | 8\n",
                  "prices.txt:3: high >= last >= low"},
        FaultCase{"too_many_fields", "accounts.txt", "AC2 | YES | extra\n",
                  "accounts.txt:2: more than 2 fields"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace orx::demo
