// The holdings-by-portfolio report (the first item of the reports menu)
// over the benchmark's data set of tools/bench_set.h (20 portfolios x 500
// securities: 10,000 holdings read from the portfolios' .sym files, 20,000
// lots and 6,667 sales behind them), beside hledger and ledger computing
// the market value of the same holdings from the same transactions
// (`bal -V` on the set's journal), in one run.
//
// Each run of the report is the whole of it as the user starts it: the
// definition loaded, the option list ended by F10, every holding read
// and its row written to the report file, the totals, and the viewer
// opened on the file (closed by the script).  Beside it, a minimal loop
// reads the same holdings through the same record files and writes the
// same rows (the same fields, formats and positions as the shipped
// definition) to a file, with no definition, option list or viewer.
// Prints the median time of each, the ratio of the report to the minimal
// loop and the ratios of the peers to the report; and the holdings by
// security over the same holdings (each security's holding read from
// every portfolio's file in turn), against the report by portfolio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "system/system.h"
#include "core/files.h"
#include "bench/bench_system.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/master_files.h"
#include "core/numbers.h"
#include "portfolio/master_io.h"
#include "reports/reports.h"
#include "reports/standard_reports.h"
#include "tools/bench_set.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace orx {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median_s(int runs, const std::function<bool()>& fn) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    if (!fn()) {
      std::fprintf(stderr, "std_report_bench: a timed run failed\n");
      std::exit(1);
    }
    t.push_back(seconds_since(start));
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

int run(const std::string& data_dir) {
  const fs::path dir = fs::temp_directory_path() / "orx-std-report-bench";
  bench::lay_out_bench_dir(dir, data_dir, bench::bench_capacities().c_str());
  std::error_code ec;
  for (const char* name : {"HOLDPORT.DEF", "HOLDSEC.DEF", "RPT.INF"})
    fs::copy_file(fs::path(data_dir) / name, dir / name, ec);

  bench::BenchSystem b;
  b.dir = dir;
  HeadlessFrontEnd& front = b.front;
  System* s = nullptr;
  // The reports draw: the screen and its strings come up too.
  const auto start_system = [&] {
    if (!b.open()) return false;
    s = b.s.get();
    init_display(*s);
    open_base_window(*s);
    return load_screen_strings(*s) == 0;
  };
  if (!start_system()) return 1;
  const auto written = Clock::now();
  const bench::BenchSet set = bench::make_bench_set();
  std::string why;
  if (bench::write_bench_files(*s, set, why) < 0) {
    std::fprintf(stderr, "std_report_bench: cannot write the set: %s\n", why.c_str());
    return 1;
  }
  const std::string journal = (dir / "bench.journal").string();
  { FILE* f = std::fopen(journal.c_str(), "w"); std::fputs(bench::ledger_journal(set).c_str(), f); std::fclose(f); }
  std::printf("data set written in %.1f s: %d portfolios x %d securities, %zu lots, %zu sales\n",
              seconds_since(written), bench::portfolios, bench::securities, set.lots.size(),
              set.sales.size());
  if (!start_system()) return 1;

  int lines = 0;
  const double report = median_s(11, [&] {
    front.press(key::f10).pause_ticks(1).press(key::esc);  // the option list, the viewer
    if (holdings_by_portfolio_report(*s, 0) != 0) return false;
    lines = s->reports.output.lines_output;
    return front.script_done();
  });

  // The same holdings by security: every portfolio's holding of each
  // security in turn, under the security's name and price.
  int by_security_lines = 0;
  const double by_security = median_s(11, [&] {
    front.press(key::f10).pause_ticks(1).press(key::esc);
    if (holdings_by_security_report(*s) != 0) return false;
    by_security_lines = s->reports.output.lines_output;
    return front.script_done();
  });

  // The columns of HOLDPORT.DEF: row offset, width, display format and
  // position in the line.
  struct Field {
    std::size_t offset;
    int width;
    int format;
    std::size_t start;
    bool totaled;
  };
  constexpr Field fields[] = {{0, 7, 0, 0, false},     {9, 16, 0, 8, false},
                              {34, 10, 5, 25, false},  {57, 11, 7, 36, true},
                              {68, 11, 7, 48, true},   {109, 11, 7, 60, true},
                              {160, 7, 7, 72, false}};
  const auto total_line = [&](const double* totals) {
    std::string line(80, ' ');
    for (std::size_t i = 0; i < std::size(fields); ++i)
      if (fields[i].totaled)
        line.replace(fields[i].start, static_cast<std::size_t>(fields[i].width),
                     format_number(s->numbers, totals[i], 2, fields[i].width));
    return line;
  };
  const std::string minimal_out = (dir / "minimal.rpt").string();
  int minimal_lines = 0;
  const double minimal = median_s(11, [&] {
    FILE* out = std::fopen(minimal_out.c_str(), "w");
    if (!out) return false;
    const MasterLists& m = s->portfolio.master;
    double grand[std::size(fields)] = {};
    minimal_lines = 0;
    for (const PortfolioRecord& p : m.portfolios) {
      master::RecordFile f(*s, master::portfolio_path(*s, portfolio_file_name(code(p), ".sym")),
                           static_cast<int>(holding_layout::length));
      double group[std::size(fields)] = {};
      bool printed = false;
      for (const SecurityRecord& sec : m.securities) {
        auto rec = f.read(record_number(sec));
        if (!rec) return false;
        HoldingRecord h;
        h.bytes = std::move(*rec);
        h.bytes.resize(holding_layout::length, ' ');
        if (holding_is_empty(h, true)) continue;
        if (!printed) {
          std::fprintf(out, "Portfolio: %s\n", code(p).c_str());
          printed = true;
          ++minimal_lines;
        }
        const Bytes row = make_holding_row(h, total_value(p));
        std::string line(80, ' ');
        for (std::size_t i = 0; i < std::size(fields); ++i) {
          const Field& c = fields[i];
          const std::string cell = format_field(s->numbers, row, c.offset, c.width, c.format);
          line.replace(c.start, std::min(cell.size(), static_cast<std::size_t>(c.width)), cell);
          if (c.totaled) {
            const double v = field_value(s->numbers, row, c.offset, c.width, c.format).value_or(0);
            group[i] += v;
            grand[i] += v;
          }
        }
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), out);
        ++minimal_lines;
      }
      if (printed) {
        std::fprintf(out, "%s\n\n", total_line(group).c_str());
        minimal_lines += 2;
      }
    }
    std::fprintf(out, "%s\n", total_line(grand).c_str());
    ++minimal_lines;
    return std::fclose(out) == 0;
  });

  const auto peer = [&](const char* program) -> double {
    if (std::system((std::string("command -v ") + program + " > /dev/null").c_str()) != 0) return -1;
    const std::string command = std::string(program) + " -f " + journal + " bal -V > /dev/null 2>&1";
    return median_s(3, [&] { return std::system(command.c_str()) == 0; });
  };
  const double hledger = peer("hledger");
  const double ledger = peer("ledger");

  std::printf("%-24s %9.3f ms   %d lines\n", "holdings by portfolio", report * 1e3, lines);
  std::printf("%-24s %9.3f ms   %d lines; the report is %.2fx the loop\n", "minimal loop",
              minimal * 1e3, minimal_lines, report / minimal);
  std::printf("%-24s %9.3f ms   %d lines; %.2fx the report by portfolio\n", "holdings by security",
              by_security * 1e3, by_security_lines, by_security / report);
  for (const auto& [name, t] : {std::pair{"hledger bal -V", hledger}, std::pair{"ledger bal -V", ledger}}) {
    if (t < 0)
      std::printf("%-24s   (not installed: make bench installs it)\n", name);
    else
      std::printf("%-24s %9.3f ms   %6.1fx the report\n", name, t * 1e3, t / report);
  }
  b.s.reset();
  b.pc.reset();
  fs::remove_all(dir, ec);
  return 0;
}

}  // namespace
}  // namespace orx

int main() { return orx::run(ORX_SOURCE_DIR "/data"); }
