// The transaction-entry screen: a buy typed on the entry line, a sale over
// two marked lots, the automatic selection of one lot, every acceptance
// message, Esc in the account window posting nothing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "portfolio/cash_register.h"
#include "portfolio/entry_screen.h"
#include "portfolio/posting.h"
#include "portfolio/transactions.h"
#include "portfolio/valuation.h"
#include "screens_fixture.h"

namespace orx::test {
namespace {

class EntryScreen : public ScreensTest {
 public:
  EntryScreen() = default;
  explicit EntryScreen(const std::string& capacities) : ScreensTest(capacities) {}
  void SetUp() override {
    make_portfolio("MAIN");
    make_security("AAA");
    make_security("OPT", "O ");
    make_account("AA");
    s->app.today = "06/30/88";
    ASSERT_EQ(select_portfolio(*s, find_portfolio(*s, "MAIN")), MasterResult::ok);
    use("AAA");
  }
  void use(const std::string& sym) {
    ASSERT_GE(select_security(*s, find_security(*s, padded(sym, 7))), 0);
    ASSERT_EQ(rebuild_holding_totals(*s), 0);
  }
  // A lot bought through the engine.
  int lot(const char* date, double q, double p) {
    const SecurityRecord* sec = current_security_record(*s);
    TransactionRecord t = new_pending_transaction(symbol(*sec), type_code(*sec), date, p,
                                                  record_count(s->portfolio.transaction_header));
    set_quantity_b(t, q);
    recompute_amounts(t, AmountMode::amount_from_b);
    PostingChoices c;
    c.account_code = "AA";
    const PostingResult r = post_transaction(*s, t, c);
    EXPECT_TRUE(r.posted()) << r.message_line;
    EXPECT_EQ(rebuild_holding_totals(*s), 0);
    return r.lot;
  }
  // Types a transaction on the entry line from the code: code, date
  // (kept), then quantity and price typed over blanked fields; F2.
  void entry(const std::string& code, const std::string& q, const std::string& p = "") {
    front.type(code).press(key::enter).press(key::enter);
    if (!q.empty()) front.press(key::alt_b).type(q);
    front.press(key::enter);
    if (!p.empty()) front.press(key::alt_b).type(p);
    front.press(key::enter).press(key::f2);
  }
  std::vector<double> open_quantities() {
    EXPECT_EQ(rebuild_holding_totals(*s), 0);
    std::vector<double> out;
    for (const TransactionRecord& l : s->portfolio.lots) out.push_back(quantity_a(l));
    return out;
  }
  double balance() {
    double b = 0;
    EXPECT_EQ(account_balance(*s, s->portfolio.master.accounts[0], b), MasterResult::ok);
    return b;
  }
};

TEST_F(EntryScreen, ABuyTypedOnTheEntryLineOpensALotAndPaysFromTheAccount) {
  entry("B", "100", "10");
  front.type("AA").press(key::f2);  // the account window
  shot_then(key::esc);
  EXPECT_EQ(transaction_entry(*s), key::esc);
  EXPECT_TRUE(front.script_done());
  EXPECT_EQ(open_quantities(), std::vector<double>{100});
  EXPECT_DOUBLE_EQ(balance(), -1000);
  ASSERT_FALSE(shots.empty());
  EXPECT_NE(shots.back().find("B  06/30/88          100       10.00"), std::string::npos)
      << shots.back();
  EXPECT_FALSE(s->portfolio.pending_update);  // flushed on leaving
}

TEST_F(EntryScreen, TheTotalsAndTheGainColumnEndInsideTheScreen) {
  lot("01/04/88", 100, 10);
  shot_then(key::esc);
  EXPECT_EQ(transaction_entry(*s), key::esc);
  ASSERT_EQ(shots.size(), 1u);
  std::vector<std::string> rows;
  std::istringstream in(shots[0]);
  for (std::string r; std::getline(in, r);) rows.push_back(r);
  ASSERT_EQ(rows.size(), 25u);
  auto row_with = [&](const std::string& text) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].find(text) != std::string::npos) return i;
    return rows.size();
  };
  const std::size_t totals = row_with("Long ");
  ASSERT_LT(totals + 1, rows.size()) << shots[0];
  EXPECT_NE(rows[totals].find("Long      100.00  Short        0.00  Avg    10.0000"), std::string::npos);
  EXPECT_NE(rows[totals + 1].find("Cost     1000.00  Gain         0.00"), std::string::npos) << shots[0];
  const std::size_t heading = row_with("Trans Code");
  ASSERT_LT(heading + 1, rows.size()) << shots[0];
  // The heading's last word and the entry line's gain are whole, inside
  // the screen's 80 columns.
  EXPECT_TRUE(trimmed_right(rows[heading]).ends_with(" Amount       Gain")) << rows[heading];
  EXPECT_TRUE(trimmed_right(rows[heading + 1]).ends_with(" 0.00         0.00        0.00")) << rows[heading + 1];
}

TEST_F(EntryScreen, ASaleOf150OverTwoMarkedLotsTakesTheJanuaryLotFirst) {
  lot("01/01/88", 100, 10);
  lot("02/01/88", 100, 12);
  entry("S", "150", "15");
  front.press(key::enter).press(key::down).press(key::enter);  // mark both lots
  shot_then(key::f2);
  front.type("AA").press(key::f2);
  shot_then(' ');  // the realized gain
  front.press(key::esc);
  EXPECT_EQ(transaction_entry(*s), key::esc);
  EXPECT_TRUE(front.script_done());
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(std::count(shots[0].begin(), shots[0].end(), '*'), 2) << shots[0];
  EXPECT_TRUE(shows(0, "Marked       200.00  of       150.00 to close")) << shots[0];
  EXPECT_TRUE(shows(1, "Realized Gain:")) << shots[1];
  EXPECT_TRUE(shows(1, "650.00")) << shots[1];  // 100 x 5 + 50 x 3
  EXPECT_EQ(open_quantities(), std::vector<double>{50});
  EXPECT_DOUBLE_EQ(balance(), -2200 + 2250);
}

TEST_F(EntryScreen, ABlankedDateIsRefusedAndComesBack) {
  front.type("B").press(key::enter).press(key::alt_b).press(key::enter);
  shot_then(' ');
  shot_then(key::esc);  // back on the date, as it was
  EXPECT_EQ(transaction_entry(*s), key::esc);
  EXPECT_TRUE(front.script_done());
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(shows(0, "A date is needed here")) << shots[0];
  EXPECT_TRUE(shows(1, "B  06/30/88")) << shots[1];
}

TEST_F(EntryScreen, TheAccountWindowsTitleSaysWhichWayTheMoneyGoes) {
  entry("H", "10", "10");
  shot_then(key::esc);  // the account window of the short sale
  lot("01/01/88", 10, 10);
  entry("S", "5", "10");
  shot_then(key::esc);  // of the sale
  front.press(key::esc);
  EXPECT_EQ(transaction_entry(*s), key::esc);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(shows(0, " RECEIVED INTO ")) << shots[0];
  EXPECT_TRUE(shows(1, " RECEIVED INTO ")) << shots[1];
}

// The script holds no keys for a lot window: if one opened, it would swallow the account code and
// the run would go astray. 100 less 40 leaves 60.
TEST_F(EntryScreen, OneLotIsSelectedWithoutTheWindow) {
  lot("01/01/88", 100, 10);
  entry("S", "40", "11");
  front.type("AA").press(key::f2);
  front.press(' ');  // the realized gain
  front.press(key::esc);
  EXPECT_EQ(transaction_entry(*s), key::esc);
  EXPECT_TRUE(front.script_done());
  EXPECT_EQ(open_quantities(), std::vector<double>{60});
}

TEST_F(EntryScreen, ANewAccountCodeInTheAccountWindowJoinsTheList) {
  entry("B", "10", "10");
  front.type("NEW").press(key::tab).type("BRK").press(key::f10);  // F10 saves as F2 does
  front.press(key::esc);
  EXPECT_EQ(transaction_entry(*s), key::esc);
  EXPECT_TRUE(front.script_done());
  // Account codes are four characters wide, hence the trailing blank.
  ASSERT_GE(find_account(*s, "NEW "), 0);
  EXPECT_EQ(open_quantities(), std::vector<double>{10});
}

// The account window alone: its fields in order (the accrued interest only
// for a bond), Up from the first going round to the last, F2 and F10 both
// saving, Esc leaving the choices as they came.
TEST_F(EntryScreen, TheAccountWindowsFieldsAndKeys) {
  struct Case {
    const char* what;
    bool bond;
    std::function<void(EntryScreen&)> keys;
    KeyCode result;
    std::string account, broker;
    double accrued, high, low;
  };
  const std::vector<Case> cases = {
      {"every field in turn, F2", false,
       [](EntryScreen& t) {
         t.front.type("aa").press(key::tab).type("brk").press(key::tab);
         t.front.press(key::alt_b).type("20").press(key::enter).press(key::alt_b).type("8");
         t.front.press(key::f2);
       },
       key::f2, "AA  ", "BRK ", 0, 20, 8},
      {"a bond's accrued interest, F10", true,
       [](EntryScreen& t) {
         t.front.type("AA").press(key::down).press(key::down).press(key::alt_b).type("1.5");
         t.front.press(key::tab).press(key::alt_b).type("20").press(key::f10);
       },
       key::f2, "AA  ", "    ", 1.5, 20, 0},
      {"Up from the first field to the last", false,
       [](EntryScreen& t) {
         t.front.type("AA").press(key::up).press(key::alt_b).type("8");
         t.front.press(key::shift_tab).press(key::alt_b).type("20").press(key::f10);
       },
       key::f2, "AA  ", "    ", 0, 20, 8},
      {"Esc keeps the choices", true,
       [](EntryScreen& t) { t.front.type("ZZ").press(key::tab).type("Q").press(key::esc); },
       key::esc, "KEEP", "BR  ", 2, 3, 4},
  };
  for (const Case& c : cases) {
    PostingChoices choices;
    choices.account_code = "KEEP";
    choices.broker_code = "BR  ";
    choices.accrued_interest = 2;
    choices.alert_high = 3;
    choices.alert_low = 4;
    if (c.result != key::esc) choices = PostingChoices{};
    c.keys(*this);
    EXPECT_EQ(account_window(*s, false, c.bond, choices), c.result) << c.what;
    EXPECT_TRUE(front.script_done()) << c.what;
    EXPECT_EQ(choices.account_code, c.account) << c.what;
    EXPECT_EQ(choices.broker_code, c.broker) << c.what;
    EXPECT_DOUBLE_EQ(choices.accrued_interest, c.accrued) << c.what;
    EXPECT_DOUBLE_EQ(choices.alert_high, c.high) << c.what;
    EXPECT_DOUBLE_EQ(choices.alert_low, c.low) << c.what;
  }
}

// A new account code with the account table full: the save is refused with
// the message and the window stays at the field being edited (the broker
// here); an account that exists then saves.
TEST_F(EntryScreen, AFullAccountTableRefusesANewAccountAndKeepsTheField) {
  make_account("BB");
  make_account("CC");
  front.type("NEW").press(key::tab).type("BRK").press(key::f2);
  shot_then(' ');
  front.type("Q").press(key::shift_tab).press(key::alt_b).type("BB").press(key::f2);
  PostingChoices choices;
  EXPECT_EQ(account_window(*s, true, false, choices), key::f2);
  EXPECT_TRUE(front.script_done());
  EXPECT_TRUE(shows(0, line(screen_line::account_table_full))) << (shots.empty() ? "" : shots[0]);
  EXPECT_EQ(choices.account_code, "BB  ");
  EXPECT_EQ(choices.broker_code, "Q   ");  // the letter went to the broker field
  EXPECT_LT(find_account(*s, "NEW "), 0);
}

TEST_F(EntryScreen, ATransferMovesTheMarkedLotToTheOtherPortfolio) {
  make_portfolio("SAVE");
  ASSERT_EQ(select_portfolio(*s, find_portfolio(*s, "MAIN")), MasterResult::ok);
  use("AAA");
  lot("01/01/88", 100, 10);
  lot("02/01/88", 50, 12);
  // After the date a transfer goes back to the code.
  front.type("T").press(key::enter).press(key::enter).press(key::f2);
  front.press(key::down).press(key::enter).press(key::f2);  // the February lot
  front.type("NONE").press(key::enter);
  shot_then(' ');  // no such portfolio
  // The refused name leads back to the entry line, so F2 opens the lot window again and the lot is
  // marked afresh.
  front.press(key::f2).press(key::down).press(key::enter).press(key::f2);
  front.type("SAVE").press(key::enter);
  front.press(key::esc);
  EXPECT_EQ(transaction_entry(*s), key::esc);
  EXPECT_TRUE(front.script_done());
  EXPECT_TRUE(shows(0, line(224)));
  EXPECT_EQ(open_quantities(), std::vector<double>{100});
  ASSERT_EQ(select_portfolio(*s, find_portfolio(*s, "SAVE")), MasterResult::ok);
  use("AAA");
  EXPECT_EQ(open_quantities(), std::vector<double>{50});
}

TEST_F(EntryScreen, EscInTheAccountWindowPostsNothing) {
  lot("01/01/88", 100, 10);
  // The lot has already been paid from the account, so the balance is compared with this figure
  // and not with zero.
  const double before = balance();
  entry("B", "5", "10");
  front.press(key::esc);  // the account window
  front.press(key::esc);
  EXPECT_EQ(transaction_entry(*s), key::esc);
  EXPECT_TRUE(front.script_done());
  EXPECT_EQ(open_quantities(), std::vector<double>{100});
  EXPECT_DOUBLE_EQ(balance(), before);
}

TEST_F(EntryScreen, EveryAcceptanceMessage) {
  // keys brings the screen up to the message, and line is the number of the expected text. The
  // function receives the fixture so that it can use entry() and front.
  struct Case {
    const char* what;
    std::function<void(EntryScreen&)> keys;
    int line;
  };
  const std::vector<Case> cases = {
      {"a code that is none", [](EntryScreen& t) { t.front.type("X").press(key::enter); }, 218},
      {"an exercise of a stock", [](EntryScreen& t) { t.front.type("E").press(key::enter); }, 219},
      {"a sale of more than held", [](EntryScreen& t) { t.entry("S", "500"); }, 220},
      {"a cover without a short lot", [](EntryScreen& t) { t.entry("C", "5"); }, 220},
      {"no quantity", [](EntryScreen& t) { t.entry("B", "0"); }, 221},
      {"nothing selected",
       [](EntryScreen& t) { t.entry("S", "10"); t.front.press(key::f2); }, 222},
      {"more than selected",
       [](EntryScreen& t) { t.entry("S", "150"); t.front.press(key::enter).press(key::f2); }, 223},
  };
  // Two lots are needed because a single one would be selected without the window, and the last
  // two cases happen there. A sale of 150 is within the 200 held but exceeds the 100 of the one
  // marked lot.
  lot("01/01/88", 100, 10);
  lot("02/01/88", 100, 12);
  for (const Case& c : cases) {
    // Clearing makes shot 0 this case's message. The lots are shared by the whole loop, so a case
    // that posted something would also upset those after it.
    shots.clear();
    c.keys(*this);
    shot_then(' ');
    front.press(key::esc);
    EXPECT_EQ(transaction_entry(*s), key::esc) << c.what;
    EXPECT_TRUE(front.script_done()) << c.what;
    EXPECT_TRUE(shows(0, line(c.line))) << c.what << (shots.empty() ? "" : shots[0]);
    EXPECT_EQ(open_quantities(), (std::vector<double>{100, 100})) << c.what;
  }
}

TEST_F(EntryScreen, ALotTheCodeCannotCloseIsNotMarked) {
  lot("01/01/88", 100, 10);
  lot("02/01/88", 100, 12);
  entry("C", "0");  // 221 before the window: give a quantity instead
  front.press(' ');
  front.press(key::alt_b).type("0").press(key::esc);
  EXPECT_EQ(transaction_entry(*s), key::esc);
  // The window itself: Enter on a long lot for a cover.
  shots.clear();
  std::vector<int> marks;
  front.press(key::enter);
  shot_then(' ');
  front.press(key::esc);
  EXPECT_EQ(select_lots(*s, 'C', 10, marks), key::esc);
  EXPECT_TRUE(shows(0, line(225)));
  EXPECT_TRUE(marks.empty());
}

// Nine lots of 101 to 109: the window's pages of seven turn whole (the
// cursor moves, and a page starts at lot 1 or lot 8), Enter marks and
// unmarks, a quick-view key does nothing here, F2 hands back the marks.
TEST_F(EntryScreen, TheSelectionWindowTurnsWholePagesAndHandsBackItsMarks) {
  std::vector<int> numbers;
  for (int i = 1; i <= 9; ++i)
    numbers.push_back(lot(("01/0" + std::to_string(i) + "/88").c_str(), 100 + i, 10));
  // The lot (1 to 9) on a screen row of the window, 0 for none.
  auto lot_on = [](const VideoMemory& v, int screen_row) {
    const std::string text = row_text(v, screen_row);
    for (int i = 1; i <= 9; ++i)
      if (text.find(" " + std::to_string(100 + i) + " ") != std::string::npos) return i;
    return 0;
  };
  struct Step {
    KeyCode k;
    int top, lit;  // the lots on the page's first row and under the cursor
  };
  const Step steps[] = {
      {key::down, 1, 2}, {key::down, 1, 3}, {key::down, 1, 4}, {key::down, 1, 5},
      {key::down, 1, 6}, {key::down, 1, 7}, {key::down, 8, 8},  // the page turns whole
      {key::up, 1, 7},   {key::pgdn, 8, 9},  // a page on, kept to the last lot
      {key::down, 8, 9}, {key::pgup, 1, 2},  {key::end, 8, 9},
      {key::home, 1, 1}, {key::f5, 1, 1},
  };
  std::vector<std::string> seen;
  for (const Step& st : steps) {
    front.press(st.k).check([&, st](const VideoMemory& v) {
      int lit = 0;
      for (int r = 4; r <= 10; ++r)
        if (row_attrs(v, r, 1, 1) == "4F") lit = lot_on(v, r);
      std::ostringstream got;
      got << st.k << ": " << lot_on(v, 4) << " " << lit;
      std::ostringstream want;
      want << st.k << ": " << st.top << " " << st.lit;
      EXPECT_EQ(got.str(), want.str()) << screen_text(v);
    });
  }
  // Lot 1 marked, lot 2 marked and unmarked, lot 3 marked.
  front.press(key::enter).press(key::down).press(key::enter).press(key::enter);
  front.press(key::down).press(key::enter);
  shot_then(key::f2);
  std::vector<int> marks;
  EXPECT_EQ(select_lots(*s, 'S', 150, marks), key::f2);
  EXPECT_TRUE(front.script_done());
  EXPECT_EQ(marks, (std::vector<int>{numbers[0], numbers[2]}));
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(std::count(shots[0].begin(), shots[0].end(), '*'), 2) << shots[0];
  EXPECT_TRUE(shows(0, "Marked       204.00  of       150.00 to close")) << shots[0];
}

// buy.tr holds two records: a third lot has no room.
class FullEntryScreen : public EntryScreen {
 public:
  FullEntryScreen() : EntryScreen("3\n30\n2\n100\n3\n") {}
};

// The two lots fill the file. The script has no keys for an account window, since the refusal
// comes straight after F2, and the lots already held stay as they were.
TEST_F(FullEntryScreen, AFullTransactionFileRefusesTheNextLot) {
  lot("01/01/88", 100, 10);
  lot("02/01/88", 100, 12);
  entry("B", "5", "10");
  shot_then(' ');
  front.press(key::esc);
  EXPECT_EQ(transaction_entry(*s), key::esc);
  EXPECT_TRUE(front.script_done());
  EXPECT_TRUE(shows(0, line(239))) << (shots.empty() ? "" : shots[0]);
  EXPECT_EQ(open_quantities(), (std::vector<double>{100, 100}));
}

}  // namespace
}  // namespace orx::test
