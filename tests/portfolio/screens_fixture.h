// A portfolio layer on a fresh Pc over a temporary data directory for the
// master-record screens: the shipped screen strings and type template,
// small capacities, the quick-view keys wired to the screens, and helpers
// that make portfolios, securities and accounts through the master files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/account_screens.h"
#include "portfolio/master_files.h"
#include "portfolio/portfolio.h"
#include "core/app/system.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace orx::test {

class ScreensTest : public ::testing::Test {
 protected:
  // Capacities: portfolios, securities, lots, cash records, accounts.
  explicit ScreensTest(const std::string& capacities = "3\n30\n100\n100\n3\n") {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "orx-screens-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    const char* src = std::getenv("ORX_SOURCE_DIR");
    const fs::path data = fs::path(src ? src : ORX_SOURCE_DIR_DEFAULT) / "data";
    fs::copy_file(data / "screen.inf", fs::path(dir) / "screen.inf");
    fs::copy_file(data / "type.inf", fs::path(dir) / "type.inf");
    write("memory.inf", capacities);
    write("DEVICES.DAT", "C = " + dir + "\n");
    pc = std::make_unique<Pc>(front, clock, dir);
    s = std::make_unique<System>(*pc);
    init_display(*s);
    open_base_window(*s);
    EXPECT_EQ(load_screen_strings(*s), 0);
    EXPECT_EQ(compute_capacities(*s), 0);
    EXPECT_EQ(load_master_lists(*s), 0);
    QuickViewHooks& q = s->keys.quick_view;
    q.f5 = [this] { return portfolio_list(*s, 0, 0); };
    q.shift_f5 = [this] { return portfolio_list(*s, 0, 1); };
    q.f7 = [this] { return security_type_table(*s, "  ", -1, 0, 0); };
    q.f8 = [this] { return security_list(*s, 0, 0); };
    q.shift_f8 = [this] { return holding_list(*s, 0); };
    q.alt_k = [this] { return account_key_screen(*s, 0); };
  }
  ~ScreensTest() override {
    s.reset();
    pc.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir + "/" + name); }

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

  std::string dir;
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  std::unique_ptr<Pc> pc;
  std::unique_ptr<System> s;
  std::vector<std::string> shots;
};

// Screen rows and columns of the list windows (frame at row 2, column 13).
inline constexpr int list_first_screen_row = 5;
inline constexpr int list_screen_column = 14;

}  // namespace orx::test
