// The returns of every holding and portfolio of the benchmark's data set
// (tools/bench_set.h: 20 portfolios x 500 securities, 20,000 lots, 6,667
// partial sales), timed beside `hledger roi` on the set's export
// (orx-export's journal), in one run.
//
// Times, each the median of its runs:
//   returns        fill_return_rows for all 20 portfolios: 10,000 holdings
//                  and 20 totals, each with its money- and time-weighted
//                  return (buy.tr, cash.tr, the history and price.cur read)
//   export         the journal written from the files
//   roi-one        hledger roi for one holding (its account as the
//                  investment, its gains as the profit and loss)
//   roi-all        hledger roi for every holding at once (one investment)
// The ratios, of times measured in this run: roi-all over returns (one
// rate for the whole set against ours for every holding and portfolio),
// and roi-one over returns per holding (returns divided by the holdings).
// What hledger would take to give every holding its rate is printed as an
// estimate, said to be one (roi-one times the holdings; it is not run).
// The first holding's rates are printed beside hledger's.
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
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/master_files.h"
#include "portfolio/returns.h"
#include "tools/bench_set.h"
#include "tools/export/export.h"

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
      std::fprintf(stderr, "returns_bench: a timed run failed\n");
      std::exit(1);
    }
    t.push_back(seconds_since(start));
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

bool write_text(const fs::path& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

std::string output_of(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// "mm/dd/yy" as "19yy-mm-dd".
std::string iso(const std::string& d) { return "19" + d.substr(6, 2) + "-" + d.substr(0, 2) + "-" + d.substr(3, 2); }

std::string day_after(const std::string& d) {
  using namespace std::chrono;
  const year_month_day ymd{year{1900 + std::stoi(d.substr(6, 2))}, month{static_cast<unsigned>(std::stoi(d.substr(0, 2)))},
                           day{static_cast<unsigned>(std::stoi(d.substr(3, 2)))}};
  const year_month_day next{sys_days{ymd} + days{1}};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(next.year()),
                static_cast<unsigned>(next.month()), static_cast<unsigned>(next.day()));
  return buf;
}

int run(const std::string& data_dir) {
  const fs::path dir = fs::temp_directory_path() / "orx-returns-bench";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  for (const char* name : {"type.inf", "screen.inf", "KVCONFIG.DAT", "PROGRAM.DAT"})
    fs::copy_file(fs::path(data_dir) / name, dir / name, ec);
  if (!write_text(dir / "memory.inf", bench::bench_capacities()) ||
      !write_text(dir / "DEVICES.DAT", "C = " + dir.string() + "\n")) {
    std::fprintf(stderr, "returns_bench: cannot write into %s\n", dir.c_str());
    return 1;
  }
  const bench::BenchSet set = bench::make_bench_set();
  auto start = Clock::now();
  {
    VirtualClock clock;
    HeadlessFrontEnd front{&clock};
    Pc pc(front, clock, dir.string());
    System s(pc);
    s.files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
    std::string why;
    if (recover_write_units(s) < 0 || compute_capacities(s) < 0 || load_master_lists(s) < 0 ||
        bench::write_bench_files(s, set, why) < 0) {
      std::fprintf(stderr, "returns_bench: cannot write the set: %s\n", why.c_str());
      return 1;
    }
  }
  std::printf("data set written in %.1f s: %zu lots, %zu sales, %d portfolios x %d securities\n",
              seconds_since(start), set.lots.size(), set.sales.size(), bench::portfolios,
              bench::securities);

  exporter::DataSet data;
  std::string why;
  if (data.open(dir.string(), why) < 0) {
    std::fprintf(stderr, "returns_bench: %s\n", why.c_str());
    return 1;
  }
  System& s = data.system();
  std::string journal;
  const double export_s = median_s(3, [&] {
    journal.clear();
    return exporter::write_journal(s, journal, why) == 0;
  });
  const fs::path journal_path = dir / "export.journal";
  if (!write_text(journal_path, journal)) return 1;

  // The period: from the first lot's day to the price date.
  std::string first = set.lots.front().date;
  for (const bench::Lot& l : set.lots)
    if (iso(l.date) < iso(first)) first = l.date;
  const ReturnPeriod period{first, set.price_date};
  std::vector<int> all;
  for (std::size_t i = 0; i < s.portfolio.master.portfolios.size(); ++i) all.push_back(static_cast<int>(i));
  ReturnRows rows;
  const double returns_s = median_s(5, [&] { return fill_return_rows(s, all, period, rows, why) == 0; });
  std::size_t holdings = 0;
  for (const ReturnRow& r : rows.rows) holdings += r.symbol != "       ";

  std::printf("%-10s %12s\n", "", "median");
  std::printf("%-10s %9.3f ms   %zu holdings and %zu portfolios, %s to %s\n", "returns", returns_s * 1e3,
              holdings, rows.rows.size() - holdings, period.from.c_str(), period.to.c_str());
  std::printf("%-10s %9.3f ms   %zu bytes\n", "export", export_s * 1e3, journal.size());

  if (std::system("command -v hledger > /dev/null") != 0) {
    std::printf("%-10s   (not installed: make bench installs it)\n", "hledger");
  } else {
    const ReturnRow& one = rows.rows.front();
    std::string port = one.portfolio, sym = one.symbol;
    while (!port.empty() && port.back() == ' ') port.pop_back();
    while (!sym.empty() && sym.back() == ' ') sym.pop_back();
    // hledger's end date is exclusive: the day after the last.
    const std::string roi = "hledger roi -f " + journal_path.string() + " -V -b " + iso(period.from) +
                            " -e " + day_after(period.to);
    const std::string one_cmd = roi + " --investment 'assets:" + port + ":" + sym + "' --pnl 'income:" +
                                port + ":" + sym + "'";
    std::string shown;
    const double roi_one = median_s(3, [&] {
      shown = output_of(one_cmd + " 2>&1");
      return !shown.empty();
    });
    const double roi_all = median_s(1, [&] {
      return std::system((roi + " --investment '^assets:P' --pnl '^income:P' > /dev/null 2>&1").c_str()) == 0;
    });
    std::printf("%-10s %9.3f ms   one holding\n", "roi-one", roi_one * 1e3);
    std::printf("%-10s %9.3f ms   every holding as one investment\n", "roi-all", roi_all * 1e3);
    const double per_holding = returns_s / static_cast<double>(holdings);
    std::printf("ratio, measured: roi-all (one rate for the whole set) is %.1fx returns (a rate for each of "
                "%zu holdings)\n",
                roi_all / returns_s, holdings);
    std::printf("ratio, measured: roi-one (one holding) is %.0fx returns per holding (%.3f ms)\n",
                roi_one / per_holding, per_holding * 1e3);
    std::printf("estimate, not run: roi-one for each of the %zu holdings would take about %.0f s\n", holdings,
                roi_one * static_cast<double>(holdings));
    std::printf("%s in %s: money-weighted %s, time-weighted %s (yearly); hledger roi says:\n%s", sym.c_str(),
                port.c_str(), return_text(one.money_weighted).c_str(), return_text(one.time_weighted).c_str(),
                shown.c_str());
  }
  fs::remove_all(dir, ec);
  return 0;
}

}  // namespace
}  // namespace orx

int main() { return orx::run(ORX_SOURCE_DIR "/data"); }
