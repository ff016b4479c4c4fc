// The security list at its largest: 32766 securities in symbol.dat (one
// record number left below the i16 limit), with one portfolio holding a
// record for each.  Loading walks the whole list once; an insert in the
// middle or at the tail touches only the new record, its neighbours, the
// header, the price record and one holding per portfolio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/master_files.h"

namespace orx {
namespace {

constexpr int list_size = 32766;

std::string symbol_of(int i) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "S%05d", i * 2);  // room between neighbours
  return buf;
}

// The data directory, written once for every benchmark: the list is laid
// down directly (a sorted run of records) rather than by 32766 inserts.
class BigList {
 public:
  BigList() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orx-bench-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    std::ofstream(dir_ + "/DEVICES.DAT") << "C = " << dir_ << "\n";
    std::ofstream(dir_ + "/memory.inf") << "20\n32767\n2000\n500\n20\n";
    std::ofstream type_inf(dir_ + "/type.inf");
    for (int i = 0; i < 36; ++i) type_inf << std::string(i == 0 ? "S " : "T ") << std::string(78, ' ') << "\n";
    type_inf.close();
    std::ofstream dat(dir_ + "/symbol.dat", std::ios::binary);
    std::ofstream price(dir_ + "/price.cur", std::ios::binary);
    for (int i = 0; i < list_size; ++i) {
      SecurityRecord r = new_security_record();
      set_symbol(r, symbol_of(i));
      set_name(r, "Security " + std::to_string(i));
      set_record_number(r, static_cast<std::int16_t>(i));
      set_price_record(r, static_cast<std::int16_t>(i));
      set_prev(r, static_cast<std::int16_t>(i - 1));
      set_next(r, static_cast<std::int16_t>(i + 1 < list_size ? i + 1 : -1));
      dat.write(reinterpret_cast<const char*>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size()));
      const Bytes p = new_price_record(r);
      price.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
    }
    SecurityHeader h;
    set_record_count(h, list_size);
    set_head(h, 0);
    set_tail(h, list_size - 1);
    std::ofstream(dir_ + "/symbol.inf", std::ios::binary)
        .write(reinterpret_cast<const char*>(h.bytes.data()), static_cast<std::streamsize>(h.bytes.size()));
    dat.close();
    price.close();
    auto s = state();
    PortfolioRecord p = new_portfolio_record();
    set_code(p, "BIG");
    if (add_portfolio(*s, p) != MasterResult::ok) std::abort();
  }
  ~BigList() {
    s_.reset();
    pc_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A fresh state with the lists loaded.
  System* state() {
    s_.reset();
    pc_ = std::make_unique<Pc>(front_, clock_, dir_);
    s_ = std::make_unique<System>(*pc_);
    s_->files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
    if (compute_capacities(*s_) < 0 || load_portfolios(*s_) != MasterResult::ok ||
        load_securities(*s_) != MasterResult::ok)
      std::abort();  // the benchmark's own set does not load
    return s_.get();
  }

 private:
  std::string dir_;
  VirtualClock clock_;
  HeadlessFrontEnd front_{&clock_};
  std::unique_ptr<Pc> pc_;
  std::unique_ptr<System> s_;
};

BigList& big_list() {
  static BigList list;
  return list;
}

void BM_LoadSecurityList(benchmark::State& state) {
  System* s = big_list().state();
  for (auto _ : state) {
    if (load_securities(*s) != MasterResult::ok) {
      state.SkipWithError(("load failed: " + s->portfolio.master.damage).c_str());
      break;
    }
    benchmark::DoNotOptimize(s->portfolio.master.securities.data());
  }
  state.counters["records"] = static_cast<double>(s->portfolio.master.securities.size());
}
BENCHMARK(BM_LoadSecurityList)->Unit(benchmark::kMillisecond);

// One insert into the full list; the delete that makes room again is not timed.
void insert(benchmark::State& state, const char* symbol) {
  System* s = big_list().state();
  for (auto _ : state) {
    SecurityRecord r = new_security_record();
    set_symbol(r, symbol);
    if (add_security(*s, r) != MasterResult::ok) {
      state.SkipWithError(("insert failed: " + s->portfolio.master.damage).c_str());
      break;
    }
    state.PauseTiming();
    select_security(*s, -1);
    if (delete_security(*s, find_security(*s, symbol)) != MasterResult::ok)
      state.SkipWithError("delete failed");
    state.ResumeTiming();
  }
}
void BM_InsertInTheMiddle(benchmark::State& state) { insert(state, "S32767"); }
void BM_InsertAtTheTail(benchmark::State& state) { insert(state, "ZZZ"); }
BENCHMARK(BM_InsertInTheMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertAtTheTail)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orx

BENCHMARK_MAIN();
