// The transaction import: rows of a text file or a worksheet posted as
// lots of the current portfolio with their cash records; the rows that
// cannot be lots skipped and counted; the form; a kill at any write
// leaving each row posted or not.
#include "portfolio/import.h"

#include <filesystem>
#include <string>
#include <vector>

#include "portfolio/cash_register.h"
#include "portfolio/master_fixture.h"
#include "portfolio/portfolio.h"
#include "portfolio/posting.h"
#include "portfolio/screens_fixture.h"
#include "portfolio/transactions.h"
#include "portfolio/valuation.h"
#include "reports/worksheet_bytes.h"
#include "reports/worksheet_reader.h"
#include "support/check.h"
#include "support/fault_rerun.h"
#include "support/kill_rerun.h"
#include "ui/keys.h"

namespace orx::test {
namespace {

// Portfolio P1 current, a stock AAA, an option OPT, account AA.
class Import : public MasterTest {
 public:
  void SetUp() override {
    ASSERT_EQ(add_port("P1"), MasterResult::ok);
    ASSERT_EQ(add_sec("AAA", "S "), MasterResult::ok);
    ASSERT_EQ(add_sec("OPT", "O "), MasterResult::ok);
    ASSERT_EQ(add_acct("AA"), MasterResult::ok);
    setup().on_start = [](System& sys) {
      EXPECT_EQ(load_transaction_header(sys), MasterResult::ok);
      EXPECT_EQ(select_portfolio(sys, 0), MasterResult::ok);
    };
    restart();
  }
  ImportResult import_text(const std::string& text) {
    write("imp.txt", text);
    return import_named_file(*s, "imp.txt", "AA");
  }
  std::vector<TransactionRecord> lots_of(const char* symbol) {
    EXPECT_GE(select_security(*s, find_security(*s, pad(symbol, 7))), 0);
    std::vector<TransactionRecord> out;
    EXPECT_EQ(load_lots(*s, *current_holding_record(*s), out), MasterResult::ok);
    return out;
  }
  std::vector<CashRecord> cash() {
    std::vector<CashRecord> out;
    EXPECT_EQ(load_cash_records(*s, s->portfolio.master.accounts[0], out), MasterResult::ok);
    return out;
  }
};

TEST_F(Import, TextRowsBecomeLotsWithTheirCashAtTheSecuritysOwnType) {
  // OPT's row says type S: the lot is an option's, whose price counts 100
  // units a contract.
  const ImportResult r = import_text(
      "AAA AcmeCorp  S  B 03/01/89 100 10.5 25 0\n"
      "OPT OptCall   S  B 03/02/89 2   1.25 10 0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.posted, 2);
  EXPECT_EQ(r.skipped, 0);
  const std::vector<TransactionRecord> aaa = lots_of("AAA");
  ASSERT_EQ(aaa.size(), 1u);
  EXPECT_EQ(code(aaa[0]), 'B');
  EXPECT_EQ(date_a(aaa[0]), "03/01/89");
  EXPECT_DOUBLE_EQ(quantity_a(aaa[0]), 100);
  EXPECT_DOUBLE_EQ(price_a(aaa[0]), 10.5);
  EXPECT_DOUBLE_EQ(commission_a(aaa[0]), 25);
  EXPECT_DOUBLE_EQ(amount_a(aaa[0]), 1075);  // worked out, not the file's 0
  EXPECT_EQ(account_code(aaa[0]), "AA  ");
  const std::vector<TransactionRecord> opt = lots_of("OPT");
  ASSERT_EQ(opt.size(), 1u);
  EXPECT_EQ(type_code(opt[0]), "O ");
  EXPECT_DOUBLE_EQ(amount_a(opt[0]), 2 * 100 * 1.25 + 10);
  const std::vector<CashRecord> c = cash();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_DOUBLE_EQ(balance(c[1]), -1075 - 260);
  EXPECT_FALSE(s->portfolio.pending_update) << "the portfolios were revalued before the import's unit committed";
  expect_consistent(dir);
}

// A name of two words moves every later column by one: the type gets the
// second word and the code the type, and a code that opens no lot (here
// the type's S, or a sale) skips the row, counted.
TEST_F(Import, RowsThatCannotBeLotsAreSkippedAndCounted) {
  const ImportResult r = import_text(
      "AAA Acme Corp S B 03/01/89 100 10 0 0\n"   // row 1: code "S"
      "AAA AcmeCorp S S 03/05/89 100 12 0 0\n"    // row 2: a sale
      "\n"                                        // nothing: passed over
      "ZZZ Unknown S B 03/06/89 1 1 0 0\n"        // row 4: no such security
      "AAA AcmeCorp S B 13/45/89 1 1 0 0\n"       // row 5: no date
      "AAA AcmeCorp S B 03/07/89 0 1 0 0\n"       // row 6: no quantity (the posting's 221)
      "AAA AcmeCorp S b 03/08/89 5 2 1 0 extra\n");  // posted: columns after the ninth ignored
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.posted, 1);
  EXPECT_EQ(r.skipped, 5);
  EXPECT_EQ(r.first_skipped_row, 1);
  EXPECT_EQ(r.first_skip_reason, "code \"S\" does not open a lot");
  const std::vector<TransactionRecord> lots = lots_of("AAA");
  ASSERT_EQ(lots.size(), 1u);
  EXPECT_DOUBLE_EQ(quantity_a(lots[0]), 5);  // the sale closed nothing
  EXPECT_EQ(import_notice(r)[0], "Rows posted: 1   Rows skipped: 5");
  EXPECT_EQ(import_notice(r)[1], "First skipped: row 1, code \"S\" does not open a lot");

  struct Case {
    std::string row, reason;
  } cases[] = {
      {"ZZZ Unknown S B 03/06/89 1 1 0 0", "symbol \"ZZZ\" is not in the security list"},
      {"AAA AcmeCorp S B 13/45/89 1 1 0 0", "\"13/45/89\" is not a date"},
      {"AAA AcmeCorp S C 03/07/89 1 1 0 0", "code \"C\" does not open a lot"},
      {"AAA AcmeCorp S B 03/07/89 -5 1 0 0", "\"-5\" is below 0"},
      {"AAA AcmeCorp S B 03/07/89 5 1 -1/2 0", "\"-1/2\" is below 0"},
  };
  for (const Case& c : cases) {
    const ImportResult one = import_text(c.row + "\n");
    EXPECT_EQ(one.skipped, 1) << c.row;
    EXPECT_EQ(one.first_skip_reason, c.reason) << c.row;
  }
  expect_consistent(dir);
}

// A worksheet: a fraction in a label cell, a date cell, numbers; a cell in
// column 9 ignored; a heading row skipped as an unknown symbol.
TEST_F(Import, WorksheetRows) {
  SheetBytes w;
  w.range(2);
  const char* heads[] = {"SYMBOL", "NAME", "TYPE", "CODE", "DATE", "QTY", "PRICE", "COMM", "AMT"};
  for (int c = 0; c < 9; ++c) w.label(c, 0, heads[c]);
  w.label(0, 1, "AAA").label(1, 1, "Acme Corp").label(2, 1, "S").label(3, 1, "B")
      .date(4, 1, 89, 3, 1, 32568).label(5, 1, "3 1/2").number(6, 1, 20).integer(7, 1, 5)
      .number(8, 1, 0).label(9, 1, "999");
  w.label(0, 2, "AAA").label(3, 2, "B").number(4, 2, 32569).number(5, 2, 10).label(6, 2, "12 1/4");
  write("IMP.WKS", w.end().str());
  const ImportResult r = import_named_file(*s, "imp.wks", "AA");
  EXPECT_EQ(r.posted, 2);
  EXPECT_EQ(r.skipped, 1);
  EXPECT_EQ(r.first_skipped_row, 1);
  const std::vector<TransactionRecord> lots = lots_of("AAA");
  ASSERT_EQ(lots.size(), 2u);
  EXPECT_DOUBLE_EQ(quantity_a(lots[0]), 3.5);
  EXPECT_EQ(date_a(lots[0]), "03/01/89");
  EXPECT_DOUBLE_EQ(amount_a(lots[0]), 75);
  EXPECT_EQ(date_a(lots[1]), "03/02/89");  // from the day serial
  EXPECT_DOUBLE_EQ(price_a(lots[1]), 12.25);
  expect_consistent(dir);
}

TEST_F(Import, FilesThatCannotBeReadPostNothing) {
  const Files before = files();
  ImportResult r = import_named_file(*s, "missing.txt", "AA");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.posted, 0);
  EXPECT_NE(r.error.find("could not be read"), std::string::npos);
  write("BAD.WKS", SheetBytes().range(0).label(0, 0, "AAA").str());  // no end record
  r = import_named_file(*s, "bad.wks", "AA");
  EXPECT_EQ(r.posted, 0);
  EXPECT_NE(r.error.find("end-of-file record is missing"), std::string::npos);
  remove("BAD.WKS");
  EXPECT_EQ(files(), before);
}

// Rows as an import's text file has them and as the entry screen would
// post them, into the current portfolio with the cash to account AA.
class ImportEquivalence : public Import {
 public:
  using Row = std::vector<std::string>;
  void SetUp() override {
    Import::SetUp();
    ASSERT_EQ(add_port("P2"), MasterResult::ok);
    ASSERT_EQ(add_sec("BBB", "S "), MasterResult::ok);
  }
  // Posts a row as the entry screen does; false when it is not posted.
  bool post(const Row& columns) {
    const int index = find_security(*s, pad(columns[0], 7));
    if (index < 0 || select_security(*s, index) < 0) return false;
    std::string reason;
    const std::optional<TransactionRecord> t =
        import_record(columns, type_code(*current_security_record(*s)),
                      record_count(s->portfolio.transaction_header), reason);
    if (!t) return false;
    PostingChoices c;
    c.account_code = "AA  ";
    return post_transaction(*s, *t, c).posted();
  }
  // `count` rows from `first` over AAA, BBB and OPT: in date order, now and
  // then one dated back, short lots, reinvested dividends, fractions, and
  // two rows that are skipped.
  static std::vector<Row> rows(int first, int count) {
    std::vector<Row> out;
    const char* symbols[] = {"AAA", "BBB", "OPT"};
    for (int i = first; i < first + count; ++i) {
      const int day = i % 40 == 17 ? i % 5 : 20 + i / 2;
      char date[9];
      std::snprintf(date, sizeof date, "%02d/%02d/89", 1 + day / 28, 1 + day % 28);
      const char* code = i % 23 == 5 ? "H" : i % 29 == 7 ? "D" : "B";
      out.push_back({symbols[i % 3], "Name", "S", code, date, std::to_string(1 + i % 9),
                     i % 4 == 1 ? std::to_string(21 + 2 * (i % 13)) + "/2"  // 10 1/2 and up
                                : std::to_string(10 + i % 13) + ".25",
                     std::to_string(i % 4), "0"});
      if (i == first + 60) out.push_back({"ZZZ", "Name", "S", "B", date, "1", "1", "0", "0"});
      if (i == first + 90) out.push_back({"AAA", "Name", "S", "B", "02/30/89", "1", "1", "0", "0"});
    }
    return out;
  }
  void write_rows(const std::string& name, const std::vector<Row>& rows) {
    std::string text;
    for (const Row& r : rows) {
      std::string line;
      for (const std::string& c : r) line += (line.empty() ? "" : " ") + c;
      text += line + "\n";
    }
    write(name, text);
  }
  // What the set holds before: AAA in both portfolios, cash in AA.
  void post_the_set_before() {
    ASSERT_EQ(select_portfolio(*s, 1), MasterResult::ok);
    ASSERT_TRUE(post({"AAA", "x", "S", "B", "02/10/89", "40", "37/4", "5", "0"}));
    ASSERT_EQ(select_portfolio(*s, 0), MasterResult::ok);
    ASSERT_TRUE(post({"AAA", "x", "S", "B", "03/20/89", "10", "11", "2", "0"}));
    ASSERT_TRUE(post({"BBB", "x", "S", "H", "01/05/89", "7", "30", "0", "0"}));
  }
};

// An import writes, byte for byte, what posting its rows one at a time on
// the entry screen writes: the lots in their chains, the cash records with
// their balances, the holdings' totals and values, the prices and the
// portfolios' totals, however many rows a unit holds.
TEST_F(ImportEquivalence, TheFilesAreThoseOfPostingEachRowAlone) {
  post_the_set_before();
  const std::vector<Row> all = rows(0, 150);
  write_rows("rows.txt", all);
  const Files before = files();

  int posted = 0;
  for (const Row& r : all) posted += post(r);
  const Files one_by_one = files();
  ASSERT_GT(posted, 100);

  for (const int per_unit : {import_rows_per_unit, 16}) {
    SCOPED_TRACE(per_unit);
    put_files(before);
    const ImportResult r = import_named_file(*s, "rows.txt", "AA", {}, {}, per_unit);
    EXPECT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.posted, posted);
    EXPECT_EQ(r.skipped, static_cast<int>(all.size()) - posted);
    EXPECT_EQ(first_difference(files(), one_by_one), "");
  }
  expect_consistent(dir);
}

// Between two imports in one session the lots change otherwise (a sale
// closes lots, a split changes their quantities, the history deletes a
// lot): the second import counts the holdings afresh where they changed
// and still writes what posting its rows alone writes.
TEST_F(ImportEquivalence, ChangesBetweenImportsAreCounted) {
  post_the_set_before();
  const std::vector<Row> first = rows(0, 40);
  const std::vector<Row> second = rows(40, 40);
  write_rows("first.txt", first);
  write_rows("second.txt", second);
  const Files before = files();
  const auto change_the_lots = [&] {
    ASSERT_GE(select_security(*s, find_security(*s, pad("AAA", 7))), 0);
    ASSERT_EQ(rebuild_holding_totals(*s), 0);
    TransactionRecord sale = new_pending_transaction(pad("AAA", 7), "S ", "06/01/89", 12.0,
                                                     record_count(s->portfolio.transaction_header));
    set_code(sale, 'S');
    set_quantity_b(sale, 3);
    recompute_amounts(sale, AmountMode::amount_from_b);
    PostingChoices c;
    c.account_code = "AA  ";
    c.selected_lots = {record_number(s->portfolio.lots[1])};
    ASSERT_TRUE(post_transaction(*s, sale, c).posted());
    SplitParameters split;
    split.date = "06/02/89";
    split.new_count = 3;
    split.old_count = 2;
    ASSERT_EQ(apply_split(*s, find_security(*s, pad("BBB", 7)), split, {0, 1}), SplitResult::done);
    ASSERT_GE(select_security(*s, find_security(*s, pad("OPT", 7))), 0);
    ASSERT_EQ(rebuild_holding_totals(*s), 0);
    ASSERT_EQ(delete_lot(*s, 0, *current_holding_record(*s), record_number(s->portfolio.lots[0])),
              MasterResult::ok);
  };
  for (const Row& r : first) post(r);
  change_the_lots();
  for (const Row& r : second) post(r);
  const Files one_by_one = files();

  put_files(before);
  EXPECT_EQ(import_named_file(*s, "first.txt", "AA").status, 0);
  change_the_lots();
  EXPECT_EQ(import_named_file(*s, "second.txt", "AA").status, 0);
  EXPECT_EQ(first_difference(files(), one_by_one), "");
  expect_consistent(dir);
}

// Each row is a write unit of its own: a kill at any write, or a failed
// disk operation at any step, leaves the set as after some number of
// whole rows; a failed posting stops the import with -1 and keeps the
// rows before it.
class ImportUnits : public Import {
 public:
  void SetUp() override {
    Import::SetUp();
    const std::string rows[] = {"AAA AcmeCorp S B 03/01/89 10 10 1 0\n",
                                "OPT OptCall O B 03/02/89 1 2 1 0\n"};
    write("imp1.txt", rows[0]);
    write("imp2.txt", rows[0] + rows[1]);
    start = files();
    states = {start};
    for (const char* name : {"imp1.txt", "imp2.txt"}) {
      put_files(start);
      ASSERT_EQ(import_named_file(*s, name, "AA").posted, static_cast<int>(states.size()));
      states.push_back(files());
    }
    put_files(start);
  }
  // How many whole rows the files hold now (-1: not a state after whole rows);
  // where the import stood (IMPORT.POS) is looked at by the tests that go on.
  int rows_posted() const {
    Files now = files();
    now.erase("ORMELUX.JNL");
    now.erase("IMPORT.POS");
    for (std::size_t k = 0; k < states.size(); ++k)
      if (now == states[k]) return static_cast<int>(k);
    return -1;
  }
  Files start;
  std::vector<Files> states;
};

TEST_F(ImportUnits, AKillLeavesEachRowPostedOrNot) {
  const int kills = for_each_kill(
      *this, [](System& sys) { return import_named_file(sys, "imp2.txt", "AA").posted == 2; },
      [&](const KillRun& run) {
        const int rows = rows_posted();
        EXPECT_GE(rows, 0) << "step " << run.step << ": not as after whole rows";
        if (!run.killed) {
          EXPECT_EQ(rows, 2);
        }
      });
  EXPECT_GT(kills, 5);
}

TEST_F(ImportUnits, AFailedStepStopsTheImportAndKeepsTheRowsBefore) {
  ImportResult last;
  const int faults = for_each_fault(
      *this, FaultKind::IoError, fault_ops::write,
      [&](System& sys) {
        last = import_named_file(sys, "imp2.txt", "AA");
        return last.posted == 2;
      },
      [&](bool ok) {
        const int rows = rows_posted();
        EXPECT_EQ(rows, last.posted) << "what the import said it posted is what stays";
        if (ok) {
          EXPECT_EQ(last.status, 0);
        } else if (last.status == -1) {
          EXPECT_NE(last.error.find("Row " + std::to_string(last.posted + 1)), std::string::npos)
              << last.error;
        }
      });
  EXPECT_GT(faults, 5);
}

// An import cut short by a kill, at any write, leaves where it stood with
// the rows it posted; a second run of the same file goes on after them, so
// that every row is posted once.
TEST_F(ImportUnits, ASecondRunAfterAKillPostsNoRowTwice) {
  const auto go_on = [](const ImportProgress&) { return true; };
  int resumed = 0;
  const int kills = for_each_kill(
      *this,
      [](System& sys) { return import_named_file(sys, "imp2.txt", "AA", {}, {}, 1).posted == 2; },
      [&](const KillRun& run) {
        if (!run.killed) return;
        const int before = rows_posted();
        ASSERT_GE(before, 0);
        const ImportResult again = import_named_file(*s, "imp2.txt", "AA", go_on, {}, 1);
        EXPECT_EQ(again.first_row, before) << "it goes on after the rows posted";
        EXPECT_EQ(again.posted, 2 - before);
        EXPECT_EQ(rows_posted(), 2) << "step " << run.step;
        resumed += before > 0;
        expect_consistent(dir);
      });
  EXPECT_GT(kills, 5);
  EXPECT_GT(resumed, 0) << "some kills came after the first row's unit";
}

// An import stopped by Esc goes on after its last row the next time, or
// starts again when the user says so; a whole import leaves nothing to go
// on with.
TEST_F(ImportUnits, ASecondRunGoesOnOrStartsAgain) {
  std::string rows;
  for (int i = 0; i < 20; ++i) rows += "AAA AcmeCorp S B 03/01/89 1 10 0 0\n";
  for (const bool go_on : {true, false}) {
    SCOPED_TRACE(go_on ? "goes on" : "starts again");
    put_files(start);
    write("many.txt", rows);
    restart();
    front.press(key::esc);
    const ImportResult first = import_named_file(*s, "many.txt", "AA", {}, [&] { return esc_waiting(*s); });
    ASSERT_EQ(first.posted, 16) << first.error;
    int asked = 0;
    const ImportResult again = import_named_file(*s, "many.txt", "AA", [&](const ImportProgress& p) {
      ++asked;
      EXPECT_EQ(p.rows, 20);
      EXPECT_EQ(p.next_row, 16);
      return go_on;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(again.first_row, go_on ? 16 : 0);
    EXPECT_EQ(again.posted, go_on ? 4 : 20);
    const ImportResult third = import_named_file(*s, "many.txt", "AA", [&](const ImportProgress&) {
      ADD_FAILURE() << "a whole import leaves nothing to go on with";
      return true;
    });
    EXPECT_EQ(third.posted, 20);
    expect_consistent(dir);
  }
}

// The engine stops where its stop request says, the keyboard untouched:
// the rows before the stop stay posted, the open batch committed with
// where it stopped.
TEST_F(ImportUnits, AStopRequestStopsTheImportWithoutTheKeyboard) {
  std::string rows;
  for (int i = 0; i < 40; ++i) rows += "AAA AcmeCorp S B 03/01/89 1 10 0 0\n";
  struct Case {
    int per_unit;
    int asks;  // the ask that says stop (the stop request is asked every 16 rows)
    int posted;
  };
  for (const Case c : {Case{import_rows_per_unit, 1, 16}, Case{5, 2, 32}}) {
    SCOPED_TRACE(c.per_unit);
    put_files(start);
    write("many.txt", rows);
    restart();
    front.press(key::esc);
    int asked = 0;
    const ImportResult r = import_named_file(
        *s, "many.txt", "AA", {}, [&] { return ++asked == c.asks; }, c.per_unit);
    EXPECT_EQ(asked, c.asks);
    EXPECT_EQ(r.posted, c.posted);
    EXPECT_EQ(r.error, "Stopped by Esc before row " + std::to_string(c.posted + 1));
    EXPECT_TRUE(s->pc.key_ready()) << "the waiting Esc is left to the screen";
    s->pc.flush_keys();
    restart();
    const std::optional<ImportProgress> p = read_import_progress(*s);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->next_row, c.posted);
    expect_consistent(dir);
  }
}

// The demo set's sample file imported into a demo portfolio: its three
// purchases posted, its sale skipped, the set whole as orx-check reads it.
TEST(ImportDemo, TheSampleFilePostsItsPurchasesAndTheSetStaysConsistent) {
  SystemSetup u;
  u.fresh_installation = true;
  u.steps = step::recover | step::capacities | step::lists;
  u.start = false;
  TestSystem t(u);
  for (const auto& e : std::filesystem::directory_iterator(ORX_DEMO_DIR))
    std::filesystem::copy_file(e.path(), t.path(e.path().filename().string()),
                               std::filesystem::copy_options::overwrite_existing);
  t.start();
  System& sys = *t.s;
  ASSERT_EQ(load_transaction_header(sys), MasterResult::ok);
  ASSERT_EQ(select_portfolio(sys, find_portfolio(sys, "GROW")), MasterResult::ok);
  const ImportResult r = import_named_file(sys, "IMPORT.TXT", "HRB1");
  EXPECT_EQ(r.posted, 3);
  EXPECT_EQ(r.skipped, 1);
  EXPECT_EQ(r.first_skipped_row, 4);
  expect_consistent(t.dir);
}

// The form on the screen.
class ImportForm : public ScreensTest {
 public:
  void SetUp() override {
    make_account("AA");
    portfolio_with({"AAA"});
    EXPECT_EQ(load_transaction_header(*s), MasterResult::ok);
    write("imp.txt", "AAA AcmeCorp S B 03/01/89 10 10 1 0\nAAA AcmeCorp S S 03/02/89 10 10 1 0\n");
  }
  // The lots of AAA in the current portfolio.
  std::size_t lots_of_aaa() {
    EXPECT_GE(select_security(*s, find_security(*s, pad("AAA", 7))), 0);
    std::vector<TransactionRecord> lots;
    EXPECT_EQ(load_lots(*s, *current_holding_record(*s), lots), MasterResult::ok);
    return lots.size();
  }
};

TEST_F(ImportForm, NoPortfolioNoForm) {
  clear_current_portfolio(*s);
  front.check([](const VideoMemory& v) {
    EXPECT_NE(screen_text(v).find("Choose a portfolio first"), std::string::npos);
  });
  front.press(key::enter);
  EXPECT_EQ(import_transactions(*s), 0);
}

TEST_F(ImportForm, AnUnknownAccountKeepsTheFormAndF10Imports) {
  front.type("imp.txt").press(key::tab).type("zz").press(key::f10);
  front.check([](const VideoMemory& v) {
    EXPECT_NE(screen_text(v).find("names no brokerage account"), std::string::npos);
  });
  front.press(key::enter);  // the message goes; the form stays
  front.press(key::shift_tab).press(key::tab).press(key::home).type("aa  ").press(key::f10);
  front.check([](const VideoMemory& v) {
    EXPECT_NE(screen_text(v).find("Rows posted: 1   Rows skipped: 1"), std::string::npos)
        << screen_text(v);
    EXPECT_NE(screen_text(v).find("First skipped: row 2, code \"S\" does not open a lot"),
              std::string::npos);
  });
  front.press(key::enter);
  EXPECT_EQ(import_transactions(*s), 0);
  EXPECT_TRUE(front.script_done());
  EXPECT_EQ(lots_of_aaa(), 1u);
}

// The notice says Esc stops: an Esc waiting while the rows are posted stops
// the import within a few rows (the keyboard is looked at every 16), the
// rows before it posted, and the closing notice says where.
TEST_F(ImportForm, EscDuringTheImportStopsBeforeTheNextRow) {
  std::string rows;
  for (int i = 0; i < 20; ++i) rows += "AAA AcmeCorp S B 03/01/89 1 10 0 0\n";
  write("many.txt", rows);
  front.press(key::esc);
  const ImportResult r = import_named_file(*s, "many.txt", "AA", {}, [&] { return esc_waiting(*s); });
  EXPECT_EQ(r.posted, 16);
  EXPECT_EQ(r.error, "Stopped by Esc before row 17");
  EXPECT_TRUE(front.script_done());
}

// The form asks whether to go on after an import of the same file that
// stopped part-way, and Y goes on after its last posted row.
TEST_F(ImportForm, AnImportStoppedPartWayIsOfferedToGoOn) {
  std::string rows;
  for (int i = 0; i < 20; ++i) rows += "AAA AcmeCorp S B 03/01/89 1 10 0 0\n";
  write("many.txt", rows);
  front.press(key::esc);
  ASSERT_EQ(import_named_file(*s, "many.txt", "AA", {}, [&] { return esc_waiting(*s); }).posted, 16);
  front.type("many.txt").press(key::tab).type("aa").press(key::f10);
  front.check([](const VideoMemory& v) {
    EXPECT_NE(screen_text(v).find("stopped after row 16 of 20"), std::string::npos) << screen_text(v);
  });
  front.type("y");
  front.check([](const VideoMemory& v) {
    EXPECT_NE(screen_text(v).find("Rows posted: 4   Rows skipped: 0"), std::string::npos)
        << screen_text(v);
  });
  front.press(key::enter);
  EXPECT_EQ(import_transactions(*s), 0);
  EXPECT_TRUE(front.script_done());
  EXPECT_EQ(lots_of_aaa(), 20u);
}

// Up from the file name goes to the account; F2 is not this form's save;
// F10 with no file name goes back to the name without a message (a message
// would take the next letter typed and the file would not be found).
TEST_F(ImportForm, F10AloneSavesAndABlankNameGoesBackToIt) {
  front.press(key::up).type("aa").press(key::f10);
  front.type("imp.txt").press(key::f2);
  front.check([](const VideoMemory& v) {
    EXPECT_EQ(screen_text(v).find("Rows posted"), std::string::npos) << screen_text(v);
  });
  front.press(key::f10);
  front.check([](const VideoMemory& v) {
    EXPECT_NE(screen_text(v).find("Rows posted: 1   Rows skipped: 1"), std::string::npos)
        << screen_text(v);
  });
  front.press(key::enter);
  EXPECT_EQ(import_transactions(*s), 0);
  EXPECT_TRUE(front.script_done());
  EXPECT_EQ(lots_of_aaa(), 1u);
}

TEST_F(ImportForm, EscLeavesWithNothingRead) {
  const Files before = files();
  front.type("imp.txt").press(key::esc);
  EXPECT_EQ(import_transactions(*s), 0);
  EXPECT_EQ(files(), before);
}

}  // namespace
}  // namespace orx::test
