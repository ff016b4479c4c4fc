// libFuzzer target: the record chains of the master files, loaded as at
// start-up from files built out of any bytes.
//
// Input, read in order (missing bytes read as 0):
//   1  which files exist: bit 0 symbol.inf, 1 symbol.dat, 2 cash.inf,
//      3 cash.idx, 4 port.inf; bit 5 a data file ends in half a record,
//      bit 6 a header file is one byte short
//   5  the capacities of memory.inf (portfolios, securities, lots, cash,
//      accounts), 0..127 each
//  10  symbol.inf            12  cash.inf
//   1  securities (0..63), each 13: symbol 7, prev, next, record number
//   1  accounts (0..63), each 10: code 4, prev, next, record number
//   1  portfolios (0..63), each 7: code 4, type 1, record number
// Every other byte of a record is as a new record has it.
//
// Checked: the loads end (a walk stops at damage instead of looping), a
// list is complete exactly when its load was ok, no table holds more than
// its capacity, and every loaded record's own number names a distinct
// record inside its file (and, for the lists, below the header's count).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/master_files.h"

namespace {

using namespace orx;

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "master_chains_fuzz: %s\n", what);
  std::abort();
}

// The fuzz input as a stream of bytes; past its end every byte is 0.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  std::string bytes(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += static_cast<char>(byte());
    return out;
  }
  std::int16_t i16() {
    const int lo = byte();
    return static_cast<std::int16_t>(lo | (byte() << 8));
  }
};

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// One directory for the whole run (removed at exit); each input rewrites
// its files.
const std::string& work_dir() {
  static const std::string* const dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orx-chains-XXXXXX").string();
    require(::mkdtemp(tmpl.data()) != nullptr, "no temporary directory");
    std::ofstream(tmpl + "/DEVICES.DAT") << "C = " << tmpl << "\n";
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(work_dir(), ec);
    });
    return new std::string(tmpl);
  }();
  return *dir;
}

void put_file(const std::string& name, bool present, std::string contents) {
  const std::string path = work_dir() + "/" + name;
  if (!present) {
    std::filesystem::remove(path);
    return;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// The record numbers of a loaded table: each inside [0, bound), none twice.
template <class Rec>
void check_numbers(const std::vector<Rec>& table, int bound, const char* what) {
  std::vector<bool> seen(static_cast<std::size_t>(std::max(bound, 0)), false);
  for (const Rec& r : table) {
    const int n = record_number(r);
    require(n >= 0 && n < bound, what);
    require(!seen[static_cast<std::size_t>(n)], what);
    seen[static_cast<std::size_t>(n)] = true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  const std::uint8_t flags = in.byte();
  const bool half_record = (flags & 0x20) != 0;
  const bool short_header = (flags & 0x40) != 0;

  std::string memory;
  for (int i = 0; i < 5; ++i) memory += std::to_string(in.byte() & 0x7F) + "\n";
  std::string symbol_inf = in.bytes(security_header_layout::length);
  std::string cash_inf = in.bytes(cash_header_layout::length);
  if (short_header) {
    symbol_inf.pop_back();
    cash_inf.pop_back();
  }

  std::string symbol_dat;
  const int securities = in.byte() & 63;
  for (int i = 0; i < securities; ++i) {
    SecurityRecord r = new_security_record();
    set_symbol(r, in.bytes(7));
    set_prev(r, in.i16());
    set_next(r, in.i16());
    set_record_number(r, in.i16());
    symbol_dat += text(r.bytes);
  }
  std::string cash_idx;
  const int accounts = in.byte() & 63;
  for (int i = 0; i < accounts; ++i) {
    AccountRecord r = new_account_record(in.bytes(4));
    set_prev(r, in.i16());
    set_next(r, in.i16());
    set_record_number(r, in.i16());
    cash_idx += text(r.bytes);
  }
  std::string port_inf;
  const int portfolios = in.byte() & 63;
  for (int i = 0; i < portfolios; ++i) {
    PortfolioRecord r = new_portfolio_record();
    set_code(r, in.bytes(4));
    set_portfolio_type(r, static_cast<char>(in.byte()));
    set_record_number(r, in.i16());
    port_inf += text(r.bytes);
  }
  if (half_record) {
    symbol_dat += std::string(security_layout::length / 2, 'x');
    cash_idx += std::string(account_layout::length / 2, 'x');
    port_inf += std::string(portfolio_layout::length / 2, 'x');
  }

  put_file("memory.inf", true, memory);
  put_file("symbol.inf", (flags & 1) != 0, symbol_inf);
  put_file("symbol.dat", (flags & 2) != 0, symbol_dat);
  put_file("cash.inf", (flags & 4) != 0, cash_inf);
  put_file("cash.idx", (flags & 8) != 0, cash_idx);
  put_file("port.inf", (flags & 16) != 0, port_inf);
  const int in_symbol_dat = (flags & 2) != 0 ? securities : 0;
  const int in_cash_idx = (flags & 8) != 0 ? accounts : 0;
  const int in_port_inf = (flags & 16) != 0 ? portfolios : 0;

  VirtualClock clock;
  HeadlessFrontEnd front(&clock);
  auto pc = std::make_unique<Pc>(front, clock, work_dir());
  auto s = std::make_unique<System>(*pc);
  s->files.dialog = nullptr;  // no scripted answers: every file dialog is cancelled
  require(compute_capacities(*s) == 0, "memory.inf was not read");
  const Capacities& cap = s->portfolio.master.capacity;

  load_portfolios(*s);
  const MasterResult sec = load_securities(*s);
  const MasterResult acc = load_accounts(*s);
  verify_security_list(*s);

  const MasterLists& m = s->portfolio.master;
  require(m.securities_complete == (sec == MasterResult::ok), "securities complete after damage");
  require(m.accounts_complete == (acc == MasterResult::ok), "accounts complete after damage");

  // The start-up load: the same lists again, a damage report answered.
  front.press(13);
  load_master_lists(*s);

  require(static_cast<int>(m.portfolios.size()) <= cap.portfolios, "portfolios over capacity");
  require(static_cast<int>(m.securities.size()) <= cap.securities, "securities over capacity");
  require(static_cast<int>(m.accounts.size()) <= cap.accounts, "accounts over capacity");
  check_numbers(m.portfolios, in_port_inf, "a portfolio's number is outside port.inf");
  check_numbers(m.securities, std::min<int>(in_symbol_dat, record_count(m.security_header)),
                "a security's number is outside symbol.dat");
  check_numbers(m.accounts, std::min<int>(in_cash_idx, account_count(m.cash_header)),
                "an account's number is outside cash.idx");
  return 0;
}
