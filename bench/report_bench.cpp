// The transaction report of the report writer over the largest files the
// record numbers allow: the set of tools/bench_set.h (20 portfolios x 500
// securities, 20,000 lots and 6,667 sales, each posted with its cash
// record: about 26,700 records in cash.tr, whose 16-bit record numbers end
// at 32,767), with a market-value column that reads each row's current
// price, to a text file; grouped by portfolio and then by symbol (10,000
// leaf groups), and grouped by brokerage account alone, in the same run.
//
// Prints the time of each report (the median of its runs), its lines, the
// time per cash record, and the ratio of the two-level grouping to the
// account-only one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "system/system.h"
#include "core/files.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/master_files.h"
#include "reports/definition.h"
#include "reports/report_output.h"
#include "reports/report_writer.h"
#include "tools/bench_set.h"

namespace orx {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int run(const std::string& data_dir) {
  const fs::path dir = fs::temp_directory_path() / "orx-report-bench";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  for (const char* name : {"type.inf", "screen.inf", "KVCONFIG.DAT", "PROGRAM.DAT", "transact.hed"})
    fs::copy_file(fs::path(data_dir) / name, dir / name, ec);
  { FILE* f = std::fopen((dir / "memory.inf").c_str(), "w"); std::fputs(bench::bench_capacities().c_str(), f); std::fclose(f); }
  { FILE* f = std::fopen((dir / "DEVICES.DAT").c_str(), "w"); std::fprintf(f, "C = %s\n", dir.c_str()); std::fclose(f); }

  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  std::unique_ptr<Pc> pc;
  std::unique_ptr<System> s;
  const auto start_system = [&] {
    s.reset();
    pc = std::make_unique<Pc>(front, clock, dir.string());
    s = std::make_unique<System>(*pc);
    s->files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
    return recover_write_units(*s) >= 0 && compute_capacities(*s) >= 0 && load_master_lists(*s) >= 0;
  };
  if (!start_system()) return 1;
  const auto written = Clock::now();
  std::string why;
  if (bench::write_bench_files(*s, bench::make_bench_set(), why) < 0) {
    std::fprintf(stderr, "report_bench: cannot write the set: %s\n", why.c_str());
    return 1;
  }
  std::printf("data set written in %.1f s\n",
              std::chrono::duration<double>(Clock::now() - written).count());
  if (!start_system()) return 1;
  const auto records = fs::file_size(dir / "cash.tr") / cash_layout::length;

  ReportsState& r = s->reports;
  clear_layout(r);
  auto entries = load_catalogue(*s, "transact.hed");
  if (!entries) return 1;
  int at = 0;
  for (const char* name : {"Date", "Symbol", "Quantity", "Amount", "Market value"}) {
    for (const CatalogueEntry& e : *entries)
      if (e.name.rfind(name, 0) == 0 && e.name.find_first_not_of(' ', std::string(name).size()) == std::string::npos) {
        add_column(r, e, at);
        at += e.width + 1;
      }
  }
  r.options['D' - '0'] = 1;
  r.options[';' - '0'] = 1;
  r.start_date = "12/31/30";
  r.options['9' - '0'] = 1;
  r.file_names[3] = "bench.rpt   ";

  struct Timed {
    double s = 0;
    int lines = 0;
  };
  const auto time_report = [&](std::initializer_list<std::int16_t> kinds) -> std::optional<Timed> {
    for (int l = 0; l < group_level_count; ++l)
      r.options[static_cast<std::size_t>(first_group_level_index + l)] = -1;
    int l = 0;
    for (std::int16_t k : kinds) r.options[static_cast<std::size_t>(first_group_level_index + l++)] = k;
    std::vector<double> times;
    Timed out;
    for (int i = 0; i < 3; ++i) {
      front.pause_ticks(1).press(27);  // the viewer at the end
      const auto t0 = Clock::now();
      if (transaction_report(*s) != 0) {
        std::fprintf(stderr, "report_bench: the report stopped\n");
        return std::nullopt;
      }
      times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
      out.lines = r.output.lines_output;
    }
    std::sort(times.begin(), times.end());
    out.s = times[times.size() / 2];
    return out;
  };
  const auto two_levels = time_report({1, 2});  // portfolio, then symbol
  const auto by_account = time_report({4});     // brokerage account
  if (!two_levels || !by_account) return 1;
  for (const auto& [name, t] : {std::pair{"portfolio, symbol", *two_levels},
                                std::pair{"account", *by_account}})
    std::printf("transaction report by %-18s %8.3f s  %6d lines  %zu cash records  %.2f us per record\n",
                name, t.s, t.lines, static_cast<std::size_t>(records),
                t.s * 1e6 / static_cast<double>(records));
  std::printf("portfolio, symbol / account alone: %.2fx\n", two_levels->s / by_account->s);
  s.reset();
  pc.reset();
  fs::remove_all(dir, ec);
  return 0;
}

}  // namespace
}  // namespace orx

int main() { return orx::run(ORX_SOURCE_DIR "/data"); }
