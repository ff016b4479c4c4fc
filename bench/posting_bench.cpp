// What a write unit costs when it reaches many records, counted and timed
// in one run:
//
//   back-dated   one cash record dated before the 1,600 records of its
//                register (every later running balance rewritten), beside
//                one dated after them all
//   import       10,000 purchase rows of a text file over 20 securities,
//                in date order (each row a lot and its cash record)
//
// Each line gives the time (the back-dated record and the one at the end
// measured in turns, medians of 15 each) and the syncs the unit made (the
// journal's and the data files', counted at the fault seam).  The import
// ends with a digest of the files it wrote, so that two versions of the
// engine can be shown to write the same bytes.  ORX_BENCH_PART=back-dated
// or =import runs one part alone (for a profiler); ORX_BENCH_ROWS sets the
// import's rows; ORX_BENCH_KEEP keeps the files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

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

std::string date_of(int day) {  // business-blind: day 0 = 01/01/70, 28 a month
  char d[9];
  std::snprintf(d, sizeof d, "%02d/%02d/%02d", 1 + (day / 28) % 12, 1 + day % 28, 70 + day / 336);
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

// A digest (FNV-1a, 64 bits) of every file of the directory but `skip`
// and DEVICES.DAT (which names the directory), by name and content: two
// imports that wrote the same bytes give the same.
unsigned long long files_digest(const fs::path& dir, const std::string& skip) {
  std::vector<fs::path> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().filename() != skip && e.path().filename() != "DEVICES.DAT")
      names.push_back(e.path());
  std::sort(names.begin(), names.end());
  unsigned long long h = 14695981039346656037ull;
  const auto mix = [&](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
  for (const fs::path& n : names) {
    for (const char c : n.filename().string()) mix(static_cast<unsigned char>(c));
    mix(0);
    FILE* f = std::fopen(n.c_str(), "rb");
    if (f == nullptr) fail("cannot read a file of the set");
    for (int c; (c = std::fgetc(f)) != EOF;) mix(static_cast<unsigned char>(c));
    std::fclose(f);
    mix(0);
  }
  return h;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One cash record dated before a register of 1,600 and one dated after it,
// in turns, `rounds` times each: the medians of both and of their ratios.
// Returns the median seconds of the one at the end.
double back_dated(Bench& b, const std::string& data_dir) {
  fresh_set(b, data_dir);
  for (int i = 0; i < 1600; ++i)
    if (post_cash_record(*b.s, cash(date_of(10 + i).c_str(), 1)) < 0) fail("cannot fill the register");
  constexpr int rounds = 15;
  std::vector<double> back_t, end_t, ratio;
  int back_syncs = 0, end_syncs = 0;
  for (int run = 0; run < rounds; ++run) {
    const auto [bs, bt] = b.measure([&] { return post_cash_record(*b.s, cash("01/01/70", 1)) >= 0; });
    const auto [es, et] = b.measure([&] { return post_cash_record(*b.s, cash("12/31/99", 1)) >= 0; });
    back_t.push_back(bt);
    end_t.push_back(et);
    ratio.push_back(bt / et);
    back_syncs = std::max(back_syncs, bs);
    end_syncs = std::max(end_syncs, es);
  }
  const int back_opens = b.opens([&] { return post_cash_record(*b.s, cash("01/01/70", 1)) >= 0; });
  const int end_opens = b.opens([&] { return post_cash_record(*b.s, cash("12/31/99", 1)) >= 0; });
  const double back = median(back_t);
  const double end = median(end_t);
  std::printf("back-dated cash record before 1,600: %8.2f ms, %d syncs, %d opens (median of %d)\n",
              back * 1e3, back_syncs, back_opens, rounds);
  std::printf("cash record at the register's end:   %8.2f ms, %d syncs, %d opens\n", end * 1e3,
              end_syncs, end_opens);
  std::printf("back-dated / end: %.1fx (ratio of the medians), %.1fx (median of the %d pairs' ratios)\n",
              back / end, median(ratio), rounds);
  return end;
}

// An import of ORX_BENCH_ROWS rows (10,000) in date order; true when every
// row was taken.  one_record: the seconds of a cash record posted alone
// (0: not measured), against which a row's cost is shown.
bool import_rows(Bench& b, const std::string& data_dir, double one_record) {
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
  std::printf("import of %d rows: %d posted, %d skipped in %.2f s, %d syncs (%.2f a row)\n",
              rows_count, r.posted, r.skipped, seconds, syncs, syncs / double(rows_count));
  if (r.skipped > 0)
    std::printf("first skipped: row %d, %s\n", r.first_skipped_row, r.first_skip_reason.c_str());
  if (one_record > 0)
    std::printf("a row of the import costs %.2fx a cash record posted alone at the register's end\n",
                seconds / rows_count / one_record);
  // The files the import wrote, to compare one version's with another's.
  b.s.reset();
  std::printf("digest of the files it wrote: %016llx\n", files_digest(b.dir, "ROWS.TXT"));
  return r.posted + r.skipped == rows_count;
}

int run(const std::string& data_dir) {
  Bench b;
  b.dir = fs::temp_directory_path() / ("orx-posting-bench-" + std::to_string(::getpid()));
  // ORX_BENCH_PART: "back-dated" or "import" runs that part alone.
  const char* part_env = std::getenv("ORX_BENCH_PART");
  const std::string part = part_env != nullptr ? part_env : "";
  double one_record = 0;
  if (part.empty() || part == "back-dated") one_record = back_dated(b, data_dir);
  bool ok = true;
  if (part.empty() || part == "import") ok = import_rows(b, data_dir, one_record);
  std::error_code ec;
  if (std::getenv("ORX_BENCH_KEEP") == nullptr) fs::remove_all(b.dir, ec);
  else std::printf("the files are kept in %s\n", b.dir.c_str());
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace orx

int main() {
  const char* root = std::getenv("ORX_SOURCE_DIR");
  return orx::run(std::string(root != nullptr ? root : ORX_SOURCE_DIR) + "/data");
}
