// Brokerage accounts: the sorted list in cash.idx with cash.inf, a changed
// code written into the account's cash records, a deleted account's
// records kept but no longer carrying its code.
#include "portfolio/master_fixture.h"

namespace orx::test {
namespace {

// Checks the account operations against both the table in memory and the raw bytes of cash.inf,
// cash.idx and cash.tr. Accounts form a linked list sorted by code, while each keeps its place in
// the file; cash records hang off an account as a second chain. Tests that need such a chain have
// it written straight into the files, then restart so that the system loads it before the
// operation under test.
class MasterAccounts : public MasterTest {
 protected:
  // Gives account `code` a chain of cash records in cash.tr at the given
  // record numbers (in chain order) and writes cash.inf's count.
  void give_cash_chain(const std::string& account, const std::vector<int>& records,
                       int total_records) {
    // Links are record numbers, with -1 at both ends. For {3, 0, 2}, record 3 has previous -1 and
    // next 0, record 0 has 3 and 2, and record 2 has 0 and -1. The list must not be empty, its
    // numbers must be below total_records, and the account must exist.
    std::string cash = read("cash.tr");
    // Records outside the chain that are new to the file stay all spaces.
    cash.resize(static_cast<std::size_t>(total_records) * 160, ' ');
    for (std::size_t i = 0; i < records.size(); ++i) {
      std::string rec(160, ' ');
      rec.replace(0, 4, pad(account, 4));
      rec.replace(33, 19, pad("movement " + std::to_string(i), 19));
      rec.replace(147, 2, i16(i == 0 ? -1 : records[i - 1]));
      rec.replace(149, 2, i16(i + 1 < records.size() ? records[i + 1] : -1));
      rec.replace(151, 2, i16(records[i]));
      cash.replace(static_cast<std::size_t>(records[i]) * 160, 160, rec);
    }
    write("cash.tr", cash);
    const int index = find_account(*s, account);
    AccountRecord a = s->portfolio.master.accounts[static_cast<std::size_t>(index)];
    set_first_cash(a, static_cast<std::int16_t>(records.front()));
    set_last_cash(a, static_cast<std::int16_t>(records.back()));
    ASSERT_EQ(write_account(*s, a), 0);
    set_cash_count(s->portfolio.master.cash_header, static_cast<std::int16_t>(total_records));
    ASSERT_EQ(write_cash_header(*s), 0);
    // Reloads from the files, so the test goes on with the chain just written.
    restart();
  }
  std::string cash_code(int record) const { return record_of_cash(record).substr(0, 4); }
  // The parameter hides the fixture's record function, hence this->.
  std::string record_of_cash(int record) const { return this->record("cash.tr", record, 160); }
};

TEST_F(MasterAccounts, AccountsAreSortedWithTheirHeader) {
  for (const char* c : {"MM", "AA", "ZZ"}) ASSERT_EQ(add_acct(c), MasterResult::ok);
  EXPECT_EQ(account_codes(), (std::vector<std::string>{"AA  ", "MM  ", "ZZ  "}));
  // cash.inf: cash count, account count, cash free head, account free head, head, tail.
  EXPECT_EQ(read("cash.inf"), i16(0) + i16(3) + i16(-1) + i16(-1) + i16(1) + i16(2));
  // AA was added second, so it lies in record 1; its next link, 0, is the record of MM, added
  // first.
  EXPECT_EQ(record("cash.idx", 1, 32), pad("AA", 4) + "YES" + std::string(11, ' ') + i16(-1) +
                                           i16(-1) + i16(-1) + i16(0) + i16(1) +
                                           std::string(4, ' '));
  EXPECT_EQ(add_acct("MM"), MasterResult::duplicate_account);
  EXPECT_EQ(message_line(MasterResult::duplicate_account), 240);
  EXPECT_EQ(add_acct("  "), MasterResult::blank_account_code);
  EXPECT_EQ(find_account(*s, "ZZ"), 2);
}

TEST_F(MasterAccounts, FullTableAndReusedRecord) {
  // The last capacity, 2, is that of the accounts; the restart puts it into effect.
  write_capacities(20, 500, 2000, 500, 2);
  restart();
  ASSERT_EQ(add_acct("A1"), MasterResult::ok);
  ASSERT_EQ(add_acct("A2"), MasterResult::ok);
  EXPECT_EQ(add_acct("A3"), MasterResult::account_table_full);
  EXPECT_EQ(message_line(MasterResult::account_table_full), 239);
  // Gives the record cash links before it is freed, so the checks below show that reuse resets
  // them to -1.
  give_cash_chain("A1", {0, 1}, 2);
  ASSERT_EQ(delete_account(*s, find_account(*s, "A1")), MasterResult::ok);
  ASSERT_EQ(add_acct("A1"), MasterResult::ok);  // the same code, the freed record
  const AccountRecord& again = s->portfolio.master.accounts[static_cast<std::size_t>(find_account(*s, "A1"))];
  EXPECT_EQ(record_number(again), 0);
  EXPECT_EQ(first_cash(again), -1);
  EXPECT_EQ(last_cash(again), -1);
}

TEST_F(MasterAccounts, ChangedCodeIsWrittenIntoItsCashRecords) {
  for (const char* c : {"AA", "BB", "CC"}) ASSERT_EQ(add_acct(c), MasterResult::ok);
  give_cash_chain("BB", {3, 0, 2}, 5);  // records 1 and 4 belong to no chain
  const std::string other = record_of_cash(1);

  AccountRecord edited = s->portfolio.master.accounts[1];
  set_code(edited, "CC");
  // CC already belongs to another account, so the change is refused and the cash records keep BB.
  EXPECT_EQ(change_account(*s, 1, edited), MasterResult::changed_account_exists);
  EXPECT_EQ(message_line(MasterResult::changed_account_exists), 326);
  EXPECT_EQ(cash_code(0), "BB  ");

  set_code(edited, "ZZ");
  set_included(edited, false);
  ASSERT_EQ(change_account(*s, 1, edited), MasterResult::ok);
  EXPECT_EQ(account_codes(), (std::vector<std::string>{"AA  ", "CC  ", "ZZ  "}));
  // Chain order differs from file order here, so the links must be followed to reach all three.
  for (int r : {3, 0, 2}) EXPECT_EQ(cash_code(r), "ZZ  ") << r;
  EXPECT_EQ(record_of_cash(1), other);
  const AccountRecord& zz = s->portfolio.master.accounts[2];
  EXPECT_FALSE(included(zz));
  EXPECT_EQ(first_cash(zz), 3);  // the chain stays
  EXPECT_EQ(last_cash(zz), 2);
  // The new order must also come back from the files, not just from memory.
  restart();
  EXPECT_EQ(account_codes(), (std::vector<std::string>{"AA  ", "CC  ", "ZZ  "}));
}

TEST_F(MasterAccounts, DeletedAccountLeavesItsCashRecordsWithoutItsCode) {
  for (const char* c : {"AA", "BB"}) ASSERT_EQ(add_acct(c), MasterResult::ok);
  give_cash_chain("BB", {1, 0}, 2);
  const std::string before = record_of_cash(0);
  ASSERT_EQ(delete_account(*s, find_account(*s, "BB")), MasterResult::ok);
  EXPECT_EQ(account_codes(), (std::vector<std::string>{"AA  "}));
  EXPECT_EQ(cash_code(0), "    ");
  EXPECT_EQ(cash_code(1), "    ");
  // Only the four bytes of the code are blanked; the rest of the record, links included, stays.
  EXPECT_EQ(record_of_cash(0).substr(4), before.substr(4));  // nothing else changes
  EXPECT_EQ(cash_count(s->portfolio.master.cash_header), 2);          // no cash record is freed
  // A later account of the same code starts with no records.
  ASSERT_EQ(add_acct("BB"), MasterResult::ok);
  EXPECT_EQ(first_cash(s->portfolio.master.accounts[1]), -1);
}

TEST_F(MasterAccounts, ADamagedCashChainChangesNothing) {
  for (const char* c : {"AA", "BB"}) ASSERT_EQ(add_acct(c), MasterResult::ok);
  give_cash_chain("BB", {0, 1}, 3);
  std::string cash = read("cash.tr");
  // Offset 149 holds the next link. Record 1 ends the chain, so its -1 becomes 0 and the walk
  // would go 0, 1, 0 without end.
  cash.replace(1 * 160 + 149, 2, i16(0));  // record 1 leads back to record 0
  write("cash.tr", cash);
  const std::string idx = read("cash.idx");
  EXPECT_EQ(delete_account(*s, find_account(*s, "BB")), MasterResult::damaged);
  EXPECT_NE(s->portfolio.master.damage.find("cash.tr"), std::string::npos);
  // The damage has to be found before the first write: neither file may differ, not even by a
  // blanked code in record 0.
  EXPECT_EQ(read("cash.tr"), cash);
  EXPECT_EQ(read("cash.idx"), idx);
  EXPECT_EQ(account_codes(), (std::vector<std::string>{"AA  ", "BB  "}));
}

}  // namespace
}  // namespace orx::test
