// The transaction files: the records' numbers and the amount arithmetic;
// lots in date order, closings, transfers and deletes; the cash register's
// chain with its running balance; damage that is reported and never
// spread; a fault at any step of an insert leaves the files before or
// after it and consistent.
#include <cmath>
#include <map>

#include "platform/faults.h"
#include "portfolio/cash_register.h"
#include "portfolio/master_fixture.h"
#include "portfolio/transactions.h"
#include "support/check.h"

namespace orx::test {
namespace {

// ------------------------------------------------------------- records

TEST(TransactionRecords, RecomputeAmountsInItsFourModes) {
  // One calculation: the mode, the inputs q, p, c and a (quantity, price, commission, amount), and
  // the price and amount wanted afterwards. The mode also decides which group of the record's
  // fields, A or B, is filled and read back.
  struct Case {
    const char* what;
    const char* type;
    char code;
    const char* lot_code;
    int mode;
    double q, p, c, a;
    double want_p, want_a;
  };
  // Amount is quantity * price * multiplier, plus commission on the cost side and minus it on a
  // sale: 10000 * 98.5 * 0.01 + 25 = 9875, and 2 * 3.25 * 100 - 15 = 635. Modes 1 and 3 go
  // backwards, (1010 - 10) / 100 = 10. In group A the lot code sets the sign, not the transaction
  // code: code S on a B lot still adds, giving 51. With no quantity there is nothing to divide by,
  // so the price stays and the amount falls to the commission alone.
  const Case cases[] = {
      {"a bond bought: 10000 face at 98.5 + 25", "B ", 'B', "  ", 2, 10000, 98.5, 25, 0, 98.5, 9875},
      {"an option sold: 2 contracts at 3.25 - 15", "O ", 'S', "  ", 2, 2, 3.25, 15, 0, 3.25, 635},
      {"a future bought: 1 at 4 + 5", "F ", 'B', "  ", 2, 1, 4, 5, 0, 4, 405},
      {"a stock's price from its cost", "S ", 'B', "  ", 1, 100, 0, 10, 1010, 10, 1010},
      {"a stock's price from its proceeds", "S ", 'S', "  ", 1, 100, 0, 10, 990, 10, 990},
      {"a bond's price from its cost", "B ", 'B', "  ", 1, 10000, 0, 25, 9875, 98.5, 9875},
      {"no quantity: the price stays", "S ", 'B', "  ", 1, 0, 7, 10, 500, 7, 10},
      {"a long lot's cost (group A)", "S ", 'S', "B ", 0, 10, 5, 1, 0, 5, 51},
      {"a short lot's cost (group A)", "S ", 'B', "H ", 0, 10, 5, 1, 0, 5, 49},
      {"a lot's price from its cost (group A)", "S ", 'R', "B ", 3, 50, 0, 0, 400, 8, 400},
      {"no quantity in group A", "S ", 'R', "B ", 3, 0, 3, 2, 400, 3, 2},
  };
  for (const Case& c : cases) {
    TransactionRecord r = new_transaction_record();
    set_type_code(r, c.type);
    set_code(r, c.code);
    set_lot_code(r, c.lot_code);
    // Modes 0 and 3 work on group A, modes 1 and 2 on group B. The same flag picks the setters
    // here and the getters below, so a new mode must be added to this test of the mode.
    const bool a = c.mode == 0 || c.mode == 3;
    (a ? set_quantity_a : set_quantity_b)(r, c.q);
    (a ? set_price_a : set_price_b)(r, c.p);
    (a ? set_commission_a : set_commission_b)(r, c.c);
    (a ? set_amount_a : set_amount_b)(r, c.a);
    recompute_amounts(r, c.mode);
    const double p = a ? price_a(r) : price_b(r);
    const double amount = a ? amount_a(r) : amount_b(r);
    // A division of zero by zero would give NaN, so the rows without a quantity are checked for it
    // by name.
    EXPECT_FALSE(std::isnan(p) || std::isnan(amount)) << c.what;
    EXPECT_NEAR(p, c.want_p, 1e-9) << c.what;
    EXPECT_NEAR(amount, c.want_a, 1e-9) << c.what;
    // The commission is an input in all four modes and must come back exactly as it was set.
    EXPECT_EQ((a ? commission_a : commission_b)(r), c.c) << c.what;
    // The other group is untouched.
    EXPECT_EQ((a ? amount_b : amount_a)(r), 0.0) << c.what;
  }
}

// A number field is an eight-byte double, and any width beyond that is blank. Its bytes must be
// zero, since eight blanks would read back as some other number. Links start at -1 because 0 is a
// valid record number.
TEST(TransactionRecords, NewRecordsHoldRealZerosAndNoLinks) {
  const TransactionRecord t = new_transaction_record();
  ASSERT_EQ(t.bytes.size(), 180u);
  for (RecordField f : transaction_layout::numbers) {
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(t.bytes[f.offset + i], 0) << f.offset;
    for (std::size_t i = 8; i < f.width; ++i) EXPECT_EQ(t.bytes[f.offset + i], ' ') << f.offset;
  }
  EXPECT_EQ(prev_lot(t), -1);
  EXPECT_EQ(next_lot(t), -1);
  EXPECT_EQ(first_closing(t), -1);
  EXPECT_EQ(last_closing(t), -1);
  EXPECT_EQ(prev_closing(t), -1);
  const CashRecord c = new_cash_record();
  ASSERT_EQ(c.bytes.size(), 160u);
  for (RecordField f : cash_layout::numbers)
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(c.bytes[f.offset + i], 0) << f.offset;
  EXPECT_EQ(next(c), -1);
  EXPECT_EQ(get_text(c.bytes, 0, 52), std::string(52, ' '));

  // The constructor fills group B, pads the symbol to seven characters and takes B as the code.
  // The quantity is left at zero for the caller to set.
  const TransactionRecord p = new_pending_transaction("ABC", "S ", "03/15/88", 12.5, 7);
  EXPECT_EQ(code(p), 'B');
  EXPECT_EQ(symbol(p), "ABC    ");
  EXPECT_EQ(date_b(p), "03/15/88");
  EXPECT_EQ(price_b(p), 12.5);
  EXPECT_EQ(record_number(p), 7);
  EXPECT_EQ(quantity_b(p), 0.0);
}

TEST(TransactionRecords, CodeSetsAndMultipliers) {
  EXPECT_TRUE(code_in(cost_side_codes, 'B'));
  EXPECT_TRUE(code_in(cost_side_codes, 'R'));
  EXPECT_FALSE(code_in(cost_side_codes, 'S'));
  EXPECT_FALSE(code_in(cost_side_codes, ' '));
  // A strchr-style search would also match the string's terminator, so the zero character is
  // tested as not being in the set.
  EXPECT_FALSE(code_in(cost_side_codes, '\0'));
  EXPECT_TRUE(code_in(payment_codes, '-'));
  EXPECT_FALSE(code_in(payment_codes, 'S'));
  // A bond's price is a percentage of face value, hence 0.01, and options and futures count 100 a
  // contract. Other types, an empty one and a lower-case b included, fall back to 1.
  const std::pair<const char*, double> types[] = {
      {"B ", 0.01}, {"BM", 0.01}, {"O ", 100}, {"F ", 100}, {"S ", 1}, {"M ", 1}, {"", 1}, {"b ", 1}};
  for (const auto& [type, m] : types) EXPECT_EQ(price_multiplier(type), m) << type;
  // Amounts are stored without a sign; the code alone decides whether the cash goes in or out.
  EXPECT_EQ(signed_cash_amount('W', 500), -500);
  EXPECT_EQ(signed_cash_amount('S', 500), 500);
  // The cash record takes the transaction's fields by the map.
  TransactionRecord t = new_transaction_record();
  set_symbol(t, "XYZ");
  set_code(t, 'S');
  set_date_b(t, "04/01/88");
  set_quantity_b(t, 30);
  set_amount_a(t, 120);
  CashRecord c = new_cash_record();
  // The map crosses the groups: date and quantity come from group B, while the cash record's cost
  // comes from amount A.
  ASSERT_EQ(copy_fields(c.bytes, t.bytes, cash_from_transaction_map), 0);
  EXPECT_EQ(symbol(c), "XYZ    ");
  EXPECT_EQ(code(c), 'S');
  EXPECT_EQ(date(c), "04/01/88");
  EXPECT_EQ(quantity(c), 30);
  EXPECT_EQ(cost(c), 120);
}

// ------------------------------------------------------------ fixtures

// Portfolios P1 and P2, securities AAA and BBB, accounts AA and BB.
// The file routines chain lots and closings without bringing the holding
// up to date (a posting does that in the same unit), so the checker leaves
// the holdings' totals out here.
class Transactions : public MasterTest {
 public:
  Transactions() { check_options = file_routines_only; }
  static constexpr check::CheckOptions file_routines_only{false};

  void SetUp() override {
    ASSERT_EQ(add_port("P1"), MasterResult::ok);
    ASSERT_EQ(add_port("P2"), MasterResult::ok);
    for (const char* sym : {"AAA", "BBB"}) ASSERT_EQ(add_sec(sym), MasterResult::ok);
    for (const char* acct : {"AA", "BB"}) ASSERT_EQ(add_acct(acct), MasterResult::ok);
    reopen();
  }
  // Starts again from the files, so what a test reads afterwards was really written. The fixture's
  // restart does not load the transaction header, so it is loaded here, and portfolio 0, which is
  // P1, is selected so that holding() has a list to index.
  void reopen() {
    restart();
    ASSERT_EQ(load_transaction_header(*s), MasterResult::ok);
    ASSERT_EQ(select_portfolio(*s, 0), MasterResult::ok);
  }

  // Hands out a reference into the selected portfolio's list, so the chain ends that an insert or
  // delete sets are seen by the next call. Take it afresh after reopen().
  HoldingRecord& holding(int i = 0) { return s->portfolio.master.holdings[static_cast<std::size_t>(i)]; }

  // Builds a lot at price 10, so 100 shares cost 1000. The record number is a placeholder until
  // the insert gives the real one.
  static TransactionRecord lot_of(const char* date, double quantity, char code = 'B') {
    TransactionRecord t = new_pending_transaction("AAA", "S ", date, 10, -1);
    set_code(t, code);
    set_quantity_b(t, quantity);
    recompute_amounts(t, 2);
    // Source and destination are the same record: the entry's group B fields are copied to the
    // lot's group A fields, which lot_dates reads. This must come after the amount is computed, or
    // the lot would get the old one.
    copy_fields(t.bytes, t.bytes, lot_from_entry_map);
    return t;
  }
  MasterResult add_lot(const char* date, double quantity, int portfolio = 0) {
    TransactionRecord t = lot_of(date, quantity);
    return insert_lot(*s, portfolio, holding(), t);
  }
  // Gives each lot as "date#quantity" in chain order, read through the files. The quantity is cut
  // to a whole number, so tests should use whole quantities to tell lots apart.
  std::vector<std::string> lot_dates(const HoldingRecord& h) {
    std::vector<TransactionRecord> lots;
    EXPECT_EQ(load_lots(*s, h, lots), MasterResult::ok) << s->portfolio.master.damage;
    std::vector<std::string> out;
    for (const TransactionRecord& t : lots)
      out.push_back(date_a(t) + "#" + std::to_string(static_cast<int>(quantity_a(t))));
    return out;
  }

  // The amount is given as a positive number; the sign comes from the code when the balance is
  // worked out.
  static CashRecord cash(const char* account, char code, const char* date, double amount) {
    CashRecord c = new_cash_record();
    set_account_code(c, account);
    set_code(c, code);
    set_date(c, date);
    set_amount(c, amount);
    return c;
  }
  // "date code amount=balance" of each record of the account's chain.
  std::vector<std::string> register_of(const char* account) {
    // The account's index is used unchecked, so the code must name one of the accounts added in
    // SetUp.
    std::vector<CashRecord> recs;
    const AccountRecord& a = s->portfolio.master.accounts[static_cast<std::size_t>(find_account(*s, account))];
    EXPECT_EQ(load_cash_records(*s, a, recs), MasterResult::ok) << s->portfolio.master.damage;
    std::vector<std::string> out;
    for (const CashRecord& c : recs) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s %c %g=%g", date(c).c_str(), code(c), amount(c), balance(c));
      out.push_back(buf);
    }
    return out;
  }
  const AccountRecord& account(const char* code) {
    return s->portfolio.master.accounts[static_cast<std::size_t>(find_account(*s, code))];
  }
};

// ---------------------------------------------------------------- lots

TEST_F(Transactions, LotsGoInDateOrderAndEqualDatesKeepTheOlderFirst) {
  ASSERT_EQ(add_lot("02/01/88", 1), MasterResult::ok);
  ASSERT_EQ(add_lot("01/01/88", 2), MasterResult::ok);  // before all: the new head
  ASSERT_EQ(add_lot("02/01/88", 3), MasterResult::ok);  // after the older 02/01
  ASSERT_EQ(add_lot("03/01/88", 4), MasterResult::ok);  // the new tail
  ASSERT_EQ(add_lot("01/15/88", 5), MasterResult::ok);
  const std::vector<std::string> want = {"01/01/88#2", "01/15/88#5", "02/01/88#1", "02/01/88#3",
                                         "03/01/88#4"};
  EXPECT_EQ(lot_dates(holding()), want);
  // Chain ends are record numbers, which follow the order of insertion and not the dates: the
  // January lot was the second one added, so the head is record 1, and the March lot, the fourth,
  // is record 3.
  EXPECT_EQ(first_lot(holding()), 1);
  EXPECT_EQ(last_lot(holding()), 3);
  EXPECT_EQ(last_lot_date(holding()), "03/01/88");
  EXPECT_EQ(record_count(s->portfolio.transaction_header), 5);
  // What the disk holds is what memory holds.
  reopen();
  EXPECT_EQ(lot_dates(holding()), want);
  EXPECT_EQ(record_count(s->portfolio.transaction_header), 5);
  expect_consistent(dir, file_routines_only);
}

TEST_F(Transactions, ClosingsChainBehindTheirLotAndDeletesFreeThem) {
  ASSERT_EQ(add_lot("01/01/88", 100), MasterResult::ok);
  ASSERT_EQ(add_lot("02/01/88", 50), MasterResult::ok);
  std::vector<TransactionRecord> lots;
  ASSERT_EQ(load_lots(*s, holding(), lots), MasterResult::ok);
  // A copy of the lot is enough here, because append_closing updates the record it is given; the
  // links checked below are read from this copy.
  TransactionRecord lot = lots[0];
  for (double q : {10.0, 20.0}) {
    TransactionRecord closing = lot_of("03/01/88", q, 'S');
    ASSERT_EQ(append_closing(*s, lot, closing), MasterResult::ok);
    EXPECT_EQ(next_closing(closing), -1);
  }
  // The two lots took records 0 and 1, so the closings are 2 and 3.
  EXPECT_EQ(first_closing(lot), 2);
  EXPECT_EQ(last_closing(lot), 3);
  std::vector<TransactionRecord> closings;
  ASSERT_EQ(load_closings(*s, lot, closings), MasterResult::ok);
  ASSERT_EQ(closings.size(), 2u);
  EXPECT_EQ(prev_closing(closings[0]), record_number(lot));  // the first links back to its lot
  EXPECT_EQ(prev_closing(closings[1]), 2);
  EXPECT_EQ(quantity_b(closings[1]), 20);
  expect_consistent(dir, file_routines_only);

  // The lot and its two closings go onto the free chain; new records take them.
  ASSERT_EQ(delete_lot(*s, 0, holding(), 0), MasterResult::ok);
  EXPECT_EQ(lot_dates(holding()), (std::vector<std::string>{"02/01/88#50"}));
  EXPECT_NE(free_head(s->portfolio.transaction_header), -1);
  expect_consistent(dir, file_routines_only);
  std::vector<int> reused;
  for (const char* d : {"04/01/88", "05/01/88", "06/01/88", "07/01/88"}) {
    TransactionRecord t = lot_of(d, 1);
    ASSERT_EQ(insert_lot(*s, 0, holding(), t), MasterResult::ok);
    reused.push_back(record_number(t));
  }
  // The free chain hands back the last freed record first. Its order 0, 3, 2 is what freeing 2, 3
  // and then the lot itself leaves. The fourth insert finds the chain empty and takes number 4,
  // the old record count.
  EXPECT_EQ(reused, (std::vector<int>{0, 3, 2, 4}));  // the free chain, then the count
  expect_consistent(dir, file_routines_only);
}

TEST_F(Transactions, ATransferredLotGoesToTheEndOfTheOtherPortfolio) {
  ASSERT_EQ(add_lot("01/01/88", 1), MasterResult::ok);
  ASSERT_EQ(add_lot("02/01/88", 2), MasterResult::ok);
  // P1 is the selected portfolio, so P2's holding is not in memory. Its first 160-byte record is
  // read from the file, and this one copy is passed to each later call so that its chain ends stay
  // current.
  std::string sym = read("P2.sym").substr(0, 160);
  HoldingRecord p2{Bytes(sym.begin(), sym.end())};
  {
    TransactionRecord t = lot_of("05/01/88", 9);
    ASSERT_EQ(insert_lot(*s, 1, p2, t), MasterResult::ok);
  }
  // The January lot (record 0) moves behind P2's May lot, whatever its date.
  ASSERT_EQ(move_lot(*s, 0, holding(), 1, p2, 0), MasterResult::ok);
  EXPECT_EQ(lot_dates(holding()), (std::vector<std::string>{"02/01/88#2"}));
  EXPECT_EQ(lot_dates(p2), (std::vector<std::string>{"05/01/88#9", "01/01/88#1"}));
  // The holding keeps the latest date among its lots, not the date of the tail, which is now the
  // January lot.
  EXPECT_EQ(last_lot_date(p2), "05/01/88");
  expect_consistent(dir, file_routines_only);
  // A lot that is not in the holding's chain is damage, and nothing changes.
  const std::string before = read("buy.tr");
  // Record 0 now hangs in P2's chain, so looking for it among P1's lots must fail before anything
  // is written.
  EXPECT_EQ(move_lot(*s, 0, holding(), 1, p2, 0), MasterResult::damaged);
  EXPECT_EQ(read("buy.tr"), before);
}

// ---------------------------------------------------------------- cash

TEST_F(Transactions, TheRegisterKeepsDateOrderAndRunningBalances) {
  // The return value is the number of the record taken, counted from 0, and -1 means that nothing
  // was posted.
  EXPECT_EQ(post_cash_record(*s, cash("AA", 'S', "02/01/88", 1000)), 0);
  EXPECT_EQ(post_cash_record(*s, cash("AA", 'W', "03/01/88", 500)), 1);
  // A reinvested dividend: received and paid back out, the balance unchanged.
  EXPECT_EQ(post_cash_record(*s, cash("AA", 'D', "03/15/88", 120)), 2);
  EXPECT_EQ(post_cash_record(*s, cash("AA", 'B', "03/15/88", 120)), 3);
  EXPECT_EQ(register_of("AA"), (std::vector<std::string>{"02/01/88 S 1000=1000", "03/01/88 W 500=500",
                                                         "03/15/88 D 120=620", "03/15/88 B 120=500"}));
  // Dated before all others: the new head, every later balance shifted.
  EXPECT_EQ(post_cash_record(*s, cash("AA", 'I', "01/10/88", 40)), 4);
  EXPECT_EQ(register_of("AA"),
            (std::vector<std::string>{"01/10/88 I 40=40", "02/01/88 S 1000=1040", "03/01/88 W 500=540",
                                      "03/15/88 D 120=660", "03/15/88 B 120=540"}));
  // The newest record, number 4, is the head, and the 40 it adds runs through to the end of the
  // chain: 500 becomes 540.
  EXPECT_EQ(first_cash(account("AA")), 4);
  EXPECT_EQ(latest_date(account("AA")), "03/15/88");
  double b = 0;
  ASSERT_EQ(account_balance(*s, account("AA"), b), MasterResult::ok);
  // The account's balance equals the running balance of the last record in its chain.
  EXPECT_EQ(b, 540);
  // The other account's chain is its own.
  EXPECT_EQ(post_cash_record(*s, cash("BB", '-', "01/01/88", 7)), 5);
  EXPECT_EQ(register_of("BB"), (std::vector<std::string>{"01/01/88 - 7=-7"}));
  expect_consistent(dir, file_routines_only);

  // A change of date moves the record; a change of amount re-walks.
  const std::optional<CashRecord> stored = read_cash_record(*s, 1);
  ASSERT_TRUE(stored);
  CashRecord w = *stored;
  set_date(w, "04/01/88");
  set_amount(w, 600);
  // The withdrawal moves from 03/01 to the tail. Without its 500 the dividend's balance is 1040 +
  // 120 = 1160, the reinvestment brings it back to 1040, and 600 out leaves 440.
  ASSERT_EQ(change_cash_record(*s, 1, w), MasterResult::ok);
  EXPECT_EQ(register_of("AA"),
            (std::vector<std::string>{"01/10/88 I 40=40", "02/01/88 S 1000=1040", "03/15/88 D 120=1160",
                                      "03/15/88 B 120=1040", "04/01/88 W 600=440"}));
  EXPECT_EQ(latest_date(account("AA")), "04/01/88");
  expect_consistent(dir, file_routines_only);

  // A delete frees the record and re-walks from its successor; the next
  // record takes its number.
  ASSERT_EQ(delete_cash_record(*s, 0), MasterResult::ok);
  // With the 1000 gone, each later balance drops by 1000, and 440 becomes -560. A negative balance
  // is kept as it is, not refused.
  EXPECT_EQ(register_of("AA"), (std::vector<std::string>{"01/10/88 I 40=40", "03/15/88 D 120=160",
                                                         "03/15/88 B 120=40", "04/01/88 W 600=-560"}));
  ASSERT_EQ(delete_cash_record(*s, 1), MasterResult::ok);  // the tail
  // When the tail goes, the account's latest date must fall back to that of the record before it.
  EXPECT_EQ(latest_date(account("AA")), "03/15/88");
  expect_consistent(dir, file_routines_only);
  // Records 0 and 1 are both free; 1 was freed last and is reused first.
  EXPECT_EQ(post_cash_record(*s, cash("AA", 'S', "05/01/88", 1)), 1);
  expect_consistent(dir, file_routines_only);
  reopen();
  EXPECT_EQ(register_of("AA"), (std::vector<std::string>{"01/10/88 I 40=40", "03/15/88 D 120=160",
                                                         "03/15/88 B 120=40", "05/01/88 S 1=41"}));
}

TEST_F(Transactions, StartUpLoadsBuyInfWithTheMasterLists) {
  ASSERT_EQ(add_lot("01/01/88", 1), MasterResult::ok);
  ASSERT_EQ(add_lot("02/01/88", 1), MasterResult::ok);
  ASSERT_EQ(delete_lot(*s, 0, holding(), 0), MasterResult::ok);
  ASSERT_GE(post_cash_record(*s, cash("AA", 'S', "01/01/88", 1)), 0);
  restart();  // the fixture's start loads no buy.inf
  // The header must be empty at this point, or the counts below would not show that
  // load_master_lists filled it.
  EXPECT_EQ(record_count(s->portfolio.transaction_header), 0);
  ASSERT_EQ(load_master_lists(*s), 0);
  // The count covers every place in the file, freed ones included, so it stays 2 after the delete
  // and the free head points to record 0.
  EXPECT_EQ(record_count(s->portfolio.transaction_header), 2);
  EXPECT_EQ(free_head(s->portfolio.transaction_header), 0);
  EXPECT_EQ(cash_count(s->portfolio.master.cash_header), 1);
  EXPECT_TRUE(s->portfolio.master.damage.empty()) << s->portfolio.master.damage;
}

TEST_F(Transactions, AnUnknownAccountPostsNothing) {
  // The account is looked up before any file is touched: cash.tr is not even created, and the
  // count stays 0.
  EXPECT_EQ(post_cash_record(*s, cash("ZZ", 'S', "02/01/88", 1)), -1);
  EXPECT_FALSE(exists("cash.tr"));
  EXPECT_EQ(cash_count(s->portfolio.master.cash_header), 0);
}

TEST_F(Transactions, TheLotCapacityOfMemoryInfIsKept) {
  // The third number is the lot capacity, here 2. It is written before reopen() so that the new
  // start picks it up.
  write_capacities(20, 500, 2, 500, 20);
  reopen();
  ASSERT_EQ(add_lot("01/01/88", 1), MasterResult::ok);
  ASSERT_EQ(add_lot("01/02/88", 1), MasterResult::ok);
  EXPECT_TRUE(transaction_file_full(*s));
  // The third lot is refused with a result of its own, and the chain keeps its two lots.
  EXPECT_EQ(add_lot("01/03/88", 1), MasterResult::transaction_file_full);
  EXPECT_EQ(message_line(MasterResult::transaction_file_full), 239);
  EXPECT_EQ(lot_dates(holding()).size(), 2u);
}

// -------------------------------------------------------------- damage

void poke_i16(MasterTest& t, const std::string& name, int length, int n, int offset, int value) {
  // Overwrites a two-byte number inside record n and leaves the file's length alone. For record 1
  // of buy.tr, offset 154 is byte 1 * 180 + 154 = 334.
  std::string all = t.read(name);
  all.replace(static_cast<std::size_t>(n * length + offset), 2, i16(value));
  t.write(name, all);
}

TEST_F(Transactions, DamagedChainsAreNamedAndNeverChanged) {
  // Both chains run through records 0, 1, 2 in date order, which is what the pokes below assume.
  // Pointing record 1's next link at 0 closes a loop, 40 lies beyond three records, and a prev
  // link of 2 contradicts record 0, which comes before record 1.
  for (const char* d : {"01/01/88", "02/01/88", "03/01/88"}) ASSERT_EQ(add_lot(d, 1), MasterResult::ok);
  for (const char* d : {"01/01/88", "02/01/88", "03/01/88"})
    ASSERT_GE(post_cash_record(*s, cash("AA", 'S', d, 1)), 0);
  struct Case {
    const char* what;
    const char* file;
    int length, record, offset, value;
    const char* says;
  };
  // buy.tr: next lot 154, prev lot 152; cash.tr: next 149, prev 147.
  const Case cases[] = {
      {"a lot chain that loops", "buy.tr", 180, 1, 154, 0, "loops"},
      {"a lot link outside the file", "buy.tr", 180, 1, 154, 40, "outside the file"},
      {"a lot that does not link back", "buy.tr", 180, 1, 152, 2, "does not link back"},
      {"a cash chain that loops", "cash.tr", 160, 2, 149, 0, "loops"},
      {"a cash link outside the file", "cash.tr", 160, 0, 149, 99, "outside the file"},
  };
  const auto files = std::map<std::string, std::string>{{"buy.tr", read("buy.tr")}, {"cash.tr", read("cash.tr")}};
  for (const Case& c : cases) {
    // Both files are put back first, so each case has just its own damage. The poke comes before
    // reopen() so that the program starts on the damaged file.
    for (const auto& [name, text] : files) write(name, text);
    poke_i16(*this, c.file, c.length, c.record, c.offset, c.value);
    reopen();
    // Taken after the poke: the comparison below is with the damaged bytes, which must not be
    // altered, not even by a repair.
    const std::string buy = read("buy.tr");
    const std::string cash_tr = read("cash.tr");
    const bool lots = std::string(c.file) == "buy.tr";
    std::vector<TransactionRecord> lot_table;
    std::vector<CashRecord> cash_table;
    const MasterResult loaded = lots ? load_lots(*s, holding(), lot_table)
                                     : load_cash_records(*s, account("AA"), cash_table);
    EXPECT_EQ(loaded, MasterResult::damaged) << c.what;
    EXPECT_NE(s->portfolio.master.damage.find(c.says), std::string::npos) << c.what << ": " << s->portfolio.master.damage;
    EXPECT_NE(s->portfolio.master.damage.find(lots ? "buy.tr, the lots of AAA" : "cash.tr, the cash records of account AA"),
              std::string::npos) << s->portfolio.master.damage;
    // A change walks the same chain: it stops and writes nothing.
    s->portfolio.master.damage.clear();
    CashRecord extra = cash("AA", 'S', "01/15/88", 1);
    const MasterResult changed = lots ? add_lot("01/15/88", 1) : insert_cash_record(*s, extra);
    EXPECT_EQ(changed, MasterResult::damaged) << c.what;
    EXPECT_FALSE(s->portfolio.master.damage.empty()) << c.what;
    EXPECT_EQ(read("buy.tr"), buy) << c.what;
    EXPECT_EQ(read("cash.tr"), cash_tr) << c.what;
    // The checker reads the files by itself and must report the damage too.
    EXPECT_FALSE(check::check_data_set(dir).problems.empty()) << c.what;
  }
}

// -------------------------------------------------------------- faults

std::map<std::string, std::string> snapshot(const MasterTest& t) {
  // Keeps each file's whole contents under its bare name, so the directory must be flat, with no
  // folders in it.
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(t.dir))
    files[e.path().filename().string()] = t.read(e.path().filename().string());
  return files;
}

class TransactionFaults : public Transactions {
 protected:
  // Runs `change` with the Nth disk operation failing, N = 1, 2, ... until
  // none fires; `check(ok)` looks at the files from a fresh start, which
  // the checker must find consistent.
  template <class Change, class Check>
  void every_fault(Change change, Check check) {
    // The state the test has built so far is the starting point of each run, so the test must
    // finish its own set-up before calling every_fault.
    const auto files = snapshot(*this);
    int runs = 0;
    // The first pass lets the disk recover after the failed operation; the second keeps it
    // failing, so any clean-up by the program fails as well.
    for (bool persistent : {false, true}) {
      for (int n = 1; n < 2000; ++n) {
        // The program state and the machine are dropped before the files are replaced, so nothing
        // held in memory from the last run can reach the new one.
        s.reset();
        pc.reset();
        for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
        for (const auto& [name, text] : files) write(name, text);
        reopen();
        // Armed after reopen(), so n counts the disk operations of the change and not those of the
        // start.
        pc->faults.arm(n, FaultKind::IoError, fault_ops::any, persistent);
        const MasterResult r = change();
        // Read before disarm(), and the disarming comes before the next reopen(), so that the
        // check itself runs on a working disk.
        const bool fired = pc->faults.fired();
        pc->faults.disarm();
        // A failed operation may end in success or in a file error. Any other result, damage above
        // all, would mean that the change misread its own half-done work.
        ASSERT_TRUE(r == MasterResult::ok || r == MasterResult::file_error)
            << "fault " << n << " gives " << static_cast<int>(r) << " " << s->portfolio.master.damage;
        if (fired) ++runs;
        reopen();
        check(r == MasterResult::ok, n);
        expect_consistent(dir, file_routines_only);
        // The first n past the last operation does not fire. That run has gone through in full and
        // been checked before the loop ends: with 12 operations, runs 1 to 12 fire and 13 is the
        // plain one.
        if (!fired) break;
      }
    }
    // Guards against a pass that proves nothing, as when the change hardly touches the disk. The
    // count adds up both passes.
    EXPECT_GT(runs, 5);
  }
};

TEST_F(TransactionFaults, ACashInsertIsAllOrNothing) {
  for (const char* d : {"01/01/88", "03/01/88"}) ASSERT_GE(post_cash_record(*s, cash("AA", 'S', d, 100)), 0);
  ASSERT_EQ(post_cash_record(*s, cash("AA", 'W', "02/01/88", 5)), 2);
  ASSERT_EQ(delete_cash_record(*s, 2), MasterResult::ok);  // the insert reuses record 2
  every_fault(
      [&] {
        CashRecord c = cash("AA", 'W', "02/01/88", 30);
        return insert_cash_record(*s, c);
      },
      [&](bool ok, int n) {
        const std::vector<std::string> before = {"01/01/88 S 100=100", "03/01/88 S 100=200"};
        const std::vector<std::string> after = {"01/01/88 S 100=100", "02/01/88 W 30=70",
                                                "03/01/88 S 100=170"};
        // The result must agree with the disk after a fresh start: ok means the new record is in
        // the chain and the later balance has moved from 200 to 170, an error means that neither
        // has happened.
        EXPECT_EQ(register_of("AA"), ok ? after : before) << n;
      });
}

// Unlike the cash insert above, there is no free record here, so the file has to grow. The new lot
// goes between two others, so both neighbours' links change as well.
TEST_F(TransactionFaults, ALotInsertIsAllOrNothing) {
  ASSERT_EQ(add_lot("01/01/88", 1), MasterResult::ok);
  ASSERT_EQ(add_lot("03/01/88", 3), MasterResult::ok);
  every_fault([&] { return add_lot("02/01/88", 2); },
              [&](bool ok, int n) {
                const std::vector<std::string> before = {"01/01/88#1", "03/01/88#3"};
                const std::vector<std::string> after = {"01/01/88#1", "02/01/88#2", "03/01/88#3"};
                EXPECT_EQ(lot_dates(holding()), ok ? after : before) << n;
                // The header's count must move together with the chain; a count of 3 with the old
                // chain would leave a record that no chain reaches.
                EXPECT_EQ(record_count(s->portfolio.transaction_header), ok ? 3 : 2) << n;
              });
}

}  // namespace
}  // namespace orx::test
