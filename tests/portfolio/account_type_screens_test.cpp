// The account list (its checks, Enter, the I key's rewrite, the include
// mode), the security-type grid with SOME / ALL / NONE, and the holdings.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/faults.h"
#include "platform/journal.h"
#include "portfolio/account_screens.h"
#include "portfolio/master_files.h"
#include "portfolio/portfolio.h"
#include "portfolio/type_screens.h"
#include "screens_fixture.h"

namespace orx::test {
namespace {

using AccountListTest = ScreensTest;

std::vector<std::string> account_codes(const System& s) {
  std::vector<std::string> out;
  for (const AccountRecord& r : s.portfolio.master.accounts) out.push_back(code(r));
  return out;
}

TEST_F(AccountListTest, EnterWithoutAccountsSaysSoAndOnAnAccountOpensItsRegister) {
  shot_then(key::enter);  // no box yet
  shot_then(' ');
  front.press(key::esc);
  account_list(*s, 1);
  EXPECT_TRUE(shows(1, line(226)));

  make_account("ACC1");
  make_account("ACC2");
  shots.clear();
  front.press(key::down).press(key::enter);
  shot_then(key::esc);  // the register of ACC2
  front.press(key::esc);
  EXPECT_EQ(account_list(*s, 1), key::esc);
  EXPECT_TRUE(shows(0, "CASH REGISTER  ACC2"));
  EXPECT_EQ(s->portfolio.current_account, 1);
}

TEST_F(AccountListTest, AddAndChangeWithTheirChecks) {
  make_account("ACC1");
  struct Case {
    const char* what;
    std::function<void(HeadlessFrontEnd&)> keys;
    int message;
    std::vector<std::string> codes;
  };
  const std::vector<Case> cases = {
      {"add", [](HeadlessFrontEnd& f) { f.press(key::f2).type("ACC0").press(key::f2); }, 0,
       {"ACC0", "ACC1"}},
      {"add a code that exists",
       [](HeadlessFrontEnd& f) { f.press(key::f2).type("ACC1").press(key::f2); }, 240,
       {"ACC0", "ACC1"}},
      {"add a blank code: the form stays",
       [](HeadlessFrontEnd& f) { f.press(key::f2).press(key::f2); }, 342, {"ACC0", "ACC1"}},
      {"change to a code that exists",
       [](HeadlessFrontEnd& f) { f.press(key::home).press(key::f3).type("ACC1").press(key::f2); },
       326, {"ACC0", "ACC1"}},
      {"change re-sorts", [](HeadlessFrontEnd& f) { f.press(key::home).press(key::f3).type("ZZZ9").press(key::f2); },
       0, {"ACC1", "ZZZ9"}},
      {"delete after confirmation",
       [](HeadlessFrontEnd& f) { f.press(key::end).press(key::alt_d).type("y"); }, 0, {"ACC1"}},
  };
  for (const Case& c : cases) {
    shots.clear();
    c.keys(front);
    if (c.message != 0) shot_then(' ');
    if (c.message == 342) front.press(key::esc);  // abandon the form
    front.press(key::esc);
    EXPECT_EQ(account_list(*s, 1), key::esc) << c.what;
    EXPECT_TRUE(front.script_done()) << c.what;
    if (c.message != 0) {
      EXPECT_TRUE(shows(0, line(c.message))) << c.what << (shots.empty() ? "" : shots[0]);
    }
    EXPECT_EQ(account_codes(*s), c.codes) << c.what;
  }
}

// An add whose write unit cannot begin (no journal can be made) asks
// nothing through the file dialog: the list says why nothing changed.
TEST_F(AccountListTest, AnAddThatCannotBeginItsUnitSaysSo) {
  make_account("ACC1");
  int asked = 0;
  s->files.dialog = [&](bool, std::string_view, std::string_view) {
    ++asked;
    return 'C';
  };
  s->pc.dos.set_observer(nullptr);
  s->files.journal.reset();
  std::filesystem::create_directory(dir + "/ORMELUX.JNL");
  front.press(key::f2).type("ACC0").press(key::f2);
  shot_then(' ');
  front.press(key::esc);
  EXPECT_EQ(account_list(*s, 1), key::esc);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(shows(0, "A portfolio file could not be read or written"))
      << (shots.empty() ? "" : shots[0]);
  EXPECT_EQ(account_codes(*s), std::vector<std::string>{"ACC1"});
  std::filesystem::remove_all(dir + "/ORMELUX.JNL");
}

TEST_F(AccountListTest, IRewritesTheFlagFromTheLetterTyped) {
  make_account("ACC1");
  struct Case {
    std::string letter;
    const char* flag;
  };
  for (const Case& c : std::vector<Case>{{"n", "NO "}, {"y", "YES"}, {"x", "NO "}, {"Y", "YES"}}) {
    front.type("i").type(c.letter).press(key::enter).press(key::esc);
    account_list(*s, 1);
    ASSERT_EQ(load_accounts(*s), MasterResult::ok);
    EXPECT_EQ(get_text(s->portfolio.master.accounts[0].bytes, account_layout::include.offset, 3), c.flag)
        << c.letter;
  }
  // Esc in the letter keeps the flag.
  front.type("i").type("n").press(key::esc).press(key::esc);
  account_list(*s, 1);
  EXPECT_TRUE(included(s->portfolio.master.accounts[0]));
}

TEST_F(AccountListTest, IncludeModeTicksAndAltKOpensTheList) {
  make_account("ACC1");
  make_account("ACC2");
  front.type(" ").press(key::f10);
  EXPECT_EQ(account_list_in_mode(*s, 0, 1), key::f10);
  ASSERT_EQ(load_accounts(*s), MasterResult::ok);
  EXPECT_FALSE(included(s->portfolio.master.accounts[0]));
  EXPECT_TRUE(included(s->portfolio.master.accounts[1]));

  front.press(key::alt_k);
  shot_then(key::esc);
  front.press(key::esc);
  portfolio_list(*s, 1, 0);
  EXPECT_TRUE(shows(0, "ACC2"));
}

// ----------------------------------------------------------- type grid

class TypeGridTest : public ScreensTest {
 protected:
  void SetUp() override { portfolio_with({}); }
  // The include flags of the coded types, as the .typ file holds them.
  std::string flags() {
    EXPECT_EQ(load_type_table(*s), 0);
    std::string out;
    for (const TypeRecord& r : s->portfolio.master.types) {
      if (type_code(r) != "  ") out += included(r) ? 'Y' : 'N';
    }
    return out;
  }
};

TEST_F(TypeGridTest, TheIncludeModeStartsWithSomeAllNone) {
  const std::string all(20, 'Y');
  const std::string none(20, 'N');
  front.type("n");
  EXPECT_EQ(security_type_table(*s, "  ", -1, 1, 1), key::f10);
  EXPECT_EQ(flags(), none);
  front.press(key::down).press(key::enter);  // ALL, chosen by the cursor
  security_type_table(*s, "  ", -1, 1, 1);
  EXPECT_EQ(flags(), all);
  front.press(key::esc);  // cancelled: nothing changes
  EXPECT_EQ(security_type_table(*s, "  ", -1, 1, 1), key::esc);
  EXPECT_EQ(flags(), all);
  // SOME: the grid, where Enter flips the highlighted type.
  front.type("s").press(key::enter).press(key::down).type(" ").press(key::esc);
  security_type_table(*s, "  ", -1, 1, 1);
  EXPECT_EQ(flags(), "NYYYYNYYYYYYYYYYYYYY");
}

TEST_F(TypeGridTest, TheGridShowsFiveToARowAndTheHighlightedTypesDetail) {
  front.press(key::right);
  front.check([](const VideoMemory& v) {
    // Frame at row 4, column 1; the cells from screen row 7, column 3, 15 apart.
    EXPECT_EQ(row_bytes(v, 7, 3, 14), "S  Common  YES");
    EXPECT_EQ(row_bytes(v, 7, 18, 2), "SP");
    EXPECT_EQ(row_bytes(v, 8, 3, 2), "B ");  // the sixth coded type starts the second row
    EXPECT_EQ(row_attrs(v, 7, 18, 1), "4F");
    EXPECT_NE(row_text(v, 15).find("Preferred stock"), std::string::npos);
  });
  front.type("i").press(key::down).press(key::f2).type("a").press(key::end).type("i").press(key::esc);
  security_type_table(*s, "  ", -1, 1, 0);
  EXPECT_EQ(flags(), std::string(19, 'Y') + "N");  // ALL undid the first I; the last was flipped
}

// The template's totals are blank, and a blank slot shows blank even when
// the reserved bytes beside it are not; a filled slot shows its amount.
TEST_F(TypeGridTest, BlankTotalsShowBlank) {
  const auto totals = [](const VideoMemory& v) { return row_bytes(v, 15, 31, 36); };
  front.check([&](const VideoMemory& v) { EXPECT_EQ(totals(v), std::string(36, ' ')); });
  front.press(key::esc);
  security_type_table(*s, "  ", -1, 1, 0);

  TypeRecord& first = s->portfolio.master.types[static_cast<std::size_t>(find_type(*s, "S"))];
  first.bytes[36] = 'X';
  set_total_2(first, 1234.5);
  front.check([&](const VideoMemory& v) {
    const std::string t = totals(v);
    EXPECT_EQ(t.substr(0, 13), std::string(13, ' ')) << t;
    EXPECT_NE(t.substr(13, 11).find("1234.50"), std::string::npos) << t;
    EXPECT_EQ(t.substr(24), std::string(12, ' ')) << t;
  });
  front.press(key::esc);
  security_type_table(*s, "  ", -1, 1, 0);
}

// A save that fails leaves the table as the disk has it; the user is told,
// by the file dialog or, where none was asked (the journal cannot be
// made), by the failure's text.
TEST_F(TypeGridTest, AFailedSaveReloadsTheTableAndSaysSo) {
  const std::string all(20, 'Y');
  for (const bool journal_blocked : {true, false}) {
    int asked = 0;
    s->files.dialog = [&](bool, std::string_view, std::string_view) {
      ++asked;
      return 'C';
    };
    if (journal_blocked) {
      s->pc.dos.set_observer(nullptr);
      s->files.journal.reset();
      std::filesystem::create_directory(dir + "/ORMELUX.JNL");
    } else {
      pc->faults.arm(1, FaultKind::IoError, fault_ops::write, false, ".typ");
    }
    shots.clear();
    front.type("i");
    front.press(key::esc);  // saves the flipped flag
    shot_then(key::enter);
    security_type_table(*s, "  ", -1, 1, 0);
    pc->faults.disarm();
    std::string in_memory;
    for (const TypeRecord& r : s->portfolio.master.types)
      if (type_code(r) != "  ") in_memory += included(r) ? 'Y' : 'N';
    EXPECT_EQ(in_memory, all) << journal_blocked;
    EXPECT_EQ(flags(), all) << journal_blocked;
    EXPECT_EQ(asked, journal_blocked ? 0 : 1);
    EXPECT_EQ(shows(0, "A portfolio file could not be read or written"), journal_blocked)
        << (shots.empty() ? "" : shots[0]);
    std::filesystem::remove_all(dir + "/ORMELUX.JNL");
  }
}

TEST_F(TypeGridTest, ThePickListCopiesTheChosenCode) {
  std::string code = "BM";
  front.press(key::down).press(key::enter);
  EXPECT_EQ(pick_security_type(*s, code), key::enter);
  EXPECT_EQ(code, "O ");  // it started on BM
  front.press(key::esc);
  EXPECT_EQ(pick_security_type(*s, code), key::esc);
  EXPECT_EQ(code, "O ");
}

// -------------------------------------------------------------- holdings

TEST_F(ScreensTest, TheHoldingListShowsWhatThePortfolioHolds) {
  check_at_end = false;  // the holding below is written without lots behind it
  portfolio_with({"AAA", "BBB", "CCC"});
  shot_then(' ');
  EXPECT_EQ(holding_list(*s, 1), key::esc);
  EXPECT_TRUE(shows(0, line(343)));

  HoldingRecord h = s->portfolio.master.holdings[1];
  set_quantity(h, 250);
  set_cost(h, 1234.5);
  ASSERT_EQ(write_holding(*s, s->portfolio.current_portfolio, h), 0);
  ASSERT_EQ(load_holdings(*s), MasterResult::ok);
  // The only row (screen row 5, from column 4): BBB with its quantity and cost.
  PortfolioRecord p = s->portfolio.master.portfolios[static_cast<std::size_t>(s->portfolio.current_portfolio)];
  set_total_cost(p, 1234.5);
  set_total_value(p, 1500);
  set_total_gain(p, 265.5);
  s->portfolio.master.portfolios[static_cast<std::size_t>(s->portfolio.current_portfolio)] = p;
  std::vector<std::string> rows;
  front.check([&](const VideoMemory& v) {
    rows.push_back(row_bytes(v, 5, 4, 72));
    rows.push_back(row_text(v, 6));
    rows.push_back(row_text(v, 22));
  });
  front.press(key::enter);
  EXPECT_EQ(holding_list(*s, 1), key::enter);
  EXPECT_EQ(s->portfolio.current_security, 1);
  ASSERT_EQ(rows.size(), 3u);
  // Under the list, the portfolio's totals.
  EXPECT_NE(rows[2].find("TOTAL COST      1234.50  MARKET VALUE      1500.00  GAIN       265.50"),
            std::string::npos)
      << rows[2];
  EXPECT_EQ(rows[0].substr(1, 7), "BBB    ");
  EXPECT_EQ(rows[0].substr(33, 10), "       250");
  EXPECT_EQ(rows[0].substr(44, 12), "     1234.50");
  EXPECT_EQ(rows[1].find("AAA"), std::string::npos);
}

}  // namespace
}  // namespace orx::test
