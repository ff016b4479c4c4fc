// orx-import-prices DATADIR FILE...: each FILE (CSV prices or quotes with
// a header row, or price directives) into the current prices and the
// price history of the data set in DATADIR, each file as one write unit;
// what was stored, the rows skipped and the unknown symbols on standard
// output.  Then the holdings are revalued and the alerts checked.
// Exit status: 0 every file imported (rows may have been skipped), 1 a
// file or the data set could not be read or written, 2 a usage error.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "portfolio/portfolio.h"
#include "prices/price_import.h"
#include "system/system.h"
#include "tools/export/export.h"

int main(int argc, char** argv) {
  if (argc < 3 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: orx-import-prices DATADIR FILE...\n");
    return 2;
  }
  orx::exporter::DataSet set;
  std::string why;
  if (set.open(argv[1], why, true) < 0) {
    std::fprintf(stderr, "orx-import-prices: %s\n", why.c_str());
    return 1;
  }
  orx::System& s = set.system();
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "orx-import-prices: cannot read %s\n", argv[i]);
      status = 1;
      continue;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    orx::PriceImportReport report;
    if (orx::import_price_lines(s, argv[i], lines, report) < 0) status = 1;
    for (const std::string& line : orx::import_report_lines(report)) std::puts(line.c_str());
    if (!report.damage.empty()) std::fprintf(stderr, "orx-import-prices: %s\n", report.damage.c_str());
  }
  orx::flush_pending_update(s);
  return status;
}
