// The transaction engine on the largest data set its files hold (the set
// of tools/bench_set.h: 20 portfolios x 500 securities, 20,000 lots,
// 6,667 partial sales, one price each), timed beside hledger and ledger
// computing the market value of the same holdings from the same
// transactions (`bal -V` on the set's journal).
//
// Times, each the median of its runs:
//   flush      the pending-update flush after one security's price changed
//              (every holding revalued, only the changed records written,
//              one write unit with its syncs)
//   flush-all  the flush after every price changed (every holding rewritten)
//   rebuild    the totals of the largest holding rebuilt from its lots
//   posting    one purchase posted with its cash record, synced
//   hledger    hledger -f bench.journal bal -V
//   ledger     ledger -f bench.journal bal -V
// and the ratios of the two peers to the flush.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/text.h"
#include "system/system.h"
#include "core/files.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/master_files.h"
#include "portfolio/posting.h"
#include "portfolio/transactions.h"
#include "portfolio/valuation.h"
#include "prices/current_prices.h"
#include "tools/bench_set.h"

namespace orx {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The median of `runs` timings of fn (each run's set-up is `prepare`, not timed).
double median_s(int runs, const std::function<void()>& prepare, const std::function<bool()>& fn) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    if (prepare) prepare();
    const auto start = Clock::now();
    if (!fn()) {
      std::fprintf(stderr, "engine_bench: a timed run failed\n");
      std::exit(1);
    }
    t.push_back(seconds_since(start));
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

struct Bench {
  std::string dir;
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  std::unique_ptr<Pc> pc;
  std::unique_ptr<System> s;
  bench::BenchSet set = bench::make_bench_set();

  void start() {
    s.reset();
    pc = std::make_unique<Pc>(front, clock, dir);
    s = std::make_unique<System>(*pc);
    s->files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
    if (recover_write_units(*s) < 0 || compute_capacities(*s) < 0 || load_master_lists(*s) < 0) {
      std::fprintf(stderr, "engine_bench: cannot start on %s: %s\n", dir.c_str(),
                   s->portfolio.master.damage.c_str());
      std::exit(1);
    }
  }
  const SecurityRecord& security(int i) {
    return s->portfolio.master.securities[static_cast<std::size_t>(
        find_security(*s, padded(set.symbols[static_cast<std::size_t>(i)], 7)))];
  }
  void select(int portfolio, int security_index) {
    if (select_portfolio(*s, find_portfolio(*s, padded(set.portfolio_codes[static_cast<std::size_t>(portfolio)], 4))) !=
        MasterResult::ok)
      std::abort();  // the benchmark's own set does not load
    select_security(*s, find_security(*s, padded(set.symbols[static_cast<std::size_t>(security_index)], 7)));
  }
};

int run(const std::string& data_dir) {
  Bench b;
  const fs::path dir = fs::temp_directory_path() / "orx-engine-bench";
  b.dir = dir.string();
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  for (const char* name : {"type.inf", "screen.inf", "KVCONFIG.DAT", "PROGRAM.DAT"})
    fs::copy_file(fs::path(data_dir) / name, dir / name, ec);
  { FILE* f = std::fopen((dir / "memory.inf").c_str(), "w"); std::fputs(bench::bench_capacities().c_str(), f); std::fclose(f); }
  { FILE* f = std::fopen((dir / "DEVICES.DAT").c_str(), "w"); std::fprintf(f, "C = %s\n", b.dir.c_str()); std::fclose(f); }

  auto start = Clock::now();
  b.start();
  std::string why;
  if (bench::write_bench_files(*b.s, b.set, why) < 0) {
    std::fprintf(stderr, "engine_bench: cannot write the set: %s\n", why.c_str());
    return 1;
  }
  const std::string journal = (dir / "bench.journal").string();
  { FILE* f = std::fopen(journal.c_str(), "w"); std::fputs(bench::ledger_journal(b.set).c_str(), f); std::fclose(f); }
  std::printf("data set written in %.1f s: %zu lots, %zu sales, %d portfolios x %d securities\n",
              seconds_since(start), b.set.lots.size(), b.set.sales.size(), bench::portfolios,
              bench::securities);
  b.start();

  // The flush after one price changed: a different security each run.
  int k = 0;
  const double flush = median_s(
      21,
      [&] {
        const int i = k++ % bench::securities;
        update_price_from_posting(*b.s, b.security(i), b.set.prices[static_cast<std::size_t>(i)] + k % 3,
                                  b.set.price_date);
        b.s->portfolio.pending_update = true;
      },
      [&] { return revalue_portfolios(*b.s) == 0; });
  const double flush_all = median_s(
      5,
      [&] {
        ++k;
        for (int i = 0; i < bench::securities; ++i)
          update_price_from_posting(*b.s, b.security(i), b.set.prices[static_cast<std::size_t>(i)] + k % 3,
                                    b.set.price_date);
        b.s->portfolio.pending_update = true;
      },
      [&] { return revalue_portfolios(*b.s) == 0; });

  // Every holding has the same number of lots; the first is as large as any.
  b.select(0, 0);
  const double rebuild = median_s(101, nullptr, [&] { return rebuild_holding_totals(*b.s) == 0; });

  int day = 0;
  const double posting = median_s(
      21, [&] { b.select(day % bench::portfolios, day % bench::securities); },
      [&] {
        ++day;
        const SecurityRecord* sec = current_security_record(*b.s);
        TransactionRecord t = new_pending_transaction(symbol(*sec), type_code(*sec), "12/29/89", 20.0,
                                                      record_count(b.s->portfolio.transaction_header));
        set_quantity_b(t, 1);
        recompute_amounts(t, AmountMode::amount_from_b);
        PostingChoices c;
        c.account_code = b.set.account_codes[static_cast<std::size_t>((day - 1) % bench::portfolios)];
        return post_transaction(*b.s, t, c).posted();
      });

  const auto peer = [&](const char* program) -> double {
    const std::string command = std::string(program) + " -f " + journal + " bal -V > /dev/null 2>&1";
    if (std::system((std::string("command -v ") + program + " > /dev/null").c_str()) != 0) return -1;
    return median_s(3, nullptr, [&] { return std::system(command.c_str()) == 0; });
  };
  const double hledger = peer("hledger");
  const double ledger = peer("ledger");

  std::printf("%-10s %12s\n", "", "median");
  std::printf("%-10s %9.3f ms\n", "flush", flush * 1e3);
  std::printf("%-10s %9.3f ms\n", "flush-all", flush_all * 1e3);
  std::printf("%-10s %9.3f ms\n", "rebuild", rebuild * 1e3);
  std::printf("%-10s %9.3f ms\n", "posting", posting * 1e3);
  const auto show_peer = [&](const char* name, double t) {
    if (t < 0) {
      std::printf("%-10s   (not installed: make bench installs it)\n", name);
      return;
    }
    std::printf("%-10s %9.3f ms   %7.0fx the flush, %7.0fx the flush of every price\n", name, t * 1e3,
                t / flush, t / flush_all);
  };
  show_peer("hledger", hledger);
  show_peer("ledger", ledger);
  b.s.reset();
  b.pc.reset();
  fs::remove_all(dir, ec);
  return 0;
}

}  // namespace
}  // namespace orx

int main() { return orx::run(ORX_SOURCE_DIR "/data"); }
