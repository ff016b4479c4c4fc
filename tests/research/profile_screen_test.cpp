// The profile screen: keys in, the screen and the files out.
#include <gtest/gtest.h>

#include "research/profile.h"
#include "research/research.h"
#include "research/research_fixture.h"
#include "ui/help_topics.h"
#include "ui/screen.h"

namespace orx::test {
namespace {

// Screen row of form line n while the form is shown from its first line.
constexpr int row_of_line(int n) { return 3 + n; }

// Each test queues its keys, shots and checks on front first; security_profile then works through
// them in that order, so anything about shots or the disk is tested after the call. A queue
// normally ends with Esc, which leaves the form.
class ProfileScreenTest : public ResearchTest {
 protected:
  // Row r of a shot.
  std::string shot_row(std::size_t shot, int r) const {
    // Skips r line ends to reach row r. The row must exist in the shot, because npos + 1 is 0 and
    // the walk would start again at the top.
    std::size_t at = 0;
    for (int i = 0; i < r; ++i) at = shots[shot].find('\n', at) + 1;
    return shots[shot].substr(at, shots[shot].find('\n', at) - at);
  }
};

// Nothing is added to the portfolio here, so message 199 comes up in place of the form and a space
// answers it.
TEST_F(ProfileScreenTest, NoSecurityGivesItsMessage) {
  shot_then(' ');
  EXPECT_EQ(security_profile(*s, 1), 27);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(shows(0, line(199))) << shots[0];
}

TEST_F(ProfileScreenTest, OpensOnTheCurrentSecurityWithItsTitles) {
  portfolio_with({"AAA", "BBB"});
  select_security(*s, index_of("BBB"));
  shot();
  front.press(key::pgdn);  // to the company part
  shot();
  // End goes to the last lines of the form, while PgDn before it went only as far as the company
  // part.
  front.press(key::end);
  shot();
  front.press(key::esc);
  EXPECT_EQ(security_profile(*s, 1), 27);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_NE(shot_row(0, 2).find("SECURITY PROFILE"), std::string::npos) << shots[0];
  EXPECT_NE(shots[0].find("<ESC> EXIT  <F2> SAVE  <?> RECALCULATE  <ALT-W> PRINT"), std::string::npos);
  EXPECT_NE(shot_row(0, row_of_line(1)).find("SYMBOL: BBB"), std::string::npos);
  EXPECT_NE(shot_row(1, 2).find("COMPANY PROFILE"), std::string::npos) << shots[1];
  // The end of the form: line 59 on the last row, "N.A." in field 95.
  const std::string last = shot_row(2, 20);
  EXPECT_NE(last.find("TOTAL RETURN"), std::string::npos) << shots[2];
  EXPECT_NE(last.find("N.A."), std::string::npos) << last;
}

TEST_F(ProfileScreenTest, EditSaveAndReopen) {
  portfolio_with({"AAA"});
  select_security(*s, index_of("AAA"));
  front.press(key::pgdn).type("ACME TOOLS").press(key::enter);  // field 26
  // Down from 26 twice reaches field 30; walk to field 39 by Enter.
  for (int i = 27; i < 39; ++i) front.press(key::enter);
  // Enter on field 26 moves to 27, and the twelve presses for 27 to 38 then land on 39.
  front.type("1200").press(key::enter);
  front.press(key::f2);
  // F2 has saved the edits, so this one Esc leaves. With unsaved edits it would bring up a
  // question that needs another key.
  front.press(key::esc);
  EXPECT_EQ(security_profile(*s, 1), 27);
  const Profile p = profile_of("AAA");
  EXPECT_EQ(p.fundamental_record, 0);
  EXPECT_EQ(get_text(p.fundamental, 0, 20), pad("ACME TOOLS", 20));
  EXPECT_NEAR(*profile_value(p, 39), 1200, 1e-9);
  EXPECT_EQ(profile_count_on_disk(), 1);
}

TEST_F(ProfileScreenTest, NotAvailableFieldTakesANumberAndHelpIsItsTopic) {
  portfolio_with({"AAA"});
  front.press(key::pgdn).type("ACME").press(key::enter);  // field 26
  for (int n = 27; n < 39; ++n) front.press(key::enter);
  front.type("100").press(key::enter);  // field 39: figures, so the record is written
  // Field 39's own Enter leads to 40, so twelve more presses, for 40 to 51, stop on field 52.
  for (int n = 40; n < 52; ++n) front.press(key::enter);
  // Runs between the keys, while the cursor stands in field 52; after the screen has closed the
  // topic could not be tested.
  front.check([this](const VideoMemory&) { EXPECT_EQ(help_topic(*s), 38); });
  front.type("15").press(key::enter);
  front.press(key::f2).press(key::esc);
  EXPECT_EQ(security_profile(*s, 1), 27);
  const Profile p = profile_of("AAA");
  ASSERT_EQ(p.fundamental_record, 0);
  EXPECT_NEAR(*profile_value(p, 52), 15, 1e-6);
  // The saved record holds the text itself for a field that was left alone, not a blank or a
  // number.
  EXPECT_EQ(get_text(p.fundamental, 639, 4), "N.A.");  // field 95 untouched
}

TEST_F(ProfileScreenTest, AltWPrintsTheWholeForm) {
  portfolio_with({"AAA"});
  front.press(key::alt_w).pause_ticks(5000).press(key::esc);  // no key while it prints
  EXPECT_EQ(security_profile(*s, 1), 27);
  const std::string printed = read("LPT1.PRN");
  EXPECT_NE(printed.find("SYMBOL: AAA"), std::string::npos) << printed;
  EXPECT_NE(printed.find("TOTAL RETURN PER SHARE"), std::string::npos) << printed;
  EXPECT_NE(printed.find("COMMON STOCK"), std::string::npos) << printed;
}

TEST_F(ProfileScreenTest, ShortFormIsRefusedWithAMessage) {
  portfolio_with({"AAA"});
  // The first line promises 59 lines and only one follows.
  write("GIF.TXT", "59\nonly one line\n");
  shot_then(' ');
  EXPECT_EQ(security_profile(*s, 1), 27);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(shows(0, "GIF.TXT")) << shots[0];
}

TEST_F(ProfileScreenTest, LeavingWithChangesAsksAndF2Saves) {
  portfolio_with({"AAA"});
  select_security(*s, index_of("AAA"));
  front.press(key::pgdn).type("ACME").press(key::enter);
  front.press(key::esc);
  // The shot is taken while the question is up, and F2 then answers it.
  shot_then(key::f2);
  EXPECT_EQ(security_profile(*s, 1), 27);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(shows(0, line(241))) << shots[0];
  // A name alone is no data: nothing allocated, nothing lost.
  EXPECT_EQ(profile_of("AAA").fundamental_record, -1);
}

// Typing another symbol over unsaved edits asks first; F2 keeps them with
// the security they were made for.
TEST_F(ProfileScreenTest, AnotherSymbolOverUnsavedEditsAsksAndF2Saves) {
  portfolio_with({"AAA", "BBB"});
  select_security(*s, index_of("AAA"));
  front.press(key::pgdn).type("ACME").press(key::enter).type("AUTO").press(key::enter);
  front.press(key::home).type("BBB").press(key::enter);
  shot_then(key::f2);
  shot();
  front.press(key::esc);
  EXPECT_EQ(security_profile(*s, 1), 27);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(shows(0, line(241))) << shots[0];
  EXPECT_NE(shot_row(1, row_of_line(1)).find("SYMBOL: BBB"), std::string::npos) << shots[1];
  const Profile a = profile_of("AAA");
  EXPECT_EQ(a.fundamental_record, 0);
  EXPECT_EQ(get_text(a.fundamental, 0, 4), "ACME");
  EXPECT_EQ(get_text(a.price, static_cast<std::size_t>(profile_field(1).offset), 3), "AAA");
}

TEST_F(ProfileScreenTest, TypedSymbolAndCompanyNameSwitch) {
  portfolio_with({"AAA", "BBB"});
  {
    Profile b = profile_of("BBB");
    put_name(b, "BETA WORKS");
    // Gives the company a figure besides its name, so that the save allocates a record for it,
    // number 0.
    set_profile_value(b, 39, 77);
    ASSERT_EQ(save_profile(*s, b), ProfileSave::saved);
  }
  select_security(*s, index_of("AAA"));
  front.type("BBB").press(key::enter);  // field 1: shows BBB
  shot();
  front.press(key::home).type("AAA").press(key::enter);  // back to AAA
  // The name is typed in small letters and still finds BETA WORKS. AAA takes over that company's
  // record.
  front.press(key::pgdn).type("beta works").press(key::enter);  // its company
  front.press(key::f2).press(key::esc);
  EXPECT_EQ(security_profile(*s, 1), 27);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shot_row(0, row_of_line(1)).find("SYMBOL: BBB"), std::string::npos) << shots[0];
  const Profile a = profile_of("AAA");
  EXPECT_EQ(a.fundamental_record, 0);
  EXPECT_NEAR(*profile_value(a, 39), 77, 1e-9);
  // Both securities now share record 0; a second record would mean the name had made a new
  // company.
  EXPECT_EQ(profile_count_on_disk(), 1);
}

TEST_F(ProfileScreenTest, UnknownSymbolRunsTheNewSecurityEntry) {
  portfolio_with({"AAA"});
  select_security(*s, index_of("AAA"));
  // The symbol is not in the list, so Enter opens the security form; once that is saved, the
  // profile goes on with NEWCO.
  front.type("NEWCO").press(key::enter);  // field 1: no such security
  shot_then(key::f2);                      // the security form, saved as it stands
  shot();
  front.press(key::esc);
  EXPECT_EQ(security_profile(*s, 1), 27);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(shows(0, "NEWCO")) << shots[0];
  EXPECT_NE(shot_row(1, row_of_line(1)).find("SYMBOL: NEWCO"), std::string::npos) << shots[1];
  EXPECT_GE(index_of("NEWCO"), 0);
}

}  // namespace
}  // namespace orx::test
