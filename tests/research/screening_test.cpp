// Screening: the test of one security as a table of cases, the scan of
// the security list into SCREEN.HOT, the entry screen, and the shipped
// report files.
#include <gtest/gtest.h>

#include "core/text.h"
#include "reports/field_reference.h"

#include <cmath>
#include <limits>

#include "prices/current_prices.h"
#include "reports/option_list.h"
#include "research/profile.h"
#include "research/research.h"
#include "research/research_fixture.h"
#include "research/screening.h"

namespace orx::test {
namespace {

constexpr double none = std::numeric_limits<double>::quiet_NaN();

// A price record with a last price (row 1) and a fundamental record with
// a P/E (row 9), each blank when NaN; "N.A." when the text is given.
Bytes price_with(double last) {
  Bytes rec = blank_record(260);
  if (!std::isnan(last)) put_f64(rec, 45, last);
  return rec;
}
Bytes fundamental_with(double pe, bool not_available = false) {
  Bytes rec = blank_record(655);
  if (not_available) put_text(rec, 494, 4, "N.A.");
  else if (!std::isnan(pe)) put_f32(rec, 494, static_cast<float>(pe));
  return rec;
}

struct Case {
  const char* what;
  double greater_1, less_1;  // row 1 (last price) bounds, NaN: not filled
  double greater_9, less_9;  // row 9 (P/E)
  bool all;
  double last;   // the security's values
  double pe;
  bool has_fundamental;
  bool pe_not_available;
  bool selected;
};

ScreeningCriteria criteria_of(const Case& c) {
  ScreeningCriteria k;
  auto set = [](std::optional<double>& slot, double v) {
    if (!std::isnan(v)) slot = v;
  };
  set(k.greater[0], c.greater_1);
  set(k.less[0], c.less_1);
  set(k.greater[8], c.greater_9);
  set(k.less[8], c.less_9);
  k.match_all = c.all;
  return k;
}

TEST(SecurityPasses, TableOfCases) {
  const Case cases[] = {
      {"value on the GREATER bound", 10, none, none, none, false, 10, none, false, false, true},
      {"value on the LESS bound", none, 10, none, none, false, 10, none, false, false, true},
      {"value on both bounds", 10, 10, none, none, true, 10, none, false, false, true},
      {"below GREATER", 10, none, none, none, false, 9.99, none, false, false, false},
      {"above LESS", none, 10, none, none, false, 10.01, none, false, false, false},
      {"GREATER above LESS", 20, 10, none, none, false, 15, none, false, false, false},
      {"GREATER above LESS, value on one", 20, 10, none, none, false, 20, none, false, false, false},
      {"blank price fails LESS", none, 10, none, none, false, none, none, false, false, false},
      {"blank price fails GREATER", 0, none, none, none, false, none, none, false, false, false},
      {"N.A. P/E fails LESS", none, none, none, 50, false, 10, 0, true, true, false},
      {"blank P/E fails LESS", none, none, none, 50, false, 10, none, true, false, false},
      {"P/E within", none, none, 5, 15, false, 10, 12, true, false, true},
      {"any, fundamental only, no record", none, none, none, 50, false, 10, none, false, false, false},
      {"all, fundamental only, no record", none, none, none, 50, true, 10, none, false, false, false},
      {"any, price passes, no record", none, 20, none, 50, false, 10, none, false, false, true},
      {"all, price passes, no record", none, 20, none, 50, true, 10, none, false, false, false},
      {"any, price fails, P/E passes", 20, none, none, 50, false, 10, 12, true, false, true},
      {"all, price fails, P/E passes", 20, none, none, 50, true, 10, 12, true, false, false},
      {"all, both pass", 5, none, none, 50, true, 10, 12, true, false, true},
      {"nothing filled, any", none, none, none, none, false, 10, 12, true, false, false},
      {"nothing filled, all", none, none, none, none, true, 10, 12, true, false, false},
  };
  for (const Case& c : cases) {
    const std::optional<Bytes> f =
        c.has_fundamental ? std::optional<Bytes>(fundamental_with(c.pe, c.pe_not_available)) : std::nullopt;
    EXPECT_EQ(security_passes(criteria_of(c), price_with(c.last), f), c.selected) << c.what;
  }
}

TEST(ScreeningColumns, SymbolThenEachFilledRow) {
  ScreeningCriteria k;
  k.greater[1] = 1;   // BETA, 5 wide
  k.less[13] = 9;     // TOT RET, 9 wide
  const std::vector<ScreeningColumn> cols = screening_columns(k);
  ASSERT_EQ(cols.size(), 3u);
  EXPECT_EQ(cols[0].position, 0);
  EXPECT_EQ(cols[0].width, 7);
  EXPECT_EQ(cols[1].row, 2);
  EXPECT_EQ(cols[1].position, 9);
  EXPECT_EQ(cols[2].row, 14);
  EXPECT_EQ(cols[2].position, 16);
  EXPECT_EQ(cols[2].width, 9);
}

class ScreeningRun : public ResearchTest {
 protected:
  ScreeningRun() {
    s->app.today = "01/10/24";
    set_trading_dates(*s);
    portfolio_with({"AAA", "BBB", "CCC"});
    set_last("AAA", 10);
    set_last("BBB", 20);
    // CCC has no price; BBB has a company with a P/E of 8.
    Profile b = profile_of("BBB");
    put_name(b, "BETA WORKS");
    set_profile_value(b, 76, 8);
    EXPECT_EQ(save_profile(*s, b), ProfileSave::saved);
  }
  void set_last(const std::string& sym, double last) {
    const SecurityRecord& sec = s->portfolio.master.securities[static_cast<std::size_t>(index_of(sym))];
    Bytes rec = *price_of_security(*s, sec);
    put_f64(rec, 45, last);
    ASSERT_EQ(write_price(*s, price_record(sec), rec, 260), 0);
  }
  std::string hot_file() { return read("SCREEN.HOT"); }
};

TEST_F(ScreeningRun, ScanSelectsInListOrderAndWritesTheHotList) {
  ScreeningCriteria k;
  k.greater[0] = 10;  // last price >= 10: AAA and BBB, not the unpriced CCC
  const ScreeningResult r = run_screening(*s, k);
  EXPECT_TRUE(r.complete);
  ASSERT_EQ(r.symbols, (std::vector<std::string>{"AAA    ", "BBB    "}));
  ASSERT_EQ(write_screen_hot(*s, r.symbols), 0);
  EXPECT_EQ(hot_file(), i16(2) + std::string(5, ' ') + "AAA    " + "BBB    ");

  ScreeningCriteria pe;
  pe.less[8] = 10;  // only BBB has a company
  EXPECT_EQ(run_screening(*s, pe).symbols, (std::vector<std::string>{"BBB    "}));
}

TEST_F(ScreeningRun, NothingFilledSelectsNothingAndReturnsToTheEntry) {
  front.press(key::f10);
  shot_then(' ');  // the run window over the entry
  shot();          // the entry again
  front.press(key::esc);
  EXPECT_EQ(security_screening(*s, 1), 27);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(shows(0, "SCREENING COMPLETED")) << shots[0];
  EXPECT_TRUE(shows(0, line(157))) << shots[0];
  EXPECT_TRUE(shows(1, "Select screening criteria:")) << shots[1];
  EXPECT_FALSE(shows(1, "SCREENING COMPLETED")) << shots[1];
  EXPECT_FALSE(exists("SCREEN.HOT"));
}

TEST_F(ScreeningRun, NoSelectionReturnsToTheEntryAndAllModeWritesTheHotList) {
  // GREATER 30 selects nothing: back to the entry, cleared.
  front.type("30").press(key::f10);
  shot_then(' ');
  shot();  // the entry again, cleared
  // All mode: last price >= 15 and P/E <= 10: BBB only.
  front.type("15");
  for (int i = 0; i < 17; ++i) front.press(key::tab);  // to row 9 LESS THAN
  front.type("10").press('X');
  front.check([](const VideoMemory& v) {
    // The right choice lit; the row of one bound in the highlight colours.
    EXPECT_EQ(row_attrs(v, 20, 36, 1), "70");
    EXPECT_EQ(row_attrs(v, 20, 10, 1), "1F");
    EXPECT_EQ(row_attrs(v, 3, 8, 1), "4E");
  });
  front.press(key::f10);
  shot_then(' ');
  front.press(key::esc);  // the report's option list
  EXPECT_EQ(security_screening(*s, 1), 27);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_TRUE(shows(0, "SCREENING COMPLETED"));
  EXPECT_EQ(shots[1].find("30"), std::string::npos) << shots[1];
  EXPECT_EQ(hot_file(), i16(1) + std::string(5, ' ') + "BBB    ");
  // The hot list is the current selection.
  for (const SecurityRecord& r : s->portfolio.master.securities)
    EXPECT_EQ(included(r), symbol(r) == "BBB    ") << symbol(r);
}

TEST_F(ScreeningRun, ReportNeedsItsFieldReferences) {
  ScreeningCriteria k;
  k.greater[0] = 1;
  ASSERT_TRUE(read_screening_references(*s));
  EXPECT_EQ(read_screening_references(*s)->size(), 15u);
  front.press(key::esc);  // the option list: no report
  EXPECT_EQ(screening_report(*s, k), 0);
  EXPECT_FALSE(exists("temp.rpt"));
  write("SCREENIN.FRM", "(symbol:dat:*:80:0:7:0)\n");
  EXPECT_FALSE(read_screening_references(*s));
  EXPECT_EQ(screening_report(*s, k), -1);
}

// Screening through the screen: the selected securities in SCREEN.HOT,
// then the report of them, a column per filled row; a security without a
// profile shows blanks in the fundamental column.
TEST_F(ScreeningRun, TheReportListsTheSelectedSecurities) {
  front.type("5");
  for (int i = 0; i < 17; ++i) front.press(key::tab);  // to row 9 LESS THAN
  front.type("10").press(key::f10);
  front.press(' ');                                   // the run's end
  front.press(key::f10).pause_ticks(1).press(key::esc);  // the option list, the viewer
  EXPECT_EQ(security_screening(*s, 1), 27);
  EXPECT_EQ(hot_file(), i16(2) + std::string(5, ' ') + "AAA    " + "BBB    ");
  std::vector<std::string> lines;
  for (std::string all = read("temp.rpt"), l; !all.empty();) {
    const std::size_t cut = all.find('\n');
    l = all.substr(0, cut);
    l = trimmed_right(l);
    if (!l.empty()) lines.push_back(l);
    all = cut == std::string::npos ? "" : all.substr(cut + 1);
  }
  ASSERT_GE(lines.size(), 6u) << read("temp.rpt");
  EXPECT_EQ(lines[0], std::string(27, ' ') + "SECURITY SCREENING REPORT");
  EXPECT_EQ(lines[2].substr(0, 7), "SYMBOL ");
  EXPECT_EQ(lines[3].substr(0, 8), "------- ");
  EXPECT_EQ(lines[4].substr(0, 7), "AAA    ");
  EXPECT_EQ(lines[5].substr(0, 7), "BBB    ");
  // The last price right in its column, and nothing after it for AAA.
  const std::size_t w = static_cast<std::size_t>(criterion(1).input_width);
  EXPECT_EQ(lines[4], "AAA      " + std::string(w - 5, ' ') + "10.00");
  EXPECT_EQ(lines[5].substr(0, 9 + w), "BBB      " + std::string(w - 5, ' ') + "20.00");
  EXPECT_GT(lines[5].size(), 9 + w) << "BBB has a P/E";
}

TEST(ShippedReportFiles, OptionListAndFieldReferences) {
  const std::filesystem::path dir = shipped_data_dir();
  std::ifstream in(dir / "RPT.INF");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  const OptionListParse parsed = parse_option_list(lines);
  ASSERT_TRUE(parsed.list) << parsed.problem;
  EXPECT_EQ(parsed.list->lines.size(), 12u);
  std::ifstream frm(dir / "SCREENIN.FRM");
  int count = 0;
  for (std::string l; std::getline(frm, l); ++count) {
    EXPECT_EQ(l.front(), '(') << l;
    EXPECT_EQ(l.back(), ')') << l;
  }
  EXPECT_EQ(count, 1 + criterion_count);
}

// The TOT RET column shows the total return per share with its cents.
TEST(ShippedReportFiles, TheTotalReturnColumnShowsTwoDecimals) {
  std::ifstream frm(shipped_data_dir() / "SCREENIN.FRM");
  std::string tot_ret;
  for (std::string l; std::getline(frm, l);) tot_ret = l;
  const ReferenceParse p = parse_reference(tot_ret);
  ASSERT_TRUE(p.root) << p.problem;
  NumberSettings numbers;
  ReferenceContext c;
  c.numbers = &numbers;
  c.read = [](const std::string& file, long, int length) -> std::optional<Bytes> {
    Bytes rec = blank_record(static_cast<std::size_t>(length));
    if (file == "symbol.dat") put_i16(rec, 62, 0);
    if (file == "GIFCOM.DAT") put_f64(rec, 630, 4.6);
    return rec;
  };
  const ReferenceValue v = evaluate_reference(*p.root, c);
  ASSERT_TRUE(v.ok) << v.problem;
  EXPECT_EQ(v.text, "     4.60");
}

}  // namespace
}  // namespace orx::test
