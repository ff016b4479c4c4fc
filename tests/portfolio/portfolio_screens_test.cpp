// The portfolio list: add, change, delete and select, the checks of the
// edit form, the include flag and the include-flag mode.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "portfolio/master_files.h"
#include "portfolio/portfolio.h"
#include "screens_fixture.h"

namespace orx::test {
namespace {

using PortfolioListTest = ScreensTest;

// Reads the table in memory, not the file; i must be below the number of portfolios.
std::string code_of(const System& s, int i) {
  return code(s.portfolio.master.portfolios[static_cast<std::size_t>(i)]);
}

// The keys of a case are queued first and portfolio_list then runs through them, so each case has
// to supply just enough keys to close the form and the list. OLD exists beforehand to give the
// duplicate code something to collide with.
TEST_F(PortfolioListTest, AddShowsTheNewPortfolioAndRefusesBadForms) {
  make_portfolio("OLD ");
  struct Case {
    const char* what;
    std::function<void(HeadlessFrontEnd&)> keys;  // F2 already pressed
    int message;                                   // 0: none
    std::vector<std::string> codes;                // afterwards, in table order
  };
  // In the bad type case two Tabs lead from the code field to the type field, where q is refused.
  // The expected codes are sorted, so NEW and BAD stand before OLD although they were added after
  // it.
  const std::vector<Case> cases = {
      {"blank code: back to the code field, where the code is typed",
       [](HeadlessFrontEnd& f) { f.press(key::f2); }, 209, {"NEW ", "OLD "}},
      {"bad type: back to the type field, where N is typed",
       [](HeadlessFrontEnd& f) { f.type("BAD").press(key::tab).press(key::tab).type("q").press(key::f2); },
       210, {"BAD ", "OLD "}},
      {"a code that exists is refused with a message",
       [](HeadlessFrontEnd& f) { f.type("OLD").press(key::f2); }, 341, {"OLD "}},
      {"Esc abandons", [](HeadlessFrontEnd& f) { f.type("ESC").press(key::esc); }, 0, {"OLD "}},
  };
  for (const Case& c : cases) {
    // Drops the earlier shots, so that shot 0 below is the message of this case.
    shots.clear();
    front.press(key::f2);
    c.keys(front);
    if (c.message != 0) {
      shot();
      // The space dismisses the message. After 209 and 210 the form is still open on the field at
      // fault, so a good value is typed and F2 saves again. After 341 nothing more is typed,
      // because the form is gone.
      front.press(' ');
      if (c.message == 209) front.type("NEW").press(key::f2);
      if (c.message == 210) front.type("n").press(key::f2);
    }
    // This Esc is for the list itself. A form still open would take the key, and the list would
    // have none left to end on.
    front.press(key::esc);
    EXPECT_EQ(portfolio_list(*s, 1, 0), key::esc) << c.what;
    EXPECT_TRUE(front.script_done()) << c.what;
    if (c.message != 0) {
      EXPECT_TRUE(shows(0, line(c.message))) << c.what;
    }
    std::vector<std::string> codes;
    for (int i = 0; i < static_cast<int>(s->portfolio.master.portfolios.size()); ++i) codes.push_back(code_of(*s, i));
    EXPECT_EQ(codes, c.codes) << c.what;
    // Undo an added portfolio for the next case.
    if (int i = find_portfolio(*s, "NEW "); i >= 0) {
      // The search gives a negative index for a code that is absent, so only a case that added a
      // portfolio deletes one, and the next case again starts with OLD alone.
      EXPECT_EQ(delete_portfolio(*s, i), MasterResult::ok);
    }
    if (int i = find_portfolio(*s, "BAD "); i >= 0) {
      // The form took a lower case n; the record holds it as a capital.
      EXPECT_EQ(portfolio_type(s->portfolio.master.portfolios[static_cast<std::size_t>(i)]), 'N');
      EXPECT_EQ(delete_portfolio(*s, i), MasterResult::ok);
    }
  }
}

// The two checks sit in the queue among the keys and run when portfolio_list gets to them: the
// first while the form is open, the second once Esc has brought back the list.
TEST_F(PortfolioListTest, TheListShowsTheFieldsAndTheFormTheNewRecordsDefaults) {
  make_portfolio("ABC ", "GROWTH");
  front.press(key::f2);
  // The form's fields start at screen row 10, column 40: a new record's defaults.
  front.check([](const VideoMemory& v) {
    EXPECT_EQ(row_bytes(v, 10, 40, 4), "    ");
    EXPECT_EQ(row_bytes(v, 12, 40, 1), "R");
    EXPECT_EQ(row_bytes(v, 13, 40, 5), "12/31");
    EXPECT_EQ(row_bytes(v, 14, 40, 3), "YES");
  });
  front.press(key::esc);
  // Row fields: code at 1, name at 6, type at 26, year end at 30, include at 38.
  std::string expected(41, ' ');
  // Column 0 stays blank, and YES in columns 38 to 40 makes the row 41 wide.
  expected.replace(1, 3, "ABC").replace(6, 6, "GROWTH").replace(26, 1, "R");
  expected.replace(30, 5, "12/31").replace(38, 3, "YES");
  // expected is captured by reference and read only when portfolio_list runs below, so it must not
  // change before then.
  front.check([&](const VideoMemory& v) {
    EXPECT_EQ(row_bytes(v, list_first_screen_row, list_screen_column, 41), expected);
    // The bar stands on the only portfolio; the row beneath it is empty and has the other
    // attribute.
    EXPECT_EQ(row_attrs(v, list_first_screen_row, list_screen_column, 1), "4F");
    EXPECT_EQ(row_attrs(v, list_first_screen_row + 1, list_screen_column, 1), "07");
  });
  front.press(key::esc);
  portfolio_list(*s, 1, 0);
  EXPECT_TRUE(front.script_done());
}

TEST_F(PortfolioListTest, EnterSelectsAndShowsTheCodeOnTheTopLine) {
  make_portfolio("AAA ");
  make_portfolio("BBB ");
  // The list opens on AAA, so one Down reaches BBB.
  front.press(key::down).press(key::enter);
  EXPECT_EQ(portfolio_list(*s, 1, 0), key::enter);
  EXPECT_EQ(s->portfolio.current_portfolio, find_portfolio(*s, "BBB "));
  EXPECT_EQ(text_at(0, 12, 4), "BBB ");
  // Opening again starts on the current portfolio.
  front.press(key::enter);
  portfolio_list(*s, 1, 0);
  // Enter came without a Down this time: a list that opened at the top would have selected AAA.
  EXPECT_EQ(s->portfolio.current_portfolio, find_portfolio(*s, "BBB "));
}

TEST_F(PortfolioListTest, ChangeRenamesAndDeleteAsksFirst) {
  make_portfolio("AAA ");
  make_portfolio("BBB ");
  front.press(key::f3).type("ZZZ").press(key::f2);  // AAA becomes ZZZ, sorted last
  // After the renaming BBB comes first, so Home puts the bar on it. The answer n must leave it
  // there, and only the second Alt-D with y deletes it.
  front.press(key::home).press(key::alt_d).type("n");
  front.press(key::alt_d).type("y");  // BBB goes
  front.press(key::esc);
  portfolio_list(*s, 1, 0);
  ASSERT_EQ(s->portfolio.master.portfolios.size(), 1u);
  EXPECT_EQ(code_of(*s, 0), "ZZZ ");
  // The .sym file follows its portfolio: it is renamed with the code and removed with the record.
  EXPECT_TRUE(exists("ZZZ.sym"));
  EXPECT_FALSE(exists("AAA.sym"));
  EXPECT_FALSE(exists("BBB.sym"));
}

TEST_F(PortfolioListTest, ITogglesTheIncludeFlagOnDisk) {
  make_portfolio("AAA ");
  front.type("i").press(key::esc);
  portfolio_list(*s, 1, 0);
  // Loading again replaces the table in memory, so the flag tested next is the one on disk. A new
  // portfolio starts as included, hence the first toggle clears the flag.
  ASSERT_EQ(load_portfolios(*s), MasterResult::ok);
  EXPECT_FALSE(included(s->portfolio.master.portfolios[0]));
  front.type("I").press(key::esc);
  portfolio_list(*s, 1, 0);
  ASSERT_EQ(load_portfolios(*s), MasterResult::ok);
  EXPECT_TRUE(included(s->portfolio.master.portfolios[0]));
}

TEST_F(PortfolioListTest, IncludeModeTicksEntriesAndMovesDown) {
  make_portfolio("AAA ");
  make_portfolio("BBB ");
  make_portfolio("CCC ");
  // Enter and the space bar tick and move on; F2 adds nothing here; F10 leaves.
  front.press(key::enter).type(" ").press(key::f2);
  shot_then(key::f10);
  // The last argument, 1, opens the list in include-flag mode. Enter clears AAA and moves to BBB,
  // the space clears BBB and moves to CCC, which keeps its flag.
  EXPECT_EQ(portfolio_list(*s, 1, 1), key::f10);
  ASSERT_EQ(load_portfolios(*s), MasterResult::ok);
  EXPECT_FALSE(included(s->portfolio.master.portfolios[0]));
  EXPECT_FALSE(included(s->portfolio.master.portfolios[1]));
  EXPECT_TRUE(included(s->portfolio.master.portfolios[2]));
  EXPECT_EQ(s->portfolio.master.portfolios.size(), 3u);
  EXPECT_EQ(s->portfolio.current_portfolio, -1);  // nothing was selected
  EXPECT_TRUE(shows(0, line(316)));
}

// Full tables: one portfolio, two securities, one account.
class FullTablesTest : public ScreensTest {
 protected:
  FullTablesTest() : ScreensTest("1\n2\n100\n100\n1\n") {}
};

// Fills all three tables to capacity, so F2 finds no room in any of the lists.
TEST_F(FullTablesTest, AddOnAFullTableSaysSoWithoutAForm) {
  make_portfolio("MAIN");
  ASSERT_EQ(select_portfolio(*s, 0), MasterResult::ok);
  make_security("AAA");
  make_security("BBB");
  make_account("ACC1");
  struct Case {
    std::function<KeyCode()> screen;
    int message;
  };
  // The screens are held as functions because the keys must be queued before a screen runs.
  const std::vector<Case> cases = {
      {[this] { return portfolio_list(*s, 1, 0); }, 238},
      {[this] { return security_list(*s, 1, 0); }, 237},
      {[this] { return account_list(*s, 1); }, 239},
  };
  for (const Case& c : cases) {
    shots.clear();
    front.press(key::f2);
    shot_then(' ');
    front.press(key::esc);  // no form opened: Esc leaves the list
    EXPECT_EQ(c.screen(), key::esc) << c.message;
    EXPECT_TRUE(shows(0, line(c.message))) << c.message;
  }
}

}  // namespace
}  // namespace orx::test
