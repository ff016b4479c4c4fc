// Hot-list files applied to and written from the include flags, the file
// window's load, the editor, and the main-menu function's restore.
#include <filesystem>

#include "prices/hot_lists.h"
#include "prices/prices_fixture.h"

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

TEST_F(HotLists, AFailedSaveKeepsTheOldList) {
  hot_file("TECH.HOT", 1, {"AAA"});
  const std::string before = read("TECH.HOT");
  std::filesystem::create_directory(path("TECH.$$$"));  // the new file cannot be made
  front.type("C");  // the disk dialog: cancel
  set_flags("YYY");
  EXPECT_EQ(write_hot_list_file(*s, dos("TECH.HOT")), -1);
  EXPECT_EQ(read("TECH.HOT"), before);
  std::filesystem::remove(path("TECH.$$$"));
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

}  // namespace
}  // namespace orx::test
