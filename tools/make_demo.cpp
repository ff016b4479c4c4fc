// Makes the demo data set from its readable source, at build time.
//
//   make_demo DEMO_DIR DATA_DIR OUT_DIR
//
// DEMO_DIR holds the source (demo/*.txt), DATA_DIR the shipped data (its
// memory.inf and type.inf are what a fresh installation starts with).  The
// set is built in OUT_DIR.tmp on a headless PC through the master-file
// routines, and replaces OUT_DIR only when it is complete, so a failed
// build never leaves a half-made set for the run command to copy.
// memory.inf, type.inf and screen.inf (whose strings give the cash
// records their descriptions) are the installation's own and are not part
// of the set.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <system_error>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "tools/demo_set.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_demo DEMO_DIR DATA_DIR OUT_DIR\n");
    return 2;
  }
  const fs::path demo_dir = argv[1], data_dir = argv[2];
  const fs::path out_dir = fs::absolute(argv[3]);
  const fs::path scratch = out_dir.string() + ".tmp";

  std::error_code ec;
  fs::remove_all(scratch, ec);
  fs::create_directories(scratch, ec);
  if (ec) {
    std::fprintf(stderr, "make_demo: %s: %s\n", scratch.c_str(), ec.message().c_str());
    return 1;
  }
  for (const char* name : {"memory.inf", "type.inf", "screen.inf"}) {
    fs::copy_file(data_dir / name, scratch / name, ec);
    if (ec) {
      std::fprintf(stderr, "make_demo: %s: %s\n", (data_dir / name).c_str(),
                   ec.message().c_str());
      return 1;
    }
  }

  std::string error;
  orx::demo::DemoCounts counts;
  int rc = 0;
  {
    orx::VirtualClock clock;
    orx::HeadlessFrontEnd front(&clock);
    orx::Pc pc(front, clock, scratch.string());
    orx::System s(pc);
    rc = orx::demo::build_demo_set(s, demo_dir.string(), counts, error);
  }
  if (rc != 0) {
    std::fprintf(stderr, "make_demo: %s\n", error.c_str());
    fs::remove_all(scratch, ec);
    return 1;
  }
  // The sample file of the transaction import (menu 0 item 5), as it stands.
  fs::copy_file(demo_dir / "import.txt", scratch / "IMPORT.TXT", ec);
  if (ec) {
    std::fprintf(stderr, "make_demo: %s: %s\n", (demo_dir / "import.txt").c_str(),
                 ec.message().c_str());
    fs::remove_all(scratch, ec);
    return 1;
  }
  // The system options with a graphics adapter chosen (EGA, the second
  // choice of line 6), so that the demo's charts can be tried at once.
  {
    std::ifstream in(data_dir / "KVCONFIG.DAT", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (lines.size() < 6) {
      std::fprintf(stderr, "make_demo: %s is too short\n", (data_dir / "KVCONFIG.DAT").c_str());
      fs::remove_all(scratch, ec);
      return 1;
    }
    lines[5] = "1";
    std::ofstream out(scratch / "KVCONFIG.DAT", std::ios::binary);
    for (const std::string& l : lines) out << l << '\n';
  }
  fs::remove(scratch / "memory.inf", ec);
  fs::remove(scratch / "type.inf", ec);
  fs::remove(scratch / "screen.inf", ec);
  fs::remove_all(out_dir, ec);
  fs::rename(scratch, out_dir, ec);
  if (ec) {
    std::fprintf(stderr, "make_demo: %s: %s\n", out_dir.c_str(), ec.message().c_str());
    return 1;
  }
  std::printf("make_demo: %d portfolios, %d securities, %d accounts, %d prices, %d transactions, "
              "%d splits, %d cash records in %s\n",
              counts.portfolios, counts.securities, counts.accounts, counts.prices,
              counts.transactions, counts.splits, counts.cash_records, out_dir.c_str());
  return 0;
}
