// The transaction-entry screen on the largest holding buy.tr's record
// numbers allow (32,000 open lots of one security): the time from opening
// the screen to its first wait for a key (the lots loaded, the totals
// rebuilt, the first page drawn), and the time PgDn takes to the next
// wait.  A frame is 1/60 s (16.7 ms).  Beside them, the time the holding's
// transaction history takes to open.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "system/system.h"
#include "core/files.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/entry_screen.h"
#include "portfolio/master_files.h"
#include "portfolio/transactions.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace orx {
namespace {

namespace fs = std::filesystem;
constexpr int lot_count = 32000;

class LargeHolding {
 public:
  LargeHolding() {
    dir_ = (fs::temp_directory_path() / "orx-entry-bench").string();
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::create_directories(dir_);
    for (const char* name : {"type.inf", "screen.inf"})
      fs::copy_file(fs::path(ORX_SOURCE_DIR) / "data" / name, fs::path(dir_) / name);
    std::ofstream(dir_ + "/DEVICES.DAT") << "C = " << dir_ << "\n";
    std::ofstream(dir_ + "/memory.inf") << "5\n50\n32767\n500\n5\n";
    System* s = start();
    PortfolioRecord p = new_portfolio_record();
    set_code(p, "BIG");
    SecurityRecord sec = new_security_record();
    set_symbol(sec, "LOTS");
    set_type_code(sec, "S ");
    set_name(sec, "Many lots Inc");
    if (add_portfolio(*s, p) != MasterResult::ok || add_security(*s, sec) != MasterResult::ok ||
        add_account(*s, new_account_record("AA")) != MasterResult::ok)
      std::abort();

    // The lots laid down directly as one chain in date order, the holding
    // pointing at its ends and carrying their totals.
    std::ofstream buy(dir_ + "/buy.tr", std::ios::binary);
    double quantity_sum = 0, cost_sum = 0;
    for (int n = 0; n < lot_count; ++n) {
      TransactionRecord t = new_pending_transaction("LOTS   ", "S ", "01/04/88", 10.0 + n % 50, n);
      set_quantity_b(t, 10);
      recompute_amounts(t, AmountMode::amount_from_b);
      copy_fields(t.bytes, t.bytes, lot_from_entry_map);
      set_record_number(t, static_cast<std::int16_t>(n));
      set_prev_lot(t, static_cast<std::int16_t>(n - 1));
      set_next_lot(t, static_cast<std::int16_t>(n + 1 < lot_count ? n + 1 : -1));
      quantity_sum += quantity_a(t);
      cost_sum += amount_a(t);
      buy.write(reinterpret_cast<const char*>(t.bytes.data()), static_cast<std::streamsize>(t.bytes.size()));
    }
    buy.close();
    TransactionHeader h;
    set_record_count(h, lot_count);
    std::ofstream(dir_ + "/buy.inf", std::ios::binary)
        .write(reinterpret_cast<const char*>(h.bytes.data()), static_cast<std::streamsize>(h.bytes.size()));
    s = start();
    if (select_portfolio(*s, 0) != MasterResult::ok || select_security(*s, 0) < 0) std::abort();
    HoldingRecord holding = *current_holding_record(*s);
    set_first_lot(holding, 0);
    set_last_lot(holding, lot_count - 1);
    set_last_lot_date(holding, "01/04/88");
    set_quantity(holding, quantity_sum);
    set_cost(holding, cost_sum);
    if (write_holding(*s, 0, holding) < 0) std::abort();
  }
  ~LargeHolding() {
    s_.reset();
    pc_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // A fresh system on the directory, the screen up, the holding current.
  System* start() {
    s_.reset();
    pc_ = std::make_unique<Pc>(front_, clock_, dir_);
    s_ = std::make_unique<System>(*pc_);
    s_->files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
    init_display(*s_);
    open_base_window(*s_);
    if (load_screen_strings(*s_) != 0 || compute_capacities(*s_) != 0 || load_master_lists(*s_) != 0)
      std::abort();
    s_->app.today = "12/29/89";
    return s_.get();
  }
  System* current() {
    System* s = start();
    if (select_portfolio(*s, 0) != MasterResult::ok || select_security(*s, 0) < 0) std::abort();
    return s;
  }
  HeadlessFrontEnd& front() { return front_; }

 private:
  std::string dir_;
  VirtualClock clock_;
  HeadlessFrontEnd front_{&clock_};
  std::unique_ptr<Pc> pc_;
  std::unique_ptr<System> s_;
};

LargeHolding& holding() {
  static LargeHolding h;
  return h;
}

using Clock = std::chrono::steady_clock;

// Opening the screen to its first wait, and PgDn to the next one: each
// iteration's time is set by hand from the moments the screen waits.
void BM_EntryScreen(benchmark::State& state, bool key) {
  LargeHolding& h = holding();
  for (auto _ : state) {
    System* s = h.current();
    Clock::time_point opened{}, after_key{};
    const Clock::time_point start = Clock::now();
    h.front()
        .check([&](const VideoMemory&) { opened = Clock::now(); })
        .press(key::pgdn)
        .check([&](const VideoMemory&) { after_key = Clock::now(); })
        .press(key::esc);
    transaction_entry(*s);
    const auto span = key ? after_key - opened : opened - start;
    state.SetIterationTime(std::chrono::duration<double>(span).count());
  }
  state.counters["lots"] = lot_count;
}
void BM_OpenTheEntryScreen(benchmark::State& state) { BM_EntryScreen(state, false); }
void BM_AKeyOnTheEntryScreen(benchmark::State& state) { BM_EntryScreen(state, true); }
BENCHMARK(BM_OpenTheEntryScreen)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AKeyOnTheEntryScreen)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The transaction history of the same holding, from the call to its first
// wait for a key: mod.tr rebuilt from the chains (a lot, a blank record
// between two lots), read back and its first page drawn.
void BM_OpenTheTransactionHistory(benchmark::State& state) {
  LargeHolding& h = holding();
  for (auto _ : state) {
    System* s = h.current();
    Clock::time_point opened{};
    h.front().check([&](const VideoMemory&) { opened = Clock::now(); }).press(key::esc);
    const Clock::time_point start = Clock::now();
    transaction_history(*s);
    if (opened == Clock::time_point{}) {
      state.SkipWithError("the history did not open");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(opened - start).count());
  }
  state.counters["lots"] = lot_count;
}
BENCHMARK(BM_OpenTheTransactionHistory)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orx

BENCHMARK_MAIN();
