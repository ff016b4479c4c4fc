// The master-record screens on a fresh System (tests/support/system_fixture.h):
// the shipped screen strings and type template, small capacities, the lists
// loaded as at start-up, the quick-view keys wired to the screens, and
// helpers that make portfolios, securities and accounts through the master
// files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "portfolio/account_screens.h"
#include "portfolio/master_files.h"
#include "portfolio/portfolio.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "support/check.h"
#include "support/system_fixture.h"

namespace orx::test {

class ScreensTest : public SystemTest {
 protected:
  // Capacities: portfolios, securities, lots, cash records, accounts.
  explicit ScreensTest(const std::string& capacities = "3\n30\n100\n100\n3\n")
      : SystemTest(setup_of_screens(capacities)) {}

  static SystemSetup setup_of_screens(const std::string& capacities) {
    SystemSetup u;
    u.shipped = {"screen.inf", "type.inf"};
    u.capacities = capacities;
    u.dialog = Dialog::screen;
    u.steps = step::recover | step::display | step::strings | step::capacities |
              step::master_lists;
    u.on_start = quick_view_keys;
    return u;
  }

  // Whatever the screens changed, the data set is whole at the end, as
  // orx-check reads it (a test that damages the files on purpose says so).
  void TearDown() override {
    if (check_at_end) expect_consistent(dir);
  }
  bool check_at_end = true;

  // The quick-view keys, wired to the master-record screens.
  static void quick_view_keys(System& sys) {
    QuickViewHooks& q = sys.keys.quick_view;
    q.f5 = [&sys] { return portfolio_list(sys, 0, 0); };
    q.shift_f5 = [&sys] { return portfolio_list(sys, 0, 1); };
    q.f7 = [&sys] { return security_type_table(sys, "  ", -1, 0, 0); };
    q.f8 = [&sys] { return security_list(sys, 0, 0); };
    q.shift_f8 = [&sys] { return holding_list(sys, 0); };
    q.alt_k = [&sys] { return account_key_screen(sys, 0); };
  }

  // ------------------------------------------------------------ data
  void make_portfolio(const std::string& code, const std::string& name = "NAME") {
    PortfolioRecord r = new_portfolio_record();
    set_code(r, code);
    set_name(r, name);
    ASSERT_EQ(add_portfolio(*s, r), MasterResult::ok) << code;
  }
  void make_security(const std::string& symbol, const std::string& type = "S ",
                     const std::string& name = "") {
    SecurityRecord r = new_security_record();
    set_symbol(r, symbol);
    set_type_code(r, type);
    set_name(r, name.empty() ? symbol + " INC" : name);
    ASSERT_EQ(add_security(*s, r), MasterResult::ok) << symbol;
  }
  void make_account(const std::string& code) {
    ASSERT_EQ(add_account(*s, new_account_record(code)), MasterResult::ok) << code;
  }
  // A portfolio made current, with securities.
  void portfolio_with(const std::vector<std::string>& symbols) {
    make_portfolio("MAIN");
    for (const std::string& sym : symbols) make_security(sym);
    ASSERT_EQ(select_portfolio(*s, find_portfolio(*s, "MAIN")), MasterResult::ok);
    select_security(*s, -1);
  }

  // ---------------------------------------------------------- screen
  // Records the screen when the system next waits for a key.
  void shot() {
    front.check([this](const VideoMemory& v) { shots.push_back(screen_text(v)); });
  }
  // A shot, then the key that goes on.
  void shot_then(int key) {
    shot();
    front.press(key);
  }
  const std::string& line(int n) const { return screen_string(*s, n); }
  bool shows(std::size_t shot_index, const std::string& text) const {
    return shot_index < shots.size() && shots[shot_index].find(text) != std::string::npos;
  }
  // Row r of the screen (UTF-8, trailing blanks cut).
  std::string row(int r) const { return row_text(pc->video, r); }
  std::string text_at(int r, int col, int n) const { return row_bytes(pc->video, r, col, n); }

  std::vector<std::string> shots;
};

// Screen rows and columns of the list windows (frame at row 2, column 13).
inline constexpr int list_first_screen_row = 5;
inline constexpr int list_screen_column = 14;

}  // namespace orx::test
