// Price import from files: the readers of CSV and price directives, and
// the import on the demo data set into price.cur and HISTORY.PRC.
#include <filesystem>

#include "prices/history.h"
#include "prices/price_import.h"
#include "prices/prices_fixture.h"
#include "support/fault_rerun.h"
#include "support/kill_rerun.h"

namespace orx::test {
namespace {

// Checks the price import at two levels. The table below and the PriceFileParse tests hand lines
// in memory to parse_price_file and look at the rows, the skipped lines and the problem it
// returns. The PriceImport tests store rows into the demo data set, through import_price_lines or
// the import screen, then read the price records and history days back. A row can thus end as a
// history day, as the current price, or as a count in the report, and the tests compare these
// three outcomes.
struct ParseCase {
  std::vector<std::string> lines;
  std::string file;
  int date_order;
  std::string symbol, date;
  double close;
  std::optional<double> high, low, volume;
};

// One good row each: where the columns, the dates and the decimals come
// from the header, the file's name or the display order.
TEST(PriceFileParse, ReadsEachFormOfARow) {
  // The first case has no symbol column, so acme.csv gives ACME. In the third, display order 1
  // reads 05/01/26 as 5 January, and in its semicolon-separated row 1.042,25 means 1042.25 and
  // 1.500 means 1500.
  const std::vector<ParseCase> cases = {
      {{"Date,Open,High,Low,Close,Volume", "2026-01-05,41,43,40.5,42.25,1200"}, "acme.csv", 0,
       "ACME", "01/05/26", 42.25, 43, 40.5, 1200},
      {{"\xEF\xBB\xBF\"close\" , \"DATE\"", "42.25,01/05/2026"}, "dir/ACME.CSV", 0, "ACME", "01/05/26",
       42.25, {}, {}, {}},
      {{"Symbol;Date;Close;Volume", "acme;05/01/26;1.042,25;1.500"}, "q.csv", 1, "ACME", "01/05/26",
       1042.25, {}, {}, 1500},
      {{"symbol\tdate\tclose", "ACME\t1990.03.16\t7"}, "q.tsv", 0, "ACME", "03/16/90", 7, {}, {}, {}},
      {{"; my prices", "P 2026-01-05 ACME 42.25"}, "p.journal", 0, "ACME", "01/05/26", 42.25, {}, {}, {}},
      {{"P 2026/01/05 12:00:00 \"ACME\" $1,042.50"}, "p", 0, "ACME", "01/05/26", 1042.5, {}, {}, {}},
      {{"P 2026-01-05 ACME 42.25 USD ; a comment"}, "p", 0, "ACME", "01/05/26", 42.25, {}, {}, {}},
  };
  for (const ParseCase& c : cases) {
    const ParsedPriceFile p = parse_price_file(c.lines, c.file, c.date_order);
    SCOPED_TRACE(c.lines.back());
    EXPECT_EQ(p.problem, "");
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(p.skipped.empty()) << p.skipped.front().why;
    ASSERT_EQ(p.rows.size(), 1u);
    const ImportedPrice& r = p.rows[0];
    EXPECT_EQ(r.symbol, c.symbol);
    EXPECT_EQ(r.date, c.date);
    EXPECT_DOUBLE_EQ(r.close, c.close);
    // Optionals are compared whole: a column the file lacks must give no value, not 0.
    EXPECT_EQ(r.high, c.high);
    EXPECT_EQ(r.low, c.low);
    EXPECT_EQ(r.volume, c.volume);
  }
}

// A damaged row is skipped with its line and why; the others are read.
TEST(PriceFileParse, DamagedRowsAreSkippedWithTheirLineAndWhy) {
  const ParsedPriceFile p = parse_price_file(
      {"Date,High,Low,Close", "2026-01-05,43,40,42", "2026-13-01,43,40,42", "2026-01-06,43,40,4x",
       "2026-01-07,41,40,42", "2026-01-08,,,-1", "", "2026-01-09,,,42", "2070-01-09,,,42"},
      "ACME.csv", 0);
  ASSERT_EQ(p.rows.size(), 2u);
  const std::vector<std::pair<int, std::string>> want = {
      {3, "the date is not YYYY-MM-DD nor in the display order"},
      {4, "the close is not a number"},
      {5, "the close is above the high"},
      {6, "the close is not above 0"},
      {9, "the date is not YYYY-MM-DD nor in the display order"}};
  ASSERT_EQ(p.skipped.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(p.skipped[i].line, want[i].first);
    EXPECT_EQ(p.skipped[i].why, want[i].second);
  }
  // Without the needed columns the file as a whole is refused through problem, not row by row.
  EXPECT_EQ(parse_price_file({"Symbol,Price"}, "x.csv", 0).problem,
            "the header row names no Date and Close columns");
  // A directive without its price and a line without the leading P are skipped with different
  // reasons, and the good directive after them is still read.
  const ParsedPriceFile d = parse_price_file({"P 2026-01-05 ACME", "2026-01-05 x", "P 2026-01-05 ACME 1"}, "p", 0);
  EXPECT_EQ(d.rows.size(), 1u);
  ASSERT_EQ(d.skipped.size(), 2u);
  EXPECT_EQ(d.skipped[0].why, "the price is not a number");
  EXPECT_EQ(d.skipped[1].why, "not a price directive");
}

// The demo data set: its history entries keep 260 days up to 03/16/90.
class PriceImport : public DemoSetTest {
 protected:
  // The expectation is not fatal, so the report comes back even when the import fails, and the
  // caller's own checks add to the message.
  PriceImportReport import(const std::string& name, const std::vector<std::string>& lines) {
    PriceImportReport r;
    EXPECT_EQ(import_price_lines(*s, name, lines, r), 0) << r.problem;
    return r;
  }
  // The symbol is padded to 7 characters before it is compared with the record's. An unknown one
  // fails the test and gives an empty entry.
  HistoryEntry entry(const std::string& sym) {
    const auto all = read_history_entries(*s, *read_history_header(*s));
    for (const HistoryEntry& e : *all)
      if (history_symbol(e.rec) == pad(sym)) return e;
    ADD_FAILURE() << sym << " is not tracked";
    return {};
  }
  // The day's slot is counted from the entry's start date, so the date must lie in the range the
  // entry keeps.
  HistoryDay day(const std::string& sym, const std::string& date) {
    const HistoryEntry e = entry(sym);
    HistoryDay d;
    EXPECT_EQ(read_day(*s, e, *history_slot(history_start_date(e.rec), date, e.days), d), 1) << date;
    return d;
  }
};

// The symbol comes from the file's name, with its directory left out. Of the four rows one is
// damaged, 03/14 and 03/15 go into the history, and 03/19 becomes the current price although the
// history has no slot for it.
TEST_F(PriceImport, AHistoryFileFillsTheHistoryAndItsLatestDayIsTheCurrentPrice) {
  const PriceImportReport r = import(
      "/home/me/BRAMGW.csv", {"Date,Open,High,Low,Close,Volume", "1990-03-15,42,43.5,41.5,43.25,1000",
                              "1990-03-14,41,42.5,40.5,42.125,900", "1990-03-16,x,1,1,bad,1",
                              "1990-03-19,43,44.5,42.5,44.125,2000"});
  EXPECT_EQ(r.rows, 3);
  EXPECT_EQ(r.skipped.size(), 1u);
  EXPECT_EQ(r.history_days, 2);
  EXPECT_EQ(r.outside_history, 1) << "03/19/90 lies past the kept range";
  // The holdings were revalued in the same unit (the check at the end
  // holds their market values to the new prices).
  EXPECT_FALSE(s->portfolio.pending_update);
  // The fixture calls restart() after it copies the data files in; here it makes the checks below
  // read what the import stored in the files.
  restart();
  const Bytes p = price_of("BRAMGW");
  EXPECT_EQ(field_text(p, price_layout::date), "03/19/90");
  EXPECT_DOUBLE_EQ(get_f64(p, price_layout::last.offset), 44.125);
  // The second and third fields hold the row's high and low, 44.5 and 42.5.
  EXPECT_DOUBLE_EQ(get_f64(p, price_layout::second.offset), 44.5);
  EXPECT_DOUBLE_EQ(get_f64(p, price_layout::third.offset), 42.5);
  EXPECT_DOUBLE_EQ(get_f64(p, price_layout::volume.offset), 2000);
  const HistoryDay d = day("BRAMGW", "03/14/90");
  EXPECT_FLOAT_EQ(d.close, 42.125f);
  EXPECT_FLOAT_EQ(d.high, 42.5f);
  EXPECT_FLOAT_EQ(d.low, 40.5f);
  EXPECT_FLOAT_EQ(d.volume, 900);
  EXPECT_FLOAT_EQ(day("BRAMGW", "03/15/90").close, 43.25f);
}

// The lower-case quilfp finds its security, and 28,5 is read with a decimal comma. NOPE is listed
// once with both its rows counted, while MARWBK's row of 03/10 must not replace a later price.
TEST_F(PriceImport, AQuoteFileSetsCurrentPricesAndListsTheUnknownSymbols) {
  const PriceImportReport r =
      import("quotes.csv", {"Symbol;Date;Close;High;Low", "quilfp;1990-03-19;28,5;29;28",
                            "NOPE;1990-03-19;1;1;1", "NOPE;1990-03-20;1;1;1", "MARWBK;1990-03-10;1;1;1"});
  ASSERT_EQ(r.unknown.size(), 1u);
  EXPECT_EQ(r.unknown[0].symbol, "NOPE");
  EXPECT_EQ(r.unknown[0].rows, 2);
  EXPECT_EQ(r.securities, 1);
  EXPECT_EQ(r.kept_newer, 1) << "MARWBK's price of 03/16/90 is later than the file's";
  const std::vector<std::string> text = import_report_lines(r);
  EXPECT_NE(std::find(text.begin(), text.end(), "    NOPE: 2 rows"), text.end());
  const Bytes q = price_of("QUILFP");
  EXPECT_EQ(field_text(q, price_layout::date), "03/19/90");
  EXPECT_DOUBLE_EQ(get_f64(q, price_layout::last.offset), 28.5);
  EXPECT_DOUBLE_EQ(get_f64(q, price_layout::second.offset), 29);
  EXPECT_TRUE(field_is_blank(q, price_layout::volume.offset, 11)) << "no volume in the file: none kept";
  EXPECT_DOUBLE_EQ(get_f64(price_of("MARWBK"), price_layout::last.offset), 61.25);
}

// One row can do two things: MARWBK's 03/15 price fills its history day and is still counted as
// kept_newer, since the current price is of 03/16. BRAMGW's 03/19 row does the reverse and sets
// only the current price.
TEST_F(PriceImport, APriceDirectiveFileFillsBothFiles) {
  const PriceImportReport r =
      import("prices.journal", {"; from my journal", "P 1990-03-15 MARWBK $62.25",
                                "P 1990/03/19 12:00:00 \"BRAMGW\" 44 USD", "P 1990-03-19 ZZZ 1"});
  EXPECT_EQ(r.securities, 1);
  EXPECT_EQ(r.kept_newer, 1) << "MARWBK's 03/16/90 price stays";
  EXPECT_EQ(r.history_days, 1);
  ASSERT_EQ(r.unknown.size(), 1u);
  EXPECT_FLOAT_EQ(day("MARWBK", "03/15/90").close, 62.25f);
  EXPECT_DOUBLE_EQ(get_f64(price_of("BRAMGW"), price_layout::last.offset), 44);
}

// The Prices menu's import: the file picked by name, then the report.
TEST_F(PriceImport, TheMenuImportPicksTheFileAndShowsTheReport) {
  write("QUOTES.CSV", "Symbol,Date,Close\nQUILFP,1990-03-19,28.5\nNOPE,1990-03-19,1\nQUILFP,x,1\n");
  std::string report;
  // The keys are scripted before the screen runs; the check between Enter and Esc catches the
  // report while it is shown.
  front.type("QUOTES.CSV")
      .press(key::enter)
      .check([&](const VideoMemory& v) { report = screen_text(v); })
      .press(key::esc);
  import_prices_screen(*s);
  EXPECT_TRUE(front.script_done());
  // The blank after "1 row" matters: it tells the singular from "1 rows".
  for (const char* want : {"PRICE IMPORT", "QUOTES.CSV: 2 rows, 1 current price,", "line 4: the date is not",
                           "NOPE: 1 row "})
    EXPECT_NE(report.find(want), std::string::npos) << want << "\n" << report;
  EXPECT_DOUBLE_EQ(get_f64(price_of("QUILFP"), price_layout::last.offset), 28.5);
}

// A damaged history stops the import before anything is stored: its text
// is shown, then the report says why.
TEST_F(PriceImport, TheMenuImportShowsADamagedHistoryThenTheReport) {
  check_at_end = false;  // the header is damaged on purpose
  put_record("HISTORY.LST", 0, 53, "999", 10);
  write("QUOTES.CSV", "Symbol,Date,Close\nQUILFP,1990-03-19,28.5\n");
  // QUILFP's quote is valid and newer, so an unchanged record shows that the damage stopped the
  // whole import.
  const Bytes before = price_of("QUILFP");
  std::string damage, report;
  front.type("QUOTES.CSV")
      .press(key::enter)
      .check([&](const VideoMemory& v) { damage = screen_text(v); })
      .press(' ')
      .check([&](const VideoMemory& v) { report = screen_text(v); })
      .press(key::esc);
  import_prices_screen(*s);
  EXPECT_TRUE(front.script_done());
  EXPECT_NE(damage.find("HISTORY.LST: the number of days kept is damaged"), std::string::npos) << damage;
  EXPECT_NE(report.find("QUOTES.CSV: the price history cannot be read"), std::string::npos) << report;
  EXPECT_EQ(price_of("QUILFP"), before);
}

// A kill at any write of the import leaves the file's import whole or
// absent.
TEST_F(PriceImport, AKillAtAnyWriteLeavesTheFileImportedWholeOrNotAtAll) {
  // The rows fill a history day and a current price for each of two securities, so the import has
  // several writes to be killed between.
  const std::vector<std::string> lines = {"Symbol,Date,High,Low,Close", "BRAMGW,1990-03-15,44,42,43",
                                          "BRAMGW,1990-03-19,45,43,44", "QUILFP,1990-03-14,30,28,29",
                                          "QUILFP,1990-03-19,30,28,29.5"};
  const Files before = files();
  import("k.csv", lines);
  const Files after = files();
  // The uninterrupted import above gives the finished state; the files are then put back so that
  // the kill runs start from the state before it.
  put_files(before);
  restart();
  const int kills = for_each_kill(
      *this,
      [&](System& sys) {
        PriceImportReport r;
        return import_price_lines(sys, "k.csv", lines, r) == 0;
      },
      [&](const KillRun& run) {
        const bool whole = expect_before_or_after(files(), before, after);
        // A run that was not killed must show the finished state; otherwise an import that stores
        // nothing would pass as "absent".
        if (!run.killed) {
          EXPECT_TRUE(whole);
        }
      });
  // Guards against a loop that passes because it hardly ever killed anything.
  EXPECT_GT(kills, 3);
}

}  // namespace
}  // namespace orx::test
