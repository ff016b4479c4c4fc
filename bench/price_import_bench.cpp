// The price import of a CSV file of 20,000 daily rows: 40 tracked
// securities of 500 days each, every row inside its history's kept range
// (a history slot and, for each security's latest day, its current
// price), as one write unit.  Prints the median time of 5 runs, the syncs
// of the unit and the time against the budget of one second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/files.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/master_files.h"
#include "portfolio/records.h"
#include "prices/history.h"
#include "prices/price_import.h"
#include "system/system.h"
#include "bench/bench_system.h"

namespace orx {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int securities = 40;
// Goes into both the history header and the row generator, so a change keeps the rows within the
// slots the set is given.
constexpr int days = 500;
constexpr const char* start_date = "01/02/90";

// std::exit skips the destructors of run()'s locals and its final remove_all, so the bench
// directory stays on disk after a failure.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "price_import_bench: %s\n", what);
  std::exit(1);
}

// Two base-26 letters after PX: 0 gives PXAA, 27 gives PXBB and 39, the last one used, gives PXBN.
// The letters stay within A to Z up to i = 675.
std::string symbol_of(int i) { return std::string("PX") + char('A' + i / 26) + char('A' + i % 26); }

struct Bench : bench::BenchSystem {
  void start() {
    if (!open()) fail("cannot start on the data directory");
  }
};

void fresh_set(Bench& b, const std::string& data_dir) {
  bench::lay_out_bench_dir(b.dir, data_dir, "2\n100\n100\n100\n2\n");
  b.start();
  if (write_history_header(*b.s, HistoryHeader{0, days}) < 0) fail("cannot write the history header");
  for (int i = 0; i < securities; ++i) {
    SecurityRecord sec = new_security_record();
    set_symbol(sec, symbol_of(i));
    set_type_code(sec, "S ");
    set_name(sec, symbol_of(i) + " Corp");
    if (add_security(*b.s, sec) != MasterResult::ok) fail("cannot add a security");
    HistoryEntry e;
    e.rec = new_history_entry();
    set_field_text(e.rec, history_layout::symbol, symbol_of(i));
    set_field_text(e.rec, history_layout::type, "S ");
    set_history_start_date(e.rec, start_date);
    if (add_history_entry(*b.s, e) < 0) fail("cannot add a history entry");
  }
  // Opened again once the records are written, so the timed import starts on a newly opened system
  // and not on the one that built the set.
  b.start();
}

std::vector<std::string> rows() {
  std::vector<std::string> lines{"Symbol,Date,Open,High,Low,Close,Volume"};
  for (int d = 0; d < days; ++d) {
    const std::string md = history_slot_date(start_date, d);  // mm/dd/yy
    // 01/02/90 becomes 1990-01-02. The century is fixed, so the generated days must stay before
    // 2000.
    const std::string iso = "19" + md.substr(6, 2) + "-" + md.substr(0, 2) + "-" + md.substr(3, 2);
    // Days are the outer loop, so one security's rows lie 40 lines apart and its latest day is
    // among the last 40 lines.
    for (int i = 0; i < securities; ++i) {
      // Steps of an eighth print exactly with three decimals: security 3 on day 20 closes at 20 +
      // 3 + 3 * 0.125 = 23.375.
      const double close = 20 + i + (d % 17) * 0.125;
      char line[128];
      std::snprintf(line, sizeof line, "%s,%s,%.3f,%.3f,%.3f,%.3f,%d", symbol_of(i).c_str(), iso.c_str(),
                    close, close + 0.5, close - 0.5, close, 1000 + d);
      lines.push_back(line);
    }
  }
  return lines;
}

int run(const std::string& data_dir) {
  Bench b;
  b.dir = fs::temp_directory_path() / "orx-price-import-bench";
  const std::vector<std::string> lines = rows();
  std::vector<double> times;
  int syncs = 0;
  PriceImportReport r;
  for (int run = 0; run < 5; ++run) {
    fresh_set(b, data_dir);
    // Used as a counter: the fault is set 2^30 syncs away, far more than an import makes, and the
    // count is read before disarming.
    b.pc->faults.arm(1 << 30, FaultKind::IoError, fault_ops::sync);
    const auto t0 = Clock::now();
    if (import_price_lines(*b.s, "PRICES.CSV", lines, r) < 0) fail(r.problem.c_str());
    times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    syncs = b.pc->faults.operations_seen();
    b.pc->faults.disarm();
  }
  std::sort(times.begin(), times.end());
  const double t = times[times.size() / 2];
  std::printf("price import of %d rows (%d history days, %d current prices): %.3f s, %d syncs "
              "(%.2f of the 1 s budget)\n",
              r.rows, r.history_days, r.securities, t, syncs, t / 1.0);
  std::error_code ec;
  fs::remove_all(b.dir, ec);
  // The exit status makes this a check as well: 0 needs all 20,000 history days reported by the
  // last run and a median under one second.
  return r.history_days == securities * days && t < 1.0 ? 0 : 1;
}

}  // namespace
}  // namespace orx

int main() {
  const char* root = std::getenv("ORX_SOURCE_DIR");
  return orx::run(std::string(root != nullptr ? root : ORX_SOURCE_DIR) + "/data");
}
