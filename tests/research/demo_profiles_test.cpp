// The demo data set's profiles, as the program finds them.
#include <filesystem>

#include "research/profile.h"
#include "research/research_fixture.h"
#include "research/screening.h"

namespace orx::test {
namespace {

class DemoProfiles : public ResearchTest {
 protected:
  void SetUp() override {
    write_capacities(10, 100, 500, 500, 10);
    for (const auto& e : std::filesystem::directory_iterator(ORX_DEMO_DIR))
      std::filesystem::copy_file(e.path(), path(e.path().filename().string()),
                                 std::filesystem::copy_options::overwrite_existing);
    restart();
  }
};

TEST_F(DemoProfiles, ThreeCompaniesWithTheirRatios) {
  EXPECT_EQ(profile_count_on_disk(), 3);
  const Profile p = profile_of("BRAMGW");
  EXPECT_EQ(p.fundamental_record, 0);
  EXPECT_NEAR(*profile_value(p, 24), 0.42 * 4 * 100 / 42.375, 1e-4);  // current yield
  EXPECT_NEAR(*profile_value(p, 42), 96300.0 / 31200, 1e-5);          // EPS, period 1
  EXPECT_EQ(find_company(*s, "LARKSPIRE SOFTWARE"), 2);
  EXPECT_EQ(profile_of("QUILFP").fundamental_record, -1);

  // Screening on P/E finds the companies only.
  ScreeningCriteria k;
  k.less[8] = 100;
  EXPECT_EQ(run_screening(*s, k).symbols,
            (std::vector<std::string>{"BRAMGW ", "LARKSP ", "MARWBK "}));
}

}  // namespace
}  // namespace orx::test
