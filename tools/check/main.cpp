// orx-check DATADIR: checks a data set's master files and lists every
// inconsistency with its file and record.  Exit status: 0 consistent,
// 1 problems found, 2 a usage error or a directory that cannot be read.
#include <cstdio>
#include <string>

#include "tools/check/check.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0' || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: orx-check DATADIR\n");
    return 2;
  }
  const orx::check::CheckResult r = orx::check::check_data_set(argv[1]);
  if (!r.readable) {
    std::fprintf(stderr, "orx-check: %s\n", r.error.c_str());
    return 2;
  }
  for (const orx::check::Problem& p : r.problems)
    std::printf("%s\n", orx::check::describe(p).c_str());
  std::printf("%s: %s\n", argv[1], orx::check::summary(r).c_str());
  return r.problems.empty() ? 0 : 1;
}
