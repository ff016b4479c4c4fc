// Hot-list files applied to and written from the include flags, the file
// window's load, the editor, and the main-menu function's restore.
#include <filesystem>

#include "prices/hot_list_screens.h"
#include "prices/prices_fixture.h"
#include "support/kill_rerun.h"

namespace orx::test {
namespace {

class HotLists : public PricesTest {
 protected:
  void SetUp() override { portfolio_with({"AAA", "BBB", "CCC"}); }
  // A hot-list file of the count and symbols given.
  void hot_file(const std::string& name, int count, const std::vector<std::string>& symbols) {
    std::string text = std::string(1, static_cast<char>(count)) + std::string(1, '\0') + "     ";
    for (const std::string& sym : symbols) text += pad(sym);
    write(name, text);
  }
  std::string flags() const {
    std::string out;
    for (const SecurityRecord& r : s->portfolio.master.securities) out += included(r) ? 'Y' : 'N';
    return out;
  }
  void set_flags(const std::string& yn) {
    auto& all = s->portfolio.master.securities;
    for (std::size_t i = 0; i < all.size(); ++i) set_included(all[i], yn[i] == 'Y');
  }
  std::string dos(const std::string& name) const { return s->settings.portfolio_dir + name; }
};

TEST_F(HotLists, ASecurityDeletedSinceIsSkipped) {
  hot_file("TECH.HOT", 4, {"AAA", "BBB", "GONE", "CCC"});
  ASSERT_EQ(delete_security(*s, find_security(*s, pad("BBB"))), MasterResult::ok);
  EXPECT_EQ(apply_hot_list_file(*s, dos("TECH.HOT")), 0);
  EXPECT_EQ(flags(), "YY");  // AAA and CCC are left
}

TEST_F(HotLists, AShortFileFailsWithTheFlagsAsFarAsItGot) {
  check_at_end = false;  // the hot list is cut short on purpose
  hot_file("SHORT.HOT", 3, {"BBB"});
  EXPECT_EQ(apply_hot_list_file(*s, dos("SHORT.HOT")), -1);
  EXPECT_EQ(flags(), "NYN");
  EXPECT_EQ(apply_hot_list_file(*s, dos("NONE.HOT")), -1);
}

TEST_F(HotLists, ASaveWritesTheFlaggedInListOrderAndReplacesTheFileWhole) {
  hot_file("TECH.HOT", 3, {"AAA", "BBB", "CCC"});
  set_flags("NYY");
  ASSERT_EQ(write_hot_list_file(*s, dos("TECH.HOT")), 0);
  EXPECT_EQ(read("TECH.HOT"), std::string("\x02\0     ", 7) + pad("BBB") + pad("CCC"));
  EXPECT_FALSE(exists("TECH.$$$"));
}

// A save that fails, or whose write unit cannot even begin (the journal
// cannot be made), keeps the old list whole and leaves no other file.
TEST_F(HotLists, AFailedSaveKeepsTheOldList) {
  hot_file("TECH.HOT", 1, {"AAA"});
  const Files before = files();
  set_flags("YYY");
  struct Case {
    const char* what;
    FaultPlan plan;
  } cases[] = {
      {"the list's write fails", {1, true, FaultKind::IoError, fault_ops::write, "TECH"}},
      {"the unit cannot begin", {1, true, FaultKind::DiskFull, fault_ops::journal, ""}},
  };
  for (const Case& c : cases) {
    pc->faults.arm(c.plan);
    front.type("C");  // the disk dialog: cancel
    EXPECT_EQ(write_hot_list_file(*s, dos("TECH.HOT")), -1) << c.what;
    EXPECT_TRUE(pc->faults.fired()) << c.what;
    pc->faults.disarm();
    EXPECT_EQ(first_difference(files(), before), "") << c.what;
  }
}

// A stray NAME.$$$ an earlier release's save left beside NAME.HOT goes at
// the next hot-list work or the next save of that list; another .$$$ stays.
TEST_F(HotLists, ATemporaryFileLeftBesideAListIsCleared) {
  hot_file("TECH.HOT", 1, {"AAA"});
  hot_file("ENERGY.HOT", 1, {"BBB"});
  write("TECH.$$$", std::string(7, 'x'));
  write("ENERGY.$$$", std::string(7, 'x'));
  write("OTHER.$$$", "not a hot list's");
  set_flags("NYN");
  ASSERT_EQ(write_hot_list_file(*s, dos("TECH.HOT")), 0);
  EXPECT_FALSE(exists("TECH.$$$"));
  copy_shipped("HOTLIST.INF");
  front.press(key::esc);  // the option list: nothing done
  EXPECT_EQ(hot_lists(*s), key::esc);
  EXPECT_FALSE(exists("ENERGY.$$$"));
  EXPECT_TRUE(exists("OTHER.$$$"));
}

// The save window's name is a file of the portfolio directory: a root, a
// drive or a way up is refused with a message, and the window asks again.
TEST_F(HotLists, AHostileNameInTheSaveWindowIsRefused) {
  const Files before = files();
  for (const char* typed : {"\\ZQ", "C:\\ZQ", "..\\ZQ", "ZQ*H"}) {
    SCOPED_TRACE(typed);
    std::string message;
    front.type(typed).press(key::enter);
    front.check([&](const VideoMemory& v) { message = screen_text(v); }).press(' ').press(key::esc);
    std::string name(new_hot_list);
    EXPECT_EQ(save_hot_list(*s, name), -1);
    EXPECT_NE(message.find("A FILE NAME CANNOT"), std::string::npos) << message;
    EXPECT_EQ(first_difference(files(), before), "");
  }
}

TEST_F(HotLists, TheFileWindowLoadsTheChosenList) {
  hot_file("TECH.HOT", 1, {"BBB"});
  // From the name field to the list, take the file, accept the name.
  front.press(key::tab).press(key::enter).press(key::enter);
  std::string name(hot_name_template);
  EXPECT_EQ(load_hot_list(*s, name), 0);
  EXPECT_EQ(flags(), "NYN");
  EXPECT_FALSE(s->keys.busy.hot_list_choice);
}

// Enter at once takes the highlighted list: no cursor key is needed first.
TEST_F(HotLists, TheFirstEnterTakesTheHighlightedList) {
  hot_file("TECH.HOT", 1, {"BBB"});
  front.press(key::enter);
  EXPECT_EQ(choose_hot_list(*s), 0);
  EXPECT_EQ(flags(), "NYN");
}

TEST_F(HotLists, WithoutHotListsTheChoiceSaysSo) {
  front.press(key::enter);
  EXPECT_EQ(choose_hot_list(*s), -1);
}

TEST_F(HotLists, TheEditorAddsAndDeletesAndRefusesUnknownSymbols) {
  set_flags("YYY");
  front.press(key::tab).type("CCC").press(key::enter);      // add
  front.type("AAA").press(key::enter);                       // add
  front.type("ZZZ").press(key::enter).press(key::enter);     // not a security: message
  front.press(key::alt_d).type("CCC").press(key::enter);     // delete mode, delete
  front.press(key::f10);
  EXPECT_EQ(edit_hot_list(*s, std::string(new_hot_list)), key::f10);
  EXPECT_EQ(flags(), "YNN");
}

// The editor's list of twelve: PgDn and PgUp move a page (never past the
// last full one) to its first row, Home and End do nothing, ALT-X in a
// quick-view screen does not leave the editor; the last symbol deleted
// from the last page brings a full last page back.  On a list of three
// PgDn goes to its first row.
TEST_F(HotLists, TheEditorsListPagesAndKeepsItsLastPageFull) {
  for (int i = 1; i <= 9; ++i) make_security("C0" + std::to_string(i));
  set_flags(std::string(12, 'Y'));
  int f5_runs = 0;
  s->keys.quick_view.f5 = [&] {
    ++f5_runs;
    return static_cast<KeyCode>(key::alt_x);
  };
  const ListStep steps[] = {
      {key::pgdn, "C01", "C01"}, {key::pgdn, "C01", "C01"}, {key::down, "C01", "C02"},
      {key::pgup, "AAA", "AAA"}, {key::end, "AAA", "AAA"},  {key::down, "AAA", "BBB"},
      {key::pgdn, "C01", "C01"}, {key::home, "C01", "C01"}, {key::f5, "C01", "C01"},
  };
  script_list_steps(steps, 7, 49);
  for (int i = 0; i < 9; ++i) front.press(key::down);
  // CCC taken into the field in delete mode and deleted; Up back to the list.
  front.press(key::alt_d).press(key::enter).press(key::enter).press(key::up);
  const ListStep after_delete[] = {{key::f2, "BBB", "C09"}};  // F2: add mode, nothing moves
  script_list_steps(after_delete, 7, 49);
  front.press(key::f10);
  EXPECT_EQ(edit_hot_list(*s, "PICKS   "), key::f10);
  EXPECT_EQ(f5_runs, 1);
  EXPECT_EQ(flags(), std::string(11, 'Y') + "N") << "CCC left the list";

  set_flags("YYY" + std::string(9, 'N'));
  const ListStep short_list[] = {{key::down, "AAA", "BBB"}, {key::down, "AAA", "C01"},
                                 {key::pgdn, "AAA", "AAA"}};
  script_list_steps(short_list, 7, 49);
  front.press(key::esc);
  EXPECT_EQ(edit_hot_list(*s, "PICKS   "), key::esc);
  EXPECT_TRUE(front.script_done());
}

// F5 to F9 in the symbol field run their screen, and the editor goes on.
TEST_F(HotLists, AQuickViewKeyInTheEditorRunsItsScreenAndStays) {
  int runs = 0;
  s->keys.quick_view.f9 = [&] {
    ++runs;
    return static_cast<KeyCode>(key::esc);
  };
  front.press(key::tab).press(key::f9).type("CCC").press(key::enter).press(key::f10);
  EXPECT_EQ(edit_hot_list(*s, std::string(new_hot_list)), key::f10);
  EXPECT_EQ(runs, 1);
}

TEST_F(HotLists, EscInTheEditorSavesNothingAndTheFlagsComeBack) {
  copy_shipped("HOTLIST.INF");
  set_flags("YNY");
  // The option list as shipped (the editor), F10; add BBB, then Esc.
  front.press(key::f10).press(key::tab).type("BBB").press(key::enter).press(key::esc);
  EXPECT_EQ(hot_lists(*s), 0);
  EXPECT_EQ(flags(), "YNY");
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_NE(e.path().extension(), ".HOT") << e.path();
}

TEST_F(HotLists, TheMainMenuFunctionSavesWhatTheEditorLeft) {
  copy_shipped("HOTLIST.INF");
  set_flags("NNN");
  front.press(key::f10).press(key::tab).type("BBB").press(key::enter).press(key::f10);
  // The save window: type the name over the template and accept it.
  front.type("PICKS").press(key::enter);
  EXPECT_EQ(hot_lists(*s), 0);
  EXPECT_EQ(flags(), "NNN");
  EXPECT_EQ(read("PICKS.HOT"), std::string("\x01\0     ", 7) + pad("BBB"));
}

// A kill at every write of the main-menu function, by the editor and by
// the security list's ticks, each saving a new list: after the restart the
// include flags in the security file are as before, and the list is there
// whole or not at all.
TEST_F(HotLists, AKillAnywhereInTheScreensLeavesTheFlagsAsBefore) {
  check_at_end = false;  // each run is checked after its restart
  set_flags("YNY");
  for (const SecurityRecord& r : s->portfolio.master.securities) ASSERT_EQ(write_security(*s, r), 0);
  struct Case {
    const char* what;
    const char* option_list;
    std::vector<int> keys;  // after F10 on the option list, before the file window
  } cases[] = {
      {"the editor", " 2 2>1 2 1*Edit with the hot-list editor",
       {key::tab, 'B', 'B', 'B', key::enter, key::f10}},
      {"the security list", " 2 2>1 2 1 Edit with the hot-list editor",
       {' ', ' ', key::f10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    remove("PICKS.HOT");
    write("HOTLIST.INF", std::string("    3   40    6\n 1 2=1 1 1 Load an existing hot list first\n") +
                             c.option_list + "\n");
    const std::string symbols_before = read("symbol.dat");
    const int kills = for_each_kill_before_or_after(*this, [&](System& sys) {
      if (select_portfolio(sys, find_portfolio(sys, "MAIN")) != MasterResult::ok) return false;
      front.press(key::f10);
      for (int k : c.keys) front.press(k);
      front.type("PICKS").press(key::enter);
      return hot_lists(sys) == 0;
    });
    EXPECT_GE(kills, 3);
    EXPECT_EQ(read("symbol.dat"), symbols_before) << "no flag reached the security file";
    EXPECT_TRUE(exists("PICKS.HOT"));
  }
}

}  // namespace
}  // namespace orx::test
