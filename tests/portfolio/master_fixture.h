// A portfolio layer on a fresh Pc over a temporary data directory (drive C:
// is the directory; the data-disk directories are empty, so every file is
// found there), with memory.inf and a type.inf template.  The file layer's
// dialog answers Cancel, so a failed operation ends at once.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/master_files.h"

namespace orx::test {

class MasterTest : public ::testing::Test {
 public:
  MasterTest() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orx-master-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    write("DEVICES.DAT", "C = " + dir + "\n");
    write_capacities(20, 500, 2000, 500, 20);
    write("type.inf", type_template());
    restart();
  }
  ~MasterTest() override {
    s.reset();
    pc.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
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

  void write_capacities(int p, int sec, int lots, int cash, int accounts) {
    write("memory.inf", std::to_string(p) + "\n" + std::to_string(sec) + "\n" +
                            std::to_string(lots) + "\n" + std::to_string(cash) + "\n" +
                            std::to_string(accounts) + "\n");
  }

  // A fresh Pc and state on the same directory, the lists loaded as at
  // start-up (an unfinished unit rolled back first).
  void restart() {
    s.reset();
    pc.reset();
    pc = std::make_unique<Pc>(front, clock, dir);
    s = std::make_unique<System>(*pc);
    s->files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
    recover_write_units(*s);
    ASSERT_EQ(compute_capacities(*s), 0);
    load_portfolios(*s);
    load_securities(*s);
    load_accounts(*s);
  }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir + "/" + name); }
  // Record n of a file, as a string of its bytes.
  std::string record(const std::string& name, int n, int length) const {
    const std::string all = read(name);
    if (static_cast<std::size_t>((n + 1) * length) > all.size()) return "";
    return all.substr(static_cast<std::size_t>(n * length), static_cast<std::size_t>(length));
  }

  MasterResult add_sec(const std::string& symbol, const std::string& type = "S ",
                       const std::string& name = "") {
    SecurityRecord r = new_security_record();
    set_symbol(r, symbol);
    set_type_code(r, type);
    set_name(r, name.empty() ? symbol + " Corp" : name);
    return add_security(*s, r);
  }
  MasterResult add_port(const std::string& code, const std::string& name = "") {
    PortfolioRecord r = new_portfolio_record();
    set_code(r, code);
    set_name(r, name.empty() ? "Portfolio " + code : name);
    return add_portfolio(*s, r);
  }
  MasterResult add_acct(const std::string& code) {
    return add_account(*s, new_account_record(code));
  }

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

  std::string dir;
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  std::unique_ptr<Pc> pc;
  std::unique_ptr<System> s;
};

// A padded text of n bytes.
inline std::string pad(std::string text, std::size_t n) {
  text.resize(n, ' ');
  return text;
}
// The two bytes of an i16, little-endian.
inline std::string i16(int v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
// The eight bytes of a double.
inline std::string f64(double v) {
  Bytes b(8);
  put_f64(b, 0, v);
  return std::string(b.begin(), b.end());
}

}  // namespace orx::test
