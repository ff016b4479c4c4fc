// The data-set checker: a set the master routines made is consistent; each
// damage the program meets is named with its file and record; the
// PORTFOLIO directory of KVCONFIG.DAT is honoured and names are found
// case-blind; the command's exit status says which of the three it was.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "core/text.h"
#include "portfolio/cash_register.h"
#include "portfolio/master_fixture.h"
#include "portfolio/transactions.h"
#include "support/check.h"
#include "support/data_dir.h"

namespace orx::test {
namespace {

namespace fs = std::filesystem;

// A small set: portfolios P1 and P2; securities A(0) B(1) D(3) E(4) with
// C(2) deleted onto the free chain; accounts AA(0) CC(2) with BB(1) freed.
class Check : public MasterTest {
 public:
  // Builds the set by calling the master routines, not by writing bytes, so the checker is
  // measured against what the program itself leaves on disk. The record numbers in the tests
  // follow from this order: A to E are added as records 0 to 4, AA to CC as 0 to 2. A failed
  // ASSERT here keeps GoogleTest from running the test body.
  void SetUp() override {
    ASSERT_EQ(add_port("P1"), MasterResult::ok);
    ASSERT_EQ(add_port("P2"), MasterResult::ok);
    for (const char* sym : {"A", "B", "C", "D", "E"}) ASSERT_EQ(add_sec(sym), MasterResult::ok);
    select_security(*s, -1);
    // The deleted record stays in symbol.dat, so the file still has five records while the list
    // has four. symbol.inf goes on counting five, which is why a case below that sets the count to
    // 4 finds record 4 past it.
    ASSERT_EQ(delete_security(*s, find_security(*s, "C")), MasterResult::ok);
    for (const char* acct : {"AA", "BB", "CC"}) ASSERT_EQ(add_acct(acct), MasterResult::ok);
    ASSERT_EQ(delete_account(*s, find_account(*s, "BB")), MasterResult::ok);
    // The snapshot is taken after the last change, so put_back returns the directory to the
    // finished set.
    for (const auto& e : fs::directory_iterator(dir))
      files[e.path().filename().string()] = read(e.path().filename().string());
  }

  // Empties the directory before writing the snapshot, so a file that a damage added, such as
  // ORMELUX.JNL, is gone again and one it removed, such as P2.sym, is back. The System is not
  // restarted, unlike in put_files; that is enough here because the checker is given nothing but
  // the directory.
  void put_back() {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    for (const auto& [name, text] : files) write(name, text);
  }

  // Overwrites bytes in place at offset of record n and leaves the rest of the file as it was. The
  // length comes before the record number here, the other way round from put_record. Nothing
  // bounds the bytes to a field, so the caller passes the field's exact width: i16(1) at offset 66
  // of record 3 in symbol.dat changes bytes 306 and 307.
  void poke(const std::string& name, int length, int n, int offset, const std::string& bytes) {
    std::string all = read(name);
    const auto at = static_cast<std::size_t>(n * length + offset);
    // A write past the end grows the file with blanks first, since replace needs its start to lie
    // within the string.
    if (all.size() < at + bytes.size()) all.resize(at + bytes.size(), ' ');
    all.replace(at, bytes.size(), bytes);
    write(name, all);
  }
  // Keeps the leading bytes. A size beyond the end leaves the contents unchanged, because substr
  // stops at the end of the string.
  void truncate(const std::string& name, std::size_t bytes) { write(name, read(name).substr(0, bytes)); }

  // The image that put_back restores, name to bytes. CheckTransactions refills it with its larger
  // set, so the same put_back serves both fixtures.
  std::map<std::string, std::string> files;
};

// The base case for the damage tests: they prove something only if the undamaged set gives no
// problem. The counts are of live records, so the freed C and BB are left out: 5 - 1 = 4
// securities and 3 - 1 = 2 accounts.
TEST_F(Check, ASetTheMasterRoutinesMadeIsConsistent) {
  const check::CheckResult r = check::check_data_set(dir);
  EXPECT_TRUE(r.problems.empty()) << listed_problems(r);
  EXPECT_EQ(r.portfolios, 2);
  EXPECT_EQ(r.securities, 4);
  EXPECT_EQ(r.accounts, 2);
  EXPECT_TRUE(r.capacities_checked);
  EXPECT_EQ(check::summary(r), "consistent: 2 portfolios, 4 securities, 2 accounts");
}

// The demo set as the build leaves it, and as the run command lays it over
// a fresh installation (whose memory.inf the counts then meet).
TEST(CheckDemo, TheDemoSetIsConsistent) {
  // First the demo directory by itself, without the shipped files around it.
  expect_consistent(ORX_DEMO_DIR);
  // Starts as a copy of the shipped data/; the loop then lays the demo files over it, and a demo
  // file replaces a shipped one of the same name. copy_file takes regular files, so the demo
  // directory must be flat.
  DataDir installed;
  for (const auto& e : fs::directory_iterator(ORX_DEMO_DIR))
    fs::copy_file(e.path(), installed.file(e.path().filename().string()),
                  fs::copy_options::overwrite_existing);
  const check::CheckResult r = check::check_data_set(installed.path());
  EXPECT_TRUE(r.capacities_checked);
  EXPECT_TRUE(r.problems.empty()) << listed_problems(r);
  // An empty set would also give no problems, so this makes sure the checker really found the demo
  // securities.
  EXPECT_GT(r.securities, 0);
}

// The files of the user's settings, selections and reports are read as
// the program reads them, so that a check after a crash tells the truth:
// the installation with the demo set over it is clean, and each file cut
// short or damaged is named.
TEST(CheckUserFiles, EachCutShortOrDamagedFileIsNamed) {
  // Shipped files with the demo set over them, built as in the test above, so that the user files
  // named in the cases are there to be cut.
  DataDir installed(true);
  for (const auto& e : fs::directory_iterator(ORX_DEMO_DIR))
    fs::copy_file(e.path(), installed.file(e.path().filename().string()),
                  fs::copy_options::overwrite_existing);
  // Written before the clean image is taken, so a valid gswindow.dat belongs to the base that must
  // pass, and the last case differs from it by the damage alone.
  installed.write("gswindow.dat", "0\n1\n0\n2\nGROUPS\n");
  std::map<std::string, std::string> clean;
  for (const auto& e : fs::directory_iterator(installed.path()))
    clean[e.path().filename().string()] = installed.read(e.path().filename().string());
  {
    // Fatal on purpose: with a problem already in the clean set, a case could match that one and
    // pass without its damage being noticed.
    const check::CheckResult r = check::check_data_set(installed.path());
    ASSERT_TRUE(r.problems.empty()) << listed_problems(r);
  }
  // Cuts from the clean image, not from the file on disk. The name must be spelled as in the
  // directory: clean[name] on an unknown name would make an empty entry and write an empty file.
  auto cut = [&](const std::string& name, std::size_t bytes) {
    installed.write(name, clean[name].substr(0, bytes));
  };
  // One damage and the problem it must lead to. The file and the phrase are both looked for as
  // substrings.
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* file;
    const char* says;
  };
  // The sizes decide which rule is broken. HISTORY.LST keeps 53 * 2 + 20 = 126 bytes, two whole
  // records and 20 bytes of a third; HISTORY.PRC keeps 16 * 3 + 5 = 53, three whole slots and 5
  // bytes. ENERGY.HOT is cut twice: 10 bytes leave a count with too few entries behind it, 3 bytes
  // do not even leave the count. Cutting alert.dat is reported on alert.inf, because the count
  // that no longer fits is there.
  const Case cases[] = {
      {"a definition cut short", [&] { cut("HOLDPORT.DEF", 300); }, "HOLDPORT.DEF", "refuses"},
      {"MODEM.DAT cut short", [&] { cut("MODEM.DAT", 40); }, "MODEM.DAT", "ends before line"},
      {"a hot list cut short", [&] { cut("ENERGY.HOT", 10); }, "ENERGY.HOT", "counts"},
      {"a hot list without its count", [&] { cut("ENERGY.HOT", 3); }, "ENERGY.HOT", "partial record"},
      {"an option list cut short", [&] { cut("rwriter.inf", 60); }, "rwriter.inf", "option list"},
      {"alert.inf counts past alert.dat", [&] { cut("alert.dat", 80); }, "alert.inf", "counts"},
      {"HISTORY.LST cut short", [&] { cut("HISTORY.LST", 53 * 2 + 20); }, "HISTORY.LST",
       "partial record"},
      {"HISTORY.PRC cut inside a slot", [&] { cut("HISTORY.PRC", 16 * 3 + 5); }, "HISTORY.PRC",
       "partial record"},
      {"gswindow.dat damaged", [&] { installed.write("gswindow.dat", "0\n7\n"); }, "gswindow.dat",
       "chart settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rewriting the clean files undoes the previous case. Nothing needs deleting first, since the
    // damages change files that are in the image and add none.
    for (const auto& [name, text] : clean) installed.write(name, text);
    c.damage();
    const check::CheckResult r = check::check_data_set(installed.path());
    bool named = false;
    // One matching problem is enough; others may stand beside it. The phrase is sought in the
    // described text, and no record number is compared, unlike in the tests of the master files.
    for (const check::Problem& p : r.problems)
      named = named || (p.file.find(c.file) != std::string::npos &&
                        check::describe(p).find(c.says) != std::string::npos);
    EXPECT_TRUE(named) << listed_problems(r);
  }
}

TEST_F(Check, EachDamageNamesItsFileAndRecord) {
  // symbol.dat: 80-byte records, prev 64, next 66, own number 68;
  // symbol.inf: count 0, head 2, tail 4, free head 6.
  // cash.idx: 32-byte records, prev 22, next 24, own number 26;
  // cash.inf: cash count 0, account count 2, account free head 6.
  struct Case {
    const char* what;
    // Takes the fixture as an argument, so the lambdas in the table need no capture.
    std::function<void(Check&)> damage;
    const char* file;
    // The record the problem must name; -1 stands for a problem of the file as a whole, such as a
    // missing one. Damage to a header file is expected at record 0.
    int record;
    const char* says;
  };
  // The intact security list runs 0, 1, 3, 4, with record 2 on the free chain. Setting the next
  // link of record 3 to 1 gives 0, 1, 3, 1, and the loop is named at record 3, where the bad link
  // stands. An ordering fault is named at the follower instead: with "Z" in record 1, it is D in
  // record 3 that sorts before its predecessor. A free head of -1 empties the free chain and
  // leaves record 2 on neither chain.
  const Case cases[] = {
      {"the list loops", [](Check& t) { t.poke("symbol.dat", 80, 3, 66, i16(1)); },
       "symbol.dat", 3, "loops"},
      {"next outside the file", [](Check& t) { t.poke("symbol.dat", 80, 1, 66, i16(40)); },
       "symbol.dat", 1, "outside"},
      {"a negative link", [](Check& t) { t.poke("symbol.dat", 80, 1, 66, i16(-5)); },
       "symbol.dat", 1, "outside"},
      {"prev disagrees with next", [](Check& t) { t.poke("symbol.dat", 80, 3, 64, i16(0)); },
       "symbol.dat", 3, "prev names record 0"},
      {"a wrong own number", [](Check& t) { t.poke("symbol.dat", 80, 4, 68, i16(1)); },
       "symbol.dat", 4, "carries the record number 1"},
      {"out of order", [](Check& t) { t.poke("symbol.dat", 80, 1, 0, "Z"); },
       "symbol.dat", 3, "sorts before"},
      {"head outside", [](Check& t) { t.poke("symbol.inf", 10, 0, 2, i16(9)); },
       "symbol.inf", 0, "outside"},
      {"tail elsewhere", [](Check& t) { t.poke("symbol.inf", 10, 0, 4, i16(1)); },
       "symbol.inf", 0, "tail names record 1"},
      {"count past the file", [](Check& t) { t.poke("symbol.inf", 10, 0, 0, i16(9)); },
       "symbol.inf", 0, "counts 9 records"},
      {"records past the count", [](Check& t) { t.poke("symbol.inf", 10, 0, 0, i16(4)); },
       "symbol.dat", 4, "past the 4 records"},
      {"a partial record", [](Check& t) { t.write("symbol.dat", t.read("symbol.dat") + "12345"); },
       "symbol.dat", 5, "partial record of 5 bytes"},
      {"the free chain loops", [](Check& t) { t.poke("symbol.dat", 80, 2, 66, i16(2)); },
       "symbol.dat", 2, "free chain loops"},
      {"the free chain leaves the file", [](Check& t) { t.poke("symbol.dat", 80, 2, 66, i16(30)); },
       "symbol.dat", 2, "outside"},
      {"a free record on the list", [](Check& t) { t.poke("symbol.inf", 10, 0, 6, i16(3)); },
       "symbol.dat", 3, "on the free chain"},
      {"a free record not marked deleted", [](Check& t) { t.poke("symbol.dat", 80, 2, 0, "ZZZ    "); },
       "symbol.dat", 2, "deleted mark"},
      {"a record on neither chain", [](Check& t) { t.poke("symbol.inf", 10, 0, 6, i16(-1)); },
       "symbol.dat", 2, "neither"},
      {"an account loop", [](Check& t) { t.poke("cash.idx", 32, 0, 24, i16(0)); },
       "cash.idx", 0, "loops"},
      {"an account link outside", [](Check& t) { t.poke("cash.idx", 32, 0, 24, i16(3)); },
       "cash.idx", 0, "outside"},
      {"a live account freed", [](Check& t) { t.poke("cash.inf", 12, 0, 6, i16(0)); },
       "cash.idx", 0, "on the free chain"},
      {"an account count past the file", [](Check& t) { t.poke("cash.inf", 12, 0, 2, i16(7)); },
       "cash.inf", 0, "counts 7 records"},
      {"a cash count past cash.tr", [](Check& t) { t.poke("cash.inf", 12, 0, 0, i16(3)); },
       "cash.inf", 0, "counts 3 cash records"},
      {"a short .sym", [](Check& t) { t.truncate("P1.sym", 2 * 160); },
       "P1.sym", 2, "short"},
      {"a .sym past the securities", [](Check& t) { t.write("P2.sym", t.read("P2.sym") + std::string(160, ' ')); },
       "P2.sym", 5, "past the 5 security records"},
      {"a missing .sym", [](Check& t) { std::filesystem::remove(t.dir + "/P2.sym"); },
       "P2.sym", -1, "missing"},
      {"a holding of another security", [](Check& t) { t.poke("P2.sym", 160, 3, 0, "XX"); },
       "P2.sym", 3, "security record 3"},
      {"a holding's security number", [](Check& t) { t.poke("P1.sym", 160, 4, 143, i16(0)); },
       "P1.sym", 4, "security number 0"},
      {"a missing .typ", [](Check& t) { std::filesystem::remove(t.dir + "/P2.typ"); },
       "P2.typ", -1, "missing"},
      {"a .typ of 37 records", [](Check& t) { t.write("P1.typ", t.read("P1.typ") + std::string(80, ' ')); },
       "P1.typ", -1, "36 records"},
      {"a code that climbs out", [](Check& t) { t.poke("port.inf", 120, 1, 0, ".."); },
       "port.inf", 1, "cannot name a file"},
      {"a code with a backslash", [](Check& t) { t.poke("port.inf", 120, 1, 0, "A\\B "); },
       "port.inf", 1, "cannot name a file"},
      {"a code with a drive", [](Check& t) { t.poke("port.inf", 120, 1, 0, "C:  "); },
       "port.inf", 1, "cannot name a file"},
      {"a duplicate code", [](Check& t) { t.poke("port.inf", 120, 1, 0, "P1  "); },
       "port.inf", 1, "also the code of record 0"},
      {"a code naming the same files", [](Check& t) { t.poke("port.inf", 120, 1, 0, "p 1 "); },
       "port.inf", 1, "same files"},
      {"a wrong portfolio number", [](Check& t) { t.poke("port.inf", 120, 1, 108, i16(5)); },
       "port.inf", 1, "carries the record number 5"},
      {"a portfolio behind the blank end",
       [](Check& t) {
         // port.inf holds records 0 and 1, so the appended blank becomes record 2 and the copy of
         // P2 record 3. The copy repeats a code as well, but what this case asks for is the record
         // behind the blank one.
         const std::string p2 = t.record("port.inf", 1, 120);
         t.write("port.inf", t.read("port.inf") + std::string(120, ' ') + p2);
       },
       "port.inf", 3, "follows the blank record 2"},
      {"portfolios past the capacity", [](Check& t) { t.write_capacities(1, 500, 2000, 500, 20); },
       "port.inf", 1, "past the 1 memory.inf allows"},
      {"securities past the capacity", [](Check& t) { t.write_capacities(20, 3, 2000, 500, 20); },
       "symbol.dat", 4, "past the 3 memory.inf allows"},
      {"accounts past the capacity", [](Check& t) { t.write_capacities(20, 500, 2000, 500, 1); },
       "cash.idx", 2, "past the 1 memory.inf allows"},
      {"a bad capacity line", [](Check& t) { t.write("memory.inf", "20\nmany\n2000\n500\n20\n"); },
       "memory.inf", -1, "line 2"},
      {"an unfinished change", [](Check& t) { t.write("ORMELUX.JNL", "ORXJNL1\n"); },
       "ORMELUX.JNL", -1, "rolls it back"},
  };
  for (const Case& c : cases) {
    // Restored before each damage rather than after, so a case starts from the intact set whatever
    // the one before it did.
    put_back();
    c.damage(*this);
    const check::CheckResult r = check::check_data_set(dir);
    // Damage is reported as problems; readable is kept for a directory that cannot be checked at
    // all.
    EXPECT_TRUE(r.readable) << c.what;
    bool named = false;
    // File and record must match exactly and the text must contain the phrase. Further problems
    // are allowed, because one bad link can break several rules: when record 3 points back to 1,
    // record 4 also drops off the list.
    for (const check::Problem& p : r.problems)
      named = named || (p.file == c.file && p.record == c.record &&
                        p.text.find(c.says) != std::string::npos);
    EXPECT_TRUE(named) << c.what << ": wanted " << c.file << " record " << c.record << " \"" << c.says
                       << "\", got:\n" << listed_problems(r);
  }
}

// The transaction files on top of the small set: holding A of P1 has lots
// 0 (01/01/88) and 1 (02/01/88), lot 0 has closings 3 and 4, record 2 (a
// deleted lot) is free; account AA has cash records 0 (S 100), 1 (W 30), 2 (S 5).
class CheckTransactions : public Check {
 public:
  // Adds transactions to the small set in an order that fixes their record numbers: three lots
  // take records 0 to 2 of buy.tr, two closings 3 and 4, and only then is lot 2 freed. The cases
  // below rely on these numbers.
  void SetUp() override {
    Check::SetUp();
    ASSERT_EQ(load_transaction_header(*s), MasterResult::ok);
    ASSERT_EQ(select_portfolio(*s, find_portfolio(*s, "P1")), MasterResult::ok);
    // Index 0 is the holding of security record 0, A. It is a reference into the System's own
    // table, so the figures set further down change that holding itself before it is written.
    HoldingRecord& h = s->portfolio.master.holdings[0];
    for (const char* d : {"01/01/88", "02/01/88", "03/01/88"}) {
      TransactionRecord t = new_pending_transaction("A", "S ", d, 10, -1);
      // This is the quantity a lot contributes to its holding: two lots of 5 give the 10 the
      // checker expects, not the 10 passed to new_pending_transaction.
      set_quantity_b(t, 5);
      // Source and target are the same record, so the map rearranges the entry's fields into a
      // lot's in place, before insert_lot stores it.
      copy_fields(t.bytes, t.bytes, lot_from_entry_map);
      ASSERT_EQ(insert_lot(*s, s->portfolio.current_portfolio, h, t), MasterResult::ok);
    }
    // Read back from the file to get the lot as it was stored. The closings are appended while
    // record 2 is still in use, which places them at 3 and 4.
    std::optional<TransactionRecord> lot = read_transaction(*s, 0);
    ASSERT_TRUE(lot);
    for (int i = 0; i < 2; ++i) {
      TransactionRecord closing = new_transaction_record();
      ASSERT_EQ(append_closing(*s, *lot, closing), MasterResult::ok);
    }
    // Lot 2 (03/01/88) leaves; its record goes on the free chain.
    ASSERT_EQ(delete_lot(*s, s->portfolio.current_portfolio, h, 2), MasterResult::ok);
    // The holding as a posting leaves it: the quantity of its two open
    // lots, their cost, and the realized gain 7 of its closings (3 and 4).
    for (int n : {3, 4}) {
      std::optional<TransactionRecord> c = read_transaction(*s, n);
      ASSERT_TRUE(c);
      // Gains of 5 and 2 add up to the 7 set in the holding below. They differ so that the two
      // closings can be told apart in a sum: raising record 4 to 3 gives 5 + 3 = 8 in the damage
      // case.
      set_gain(*c, n == 3 ? 5.0 : 2.0);
      ASSERT_EQ(write_transaction(*s, *c), 0);
    }
    // The checker compares these totals with the lots and closings, so they must agree for the set
    // to pass undamaged: 5 + 5 = 10 for the quantity, 0 for the cost since the lots carry none,
    // and 5 + 2 = 7 for the gain.
    set_quantity(h, 10);
    set_cost(h, 0);
    set_realized_gain(h, 7);
    ASSERT_EQ(write_holding(*s, s->portfolio.current_portfolio, h), 0);
    // S adds and W takes away, so the running balances are 100, 70 and 75.
    const std::pair<char, double> moves[] = {{'S', 100}, {'W', 30}, {'S', 5}};
    int day = 1;
    for (const auto& [c, amount] : moves) {
      CashRecord r = new_cash_record();
      set_account_code(r, "AA");
      set_code(r, c);
      // The dates rise from 03/01/88 to 03/03/88, so the chain is in date order and the latest
      // date of AA is the last one. The one-digit day limits this to nine moves.
      set_date(r, "03/0" + std::to_string(day++) + "/88");
      set_amount(r, amount);
      ASSERT_GE(post_cash_record(*s, r), 0);
    }
    // Drops the image Check::SetUp took, which has no transactions yet, and takes it again from
    // the finished set.
    files.clear();
    for (const auto& e : fs::directory_iterator(dir))
      files[e.path().filename().string()] = read(e.path().filename().string());
  }
};

TEST_F(CheckTransactions, EachDamageOfTheTransactionFilesIsNamed) {
  // The larger set must pass before it is damaged, or a case could match a problem that was there
  // from the start.
  ASSERT_TRUE(check::check_data_set(dir).problems.empty()) << listed_problems(check::check_data_set(dir));
  // buy.tr: 180-byte records, prev lot 152, next lot 154, previous closing
  // 156, next closing 158, last closing 164, own number 166; buy.inf: count
  // 0, free head 2.  cash.tr: 160-byte records, balance 63, prev 147, next
  // 149.  P1.sym: first lot 131, last lot 133.  cash.idx: latest date 8.
  struct Case {
    const char* what;
    std::function<void(Check&)> damage;
    const char* file;
    int record;
    const char* says;
  };
  // The expected sums come from SetUp. Turning lot 1 into a short lot ("H ") gives 5 - 5 = 0
  // against the holding's 10. A balance of 75 in cash record 1 is wrong because 100 - 30 = 70. A
  // market value of 50 fails because 10 at a price of 0 is worth 0. Mismatched totals are named on
  // the holding or portfolio that carries them, even where the damage was done in buy.tr.
  const Case cases[] = {
      {"a lot chain that loops", [](Check& t) { t.poke("buy.tr", 180, 1, 154, i16(0)); },
       "buy.tr", 1, "loop"},
      {"a holding quantity its lots do not add up to",
       [](Check& t) { t.poke("P1.sym", 160, 0, 34, f64(12)); }, "P1.sym", 0,
       "holds a quantity of 12.0000, but its open lots add up to 10.0000"},
      {"a short lot counts against the holding",
       [](Check& t) { t.poke("buy.tr", 180, 1, 11, "H "); }, "P1.sym", 0,
       "open lots add up to 0.0000"},
      {"a holding cost its lots do not add up to",
       [](Check& t) { t.poke("P1.sym", 160, 0, 57, f64(99)); }, "P1.sym", 0,
       "has a cost of 99.00, but its open lots add up to 0.00"},
      {"a market value its quantity at no price does not give",
       [](Check& t) { t.poke("P1.sym", 160, 0, 68, f64(50)); }, "P1.sym", 0,
       "has a market value of 50.00, but its quantity of 10.0000 at the current price 0.0000 is "
       "worth 0.00"},
      {"a portfolio total its holdings do not add up to",
       [](Check& t) { t.poke("port.inf", 120, 0, 31, f64(2200)); }, "port.inf", 0,
       "holds a total cost of 2200.00, but its holdings add up to 0.00"},
      {"a realized gain its closings do not add up to",
       [](Check& t) { t.poke("buy.tr", 180, 4, 68, f64(3)); }, "P1.sym", 0,
       "realized gain of 7.00, but the closings of its lots add up to 8.00"},
      {"a lot link outside buy.tr", [](Check& t) { t.poke("buy.tr", 180, 0, 154, i16(40)); },
       "buy.tr", 0, "outside"},
      {"a first lot outside buy.tr", [](Check& t) { t.poke("P1.sym", 160, 0, 131, i16(-7)); },
       "P1.sym", 0, "first lot names record -7"},
      {"prev lot disagrees with next", [](Check& t) { t.poke("buy.tr", 180, 1, 152, i16(3)); },
       "buy.tr", 1, "back link names record 3"},
      {"a last lot elsewhere", [](Check& t) { t.poke("P1.sym", 160, 0, 133, i16(0)); },
       "P1.sym", 0, "last lot names record 0"},
      {"a first closing not linked to its lot", [](Check& t) { t.poke("buy.tr", 180, 3, 156, i16(-1)); },
       "buy.tr", 3, "from its lot 0"},
      {"a closing chain that loops", [](Check& t) { t.poke("buy.tr", 180, 4, 158, i16(3)); },
       "buy.tr", 4, "loop"},
      {"a free record also live", [](Check& t) { t.poke("buy.inf", 8, 0, 2, i16(1)); },
       "buy.tr", 1, "free chain"},
      {"a buy.tr free chain that loops", [](Check& t) { t.poke("buy.tr", 180, 2, 154, i16(2)); },
       "buy.tr", 2, "free chain loops"},
      {"a buy.inf count past the file", [](Check& t) { t.poke("buy.inf", 8, 0, 0, i16(9)); },
       "buy.inf", 0, "counts 9 records"},
      {"a balance that does not add up", [](Check& t) { t.poke("cash.tr", 160, 1, 63, f64(75)); },
       "cash.tr", 1, "add up to 70.00"},
      {"cash out of date order", [](Check& t) { t.poke("cash.tr", 160, 2, 25, "01/01/88"); },
       "cash.tr", 2, "before record 1"},
      {"a cash chain that loops", [](Check& t) { t.poke("cash.tr", 160, 2, 149, i16(0)); },
       "cash.tr", 2, "loop"},
      {"a cash link outside cash.tr", [](Check& t) { t.poke("cash.tr", 160, 0, 149, i16(50)); },
       "cash.tr", 0, "outside"},
      {"a cash record of another account", [](Check& t) { t.poke("cash.tr", 160, 1, 0, "CC  "); },
       "cash.tr", 1, "carries the account \"CC\""},
      {"a stale latest date", [](Check& t) { t.poke("cash.idx", 32, 0, 8, "02/01/88"); },
       "cash.idx", 0, "latest cash date"},
      {"a live cash record freed", [](Check& t) { t.poke("cash.inf", 12, 0, 4, i16(2)); },
       "cash.tr", 2, "free chain"},
  };
  for (const Case& c : cases) {
    // Here put_back restores the image with the transactions, since SetUp refilled it.
    put_back();
    c.damage(*this);
    const check::CheckResult r = check::check_data_set(dir);
    bool named = false;
    for (const check::Problem& p : r.problems)
      named = named || (p.file == c.file && p.record == c.record &&
                        p.text.find(c.says) != std::string::npos);
    EXPECT_TRUE(named) << c.what << ": wanted " << c.file << " record " << c.record << " \"" << c.says
                       << "\", got:\n" << listed_problems(r);
  }
}

// KVCONFIG.DAT's second line is the PORTFOLIO directory; the files are
// found there whatever case they are spelled in, and named as the program
// names them.
TEST_F(Check, FollowsThePortfolioDirectoryAndFindsNamesCaseBlind) {
  // Three spellings are in play: the directory is Data on disk and DATA in the configuration, and
  // the files are written in upper case.
  fs::create_directory(dir + "/Data");
  for (const auto& [name, text] : files) {
    // DEVICES.DAT stays in the start-up directory. The others are removed there, so the checker
    // cannot pass by finding the old copies.
    if (name == "DEVICES.DAT") continue;
    fs::remove(dir + "/" + name);
    write("Data/" + upper(name), text);
  }
  std::string config = "\nDATA\\\n";
  // Two lines are already written, so the counter starts at 2. The loop adds three blank lines and
  // thirty zeros, 35 lines in all.
  for (int line = 2; line < 35; ++line) config += line < 5 ? "\n" : "0\n";
  write("KVCONFIG.DAT", config);
  const check::CheckResult r = check::check_data_set(dir);
  EXPECT_TRUE(r.problems.empty()) << listed_problems(r);
  EXPECT_EQ(r.securities, 4);
  // memory.inf was moved and renamed with the rest, so this shows it was found as MEMORY.INF.
  EXPECT_TRUE(r.capacities_checked);

  // 160 bytes are one record, so record 0 is whole and record 1 is the first one missing.
  truncate("Data/P1.SYM", 160);
  const check::CheckResult damaged = check::check_data_set(dir);
  ASSERT_FALSE(damaged.problems.empty());
  // rfind with position 0 tests for a prefix. The problem must come first in the list and use the
  // configured directory and the program's own spelling, DATA\P1.sym, not the Data/P1.SYM found on
  // disk.
  EXPECT_EQ(check::describe(damaged.problems[0]).rfind("DATA\\P1.sym record 1: is short", 0), 0u)
      << listed_problems(damaged);

  // A configured directory that does not exist must not look like an empty, consistent set: the
  // result is unreadable and its error names the directory.
  write("KVCONFIG.DAT", "\nNOWHERE\\\n");
  const check::CheckResult lost = check::check_data_set(dir);
  EXPECT_FALSE(lost.readable);
  EXPECT_NE(lost.error.find("NOWHERE"), std::string::npos) << lost.error;
}

// The command: 0 and one "consistent" line, 1 and the problems, 2 for a
// usage error or a directory it cannot read.
TEST_F(Check, TheCommandsExitStatusSaysWhatItFound) {
  // Runs the command through the shell and collects its output. Gives the exit status, or -1 when
  // the command could not be started or did not exit normally, a value none of the expectations
  // accept.
  auto run = [](const std::string& args, std::string& output) {
    output.clear();
    // popen reads standard output alone, so 2>&1 brings error messages into the same text.
    FILE* p = ::popen((std::string(ORX_CHECK_BIN) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) output += buf;
    // pclose waits for the command and returns a wait status, not the exit code; the macros in the
    // next line take the code out of it.
    const int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  // The quotes keep the path one shell word even if it contains blanks.
  EXPECT_EQ(run("'" + dir + "'", out), 0);
  EXPECT_EQ(out, dir + ": consistent: 2 portfolios, 4 securities, 2 accounts\n");

  // Two damages in different files, to show that the command goes on after the first problem and
  // lists both.
  poke("symbol.dat", 80, 3, 66, i16(1));
  truncate("P2.sym", 160);
  EXPECT_EQ(run("'" + dir + "'", out), 1);
  EXPECT_NE(out.find("symbol.dat record 3: next names record 1 again: the list loops\n"),
            std::string::npos) << out;
  EXPECT_NE(out.find("P2.sym record 1: is short"), std::string::npos) << out;
  EXPECT_NE(out.find("problems found\n"), std::string::npos) << out;

  // A directory that is not there gives 2, not 1, so a script can tell "not checked" from
  // "damaged".
  EXPECT_EQ(run("'" + dir + "/no-such-dir'", out), 2);
  EXPECT_NE(out.find("cannot read"), std::string::npos) << out;
  // With no argument the status is again 2, and the usage text tells the two causes apart.
  EXPECT_EQ(run("", out), 2);
  EXPECT_NE(out.find("usage"), std::string::npos) << out;
}

}  // namespace
}  // namespace orx::test
