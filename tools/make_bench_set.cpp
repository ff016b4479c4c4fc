// make_bench_set DIR: writes the engine benchmark's data set into DIR (a
// fresh installation's files from data/ and the set over them) and the
// same transactions as DIR/bench.journal, for hledger and ledger.
//   make_bench_set SOURCE_DATA_DIR DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "system/system.h"
#include "core/files.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/master_files.h"
#include "tools/bench_set.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_bench_set SOURCE_DATA_DIR DIR\n");
    return 2;
  }
  const fs::path data = argv[1];
  const fs::path dir = fs::absolute(argv[2]);
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  for (const char* name : {"type.inf", "screen.inf", "KVCONFIG.DAT", "PROGRAM.DAT"})
    fs::copy_file(data / name, dir / name, ec);
  std::ofstream(dir / "memory.inf") << orx::bench::bench_capacities();
  std::ofstream(dir / "DEVICES.DAT") << "C = " << dir.string() << "\n";

  orx::VirtualClock clock;
  orx::HeadlessFrontEnd front{&clock};
  orx::Pc pc(front, clock, dir.string());
  orx::System s(pc);
  s.files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
  if (orx::recover_write_units(s) < 0 || orx::compute_capacities(s) < 0 ||
      orx::load_master_lists(s) < 0) {
    std::fprintf(stderr, "make_bench_set: %s: cannot start: %s\n", dir.c_str(),
                 s.portfolio.master.damage.c_str());
    return 1;
  }
  const orx::bench::BenchSet set = orx::bench::make_bench_set();
  std::string why;
  if (orx::bench::write_bench_files(s, set, why) < 0) {
    std::fprintf(stderr, "make_bench_set: %s\n", why.c_str());
    return 1;
  }
  std::ofstream(dir / "bench.journal") << orx::bench::ledger_journal(set);
  return 0;
}
