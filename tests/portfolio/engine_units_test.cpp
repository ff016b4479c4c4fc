// Every kind of change the engine makes is one write unit: for each, the
// Nth file operation failing (for every N) and a kill at every write leave
// the data set, after the restart's recovery, byte for byte as before the
// change or as after it, and orx-check finds it whole.  A change that
// reported success is there whole; one that reported a failure left
// nothing.  (The sale, the split and the flush have their own runs beside
// their other tests.)
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/faults.h"
#include "portfolio/cash_register.h"
#include "portfolio/history.h"
#include "portfolio/master_fixture.h"
#include "portfolio/posting.h"
#include "portfolio/transactions.h"
#include "support/check.h"
#include "support/fault_rerun.h"
#include "support/kill_rerun.h"

namespace orx::test {
namespace {

// The record numbers of the small data set the changes start from.
struct Set {
  int jan = -1, feb = -1, shorted = -1, sale = -1;  // AAA in P1: two lots, a short lot, a sale of jan
  int call = -1, written = -1;                      // OPT in P1: a long and a short lot
};

// One change: what it is, the security it works on (current in P1), and
// the change itself, true when it reports success.
struct Change {
  const char* name;
  const char* security;
  std::function<bool(System&, const Set&)> run;
};

TransactionRecord pending(System& s, char code, const char* date, double q, double p, double c = 0) {
  const SecurityRecord* sec = current_security_record(s);
  TransactionRecord t = new_pending_transaction(symbol(*sec), type_code(*sec), date, p,
                                                record_count(s.portfolio.transaction_header));
  set_code(t, code);
  set_quantity_b(t, q);
  set_commission_b(t, c);
  recompute_amounts(t, AmountMode::amount_from_b);
  return t;
}

PostingChoices in_aa(std::vector<int> lots = {}) {
  PostingChoices c;
  c.account_code = "AA";
  c.selected_lots = std::move(lots);
  return c;
}

bool posted(System& s, const TransactionRecord& t, const PostingChoices& c) {
  return post_transaction(s, t, c).outcome == PostingOutcome::posted;
}

CashRecord cash_record(char code, const char* date, double amount) {
  CashRecord c = new_cash_record();
  set_account_code(c, "AA  ");
  set_code(c, code);
  set_date(c, date);
  set_description(c, "INTEREST");
  set_amount(c, amount);
  return c;
}

// The AA register's record numbers in chain order.
std::vector<int> register_of(System& s) {
  std::vector<CashRecord> recs;
  const int i = find_account(s, "AA  ");
  if (i < 0) return {};
  // After a fault the register may not read: it is then empty, as the check expects.
  static_cast<void>(load_cash_records(s, s.portfolio.master.accounts[static_cast<std::size_t>(i)], recs));
  std::vector<int> out;
  for (const CashRecord& c : recs) out.push_back(record_number(c));
  return out;
}

const Change changes[] = {
    {"Purchase", "AAA",
     [](System& s, const Set&) { return posted(s, pending(s, 'B', "03/01/88", 20, 11, 5), in_aa()); }},
    // After every kill of a sale the restart finds the portfolios' totals
    // agreeing with their holdings (the check of every run).
    {"Sale", "AAA",
     [](System& s, const Set& k) {
       return posted(s, pending(s, 'S', "03/01/88", 20, 15, 6), in_aa({k.jan}));
     }},
    {"ShortSale", "AAA",
     [](System& s, const Set&) { return posted(s, pending(s, 'H', "03/01/88", 20, 11, 5), in_aa()); }},
    {"ReinvestedDividend", "AAA",
     [](System& s, const Set&) { return posted(s, pending(s, 'D', "03/01/88", 5, 11), in_aa()); }},
    {"ReinvestedDistribution", "AAA",
     [](System& s, const Set&) { return posted(s, pending(s, 'G', "01/15/88", 5, 11), in_aa()); }},
    {"Cover", "AAA",
     [](System& s, const Set& k) {
       return posted(s, pending(s, 'C', "03/01/88", 25, 18, 6), in_aa({k.shorted}));
     }},
    {"Exercise", "OPT",
     [](System& s, const Set&) { return posted(s, pending(s, 'E', "03/01/88", 0, 0, 10), in_aa()); }},
    {"ReturnOfCapital", "AAA",
     [](System& s, const Set& k) {
       TransactionRecord t = pending(s, 'R', "03/01/88", 0, 0);
       set_amount_b(t, 90);
       return posted(s, t, in_aa({k.jan, k.feb}));
     }},
    {"Transfer", "AAA",
     [](System& s, const Set& k) {
       PostingChoices c;
       c.selected_lots = {k.jan, k.shorted};
       c.destination_portfolio = "P2";
       return posted(s, pending(s, 'T', "03/01/88", 0, 0), c);
     }},
    {"CashInsert", "AAA",
     [](System& s, const Set&) { return post_cash_record(s, cash_record('I', "01/20/88", 12.5)) >= 0; }},
    {"CashChange", "AAA",
     [](System& s, const Set&) {
       // The first record moves to the end with another amount.
       const std::vector<int> chain = register_of(s);
       std::optional<CashRecord> c = chain.empty() ? std::nullopt : read_cash_record(s, chain.front());
       if (!c) return false;  // a fault before the change
       set_date(*c, "05/01/88");
       set_amount(*c, 33);
       return change_cash_record(s, chain.front(), *c) == MasterResult::ok;
     }},
    {"CashDelete", "AAA",
     [](System& s, const Set&) {
       const std::vector<int> chain = register_of(s);
       return chain.size() > 1 && delete_cash_record(s, chain[1]) == MasterResult::ok;
     }},
    {"HistoryChangeOfALot", "AAA",
     [](System& s, const Set& k) {
       // A lot with a closing record moves to a new date.
       std::optional<TransactionRecord> t = read_transaction(s, k.jan);
       if (!t) return false;
       set_date_b(*t, "02/10/88");
       return change_transaction(s, k.jan, *t) == HistoryResult::done;
     }},
    {"HistoryChangeOfASale", "AAA",
     [](System& s, const Set& k) {
       // A new price: the gain follows and the difference is posted.
       std::optional<TransactionRecord> t = read_transaction(s, k.sale);
       if (!t) return false;
       set_price_b(*t, 16);
       set_amount_b(*t, 30 * 16 - commission_b(*t));
       return change_transaction(s, k.sale, *t) == HistoryResult::done;
     }},
    {"HistoryDeleteOfALot", "AAA",
     [](System& s, const Set& k) { return delete_transaction(s, k.jan) == HistoryResult::done; }},
    {"HistoryDeleteOfASale", "AAA",
     [](System& s, const Set& k) { return delete_transaction(s, k.sale) == HistoryResult::done; }},
};

// P1 and P2, the stock AAA and the option OPT, account AA; in P1 the lots
// of Set and their cash records.  Every start selects P1 and the case's
// security.
class EngineUnits : public MasterTest, public ::testing::WithParamInterface<Change> {
 public:
  void SetUp() override {
    ASSERT_EQ(add_port("P1"), MasterResult::ok);
    ASSERT_EQ(add_port("P2"), MasterResult::ok);
    ASSERT_EQ(add_sec("AAA", "S "), MasterResult::ok);
    ASSERT_EQ(add_sec("OPT", "O "), MasterResult::ok);
    ASSERT_EQ(add_acct("AA"), MasterResult::ok);
    copy_shipped("screen.inf");
    setup().steps |= step::strings;
    setup().on_start = [this](System& sys) {
      sys.app.today = "06/30/88";
      EXPECT_EQ(load_transaction_header(sys), MasterResult::ok);
      EXPECT_EQ(select_portfolio(sys, 0), MasterResult::ok);
      select_security(sys, find_security(sys, padded(current, 7)));
    };
    restart();
    k.jan = buy('B', "01/01/88", 100, 10, 10);
    k.feb = buy('B', "02/01/88", 50, 12, 5);
    k.shorted = buy('H', "01/10/88", 40, 20, 8);
    ASSERT_TRUE(posted(*s, pending(*s, 'S', "02/15/88", 30, 15, 6), in_aa({k.jan})));
    k.sale = last_closing(*read_transaction(*s, k.jan));
    use("OPT");
    k.call = buy('B', "01/05/88", 2, 1.5, 10);
    k.written = buy('H', "01/06/88", 1, 2, 10);
    use(GetParam().security);
    restart();
    expect_consistent(dir);
  }
  void use(const std::string& symbol) {
    current = symbol;
    ASSERT_GE(select_security(*s, find_security(*s, padded(symbol, 7))), 0);
  }
  int buy(char code, const char* date, double q, double p, double c) {
    const PostingResult r = post_transaction(*s, pending(*s, code, date, q, p, c), in_aa());
    EXPECT_EQ(r.outcome, PostingOutcome::posted) << r.message_line << " " << r.message;
    return r.lot;
  }
  // The files after the change, from the files before it.
  Files after_change(const Files& before) {
    EXPECT_TRUE(GetParam().run(*s, k)) << GetParam().name << " does not go through";
    Files after = files();
    after.erase("ORMELUX.JNL");
    EXPECT_NE(after, before) << GetParam().name << " changes nothing";
    put_files(before);
    return after;
  }

  Set k;
  std::string current = "AAA";
};

TEST_P(EngineUnits, AFaultAtAnyStepLeavesTheSetBeforeOrAfter) {
  const Files before = files();
  const Files after = after_change(before);
  int befores = 0;
  const int fired = for_each_fault(
      *this, FaultKind::IoError, fault_ops::any, [&](System& sys) { return GetParam().run(sys, k); },
      [&](bool ok) {
        const bool is_after = expect_before_or_after(files(), before, after);
        EXPECT_EQ(is_after, ok) << "the result tells what was written";
        befores += !is_after;
      });
  EXPECT_GT(fired, 3);
  EXPECT_GT(befores, 3) << "a fault that breaks the change leaves nothing of it";
}

TEST_P(EngineUnits, AKillAtAnyWriteLeavesTheSetBeforeOrAfter) {
  const Files before = files();
  const Files after = after_change(before);
  const int kills = for_each_kill(*this, [&](System& sys) { return GetParam().run(sys, k); },
                                  [&](const KillRun& run) {
                                    const bool is_after = expect_before_or_after(files(), before, after);
                                    EXPECT_TRUE(run.killed || is_after) << "a run to its end is whole";
                                  });
  EXPECT_GT(kills, 2);
}

// What a change costs the disk: the syncs of the journal and of the data
// files, counted at the fault seam (an armed fault that never fires sees
// every sync).  A unit syncs its journal once before its writes reach the
// files and each changed file once at the commit, however many records it
// writes.
int syncs_of(TestSystem& t, const std::function<bool()>& change,
             std::uint32_t ops = fault_ops::sync) {
  t.pc->faults.arm(1 << 30, FaultKind::IoError, ops);
  EXPECT_TRUE(change());
  const int n = t.pc->faults.operations_seen();
  t.pc->faults.disarm();
  return n;
}

TEST_P(EngineUnits, AChangeCostsAFixedNumberOfSyncs) {
  const int syncs = syncs_of(*this, [&] { return GetParam().run(*s, k); });
  EXPECT_GE(syncs, 1);
  EXPECT_LE(syncs, 12) << GetParam().name;
}

// Account AA, whose register takes records dated in 1988.
class Register : public MasterTest {
 public:
  void SetUp() override {
    ASSERT_EQ(add_port("P1"), MasterResult::ok);
    ASSERT_EQ(add_sec("AAA", "S "), MasterResult::ok);
    ASSERT_EQ(add_acct("AA"), MasterResult::ok);
    copy_shipped("screen.inf");
    setup().steps |= step::strings;
    restart();
  }
  // n records dated from 02/01/88 on, in date order.
  void later(int n) {
    for (int i = 0; i < n; ++i) {
      char date[9];
      std::snprintf(date, sizeof date, "%02d/%02d/88", 2 + i / 28, 1 + i % 28);
      ASSERT_GE(post_cash_record(*s, cash_record('I', date, 1 + i)), 0);
    }
  }
};

// A cash record dated before every record of a long register rewrites the
// running balance of each later one: the same syncs as before a short one.
TEST_F(Register, ABackDatedCashRecordCostsTheSyncsOfOneAtTheEnd) {
  later(3);
  const int short_register = syncs_of(*this, [&] {
    return post_cash_record(*s, cash_record('I', "01/02/88", 7)) >= 0;
  });
  later(297);
  const int long_register = syncs_of(*this, [&] {
    return post_cash_record(*s, cash_record('I', "01/03/88", 7)) >= 0;
  });
  const int at_the_end = syncs_of(*this, [&] {
    return post_cash_record(*s, cash_record('I', "12/30/88", 7)) >= 0;
  });
  EXPECT_EQ(long_register, short_register);
  EXPECT_EQ(long_register, at_the_end);
  EXPECT_LE(long_register, 8);
  expect_consistent(dir);
}

// The later records whose balances change go out as one run, not one
// write each: before 300 records the same writes as before 3.
TEST_F(Register, ABackDatedCashRecordWritesTheLaterRecordsAsOneRun) {
  const Files start = files();
  const auto writes_before = [&](int n) {
    put_files(start);
    later(n);
    return syncs_of(*this, [&] { return post_cash_record(*s, cash_record('I', "01/02/88", 7)) >= 0; },
                    fault_ops::write);
  };
  EXPECT_EQ(writes_before(300), writes_before(3));
  expect_consistent(dir);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EngineUnits, ::testing::ValuesIn(changes),
                         [](const ::testing::TestParamInfo<Change>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace orx::test
