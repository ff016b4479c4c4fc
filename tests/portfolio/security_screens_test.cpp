// The security list: the current portfolio it needs, add and change with
// the checks of the form, delete, the include flag, find, paging, the
// quick-view keys inside it, the include-flag mode, and the choice of a
// portfolio and a security that the work screens start with.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "portfolio/master_files.h"
#include "portfolio/portfolio.h"
#include "screens_fixture.h"

namespace orx::test {
namespace {

using SecurityListTest = ScreensTest;

// The result follows the order of the securities table, and each symbol keeps its padding to seven
// characters. Tests that compare against this list therefore check the sort order as well: "IBM
// " comes before "ibm    ", as capitals sort before small letters.
std::vector<std::string> symbols(const System& s) {
  std::vector<std::string> out;
  for (const SecurityRecord& r : s.portfolio.master.securities) out.push_back(symbol(r));
  return out;
}

// No portfolio is made or selected here. Each screen must show string 211, take one key and return
// Esc without opening its list.
TEST_F(SecurityListTest, ScreensOfTheCurrentPortfolioNeedOne) {
  const std::vector<std::function<int()>> screens = {
      [this] { return security_list(*s, 1, 0); },
      [this] { return security_type_table(*s, "  ", -1, 1, 0); },
      [this] { return holding_list(*s, 1); },
  };
  for (const auto& screen : screens) {
    // shows(0, ...) looks at the first shot, so the shots of the screen before have to go first.
    shots.clear();
    shot_then(' ');
    EXPECT_EQ(screen(), key::esc);
    EXPECT_TRUE(shows(0, line(211)));
    EXPECT_TRUE(front.script_done());
  }
}

// Each case starts from a table holding IBM alone and runs one whole visit to the list. The checks
// at the end of the loop take the added security out again, so the cases do not depend on each
// other.
TEST_F(SecurityListTest, AddChecksTheFormAndDropsADuplicate) {
  portfolio_with({"IBM    "});
  struct Case {
    const char* what;
    std::function<void(HeadlessFrontEnd&)> keys;  // in the form
    // The number of the screen string the box should show, or 0 when the form should be accepted
    // without a box.
    int message;
    std::function<void(HeadlessFrontEnd&)> after;  // once the box is gone
    std::vector<std::string> symbols;
    std::string new_type;
  };
  // In the blank-type case Alt-B empties the type field, so F2 brings up string 213. After the box
  // the type list is open: Down and Enter pick SP, and the last F2 saves the form with that type.
  const std::vector<Case> cases = {
      {"blank symbol", [](HeadlessFrontEnd& f) { f.press(key::f2); }, 214,
       [](HeadlessFrontEnd& f) { f.type("AAA").press(key::f2); }, {"AAA    ", "IBM    "}, "S "},
      {"a type not in the table: back to the type field",
       [](HeadlessFrontEnd& f) { f.type("BBB").press(key::tab).type("zz").press(key::f2); }, 213,
       [](HeadlessFrontEnd& f) { f.type("bc").press(key::f2); }, {"BBB    ", "IBM    "}, "BC"},
      {"a blank type: the type list opens and its choice is copied",
       [](HeadlessFrontEnd& f) { f.type("CCC").press(key::tab).press(key::alt_b).press(key::f2); }, 213,
       [](HeadlessFrontEnd& f) { f.press(key::down).press(key::enter).press(key::f2); },
       {"CCC    ", "IBM    "}, "SP"},
      {"a symbol that exists", [](HeadlessFrontEnd& f) { f.type("IBM").press(key::f2); }, 212,
       [](HeadlessFrontEnd&) {}, {"IBM    "}, ""},
      {"the same letters in lower case are another symbol",
       [](HeadlessFrontEnd& f) { f.type("ibm").press(key::f2); }, 0, [](HeadlessFrontEnd&) {},
       {"IBM    ", "ibm    "}, "S "},
  };
  for (const Case& c : cases) {
    shots.clear();
    // The keys are queued before the list runs and are used up in this order: F2 opens the form,
    // the case fills it, a space closes the box, the case finishes the form, and Esc leaves the
    // list.
    front.press(key::f2);
    c.keys(front);
    // Without a box the extra space would go to the form or the list as an ordinary key, so it is
    // queued just for the cases that expect one.
    if (c.message != 0) shot_then(' ');
    c.after(front);
    front.press(key::esc);
    EXPECT_EQ(security_list(*s, 1, 0), key::esc) << c.what;
    EXPECT_TRUE(front.script_done()) << c.what;
    if (c.message != 0) {
      EXPECT_TRUE(shows(0, line(c.message))) << c.what;
    }
    EXPECT_EQ(symbols(*s), c.symbols) << c.what;
    for (int i = 0; i < static_cast<int>(s->portfolio.master.securities.size()); ++i) {
      const SecurityRecord& r = s->portfolio.master.securities[static_cast<std::size_t>(i)];
      // IBM is in the table in every case. For the refused duplicate nothing else is there, so the
      // loop ends without checking a type or a selection.
      if (symbol(r) == "IBM    ") continue;
      EXPECT_EQ(type_code(r), c.new_type) << c.what;
      EXPECT_EQ(s->portfolio.current_security, i) << c.what;  // the new security is current
      // The new security is current at this point, and the list refuses to delete a current one.
      // The selection is therefore dropped before the clean-up.
      select_security(*s, -1);
      EXPECT_EQ(delete_security(*s, i), MasterResult::ok);
      // The delete changes the table that r refers into and that the loop runs over, so the loop
      // has to stop here.
      break;
    }
  }
}

TEST_F(SecurityListTest, ChangeResortsAndRefusesASymbolThatExists) {
  portfolio_with({"AAA", "BBB"});
  // The renamed record moves behind BBB, and the type typed as "sp" is stored as "SP". Home on the
  // next line therefore lands on BBB, whose change to ZZZ now collides with the first one.
  front.press(key::f3).type("ZZZ").press(key::tab).type("sp").press(key::f2);  // AAA -> ZZZ
  front.press(key::home).press(key::f3).type("ZZZ").press(key::f2);            // BBB -> ZZZ: no
  shot_then(' ');
  front.press(key::esc);
  security_list(*s, 1, 0);
  EXPECT_TRUE(shows(0, line(212)));
  EXPECT_EQ(symbols(*s), (std::vector<std::string>{"BBB    ", "ZZZ    "}));
  EXPECT_EQ(type_code(s->portfolio.master.securities[1]), "SP");
}

TEST_F(SecurityListTest, TheCurrentSecurityCannotBeDeleted) {
  portfolio_with({"AAA", "BBB"});
  // AAA is current and the list opens on it, so the first Alt-D meets the refusal, string 232. The
  // second, one row down on BBB, is confirmed with y and goes through.
  ASSERT_EQ(select_security(*s, 0), 0);
  front.press(key::alt_d);
  shot_then(' ');
  front.press(key::down).press(key::alt_d).type("y");
  front.press(key::esc);
  security_list(*s, 1, 0);
  EXPECT_TRUE(shows(0, line(232)));
  EXPECT_EQ(symbols(*s), (std::vector<std::string>{"AAA    "}));
}

TEST_F(SecurityListTest, ITogglesAndEnterSelects) {
  portfolio_with({"AAA", "BBB"});
  // A new security starts out included, so one i on BBB turns its flag off. Enter then makes the
  // same row the current security.
  front.press(key::down).type("i").press(key::enter);
  EXPECT_EQ(security_list(*s, 1, 0), key::enter);
  EXPECT_EQ(s->portfolio.current_security, 1);
  // Reading the table again from its file shows that the flag was saved and not just changed in
  // memory.
  ASSERT_EQ(load_securities(*s), MasterResult::ok);
  EXPECT_TRUE(included(s->portfolio.master.securities[0]));
  EXPECT_FALSE(included(s->portfolio.master.securities[1]));
}

TEST_F(SecurityListTest, F4FindsBySymbolOrName) {
  portfolio_with({"AAA", "BBB", "CCC", "DDD"});
  // "CC" is part of a symbol. The second search below types "DDD INC", the name make_security
  // gives when the test passes none, after Alt-B has emptied the box.
  front.press(key::f4).type("CC").press(key::f10).press(key::enter);
  security_list(*s, 1, 0);
  EXPECT_EQ(symbol(s->portfolio.master.securities[static_cast<std::size_t>(s->portfolio.current_security)]), "CCC    ");
  front.press(key::home).press(key::f4).press(key::alt_b).type("DDD INC").press(key::f10).press(key::enter);
  security_list(*s, 1, 0);
  EXPECT_EQ(symbol(s->portfolio.master.securities[static_cast<std::size_t>(s->portfolio.current_security)]), "DDD    ");
}

TEST_F(SecurityListTest, F4FindsNamesAndSymbolsInMixedCase) {
  // The search box upper-cases what is typed; what the user entered in
  // lower case is found all the same.
  make_portfolio("MAIN");
  make_security("AAA", "S ", "Ashcombe Trust");
  make_security("BBB", "S ", "Brambleton Gearworks Inc");
  make_security("ccc", "S ", "Corn Sep 90");
  ASSERT_EQ(select_portfolio(*s, find_portfolio(*s, "MAIN")), MasterResult::ok);
  // Each text sits inside a name or symbol rather than making up the whole of it: "gearworks" is
  // the middle word of BBB's name, "SEP 9" the end of "Corn Sep 90" less its last digit, and "cc"
  // a part of the symbol ccc.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"gearworks", "BBB    "}, {"SEP 9", "ccc    "}, {"cc", "ccc    "}};
  for (const auto& [typed, found] : cases) {
    // The selection is cleared so that the security found by the case before cannot pass for the
    // result of this one.
    select_security(*s, -1);
    front.press(key::f4).press(key::alt_b).type(typed).press(key::f10).press(key::enter);
    security_list(*s, 1, 0);
    // This has to stop the test when nothing is selected, as -1 cast to an unsigned index would
    // read far outside the table.
    ASSERT_GE(s->portfolio.current_security, 0) << typed;
    EXPECT_EQ(symbol(s->portfolio.master.securities[static_cast<std::size_t>(s->portfolio.current_security)]), found) << typed;
  }
}

TEST_F(SecurityListTest, PagesOfFourteen) {
  std::vector<std::string> many;
  // Numbers from 10 to 29 have two digits each, so the order as text, S10 to S29, is also the
  // order in which they are made.
  for (int i = 0; i < 20; ++i) many.push_back("S" + std::to_string(10 + i));
  portfolio_with(many);
  // Fourteen rows from screen row 5 end at row 18. The second page holds the other six, S24 to
  // S29, on rows 5 to 10, which makes row 10 (18 - 8) the last one filled and row 11 the first
  // blank.
  const int last_row = list_first_screen_row + 13;
  auto first_symbol = [](int r) {
    return [r](const VideoMemory& v) { return row_bytes(v, r, list_screen_column + 1, 3); };
  };
  std::vector<std::string> seen;
  auto look = [&](int r) {
    // The check runs later, when the list waits for its next key, so the reader is captured by
    // value. seen is captured by reference and must outlive the call of security_list below.
    front.check([&seen, f = first_symbol(r)](const VideoMemory& v) { seen.push_back(f(v)); });
  };
  look(list_first_screen_row);   // S10 on top
  look(last_row);                // S23 on the last row
  front.press(key::pgdn);
  look(list_first_screen_row);   // S24 starts the second page
  look(last_row - 8);            // S29, the last, on its sixth row; then blank rows
  look(last_row - 7);
  // End is pressed on the first page and still reaches index 19, the last security of the whole
  // table, not the last row in view.
  front.press(key::pgup).press(key::end).press(key::enter);
  security_list(*s, 1, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"S10", "S23", "S24", "S29", "   "}));
  EXPECT_EQ(s->portfolio.current_security, 19);
}

TEST_F(SecurityListTest, AQuickViewKeyChainsAndAltXLeavesEveryScreen) {
  portfolio_with({"AAA"});
  front.press(key::f5);  // the portfolio list over the security list
  shot();
  front.press(key::f8);  // and the security list over that
  shot();
  front.press(key::alt_x);
  // One Alt-X has to close three screens lying on top of each other, and the outermost call passes
  // the key on to its caller.
  EXPECT_EQ(security_list(*s, 1, 0), key::alt_x);
  EXPECT_TRUE(front.script_done());
  EXPECT_TRUE(shows(0, "YR-END"));
  EXPECT_TRUE(shows(1, "SYMBOL"));
  // Every window went: the screen is as before the list opened.
  EXPECT_EQ(row(list_first_screen_row), "");
}

TEST_F(SecurityListTest, AQuickViewScreenClosedWithEscReturnsToTheList) {
  portfolio_with({"AAA", "BBB"});
  // The cursor must still be on BBB after the portfolio list has come and gone, since Enter then
  // selects index 1.
  front.press(key::down).press(key::f5).press(key::esc).press(key::enter);
  EXPECT_EQ(security_list(*s, 1, 0), key::enter);
  EXPECT_EQ(s->portfolio.current_security, 1);
}

// The cursor never reaches CCC, yet CCC ends up excluded although new securities start included.
// The mode thus does not carry over the flags from before. It also leaves the current security
// unset.
TEST_F(SecurityListTest, IncludeModeTicksEntries) {
  portfolio_with({"AAA", "BBB", "CCC"});
  front.press(key::enter).press(key::down).type("i").press(key::f10);
  EXPECT_EQ(security_list(*s, 1, 1), key::f10);
  ASSERT_EQ(load_securities(*s), MasterResult::ok);
  EXPECT_FALSE(included(s->portfolio.master.securities[0]));
  EXPECT_TRUE(included(s->portfolio.master.securities[1]));
  EXPECT_FALSE(included(s->portfolio.master.securities[2]));
  EXPECT_EQ(s->portfolio.current_security, -1);
}

TEST_F(SecurityListTest, SecurityWorkChoosesAPortfolioThenASecurity) {
  make_portfolio("AAA ");
  make_portfolio("BBB ");
  make_security("IBM");
  make_security("XON");
  select_security(*s, -1);
  front.press(key::down).press(key::enter);  // portfolio BBB
  front.press(key::down).press(key::enter);  // security XON: its entry screen
  // Each Esc goes back one level: this one from the entry screen to the security list, the next to
  // the portfolio list, and the last out of the work. The portfolio and security chosen stay
  // current after that.
  shot_then(key::esc);
  front.press(key::esc);                     // back to the portfolio choice
  front.press(key::esc);
  EXPECT_EQ(security_work(*s, 1, 0), key::esc);
  EXPECT_TRUE(front.script_done());
  EXPECT_TRUE(shows(0, line(106)));
  EXPECT_EQ(current_portfolio_code(*s), "BBB ");
  EXPECT_EQ(symbol(s->portfolio.master.securities[static_cast<std::size_t>(s->portfolio.current_security)]), "XON    ");
  // ALT-X in the security list ends the work at once.
  front.press(key::enter).press(key::alt_x);
  EXPECT_EQ(security_work(*s, 1, 2), key::alt_x);
}

}  // namespace
}  // namespace orx::test
