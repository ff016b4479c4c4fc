// orx-export DATADIR: the data set as a journal that hledger and ledger
// read, on standard output.  orx-export --csv DATADIR [OUTDIR]: lots.csv
// and cash.csv in OUTDIR (the current directory when none is given).
// Exit status: 0 done, 1 the data set cannot be read, 2 a usage error.
#include <cstdio>
#include <string>

#include "tools/export/export.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: orx-export DATADIR\n       orx-export --csv DATADIR [OUTDIR]\n");
  return 2;
}

bool write_file(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool csv = argc >= 2 && std::string(argv[1]) == "--csv";
  const int first = csv ? 2 : 1;
  if (argc <= first || argc > first + (csv ? 2 : 1) || argv[first][0] == '\0' ||
      std::string(argv[first]) == "--help")
    return usage();
  orx::exporter::DataSet set;
  std::string why;
  if (set.open(argv[first], why) < 0) {
    std::fprintf(stderr, "orx-export: %s\n", why.c_str());
    return 1;
  }
  if (!csv) {
    std::string journal;
    if (orx::exporter::write_journal(set.system(), journal, why) < 0) {
      std::fprintf(stderr, "orx-export: %s\n", why.c_str());
      return 1;
    }
    std::fwrite(journal.data(), 1, journal.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const std::string dir = argc > first + 1 ? std::string(argv[first + 1]) + "/" : "";
  std::string lots, cash;
  if (orx::exporter::write_lots_csv(set.system(), lots, why) < 0 ||
      orx::exporter::write_cash_csv(set.system(), cash, why) < 0) {
    std::fprintf(stderr, "orx-export: %s\n", why.c_str());
    return 1;
  }
  for (const auto& [name, text] : {std::pair{std::string("lots.csv"), &lots}, std::pair{std::string("cash.csv"), &cash}})
    if (!write_file(dir + name, *text)) {
      std::fprintf(stderr, "orx-export: cannot write %s%s\n", dir.c_str(), name.c_str());
      return 1;
    }
  return 0;
}
