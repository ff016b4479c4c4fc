// The master files on a fresh System (tests/support/system_fixture.h) with
// memory.inf and a type.inf template of its own; the lists are loaded
// quietly at every start, as start-up loads them, so a test can look at
// master.damage.  The file layer's dialog answers Cancel, so a failed
// operation ends at once.
#pragma once

#include <string>
#include <vector>

#include "portfolio/master_files.h"
#include "support/check.h"
#include "support/system_fixture.h"

namespace orx::test {

class MasterTest : public SystemTest {
 public:
  MasterTest() : SystemTest(setup_of_master()) {}

  static SystemSetup setup_of_master() {
    SystemSetup u;
    u.capacities = capacities_text(20, 500, 2000, 500, 20);
    u.files = {{"type.inf", type_template()}};
    u.steps = step::recover | step::capacities | step::lists;
    return u;
  }

  // Line i of the template: a code, a description, "YES", blank totals.
  static std::string type_line(int i) {
    static const char* codes[] = {"S ", "SP", "SC", "B ", "O ", "M "};
    std::string line = i < 6 ? std::string(codes[i]) : "T" + std::string(1, char('A' + i - 6));
    line += "Type " + std::to_string(i);
    line.resize(24, ' ');
    line += "YES";
    line.resize(80, ' ');
    return line;
  }
  static std::string type_template() {
    std::string text;
    for (int i = 0; i < 36; ++i) text += type_line(i) + "\n";
    return text;
  }

  MasterResult add_sec(const std::string& symbol, const std::string& type = "S ",
                       const std::string& name = "") {
    SecurityRecord r = new_security_record();
    set_symbol(r, symbol);
    set_type_code(r, type);
    set_name(r, name.empty() ? symbol + " Corp" : name);
    return checked(add_security(*s, r));
  }
  MasterResult add_port(const std::string& code, const std::string& name = "") {
    PortfolioRecord r = new_portfolio_record();
    set_code(r, code);
    set_name(r, name.empty() ? "Portfolio " + code : name);
    return checked(add_portfolio(*s, r));
  }
  MasterResult add_acct(const std::string& code) {
    return checked(add_account(*s, new_account_record(code)));
  }

  // After a change the data set is whole, as orx-check reads it, unless
  // the test damaged the files on purpose.
  MasterResult checked(MasterResult result) {
    if (check_after_changes) expect_consistent(dir);
    return result;
  }
  bool check_after_changes = true;

  std::vector<std::string> symbols() const {
    std::vector<std::string> out;
    for (const SecurityRecord& r : s->portfolio.master.securities) out.push_back(symbol(r));
    return out;
  }
  std::vector<std::string> portfolio_codes() const {
    std::vector<std::string> out;
    for (const PortfolioRecord& r : s->portfolio.master.portfolios) out.push_back(code(r));
    return out;
  }
  std::vector<std::string> account_codes() const {
    std::vector<std::string> out;
    for (const AccountRecord& r : s->portfolio.master.accounts) out.push_back(code(r));
    return out;
  }
};

}  // namespace orx::test
