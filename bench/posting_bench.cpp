// What a write unit costs when it reaches many records, counted and timed
// in one run:
//
//   back-dated   one cash record dated before the 1,600 records of its
//                register (every later running balance rewritten), beside
//                one dated after them all
//   import       10,000 purchase rows of a text file over 20 securities,
//                in date order (each row a lot and its cash record)
//
// Each line gives the median time and the syncs the unit made (the
// journal's and the data files', counted at the fault seam).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/cash_register.h"
#include "portfolio/import.h"
#include "portfolio/master_files.h"
#include "portfolio/transaction_records.h"
#include "portfolio/transactions.h"
#include "system/system.h"
#include "bench/bench_system.h"

namespace orx {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "posting_bench: %s\n", what);
  std::exit(1);
}

struct Bench : bench::BenchSystem {
  void start() {
    if (!open()) fail("cannot start on the data directory");
    if (s->portfolio.master.portfolios.empty()) return;  // a set being made
    if (load_transaction_header(*s) != MasterResult::ok) fail("cannot read the transaction header");
    if (select_portfolio(*s, 0) != MasterResult::ok) fail("cannot select the portfolio");
    select_security(*s, 0);
  }
  // The syncs and the seconds of one change.
  std::pair<int, double> measure(const std::function<bool()>& change) {
    pc->faults.arm(1 << 30, FaultKind::IoError, fault_ops::sync);
    const auto t0 = Clock::now();
    if (!change()) fail("a measured change failed");
    const double t = seconds_since(t0);
    const int n = pc->faults.operations_seen();
    pc->faults.disarm();
    return {n, t};
  }
  // The files a change opens.
  int opens(const std::function<bool()>& change) {
    pc->faults.arm(1 << 30, FaultKind::IoError, fault_ops::open);
    if (!change()) fail("a measured change failed");
    const int n = pc->faults.operations_seen();
    pc->faults.disarm();
    return n;
  }
};

CashRecord cash(const char* date, double amount) {
  CashRecord c = new_cash_record();
  set_account_code(c, "AA  ");
  set_code(c, 'I');
  set_date(c, date);
  set_description(c, "INTEREST");
  set_amount(c, amount);
  return c;
}

std::string date_of(int day) {  // business-blind: day 0 = 01/02/70, 28 a month
  char d[9];
  std::snprintf(d, sizeof d, "%02d/%02d/%02d", 1 + (day / 28) % 12, 2 + day % 28, 70 + day / 336);
  return d;
}

// The set's securities, over which the imported rows are spread.
constexpr int securities = 20;
std::string symbol_of(int i) { return std::string("SEC") + char('A' + i / 26) + char('A' + i % 26); }

void fresh_set(Bench& b, const std::string& data_dir) {
  bench::lay_out_bench_dir(b.dir, data_dir, "2\n20\n32000\n32000\n2\n");
  b.start();
  PortfolioRecord p = new_portfolio_record();
  set_code(p, "P1");
  set_name(p, "Bench");
  if (add_portfolio(*b.s, p) != MasterResult::ok ||
      add_account(*b.s, new_account_record("AA")) != MasterResult::ok)
    fail("cannot make the master files");
  for (int i = 0; i < securities; ++i) {
    SecurityRecord sec = new_security_record();
    set_symbol(sec, symbol_of(i));
    set_type_code(sec, "S ");
    set_name(sec, symbol_of(i) + " Corp");
    if (add_security(*b.s, sec) != MasterResult::ok) fail("cannot add a security");
  }
  b.start();
}

int run(const std::string& data_dir) {
  Bench b;
  b.dir = fs::temp_directory_path() / "orx-posting-bench";

  // A register of 1,600 records.
  fresh_set(b, data_dir);
  for (int i = 0; i < 1600; ++i)
    if (post_cash_record(*b.s, cash(date_of(10 + i).c_str(), 1)) < 0) fail("cannot fill the register");
  std::vector<double> back_t, end_t;
  int back_syncs = 0, end_syncs = 0;
  for (int run = 0; run < 7; ++run) {
    const auto [bs, bt] = b.measure([&] { return post_cash_record(*b.s, cash("01/02/70", 1)) >= 0; });
    const auto [es, et] = b.measure([&] { return post_cash_record(*b.s, cash("12/31/99", 1)) >= 0; });
    back_t.push_back(bt);
    end_t.push_back(et);
    back_syncs = bs;
    end_syncs = es;
  }
  const int back_opens = b.opens([&] { return post_cash_record(*b.s, cash("01/02/70", 1)) >= 0; });
  const int end_opens = b.opens([&] { return post_cash_record(*b.s, cash("12/31/99", 1)) >= 0; });
  std::sort(back_t.begin(), back_t.end());
  std::sort(end_t.begin(), end_t.end());
  const double back = back_t[back_t.size() / 2];
  const double end = end_t[end_t.size() / 2];
  std::printf("back-dated cash record before 1,600: %8.2f ms, %d syncs, %d opens\n", back * 1e3,
              back_syncs, back_opens);
  std::printf("cash record at the register's end:   %8.2f ms, %d syncs, %d opens (back-dated / end: %.1fx)\n",
              end * 1e3, end_syncs, end_opens, back / end);

  // An import of 10,000 rows in date order (ORX_BENCH_ROWS others).
  const char* rows_env = std::getenv("ORX_BENCH_ROWS");
  const int rows_count = rows_env != nullptr ? std::atoi(rows_env) : 10000;
  fresh_set(b, data_dir);
  const fs::path rows = b.dir / "ROWS.TXT";
  {
    FILE* f = std::fopen(rows.c_str(), "w");
    for (int i = 0; i < rows_count; ++i)
      std::fprintf(f, "%s Corp S B %s 10 %d 1 %d\n", symbol_of(i % securities).c_str(),
                   date_of(i / 3).c_str(), 10 + i % 7, 10 * (10 + i % 7) + 1);
    std::fclose(f);
  }
  ImportResult r;
  const auto [syncs, seconds] = b.measure([&] {
    r = import_named_file(*b.s, "ROWS.TXT", "AA");
    return r.status == 0;
  });
  if (!r.error.empty()) std::printf("import: %s\n", r.error.c_str());
  std::printf("import of %d rows: %d posted, %d skipped in %.2f s, %d syncs (%.1f a row)\n",
              rows_count, r.posted, r.skipped, seconds, syncs, syncs / double(rows_count));
  std::error_code ec;
  fs::remove_all(b.dir, ec);
  return r.posted + r.skipped == rows_count ? 0 : 1;
}

}  // namespace
}  // namespace orx

int main() {
  const char* root = std::getenv("ORX_SOURCE_DIR");
  return orx::run(std::string(root != nullptr ? root : ORX_SOURCE_DIR) + "/data");
}
