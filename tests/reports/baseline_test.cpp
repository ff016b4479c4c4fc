// Baseline reports: each file of baselines/ holds a small data set, a
// report definition and the exact text the report writes at 80 columns
// (trailing blanks of a line and trailing empty lines aside).
//
//   # what the file covers
//   data
//   portfolio CODE | security SYMBOL TYPE | account CODE | price SYMBOL VALUE DATE
//   cash ACCOUNT|PORTFOLIO|SYMBOL|TYPE|BROKER|CODE|DATE|DESCRIPTION|AMOUNT|QUANTITY|PRICE
//   report
//   kind securities | transactions | grouped
//   title TEXT                     (up to five, in order)
//   column CATALOGUE-NAME POSITION
//   dates START [END]              (one date: as of; two: a range)
//   codes LETTERS                  (only these transaction codes)
//   group KIND...                  (levels 1 on: broker portfolio symbol type account)
//   output
//   the expected lines
//
// The definition is saved and loaded again before the report runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "portfolio/master_files.h"
#include "prices/current_prices.h"
#include "report_writer_fixture.h"
#include "reports/baselines.h"

namespace orx::test {
namespace {

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

class BaselineTest : public ReportWriterTest {
 protected:
  void run_file(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line, section;
    std::vector<std::string> expected;
    bool transactions = true;
    int title = 0;
    while (std::getline(in, line)) {
      if (section == "output") {
        expected.push_back(line);
        continue;
      }
      if (line.empty() || line[0] == '#') continue;
      if (line == "data" || line == "report" || line == "output") {
        section = line;
        continue;
      }
      std::istringstream words(line);
      std::string word;
      words >> word;
      std::string rest;
      std::getline(words, rest);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      ReportsState& r = s->reports;
      if (word == "portfolio") {
        make_portfolio(rest);
      } else if (word == "account") {
        make_account(rest);
      } else if (word == "security") {
        const auto f = split(rest, ' ');
        make_security(f[0], f.size() > 1 ? f[1] : "S ");
      } else if (word == "price") {
        const auto f = split(rest, ' ');
        ASSERT_EQ(f.size(), 3u) << line;
        const int i = find_security(*s, f[0]);
        ASSERT_GE(i, 0) << line;
        ASSERT_EQ(update_price_from_posting(*s, s->portfolio.master.securities[static_cast<std::size_t>(i)],
                                            std::stod(f[1]), f[2]),
                  1)
            << line;
      } else if (word == "cash") {
        const auto f = split(rest, '|');
        ASSERT_EQ(f.size(), 11u) << line;
        cash(f[0], f[1], f[2], f[3], f[4], f[5][0], f[6], f[7], std::stod(f[8]), std::stod(f[9]),
             std::stod(f[10]));
      } else if (word == "kind") {
        transactions = rest != "securities";
        r.options[';' - '0'] = rest == "securities" ? 0 : rest == "grouped" ? 1 : 2;
      } else if (word == "title") {
        r.titles[static_cast<std::size_t>(title++)] = (rest + std::string(78, ' ')).substr(0, 78);
      } else if (word == "column") {
        const std::size_t cut = rest.find_last_of(' ');
        column(transactions ? "transact.hed" : "symbol.hed", rest.substr(0, cut),
               std::stoi(rest.substr(cut + 1)));
      } else if (word == "dates") {
        const auto f = split(rest, ' ');
        r.start_date = f[0];
        r.options['5' - '0'] = f.size() > 1 ? 1 : 0;
        if (f.size() > 1) r.end_date = f[1];
      } else if (word == "codes") {
        r.options['D' - '0'] = 0;
        const std::string order = "BCGDERSHT+-IA";
        for (char c : rest) r.options[static_cast<std::size_t>('E' - '0' + order.find(c))] = 1;
      } else if (word == "group") {
        const std::vector<std::string> kinds{"broker", "portfolio", "symbol", "type", "account"};
        int level = 0;
        for (const std::string& k : split(rest, ' ')) {
          const auto at = std::find(kinds.begin(), kinds.end(), k);
          ASSERT_NE(at, kinds.end()) << k;
          r.options[static_cast<std::size_t>(first_group_level_index + level++)] =
              static_cast<std::int16_t>(at - kinds.begin());
        }
      } else {
        FAIL() << file << ": unknown line " << line;
      }
    }
    while (!expected.empty() && expected.back().empty()) expected.pop_back();
    ASSERT_EQ(save_definition(*s, "base.def"), 0);
    clear_layout(s->reports);
    ASSERT_EQ(load_definition(*s, "base.def"), 0);
    ASSERT_EQ(run(transactions), 0);
    const auto got = output();
    expect_baseline(file, expected, got);
  }
};


TEST(Baselines, ThereAreSome) { EXPECT_FALSE(baseline_files(ORX_BASELINE_DIR).empty()); }

// One test per file, named by it.
class BaselineFile : public BaselineTest {
 public:
  explicit BaselineFile(std::filesystem::path p) : path_(std::move(p)) {}
  void TestBody() override { run_file(path_); }

 private:
  std::filesystem::path path_;
};

const bool registered = register_baselines(
    "Baseline", ORX_BASELINE_DIR, [](std::filesystem::path p) -> ::testing::Test* { return new BaselineFile(std::move(p)); });

}  // namespace
}  // namespace orx::test
