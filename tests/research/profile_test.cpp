// The profile's records: the derived fields against a hand-computed
// company, blanks and division by zero, the shipped form, and the record
// numbers a save gives out.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "research/profile.h"
#include "research/research_fixture.h"
#include "support/fault_rerun.h"
#include "support/kill_rerun.h"

namespace orx::test {
namespace {

// One company, worked by hand: quarterly dividend 0.50 on a price of 40;
// two periods of revenues, net income, equity, shares, prices, dividends.
Profile hand_company() {
  Profile p;
  // The frequency is a letter, not a number, so it goes straight into the price record's byte
  // instead of through set_profile_value. 'Q' counts four payments a year, which makes the yield
  // 0.50 x 4 x 100 / 40 = 5.
  p.price[static_cast<std::size_t>(profile_field(10).offset)] = 'Q';
  const std::vector<std::pair<int, double>> inputs{
      {11, 0.50},  {12, 40},    {36, 11000}, {37, 10000}, {39, 1200}, {40, 1000},
      {45, 6000},  {46, 5000},  {52, 20},    {54, 0.5},   {55, 0.4},  {60, 400},
      {61, 400},   {73, 45},    {74, 30},    {85, 1.2},   {86, 1.0},  {91, 0.3}};
  for (const auto& [n, v] : inputs) set_profile_value(p, n, v);
  return p;
}

TEST(ProfileRecalculation, EveryDerivedFieldOfOneCompany) {
  Profile p = hand_company();
  // Order matters inside this call: the changes at the end of the table are taken from ratios that
  // it also derives. Field 44 needs 42 (3.0) and 43 (2.5) first; worked out before them, it would
  // find blank sources and stay blank.
  recalculate_profile(p);
  struct Case {
    int field;
    double expected;
  };
  const Case cases[] = {
      {24, 5.0},     // 0.50 x 4 x 100 / 40
      {42, 3.0},     // 1200 / 400
      {43, 2.5},     // 1000 / 400
      {48, 15.0},    // 6000 / 400
      {49, 12.5},    // 5000 / 400
      {51, 24.0},    // 1200 x 100 / 5000
      {76, 15.0},    // 45 / 3
      {77, 12.0},    // 30 / 2.5
      {79, 3.0},     // 45 / 15
      {80, 2.4},     // 30 / 12.5
      {82, 18000},   // 45 x 400
      {83, 12000},   // 30 x 400
      {88, 40.0},    // 1.2 x 100 / 3
      {89, 40.0},    // 1.0 x 100 / 2.5
      {94, 16.5},    // 45 - 30 + 1.2 + 0.3
      {38, 10.0},    // (11000 - 10000) x 100 / 10000
      {41, 20.0},    // (1200 - 1000) x 100 / 1000
      {44, 20.0},    // (3 - 2.5) x 100 / 2.5
      {47, 20.0},    // (6000 - 5000) x 100 / 5000
      {50, 20.0},    // (15 - 12.5) x 100 / 12.5
      {53, 20.0},    // (24 - 20) x 100 / 20
      {56, 25.0},    // (0.5 - 0.4) x 100 / 0.4
      {62, 0.0},     // (400 - 400) x 100 / 400
      {75, 50.0},    // (45 - 30) x 100 / 30
      {78, 25.0},    // (15 - 12) x 100 / 12
      {81, 25.0},    // (3 - 2.4) x 100 / 2.4
      {84, 50.0},    // (18000 - 12000) x 100 / 12000
      {87, 20.0},    // (1.2 - 1.0) x 100 / 1.0
      {90, 0.0},     // (40 - 40) x 100 / 40
  };
  for (const Case& c : cases) {
    const std::optional<double> v = profile_value(p, c.field);
    // Stops the test here, because the next line dereferences the value and a blank field has
    // none.
    ASSERT_TRUE(v.has_value()) << "field " << c.field;
    // The tolerance is relative, with a floor for small values: 18000 may be off by 1.8, while an
    // expected 0 may be off by 0.0001. Short fields hold floats, so exact equality would be too
    // strict.
    EXPECT_NEAR(*v, c.expected, 1e-4 * std::max(1.0, std::fabs(c.expected))) << "field " << c.field;
  }
  // Changes whose sources are blank or "N.A." stay blank.
  for (int n : {59, 65, 68, 71, 93, 96}) EXPECT_FALSE(profile_value(p, n)) << "field " << n;
  // A short field holds a float, a wide one a double.
  EXPECT_FLOAT_EQ(get_f32(p.fundamental, 215), 3.0f);
  // These two reads go round profile_value to pin the storage itself: field 42 (1200 / 400) as a
  // float, and field 82 (45 x 400) as a double.
  EXPECT_DOUBLE_EQ(get_f64(p.fundamental, 532), 18000.0);
}

// The per-share amounts (other distributions, total return per share)
// show their cents; the company totals of the same class do not.
TEST(ProfileFormat, PerShareAmountsShowTwoDecimals) {
  NumberSettings numbers;
  for (const auto& [n, value, shown] : std::vector<std::tuple<int, double, std::string>>{
           {91, 0.10, "     0.10"}, {92, 4.6, "     4.60"}, {94, -0.25, "    -0.25"},
           {95, 12, "    12.00"}, {36, 11000.4, "    11,000"}}) {
    SCOPED_TRACE(n);
    const ProfileField& f = profile_field(n);
    Bytes rec = blank_fundamental_record();
    // The value is put into a blank record directly, so only the formatting is under test. The
    // expected strings include their leading blanks, which checks the width along with the
    // decimals: 11000.4 loses its fraction and gains a comma.
    put_f64(rec, static_cast<std::size_t>(f.offset), value);
    EXPECT_EQ(format_field(numbers, rec, static_cast<std::size_t>(f.offset), f.length, profile_format(f)), shown);
  }
}

// With 0.50 on a price of 40, one payment a year yields 0.50 x 100 / 40 = 1.25, and the letter
// scales that: 'S' by 2 to 2.5, 'Q' by 4 to 5. A blank letter counts as one payment.
TEST(ProfileRecalculation, DividendFrequencyMultiplies) {
  for (const auto& [letter, yield] : std::vector<std::pair<char, double>>{
           {'A', 1.25}, {'S', 2.5}, {'Q', 5.0}, {'M', 1.25}, {' ', 1.25}}) {
    Profile p = hand_company();
    p.price[static_cast<std::size_t>(profile_field(10).offset)] = static_cast<std::uint8_t>(letter);
    recalculate_field(p, 24);
    EXPECT_NEAR(*profile_value(p, 24), yield, 1e-5) << letter;
  }
}

TEST(ProfileRecalculation, BlankSourceKeepsTheValueAndZeroDivisorBlanksIt) {
  Profile p;
  set_profile_value(p, 42, 7.0);
  recalculate_field(p, 42);  // 39 and 60 blank: kept
  EXPECT_NEAR(*profile_value(p, 42), 7.0, 1e-6);
  set_profile_value(p, 39, 100);
  // Both sources are now filled, so the rule that keeps the old value no longer applies. 100 / 0
  // has no result, and the 7.0 must go rather than remain as a stale figure.
  set_profile_value(p, 60, 0);
  recalculate_field(p, 42);
  EXPECT_FALSE(profile_value(p, 42));
  // An empty profile_value is not proof of blanks, since "N.A." text gives no value either. This
  // looks at the six bytes of the field in the record.
  EXPECT_TRUE(field_is_blank(p.fundamental, 215, 6));
  // A change against a zero second period is blank too.
  set_profile_value(p, 36, 5);
  set_profile_value(p, 37, 0);
  recalculate_field(p, 38);
  EXPECT_TRUE(field_is_blank(p.fundamental, 181, 7));
}

class ProfileFiles : public ResearchTest {
 protected:
  ProfileFiles() { portfolio_with({"AAA", "BBB", "CCC"}); }
};

TEST_F(ProfileFiles, ShippedFormLeavesEveryFieldAreaBlank) {
  const std::optional<std::vector<std::string>> form = read_profile_form(*s);
  ASSERT_TRUE(form);
  for (const std::string& line : *form) EXPECT_LE(line.size(), 69u) << line;
  for (int n = 1; n <= profile_field_count; ++n) {
    const ProfileField& f = profile_field(n);
    // Form lines are numbered from 1 in the field table but from 0 in the vector; columns already
    // count from 0.
    const std::string& line = (*form)[static_cast<std::size_t>(f.line - 1)];
    // A form line may end before a field's column. That counts as blank, and the size test also
    // keeps substr from throwing on a start past the end.
    const std::string area = line.size() > static_cast<std::size_t>(f.column)
                                 ? line.substr(static_cast<std::size_t>(f.column), static_cast<std::size_t>(f.length))
                                 : "";
    EXPECT_EQ(area.find_first_not_of(' '), std::string::npos) << "field " << n << ": " << line;
  }
}

TEST_F(ProfileFiles, FormShorterThanItsCountIsRefused) {
  // The first line promises 61 lines and only two follow.
  write("GIF.TXT", "61\nline 1\nline 2\n");
  EXPECT_FALSE(read_profile_form(*s));
  write("GIF.TXT", "not a count\n");
  EXPECT_FALSE(read_profile_form(*s));
}

TEST_F(ProfileFiles, WithoutFundamentalDataNotAvailableShowsAtTheTwoPlaces) {
  const Profile p = profile_of("AAA");
  // -1 is the number of a security that has no company record.
  EXPECT_EQ(p.fundamental_record, -1);
  const std::vector<std::string> lines = fill_profile_form(*s, *read_profile_form(*s), p);
  EXPECT_EQ(lines[35].substr(54, 6), "N.A.  ");   // field 52
  EXPECT_EQ(lines[58].substr(51, 9), "N.A.     ");  // field 95
  EXPECT_EQ(lines[48].substr(1, 12), "COMMON STOCK");
  EXPECT_EQ(lines[0].substr(10, 7), "AAA    ");
  // No value: recalculation leaves what depends on them alone.
  EXPECT_FALSE(profile_value(p, 52));
  EXPECT_FALSE(profile_value(p, 95));
}

TEST_F(ProfileFiles, SavingBlankFundamentalsKeepsNoRecord) {
  Profile p = profile_of("AAA");
  // Field 8 lies in the price record, so the fundamental record stays blank. That is why this save
  // succeeds without a company name, while the same save with field 39 filled is refused.
  set_profile_value(p, 8, 1.2);  // price-record data only
  EXPECT_EQ(save_profile(*s, p), ProfileSave::saved);
  EXPECT_EQ(p.fundamental_record, -1);
  EXPECT_EQ(read("GIFCOM.DAT"), "");
  EXPECT_EQ(read("COMPANY.NAM"), "");
  EXPECT_EQ(profile_count_on_disk(), 0);
  EXPECT_TRUE(s->portfolio.pending_update);
  const Profile again = profile_of("AAA");
  EXPECT_NEAR(*profile_value(again, 8), 1.2, 1e-6);
  // The company's record number is a 16-bit integer in the last two bytes of the 260-byte price
  // record.
  EXPECT_EQ(get_i16(again.price, 258), -1);
}

TEST_F(ProfileFiles, SavingTwiceAllocatesOnce) {
  Profile p = profile_of("BBB");
  put_name(p, "BETA WORKS");
  set_profile_value(p, 39, 1200);
  ASSERT_EQ(save_profile(*s, p), ProfileSave::saved);
  EXPECT_EQ(p.fundamental_record, 0);
  // The first save stored its number in p, so this one rewrites record 0. Were p left at -1, the
  // second save would take a new number and the count would reach 2.
  ASSERT_EQ(save_profile(*s, p), ProfileSave::saved);
  EXPECT_EQ(p.fundamental_record, 0);
  EXPECT_EQ(profile_count_on_disk(), 1);
  EXPECT_EQ(read("GIFCOM.DAT").size(), 655u);
  EXPECT_EQ(read("COMPANY.NAM"), pad("BETA WORKS", 20));

  // The number is kept in both records, and survives a restart.
  restart();
  const int i = index_of("BBB");
  EXPECT_EQ(profile_record(s->portfolio.master.securities[static_cast<std::size_t>(i)]), 0);
  const Profile loaded = profile_of("BBB");
  EXPECT_EQ(get_i16(loaded.price, 258), 0);
  EXPECT_NEAR(*profile_value(loaded, 39), 1200, 1e-9);

  // The next company gets the next number.
  Profile q = profile_of("CCC");
  put_name(q, "GAMMA");
  set_profile_value(q, 60, 10);
  ASSERT_EQ(save_profile(*s, q), ProfileSave::saved);
  EXPECT_EQ(q.fundamental_record, 1);
  EXPECT_EQ(profile_count_on_disk(), 2);
  // The lookup ignores case and returns the record number, or -1 for an unknown name.
  EXPECT_EQ(find_company(*s, "gamma"), 1);
  EXPECT_EQ(find_company(*s, "BETA WORKS"), 0);
  EXPECT_EQ(find_company(*s, "DELTA"), -1);
}

TEST_F(ProfileFiles, DataWithoutCompanyNameIsNotKept) {
  Profile p = profile_of("AAA");
  set_profile_value(p, 39, 5);
  EXPECT_EQ(save_profile(*s, p), ProfileSave::no_company_name);
  EXPECT_EQ(p.fundamental_record, -1);
  EXPECT_EQ(read("GIFCOM.DAT"), "");
}

TEST_F(ProfileFiles, CountBehindTheFileNeverOverwritesACompany) {
  // The header's count is still 0 here, but the file already holds one whole record. Numbering
  // from the count alone would give 0 and overwrite it; the save must take 1.
  write("GIFCOM.DAT", std::string(655, 'x'));  // a record the count does not know
  Profile p = profile_of("AAA");
  put_name(p, "ALPHA");
  set_profile_value(p, 39, 5);
  ASSERT_EQ(save_profile(*s, p), ProfileSave::saved);
  EXPECT_EQ(p.fundamental_record, 1);
  EXPECT_EQ(read("GIFCOM.DAT").substr(0, 655), std::string(655, 'x'));
}

TEST_F(ProfileFiles, RecordNumberPastTheFileNamesNoCompany) {
  // This is a copy, so the changed number reaches the portfolio in memory only through the write
  // and the restart below.
  SecurityRecord sec = s->portfolio.master.securities[static_cast<std::size_t>(index_of("AAA"))];
  set_profile_record(sec, 5000);
  ASSERT_EQ(write_security(*s, sec), 0);
  restart();
  Profile p = profile_of("AAA");
  EXPECT_EQ(p.fundamental_record, -1);
  put_name(p, "ALPHA");
  set_profile_value(p, 39, 5);
  ASSERT_EQ(save_profile(*s, p), ProfileSave::saved);
  // The stray 5000 is dropped on loading, so the save allocates as for a new company and the file
  // grows by one record, not to position 5000.
  EXPECT_EQ(p.fundamental_record, 0);
  EXPECT_EQ(read("GIFCOM.DAT").size(), 655u);
}

TEST_F(ProfileFiles, FailedSaveKeepsNothing) {
  // Loaded before any fault is armed, so the failing operations fall within the save alone.
  const Profile start = profile_of("AAA");
  for_each_fault(
      *this, FaultKind::IoError, fault_ops::any,
      [&](System& sys) {
        // Answers the file error dialog at once, so that no run waits for a key.
        sys.files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
        // Each run needs its own copy, because a successful save changes the record number in the
        // profile.
        Profile p = start;
        put_name(p, "ALPHA");
        set_profile_value(p, 39, 5);
        return save_profile(sys, p) == ProfileSave::saved;
      },
      [&](bool ok) {
        // Judged from a fresh load, not from the profile that was being saved: the company record,
        // the link in the price record, the count and the name file must all agree with the result
        // the save returned.
        const Profile after = profile_of("AAA");
        EXPECT_EQ(after.fundamental_record, ok ? 0 : -1);
        EXPECT_EQ(get_i16(after.price, 258), ok ? 0 : -1);
        EXPECT_EQ(profile_count_on_disk() == 1, ok);
        EXPECT_EQ(read("COMPANY.NAM").size(), ok ? 20u : 0u);
      });
}

TEST_F(ProfileFiles, KilledSaveIsAllOrNothing) {
  const Profile start = profile_of("AAA");
  const std::string names_before = read("COMPANY.NAM");
  for_each_kill(
      *this,
      [&](System& sys) {
        Profile p = start;
        put_name(p, "ALPHA");
        set_profile_value(p, 39, 5);
        return save_profile(sys, p) == ProfileSave::saved;
      },
      [&](const KillRun& run) {
        const Profile after = profile_of("AAA");
        // A killed run may end on either side, so what is on disk decides which outcome to expect.
        // The link, the count and the name file must then all match it; a mixture means the save
        // was applied in part.
        const bool saved = after.fundamental_record == 0;
        EXPECT_TRUE(saved || run.killed) << "the save that ran to its end is kept";
        EXPECT_EQ(get_i16(after.price, 258), saved ? 0 : -1) << "step " << run.step;
        EXPECT_EQ(profile_count_on_disk(), saved ? 1 : 0) << "step " << run.step;
        EXPECT_EQ(read("COMPANY.NAM"), saved ? pad("ALPHA", 20) : names_before) << "step " << run.step;
      });
}

}  // namespace
}  // namespace orx::test
